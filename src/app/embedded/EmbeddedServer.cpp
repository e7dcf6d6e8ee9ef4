#include "app/embedded/EmbeddedServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/shop/store/StorePurchasesFile.h"
#include "base/PrivateFolder.h"
#include "host/Log.h"
#include "server/Server.h"
#include "server/Settings.h"
#include "server/api/PurchaseConsumption.h"
#include "server/web/ClientSettings.h"

namespace tangle::embedded {

namespace {

// The server's way to consume at the desktop store: it removes the purchase from the store's
// purchases file, so the purchase is no longer owned.
class StoreConsumer final : public server::PurchaseConsumer {
  public:
    explicit StoreConsumer(std::filesystem::path purchasesFile) : file_(std::move(purchasesFile)) {}
    // The first argument is ignored: the token alone picks the purchase in the file.
    bool Consume(const std::string&, const std::string& purchaseToken,
                 std::string* error) override {
        return file_.Consume(purchaseToken, error);
    }

  private:
    shop::StorePurchasesFile file_;
};

// Writes a file only the user can read, replacing any earlier one in one step.
bool WritePrivateFile(const std::filesystem::path& file, const std::string& text,
                      std::string* error) {
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    // The mode given here counts only when the file is created; a leftover temporary file would
    // keep its old one, hence the fchmod that follows.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot write " + tmp.string();
        return false;
    }
    ::fchmod(fd, 0600);
    // A short write counts as a failure. The fsync comes before the rename, so the final name is
    // not given to text that has yet to reach the disk.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (ok) std::filesystem::rename(tmp, file, ec);
    // A failed write skips the rename and leaves `ec` clear, so both are tested.
    if (!ok || ec) {
        if (error) *error = "cannot write " + file.string();
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(const std::filesystem::path& dataDir,
                                                      std::string* error) {
    std::filesystem::path dir = dataDir / "server";
    // The folder holds the server's keys: one another user can write could hold theirs.
    if (!base::CreatePrivateFolders(dir, error) || !base::OnlyOwnerCanWrite(dir, error))
        return nullptr;
    auto settings = server::Settings::LoadOrCreate(dir / "settings.json", error);
    if (!settings) return nullptr;
    std::unique_ptr<EmbeddedServer> self(new EmbeddedServer());
    const std::string host = "127.0.0.1";
    self->server_ = server::Server::Start(*settings, dir / "server.db", error, host + ":0");
    if (!self->server_) return nullptr;
    // The signing keys let the desktop stand-ins mint ID and purchase tokens; they may leave
    // the server only for a server that nobody but this machine reaches.
    nlohmann::ordered_json client =
        server::ClientSettings(*settings, self->baseUrl(), server::IsLoopbackHost(host));
    // Granted purchases are consumed at the desktop store, whose file sits in the data folder.
    self->server_->SetPurchaseConsumer(
        std::make_shared<StoreConsumer>(dataDir / shop::StorePurchasesFile::FileName));
    self->clientSettings_ = dir / "client-settings.json";
    if (!WritePrivateFile(self->clientSettings_, client.dump(2) + "\n", error)) return nullptr;
    host::Log::Info("Embedded game server listening on " + self->baseUrl());
    return self;
}

EmbeddedServer::~EmbeddedServer() {
    // The pointer is null when Start gave up because the server did not start.
    if (server_) server_->Stop();
}

std::string EmbeddedServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(server_ ? server_->Port() : 0);
}

} // namespace tangle::embedded
