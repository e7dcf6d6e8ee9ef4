/*
 * Accepts TCP connections and performs the server side of a TLS handshake on each, using a key and
 * certificate generated in memory. The constructor installs the certificate before it listens,
 * then starts the accept loop on a background thread. Each accepted socket moves into its own
 * Handshake coroutine, which counts a success in an atomic the test's thread can read. Nothing is
 * read or written after the handshake; the connection closes when its coroutine ends.
 */
#include "SelfSignedTlsServer.h"

#include <utility> // before the Asio coroutine header (GCC 12)

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <stdexcept>

namespace testing_http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// A P-256 key and a one-day certificate for 127.0.0.1 signed by that same key.
void UseSelfSignedCertificate(SSL_CTX* ctx) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
    // X.509 versions are encoded from zero, so 2 means version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Both times are offsets in seconds from now: valid since one minute ago, which tolerates a
    // small clock difference, until 86400 seconds ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // The issuer equals the subject, as a self-signed certificate needs. The signature covers all
    // fields set so far, so signing has to be the last change.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    // The context holds its own references to both objects, so these calls release only the local
    // ones.
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace

struct SelfSignedTlsServer::Impl {
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    tcp::acceptor acceptor{io};
};

namespace {

asio::awaitable<void> Handshake(tcp::socket socket, asio::ssl::context& tls,
                                std::atomic<int>* handshakes) {
    // The stream takes over the socket, while the TLS context is only referenced and must outlive
    // the handshake.
    asio::ssl::stream<tcp::socket> stream(std::move(socket), tls);
    try {
        co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
        // Reached only if the handshake did not throw, so a client that breaks off over the
        // certificate leaves the count unchanged.
        handshakes->fetch_add(1);
    } catch (const std::exception&) {
        // The client refused the certificate.
    }
}

asio::awaitable<void> AcceptLoop(tcp::acceptor& acceptor, asio::ssl::context& tls,
                                 std::atomic<int>* handshakes) {
    for (;;) {
        tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
        asio::co_spawn(acceptor.get_executor(), Handshake(std::move(socket), tls, handshakes),
                       asio::detached);
    }
}

} // namespace

SelfSignedTlsServer::SelfSignedTlsServer() : impl_(std::make_unique<Impl>()) {
    UseSelfSignedCertificate(impl_->tls.native_handle());
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    port_ = impl_->acceptor.local_endpoint().port();
    // Given to io before run() starts, since run() returns immediately when there is no work.
    asio::co_spawn(impl_->io, AcceptLoop(impl_->acceptor, impl_->tls, &handshakes_),
                   [](std::exception_ptr) {});
    thread_ = std::thread([this] { impl_->io.run(); });
}

// The thread has to be joined before the members go, because its coroutines use the acceptor, the
// TLS context and the counter.
SelfSignedTlsServer::~SelfSignedTlsServer() {
    impl_->io.stop();
    thread_.join();
}

} // namespace testing_http
