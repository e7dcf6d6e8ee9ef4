// GoogleSdkRuntime: the static facade through which game code reaches the online layer
// without holding it. Until an online bootstrap flow registers (and whenever none is), every
// operation is a harmless no-op or returns its fallback, so the game runs offline with the
// same calls. It also owns the gate that drops cloud-save notices while a reward or a cloud
// snapshot is being applied.
#pragma once

#include <functional>
#include <string>

#include "bus/runtime/IRuntimeBootstrapFlow.h"

namespace Bus {

class GoogleSdkRuntime {
  public:
    // The current engine's registered flow, or nullptr (also once its runner has been
    // destroyed). Each engine registers its own flow.
    static IRuntimeBootstrapFlow* BootstrapFlow();

    static void Register(IRuntimeBootstrapFlow* bootstrapFlow);
    static void Unregister(IRuntimeBootstrapFlow* bootstrapFlow);

    static bool CanUseOnlineFeatures();
    // The registered flow reaches the server now (false without a flow).
    static bool IsOnline();
    static bool CanUsePayments();
    static bool IsBootstrapCompleted();

    static std::string GetLocalizedPrice(const RechargeProductDefinition* definition,
                                         const std::string& fallbackPrice);
    static void StartPurchase(const RechargeProductDefinition* definition,
                              std::function<void()> legacyGrantAction = {});
    static void Redeem(const std::string& code, RedeemCallback callback);
    static void RedeemDetailed(const std::string& code, RedeemDetailedCallback callback);
    static void SignOut(AccountResetCallback callback);
    static void SwitchAccount(AccountResetCallback callback);

    static void MarkCloudSaveDirty(const std::string& reason);
    static void SaveCloudSaveNow(const std::string& reason);
    // Nests; per engine, so a snapshot applied on one device silences no other.
    static void SuppressCloudSaveNotifications(bool suppress);
    static int SuppressDirtyDepth();
};

// Holds cloud-save notices back for its lifetime (a reward or a snapshot being written), and
// lets them through again also when the writing throws.
class CloudSaveNoticesHeldBack {
  public:
    CloudSaveNoticesHeldBack() { GoogleSdkRuntime::SuppressCloudSaveNotifications(true); }
    ~CloudSaveNoticesHeldBack() { GoogleSdkRuntime::SuppressCloudSaveNotifications(false); }
    CloudSaveNoticesHeldBack(const CloudSaveNoticesHeldBack&) = delete;
    CloudSaveNoticesHeldBack& operator=(const CloudSaveNoticesHeldBack&) = delete;
};

} // namespace Bus
