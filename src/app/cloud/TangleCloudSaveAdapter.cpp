/*
 * Moves the game's state between the progress store and the cloud save's snapshot. BuildSnapshot
 * reads the store, Merge combines a local and a remote copy without touching it, and ApplySnapshot
 * writes a result back and refreshes the live managers. Serialize and Deserialize carry the
 * snapshot as JSON, and input that cannot be used becomes a default snapshot.
 */
#include "app/cloud/TangleCloudSaveAdapter.h"

#include <algorithm>

#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/views/Utility.h"
#include "game/audio/AudioManager.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/GameplayToolManager.h"
#include "game/save/Progress.h"
#include "game/wheel/SpinTimeText.h"
#include "host/Log.h"
#include "host/device/Device.h"
#include "wire/GameSnapshot.h"

namespace tangle {

using Bus::GameCloudSaveData;

GameCloudSaveData TangleCloudSaveAdapter::BuildSnapshot() {
    GameCloudSaveData s;
    s.version = 1;
    s.saved_at = Bus::Utility::GetCurTimeStamp();
    const Progress& progress = Progress::Current();
    s.level = progress.Level();
    s.coins_amount = progress.Coins();
    s.item_shuffle_count = progress.ItemCount(Progress::ItemShuffleKey);
    s.item_force_collect_count = progress.ItemCount(Progress::ItemForceCollectKey);
    s.last_spin_time = progress.LastSpinTime().value_or("");
    // With no stored choice the field keeps its default. Merge and ApplySnapshot read a negative
    // value as "never chosen", so off (0) and unset must stay distinct.
    if (std::optional<bool> audio = progress.AudioSetting()) s.audio_enabled = *audio ? 1 : 0;
    return s;
}

GameCloudSaveData TangleCloudSaveAdapter::Merge(const GameCloudSaveData* local,
                                                const GameCloudSaveData* remote) {
    if (!local && !remote) return {};
    if (!local) return *remote;
    if (!remote) return *local;
    // Fields are compared one at a time, so the result can mix both sides: level 12 with 300 coins
    // and level 9 with 500 coins give level 12 with 500 coins.
    GameCloudSaveData m;
    m.version = std::max(local->version, remote->version);
    m.saved_at = std::max(local->saved_at, remote->saved_at);
    m.level = std::max(local->level, remote->level);
    m.coins_amount = std::max(local->coins_amount, remote->coins_amount);
    m.item_shuffle_count = std::max(local->item_shuffle_count, remote->item_shuffle_count);
    m.item_force_collect_count =
        std::max(local->item_force_collect_count, remote->item_force_collect_count);
    m.last_spin_time = PickLatestTime(local->last_spin_time, remote->last_spin_time);
    // A preference, not progress: the device's own choice stands; a device that never chose
    // takes the account's.
    m.audio_enabled = local->audio_enabled >= 0 ? local->audio_enabled : remote->audio_enabled;
    return m;
}

std::optional<int64_t> TangleCloudSaveAdapter::ParseUtc(const std::string& raw) {
    return ParseSpinTime(raw, host::Device::Current().cultureName);
}

std::string TangleCloudSaveAdapter::PickLatestTime(const std::string& a, const std::string& b) {
    std::optional<int64_t> ta = ParseUtc(a), tb = ParseUtc(b);
    // The first time is tested first, so when neither can be read the second is returned as it
    // stands.
    if (!ta) return b;
    if (!tb) return a;
    return *ta >= *tb ? a : b;
}

void TangleCloudSaveAdapter::ApplySnapshot(const GameCloudSaveData* snapshot) {
    if (!snapshot) return;
    // A progress change marks the cloud save dirty, and applying a snapshot is not a player's
    // change. This object lives until the method returns, so it spans the stores, the flush and
    // the manager updates below.
    Bus::CloudSaveNoticesHeldBack quiet;
    Progress& progress = Progress::Current();
    // Counters are raised to at least 0 before they are stored: a level of -3 is stored as 0.
    progress.StoreLevel(std::max(snapshot->level, 0));
    progress.StoreCoins(std::max(snapshot->coins_amount, 0));
    progress.StoreItemCount(Progress::ItemShuffleKey, std::max(snapshot->item_shuffle_count, 0));
    progress.StoreItemCount(Progress::ItemForceCollectKey,
                            std::max(snapshot->item_force_collect_count, 0));
    progress.StoreLastSpinTime(snapshot->last_spin_time);
    // A negative value leaves the device's sound setting alone. Otherwise 1 means on and any other
    // value off, set through the audio manager if there is one and written straight to the store
    // if not.
    if (snapshot->audio_enabled >= 0) {
        const bool on = snapshot->audio_enabled == 1;
        if (AudioManager* audio = AudioManager::Instance())
            audio->SetAudioEnabled(on);
        else
            progress.StoreAudioEnabled(on);
    }
    progress.Flush();
    // The coins manager keeps its own count, so it is given the snapshot's balance before it shows
    // and saves; otherwise it would work from the older one.
    if (CoinsManager* coins = CoinsManager::Instance()) {
        coins->collectedCoins = std::max(snapshot->coins_amount, 0);
        coins->ShowAndSave();
    }
    if (GameplayToolManager* tools = GameplayToolManager::Instance()) tools->UpdateToolButtonUI();
}

std::string TangleCloudSaveAdapter::Serialize(const GameCloudSaveData* snapshot) {
    return Bus::WriteJson(snapshot ? *snapshot : GameCloudSaveData{});
}

GameCloudSaveData TangleCloudSaveAdapter::Deserialize(const std::string& json) {
    if (json.empty()) return {};
    auto read = Bus::ReadJson<GameCloudSaveData>(json);
    if (read.Failed()) {
        host::Log::Warning("TangleCloudSaveAdapter deserialize failed: " + read.reason);
        return {};
    }
    // A read can succeed and still hold no value, so this is checked before the value is used
    // below.
    if (!read.value) return {};
    // The check answers with a reason when a value is over its cap, and that text goes into the
    // warning.
    if (std::string bad = Bus::SnapshotOverCap(*read.value); !bad.empty()) {
        host::Log::Warning("TangleCloudSaveAdapter: cloud snapshot refused, the local progress "
                           "is kept. " +
                           bad);
        return {};
    }
    return *read.value;
}

} // namespace tangle
