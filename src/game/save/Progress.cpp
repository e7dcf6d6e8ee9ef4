/*
 * Reads and writes the player's progress as single keys in the preference store and tells
 * listeners about changes. The Save methods are built on the Store methods: they store first and
 * notify last, so a listener that reads back sees the new value. Nothing is cached here; each
 * getter asks the store again and supplies the default for a missing key.
 */
#include "game/save/Progress.h"

#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

namespace tangle {

using host::PlayerPrefs;

std::string_view ReasonText(ProgressReason reason) {
    switch (reason) {
    case ProgressReason::CoinsAdded:
        return "coins_added";
    case ProgressReason::CoinsSpent:
        return "coins_spent";
    case ProgressReason::ItemAdded:
        return "item_added";
    case ProgressReason::ItemUsed:
        return "item_used";
    case ProgressReason::LevelCompleted:
        return "level_completed";
    case ProgressReason::LevelSkipped:
        return "level_skipped";
    case ProgressReason::ProgressReset:
        return "progress_reset";
    case ProgressReason::SpinStarted:
        return "spin_started";
    case ProgressReason::SoundChanged:
        return "sound_changed";
    }
    return "";
}

Progress& Progress::Of(host::Engine& engine) {
    return engine.Service<Progress>();
}

Progress& Progress::Current() {
    return Of(host::Engine::Current());
}

int Progress::Level() const {
    return PlayerPrefs::GetInt(LevelKey, 0);
}

int Progress::Coins() const {
    return PlayerPrefs::GetInt(CoinsKey, StartingCoins);
}

int Progress::ItemCount(const std::string& itemKey) const {
    return PlayerPrefs::GetInt(itemKey, 0);
}

std::optional<std::string> Progress::LastSpinTime() const {
    // The key is tested first so that a missing time stays distinct from a stored one.
    if (!PlayerPrefs::HasKey(LastSpinTimeKey)) return std::nullopt;
    return PlayerPrefs::GetString(LastSpinTimeKey);
}

std::optional<bool> Progress::AudioSetting() const {
    if (!PlayerPrefs::HasKey(AudioEnabledKey)) return std::nullopt;
    // Only a stored 1 means on. The default of 1 plays no part here, as a missing key has already
    // returned none.
    return PlayerPrefs::GetInt(AudioEnabledKey, 1) == 1;
}

void Progress::SaveLevel(int level, ProgressReason reason) {
    StoreLevel(level);
    Notify(reason);
}

void Progress::SaveCoins(int balance, ProgressReason reason) {
    StoreCoins(balance);
    Notify(reason);
}

void Progress::SaveItemCount(const std::string& itemKey, int count, ProgressReason reason) {
    StoreItemCount(itemKey, count);
    Flush();
    Notify(reason);
}

void Progress::SaveSpinStarted(const std::string& spinTime) {
    StoreLastSpinTime(spinTime);
    Flush();
    Notify(ProgressReason::SpinStarted);
}

void Progress::SaveAudioEnabled(bool enabled) {
    StoreAudioEnabled(enabled);
    Notify(ProgressReason::SoundChanged);
}

// The notice follows the clearing, so listeners that read the level now get 0 unless the clearer
// kept it.
void Progress::ResetAll() {
    ClearAll();
    Notify(ProgressReason::ProgressReset);
}

void Progress::StoreLevel(int level) {
    PlayerPrefs::SetInt(LevelKey, level);
}

void Progress::StoreCoins(int balance) {
    PlayerPrefs::SetInt(CoinsKey, balance);
}

void Progress::StoreItemCount(const std::string& itemKey, int count) {
    PlayerPrefs::SetInt(itemKey, count);
}

void Progress::StoreLastSpinTime(const std::string& spinTime) {
    // Storing an empty text would leave the key present, and LastSpinTime would then return an
    // empty string instead of none.
    if (spinTime.empty())
        PlayerPrefs::DeleteKey(LastSpinTimeKey);
    else
        PlayerPrefs::SetString(LastSpinTimeKey, spinTime);
}

void Progress::StoreAudioEnabled(bool enabled) {
    PlayerPrefs::SetInt(AudioEnabledKey, enabled ? 1 : 0);
}

void Progress::ClearAll() {
    // A clearer replaces DeleteAll entirely, so it has to remove the keys itself.
    if (clearer_)
        clearer_();
    else
        PlayerPrefs::DeleteAll();
}

void Progress::Flush() {
    PlayerPrefs::Save();
}

int Progress::Subscribe(Listener listener) {
    listeners_.emplace_back(nextId_, std::move(listener));
    // The id returned is the one just stored with the listener; the counter moves on afterwards.
    // Ids start at 1 and are not handed out again when a listener leaves.
    return nextId_++;
}

void Progress::Unsubscribe(int id) {
    // An unknown id matches no entry and changes nothing.
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void Progress::Notify(ProgressReason reason) {
    // A listener may subscribe or leave while it is told; tell those of the moment.
    const auto listeners = listeners_;
    // Walking the copy means a listener removed during the round is still called this once, and
    // one added during it waits for the next notice.
    for (const auto& [id, listener] : listeners)
        listener(ProgressChanged{reason});
}

} // namespace tangle
