// RecordingFlow: an online bootstrap flow for tests that records what the facade forwards to
// it (cloud-save notices with their reasons, purchases, tasks), and FacadeRecorder, which
// registers one for a test's lifetime and leaves the static facade clean afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bus/runtime/GoogleSdkRuntime.h"
#include "host/engine/Engine.h"

namespace tangle::testing {

// A registered flow that records what the facade forwards to it.
class RecordingFlow : public Bus::IRuntimeBootstrapFlow {
  public:
    explicit RecordingFlow(host::Component& runner) : runner_(runner) {}

    host::Component& Runner() override { return runner_; }
    bool HasValidTokenRecord() const override { return validToken; }
    bool IsOnline() const override { return online; }
    bool HasBillingPlatform() const override { return billing; }
    bool IsBootstrapCompleted() const override { return completed; }
    std::string GetLocalizedStorePrice(const Bus::RechargeProductDefinition&) const override {
        return storePrice;
    }
    void StartPurchase(const Bus::RechargeProductDefinition* definition,
                       std::function<void()>) override {
        purchases.push_back(definition);
    }
    host::Task RedeemRoutine(std::string code, Bus::RedeemCallback callback) override {
        co_await host::Wait::NextFrame();
        callback(true, "redeemed " + code);
    }
    host::Task RedeemDetailedRoutine(std::string, Bus::RedeemDetailedCallback) override {
        ++detailedRedeems;
        co_return;
    }
    host::Task AccountResetRoutine(Bus::AccountResetCallback callback) override {
        callback(true, "reset");
        co_return;
    }
    void MarkCloudSaveDirty(const std::string& reason) override { dirty.push_back(reason); }
    void SaveCloudSaveNow(const std::string& reason) override { saveNow.push_back(reason); }

    bool validToken = false, billing = false, completed = false;
    bool online = true; // the game reaches its server (the level screen shows no badge)
    std::string storePrice;
    std::vector<const Bus::RechargeProductDefinition*> purchases;
    std::vector<std::string> dirty, saveNow;
    int detailedRedeems = 0;

  private:
    host::Component& runner_;
};

class FlowRunner : public host::ComponentOf<FlowRunner> {};

inline void ResetFacade() {
    if (auto* registered = Bus::GoogleSdkRuntime::BootstrapFlow())
        Bus::GoogleSdkRuntime::Unregister(registered);
    while (Bus::GoogleSdkRuntime::SuppressDirtyDepth() > 0)
        Bus::GoogleSdkRuntime::SuppressCloudSaveNotifications(false);
}

// Registers a recording flow on a persistent object of the current engine while it lives.
class FacadeRecorder {
  public:
    FacadeRecorder() {
        ResetFacade();
        auto* holder = host::GameObject::Create("RecordingFlow");
        holder->engine().DontDestroyOnLoad(holder);
        flow_ = std::make_unique<RecordingFlow>(*holder->AddComponent<FlowRunner>());
        Bus::GoogleSdkRuntime::Register(flow_.get());
    }
    ~FacadeRecorder() { ResetFacade(); }
    FacadeRecorder(const FacadeRecorder&) = delete;
    FacadeRecorder& operator=(const FacadeRecorder&) = delete;

    const std::vector<std::string>& Dirty() const { return flow_->dirty; }
    RecordingFlow& Flow() { return *flow_; }
    void Clear() { flow_->dirty.clear(); }

  private:
    std::unique_ptr<RecordingFlow> flow_;
};

} // namespace tangle::testing
