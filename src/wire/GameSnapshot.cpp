/*
 * Reads a snapshot from text, checks it against fixed caps and the caller's bounds, and bounds the
 * coins an account can hold. ReadGameSnapshot comes first, and CheckSnapshot then judges the
 * fields, using SnapshotOverCap for the limits that hold for any account. CheckSnapshot does not
 * compare coins with MaxCoinsHeld, so a caller that knows the account makes that comparison itself
 * and reports CoinsUnearned.
 */
#include "wire/GameSnapshot.h"

#include <algorithm>
#include <initializer_list>

namespace Bus {

namespace {

// A field with its name for the problem text. The value is 64-bit so that saved_at fits beside the
// 32-bit counters; cap matters only in the loop of SnapshotOverCap.
struct Counter {
    const char* name;
    int64_t value;
    int64_t cap = 0;
};

std::string Named(const Counter& counter) {
    return std::string(counter.name) + "=" + std::to_string(counter.value);
}

} // namespace

const char* SnapshotRefusalName(SnapshotRefusal refusal) {
    switch (refusal) {
    case SnapshotRefusal::Unreadable:
        return "snapshot_unreadable";
    case SnapshotRefusal::LevelBeyondSet:
        return "snapshot_level_beyond_set";
    case SnapshotRefusal::Negative:
        return "snapshot_negative";
    case SnapshotRefusal::OverCap:
        return "snapshot_over_cap";
    case SnapshotRefusal::FromFuture:
        return "snapshot_from_future";
    case SnapshotRefusal::CoinsUnearned:
        return "snapshot_coins_unearned";
    }
    return "snapshot_refused";
}

std::optional<SnapshotRefusal> SnapshotRefusalOf(int32_t code) {
    // The range test works because the codes run without gaps from Unreadable to CoinsUnearned. A
    // refusal added after the last one must also move the upper end.
    if (code < int32_t(SnapshotRefusal::Unreadable) ||
        code > int32_t(SnapshotRefusal::CoinsUnearned))
        return std::nullopt;
    return SnapshotRefusal(code);
}

SnapshotReading ReadGameSnapshot(const std::string& text) {
    auto read = ReadJson<GameCloudSaveData>(text);
    if (read.Failed())
        return {std::nullopt, SnapshotProblem{SnapshotRefusal::Unreadable, read.reason}};
    // A reading can succeed and still hold no value, so this case is told apart from a failed one.
    // Either way the caller gets exactly one of snapshot and problem.
    if (!read.value) {
        return {std::nullopt, SnapshotProblem{SnapshotRefusal::Unreadable, "no JSON object"}};
    }
    return {std::move(read.value), std::nullopt};
}

std::string SnapshotOverCap(const GameCloudSaveData& s) {
    // A value equal to its cap passes: level 100000 is accepted, 100001 returns "level=100001".
    for (const Counter& counter :
         {Counter{"level", s.level, SnapshotCaps::MaxLevel},
          Counter{"coins_amount", s.coins_amount, SnapshotCaps::MaxCoins},
          Counter{"item_shuffle_count", s.item_shuffle_count, SnapshotCaps::MaxItems},
          Counter{"item_force_collect_count", s.item_force_collect_count, SnapshotCaps::MaxItems}})
        if (counter.value > counter.cap) return Named(counter);
    if (s.last_spin_time.size() > SnapshotCaps::MaxSpinTimeLength)
        return "last_spin_time.length=" + std::to_string(s.last_spin_time.size());
    // The sound switch: on, off or never chosen.
    if (s.audio_enabled < -1 || s.audio_enabled > 1)
        return Named(Counter{"audio_enabled", s.audio_enabled});
    return "";
}

std::optional<SnapshotProblem> CheckSnapshot(const GameCloudSaveData& s,
                                             const SnapshotBounds& bounds) {
    // audio_enabled is left out because its -1 is a valid value; SnapshotOverCap checks its range.
    for (const Counter& counter :
         {Counter{"level", s.level}, Counter{"coins_amount", s.coins_amount},
          Counter{"item_shuffle_count", s.item_shuffle_count},
          Counter{"item_force_collect_count", s.item_force_collect_count},
          Counter{"saved_at", s.saved_at}})
        if (counter.value < 0) return SnapshotProblem{SnapshotRefusal::Negative, Named(counter)};
    if (std::string over = SnapshotOverCap(s); !over.empty())
        return SnapshotProblem{SnapshotRefusal::OverCap, over};
    // Levels count from 0, so with 840 levels the last valid one is 839. The caps were tested
    // before this, so level 100001 is reported as OverCap and not as LevelBeyondSet.
    if (s.level >= bounds.levelCount) {
        return SnapshotProblem{SnapshotRefusal::LevelBeyondSet,
                               "level=" + std::to_string(s.level) + " of " +
                                   std::to_string(bounds.levelCount) + " levels"};
    }
    // With now = 1000 and a window of 300, saved_at 1300 passes and 1301 is refused as 301 s
    // ahead: the text measures from now, not from the end of the window.
    if (s.saved_at > bounds.now + bounds.futureWindowSeconds) {
        return SnapshotProblem{SnapshotRefusal::FromFuture,
                               "saved_at=" + std::to_string(s.saved_at) + " is " +
                                   std::to_string(s.saved_at - bounds.now) +
                                   " s ahead of the server"};
    }
    return std::nullopt;
}

int64_t MaxCoinsHeld(int32_t level, int64_t accountAgeSeconds, int64_t grantedCoins) {
    // The + 1 counts the spin open to a new account at age 0. Level 10 at 90000 s with 200 granted
    // gives 2 spins and 100 + 500 + 2000 + 5000 + 200 = 7800. Negative arguments count as 0, and
    // the products are 64-bit so a large level cannot overflow.
    const int64_t freeSpins =
        std::max<int64_t>(accountAgeSeconds, 0) / GameEconomy::FreeSpinSeconds + 1;
    return int64_t{GameEconomy::StartingCoins} +
           int64_t{GameEconomy::CoinsPerLevel} * std::max(level, 0) +
           int64_t{GameEconomy::TopWheelCoins} * freeSpins + GameEconomy::PaidSpinLuck +
           std::max<int64_t>(grantedCoins, 0);
}

bool SameProgress(const GameCloudSaveData& a, const GameCloudSaveData& b) {
    // Copying a's time into a copy of b lets the defaulted operator== compare the rest, so a field
    // added to the struct is compared without a change here.
    GameCloudSaveData bAtA = b;
    bAtA.saved_at = a.saved_at;
    return a == bAtA;
}

} // namespace Bus
