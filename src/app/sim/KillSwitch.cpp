#include "app/sim/KillSwitch.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bus/billing/BillingLibrary.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "bus/network/HttpNetworkClient.h"
#include "host/engine/EngineFwd.h"
#include "host/objects/GameObject.h"
#include "host/plugins/NativePlugins.h"

namespace tangle::sim {

namespace {

constexpr int InFlightMillis = 50;

[[noreturn]] void Die() {
    std::raise(SIGKILL);
    std::abort(); // not reached
}

// Confirmations of a paid purchase: the requests a kill "during submit" interrupts.
bool IsConfirmation(const Bus::NetworkRequest& request) {
    return request.Url.find("recharge/submit") != std::string::npos ||
           request.Url.find("recharge/recover") != std::string::npos;
}

bool SaysPaid(const Bus::NetworkResponse& response) {
    auto body = Bus::Json::parse(response.Body, nullptr, false);
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) return false;
    const auto& status = body["data"].value("status", Bus::Json());
    return status.is_string() && status.get<std::string>() == "paid";
}

class KillingNetworkClient final : public Bus::INetworkClient {
  public:
    KillingNetworkClient(std::unique_ptr<Bus::INetworkClient> inner, KillStep step)
        : inner_(std::move(inner)), step_(step) {}

    host::Task Send(Bus::NetworkRequest request, Bus::NetworkCallback callback) override {
        const bool confirmation = IsConfirmation(request);
        if (confirmation && step_ == KillStep::AfterCache) Die();
        if (confirmation && step_ == KillStep::DuringSubmit)
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(InFlightMillis));
                Die();
            }).detach();
        KillStep step = step_;
        co_await inner_->Send(std::move(request), [=](const Bus::NetworkResponse& response) {
            if (confirmation && step == KillStep::DuringSubmit) Die();
            if (confirmation && step == KillStep::AfterServerGrant && SaysPaid(response)) Die();
            if (callback) callback(response);
        });
    }

  private:
    std::unique_ptr<Bus::INetworkClient> inner_;
    KillStep step_;
};

class KillingRewardAdapter final : public Bus::IGameRewardAdapter {
  public:
    explicit KillingRewardAdapter(std::unique_ptr<Bus::IGameRewardAdapter> inner)
        : inner_(std::move(inner)) {}
    bool ApplyReward(const Bus::RewardGrantData& rewardData) override {
        if (inner_) inner_->ApplyReward(rewardData);
        Die(); // the batch holding the reward and the completion is still open
    }
    void ReloadFromStore() override {
        if (inner_) inner_->ReloadFromStore();
    }

  private:
    std::unique_ptr<Bus::IGameRewardAdapter> inner_;
};

// The store's purchases-updated listener, which the store calls on its own thread once it
// has recorded its answer.
class KillingListener final : public host::NativeProxy {
  public:
    void Invoke(const std::string&, const host::NativeArgs&) override { Die(); }
};

void WrapStore(host::Engine& engine, KillStep step) {
    host::NativePlugins& plugins = host::NativePlugins::Of(engine);
    const host::NativeClass* store = plugins.FindClass(Bus::BillingLibrary::ClientClass);
    if (!store) return;
    host::NativeClass wrapped = *store;
    if (step == KillStep::AfterLaunch)
        wrapped.Function("launchBillingFlow",
                         [](const host::NativeArgs&) -> host::NativeValue { Die(); });
    if (step == KillStep::AfterStoreAnswer) {
        if (const host::NativeFunction* build = store->Find("build"))
            wrapped.Function("build", [build = *build](const host::NativeArgs& a) {
                host::NativeArgs args = a;
                if (args.size() > 1) args[1] = std::make_shared<KillingListener>();
                return build(args);
            });
    }
    plugins.RegisterClass(Bus::BillingLibrary::ClientClass, std::move(wrapped));
}

} // namespace

const std::vector<std::string>& KillStepNames() {
    static const std::vector<std::string> names = {"after_launch",       "after_store_answer",
                                                   "after_cache",        "during_submit",
                                                   "after_server_grant", "during_reward"};
    return names;
}

std::optional<KillStep> KillStepNamed(const std::string& name) {
    const auto& names = KillStepNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return KillStep(i);
    return std::nullopt;
}

std::optional<KillStep> KillStepFromEnvironment(std::string* error) {
    const char* value = std::getenv(KillStepVariable);
    if (!value || !*value) return std::nullopt;
    auto step = KillStepNamed(value);
    if (!step && error) {
        *error = std::string(KillStepVariable) + "=" + value + " names no step (known:";
        for (const auto& name : KillStepNames())
            *error += " " + name;
        *error += ")";
    }
    return step;
}

void InstallKillSwitch(host::Engine& engine, KillStep step) {
    Bus::BootstrapServices& services = Bus::BootstrapServices::Of(engine);
    auto makeNetwork = services.makeNetworkClient;
    services.makeNetworkClient = [makeNetwork, step]() -> std::unique_ptr<Bus::INetworkClient> {
        std::unique_ptr<Bus::INetworkClient> inner = makeNetwork ? makeNetwork() : nullptr;
        if (!inner) inner = std::make_unique<Bus::HttpNetworkClient>();
        return std::make_unique<KillingNetworkClient>(std::move(inner), step);
    };
    if (step == KillStep::DuringReward) {
        auto makeReward = services.makeRewardAdapter;
        services.makeRewardAdapter = [makeReward]() -> std::unique_ptr<Bus::IGameRewardAdapter> {
            return std::make_unique<KillingRewardAdapter>(makeReward ? makeReward() : nullptr);
        };
    }
    WrapStore(engine, step);
}

} // namespace tangle::sim
