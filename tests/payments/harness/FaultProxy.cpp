/*
 * Answers each request on the front server either by relaying it to the upstream port or by acting
 * out the fault set at that moment. The front server's script calls Handle, which passes ordinary
 * requests straight to Forward and picks the fault for confirmations. Forward opens a new
 * connection per request and turns a failed exchange into a 502 envelope. The fault, the once flag
 * and the counter are atomic because a test changes and reads them while the front server is
 * answering.
 */
#include "FaultProxy.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <strings.h>
#include <thread>
#include <utility> // before the Asio headers (GCC 12)

namespace payments_harness {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using testing_http::RecordedRequest;
using testing_http::ScriptedReply;

namespace {

bool IsConfirmation(const RecordedRequest& request) {
    return request.target.find("recharge/submit") != std::string::npos ||
           request.target.find("recharge/recover") != std::string::npos;
}

ScriptedReply ErrorEnvelope(int status, const std::string& message) {
    return ScriptedReply::Json(R"({"code":)" + std::to_string(status) + R"(,"message":")" +
                                   message + R"(","data":null})",
                               status);
}

} // namespace

const std::vector<std::string>& FaultNames() {
    // Same order as the Fault enum: FaultName uses the enum value as an index, and an index is
    // cast back to a Fault when the full matrix is built.
    static const std::vector<std::string> names = {"none",     "down",    "slow",     "http_500",
                                                   "http_401", "timeout", "malformed"};
    return names;
}

std::string FaultName(Fault fault) {
    return FaultNames()[size_t(fault)];
}

FaultProxy::FaultProxy(int upstreamPort) : upstreamPort_(upstreamPort) {
    // front_ is the last member, so it is destroyed before the fields that this callback reads.
    front_.SetScript([this](const RecordedRequest& request) { return Handle(request); });
}

ScriptedReply FaultProxy::Handle(const RecordedRequest& request) {
    if (!IsConfirmation(request)) return Forward(request);
    // Read once, so the whole request sees one fault even if SetFault runs meanwhile.
    Fault fault = fault_;
    // Cleared before the fault is acted out, so a retry arriving during the slow delay already
    // goes through.
    if (once_) fault_ = Fault::None;
    if (fault == Fault::None) return Forward(request);
    ++faulted_;
    switch (fault) {
    case Fault::Down:
        return ScriptedReply::Drop();
    case Fault::Slow: {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return Forward(request);
    }
    case Fault::Http500:
        return ErrorEnvelope(500, "internal error");
    case Fault::Http401:
        return ErrorEnvelope(401, "token expired");
    case Fault::Timeout:
        // The answer is thrown away on purpose: the server has done its work, and only the client
        // does not learn of it.
        Forward(request);
        return ScriptedReply::Hang();
    case Fault::Malformed: {
        ScriptedReply answer = Forward(request);
        // Status and content type stay as they were; a body of 80 bytes ends after 40.
        answer.body = answer.body.substr(0, answer.body.size() / 2);
        return answer;
    }
    case Fault::None:
        break;
    }
    return Forward(request);
}

ScriptedReply FaultProxy::Forward(const RecordedRequest& request) const {
    try {
        asio::io_context io;
        boost::beast::tcp_stream stream(io);
        stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                                               static_cast<unsigned short>(upstreamPort_)));
        http::request<http::string_body> out{http::string_to_verb(request.method), request.target,
                                             11};
        // Connection concerns a single hop, so the client's value is dropped and keep_alive sets
        // the proxy's own.
        for (const auto& [name, value] : request.headers)
            if (strcasecmp(name.c_str(), "connection") != 0) out.set(name, value);
        out.keep_alive(false);
        out.body() = request.body;
        // Sets the length header from the body, so it has to follow the assignment above.
        out.prepare_payload();
        http::write(stream, out);
        boost::beast::flat_buffer buffer;
        http::response<http::string_body> in;
        http::read(stream, buffer, in);
        ScriptedReply reply = ScriptedReply::Json(in.body(), int(in.result_int()));
        reply.contentType = std::string(in[http::field::content_type]);
        return reply;
    } catch (const std::exception& e) {
        return ErrorEnvelope(502, std::string("proxy could not reach the server: ") + e.what());
    }
}

} // namespace payments_harness
