/*
 * Ends the process at one chosen step of a purchase. A step name from the environment becomes a
 * KillStep, and InstallKillSwitch replaces the factories for the transport, the reward adapter and
 * the store client with ones that build wrappers. A wrapper passes calls on to the real object
 * until the chosen step comes, then calls Die. Only objects made after the installation are
 * wrapped, so it has to run before the start-up creates them.
 */
#include "app/sim/KillSwitch.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bus/billing/library/BillingClient.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "bus/network/HttpNetworkClient.h"
#include "host/engine/EngineFwd.h"
#include "host/objects/GameObject.h"

namespace tangle::sim {

namespace {

// The longest a confirmation stays in flight under DuringSubmit; an answer that comes sooner kills
// at once.
constexpr int InFlightMillis = 50;

// SIGKILL cannot be caught or blocked, so no destructor, exit handler or buffer flush runs. Being
// noreturn also lets ApplyReward and launchBillingFlow end here without returning a value.
[[noreturn]] void Die() {
    std::raise(SIGKILL);
    std::abort(); // not reached
}

// Confirmations of a paid purchase: the requests a kill "during submit" interrupts.
bool IsConfirmation(const Bus::NetworkRequest& request) {
    return request.Url.find("recharge/submit") != std::string::npos ||
           request.Url.find("recharge/recover") != std::string::npos;
}

// Must not throw on a body of any shape: parsing with exceptions off gives a value that is not an
// object, and a missing status becomes null. {"data":{"status":"paid"}} is true; a status of 5, or
// no data object, is false.
bool SaysPaid(const Bus::NetworkResponse& response) {
    auto body = Bus::Json::parse(response.Body, nullptr, false);
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) return false;
    const auto& status = body["data"].value("status", Bus::Json());
    return status.is_string() && status.get<std::string>() == "paid";
}

// Serves the three steps that hang on a confirmation request. Other requests, and confirmations
// under the remaining steps, go through unchanged.
class KillingNetworkClient final : public Bus::INetworkClient {
  public:
    KillingNetworkClient(std::unique_ptr<Bus::INetworkClient> inner, KillStep step)
        : inner_(std::move(inner)), step_(step) {}

