// Progress: the one door to the player's stored progress — the level to play, the coin balance,
// the tool items, the wheel's last free spin and the sound switch. Every write of these keys
// goes through here, and every change the player makes raises one ProgressChanged naming its
// reason, so whoever keeps a copy of the progress elsewhere (the app's cloud save) listens in
// one place. Writes that are not the player's own change (the balance written back at start, a
// restored snapshot, a developer shortcut) store without a notice.
//
// One per engine (Progress::Of); values live in that engine's preference store.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/engine/EngineFwd.h"

namespace tangle {

enum class ProgressReason {
    CoinsAdded,
    CoinsSpent,
    ItemAdded,
    ItemUsed,
    LevelCompleted,
    LevelSkipped,
    ProgressReset,
    SpinStarted,
    SoundChanged,
};

// "coins_added", "level_skipped", … : the text the cloud save is told.
std::string_view ReasonText(ProgressReason reason);

struct ProgressChanged {
    ProgressReason reason;
    std::string_view Text() const { return ReasonText(reason); }
};

class Progress {
  public:
    static constexpr const char* LevelKey = "Level";
    static constexpr const char* CoinsKey = "CoinsAmount";
    static constexpr const char* ItemShuffleKey = "ItemShuffleCount";
    static constexpr const char* ItemForceCollectKey = "ItemForceCollectCount";
    static constexpr const char* LastSpinTimeKey = "LastSpinTime";
    static constexpr const char* AudioEnabledKey = "AudioEnabled";
    static constexpr int StartingCoins = 100;

    using Listener = std::function<void(const ProgressChanged&)>;
    // Empties the store on a reset; the app keeps what must outlive one. Without it every key
    // goes.
    using StoreClearer = std::function<void()>;

    static Progress& Of(host::Engine& engine);
    // The current engine's.
    static Progress& Current();

    int Level() const;                               // missing: 0
    int Coins() const;                               // missing: StartingCoins
    int ItemCount(const std::string& itemKey) const; // missing: 0
    std::optional<std::string> LastSpinTime() const; // as stored, none when missing
    std::optional<bool> AudioSetting() const;        // none when the player never chose
    bool AudioEnabled() const { return AudioSetting().value_or(true); }

    // The player's changes: stored, then one notice with the reason.
    void SaveLevel(int level, ProgressReason reason);
    void SaveCoins(int balance, ProgressReason reason);
    // Item counts and the spin time are flushed to disk before the notice.
    void SaveItemCount(const std::string& itemKey, int count, ProgressReason reason);
    void SaveSpinStarted(const std::string& spinTime);
    void SaveAudioEnabled(bool enabled);
    // Every stored value goes (what the clearer keeps stays); then the notice.
    void ResetAll();

    // Writes without a notice.
    void StoreLevel(int level);
    void StoreCoins(int balance);
    void StoreItemCount(const std::string& itemKey, int count);
    // Empty deletes the key.
    void StoreLastSpinTime(const std::string& spinTime);
    void StoreAudioEnabled(bool enabled);
    void ClearAll();
    void Flush();

    // Listeners are called in the order they subscribed; the id unsubscribes.
    int Subscribe(Listener listener);
    void Unsubscribe(int id);
    void SetStoreClearer(StoreClearer clearer) { clearer_ = std::move(clearer); }

  private:
    void Notify(ProgressReason reason);

    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
    StoreClearer clearer_;
};

} // namespace tangle