    host::Task Send(Bus::NetworkRequest request, Bus::NetworkCallback callback) override {
        const bool confirmation = IsConfirmation(request);
        // Dies before the inner client sees the request, so the server never hears of this
        // confirmation.
        if (confirmation && step_ == KillStep::AfterCache) Die();
        // The timer runs on its own thread, started before the send, so it fires even if the
        // transport blocks or never answers. It is detached because the process ends with it.
        if (confirmation && step_ == KillStep::DuringSubmit)
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(InFlightMillis));
                Die();
            }).detach();
        // A local copy lets the callback below capture the step by value instead of reaching
        // through this client, which need not be alive when the answer comes.
        KillStep step = step_;
        co_await inner_->Send(std::move(request), [=](const Bus::NetworkResponse& response) {
            if (confirmation && step == KillStep::DuringSubmit) Die();
            // An answer that is not "paid" reaches the callback as usual, so the kill waits for a
            // later confirmation that is paid.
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
    // The inner adapter goes first so that its writes have been made when the process dies. Its
    // result is dropped, as no caller lives to see it.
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

namespace BL = Bus::BillingLibrary;

// The store's purchases-updated listener, which the store calls on its own thread once it
// has recorded its answer.
class KillingListener final : public BL::PurchasesUpdatedListener {
  public:
    // Dies on every answer, whatever its result code, so a cancelled or failed purchase triggers
    // the step too.
    void onPurchasesUpdated(const BL::BillingResult&, const std::vector<BL::Purchase>&) override {
        Die();
    }
};

// The store's client, killed the moment the purchase sheet would open.
class KillingLaunchClient final : public BL::BillingClient {
  public:
    explicit KillingLaunchClient(std::shared_ptr<BL::BillingClient> inner)
        : inner_(std::move(inner)) {}
    void startConnection(std::shared_ptr<BL::BillingClientStateListener> listener) override {
        inner_->startConnection(std::move(listener));
    }
    void queryProductDetailsAsync(
        const BL::QueryProductDetailsParams& params,
        std::shared_ptr<BL::ProductDetailsResponseListener> listener) override {
        inner_->queryProductDetailsAsync(params, std::move(listener));
    }
    // The inner client is not called, so the store itself never learns of this launch.
    BL::BillingResult launchBillingFlow(const host::NativeActivity&,
                                        const BL::BillingFlowParams&) override {
        Die();
    }
    void queryPurchasesAsync(const BL::QueryPurchasesParams& params,
                             std::shared_ptr<BL::PurchasesResponseListener> listener) override {
        inner_->queryPurchasesAsync(params, std::move(listener));
    }
    void acknowledgePurchase(
        const BL::AcknowledgePurchaseParams& params,
        std::shared_ptr<BL::AcknowledgePurchaseResponseListener> listener) override {
        inner_->acknowledgePurchase(params, std::move(listener));
    }
    void consumeAsync(const BL::ConsumeParams& params,
                      std::shared_ptr<BL::ConsumeResponseListener> listener) override {
        inner_->consumeAsync(params, std::move(listener));
    }

  private:
    std::shared_ptr<BL::BillingClient> inner_;
};

// Does nothing when no store library is installed or when the step is not one of the two store
// steps. The new library captures the old one by value and calls it to build the real client.
void WrapStore(host::Engine& engine, KillStep step) {
    BL::Library store = BL::InstalledLibrary(engine);
    if (!store) return;
    if (step == KillStep::AfterLaunch)
        BL::InstallLibrary(
            engine,
            [store](
                const BL::BillingClient::Builder& builder) -> std::shared_ptr<BL::BillingClient> {
                auto client = store(builder);
                // A null client stays null, so the caller still sees that the store could not
                // build one.
                return client ? std::make_shared<KillingLaunchClient>(client) : nullptr;
            });
    if (step == KillStep::AfterStoreAnswer)
        BL::InstallLibrary(engine, [store](const BL::BillingClient::Builder& builder) {
            // The builder arrives const, so a copy gets the killing listener. The game's own
            // listener is left out and hears nothing of the answer.
            BL::BillingClient::Builder killing = builder;
            killing.setListener(std::make_shared<KillingListener>());
            return store(killing);
        });
}

} // namespace

// The order must match the KillStep enum, because KillStepNamed turns a position into a step:
// "during_submit" is at index 3, and so is KillStep::DuringSubmit. Add or move a step in both
// places.
const std::vector<std::string>& KillStepNames() {
    static const std::vector<std::string> names = {"after_launch",       "after_store_answer",
                                                   "after_cache",        "during_submit",
                                                   "after_server_grant", "during_reward"};
    return names;
}

// The match is exact, including case.
std::optional<KillStep> KillStepNamed(const std::string& name) {
    const auto& names = KillStepNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return KillStep(i);
    return std::nullopt;
}

// Both an unset variable and an unknown name return nullopt; only the unknown name writes to
// *error. Pass in an empty string and check it afterwards to tell them apart, since it is not
// cleared here.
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
    // The old factory is copied out before the slot is overwritten. Calling it through services
    // inside the lambda would call the lambda itself without end.
    auto makeNetwork = services.makeNetworkClient;
    services.makeNetworkClient = [makeNetwork, step]() -> std::unique_ptr<Bus::INetworkClient> {
        std::unique_ptr<Bus::INetworkClient> inner = makeNetwork ? makeNetwork() : nullptr;
        // The wrapper needs an inner client to forward to, so a missing factory, or one that
        // returns null, falls back to the HTTP client.
        if (!inner) inner = std::make_unique<Bus::HttpNetworkClient>();
        return std::make_unique<KillingNetworkClient>(std::move(inner), step);
    };
    // Wrapped for this step alone, because KillingRewardAdapter dies on its first reward without
    // looking at the step.
    if (step == KillStep::DuringReward) {
        auto makeReward = services.makeRewardAdapter;
        services.makeRewardAdapter = [makeReward]() -> std::unique_ptr<Bus::IGameRewardAdapter> {
            return std::make_unique<KillingRewardAdapter>(makeReward ? makeReward() : nullptr);
        };
    }
    WrapStore(engine, step);
}

} // namespace tangle::sim
