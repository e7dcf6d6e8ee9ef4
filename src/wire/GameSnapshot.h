// The game snapshot's limits and its reading, one definition for both sides: the client refuses
// a downloaded snapshot over the game's caps and does not send again one the server refused;
// the server refuses to store a snapshot no account could hold, each refusal with a code of
// its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "wire/GameCloudSaveData.h"

namespace Bus {

// Beyond these a snapshot is no real progress, whatever the account.
struct SnapshotCaps {
    static constexpr int32_t MaxLevel = 100000;
    static constexpr int32_t MaxCoins = 1000000000;
    static constexpr int32_t MaxItems = 1000000;
    static constexpr size_t MaxSpinTimeLength = 64;
};

// What the game pays out, as the coin bound counts it. The game keeps its own figures (it
// includes nothing of the wire); the app's tests hold these to them.
struct GameEconomy {
    static constexpr int32_t StartingCoins = 100;  // a new player's balance
    static constexpr int32_t CoinsPerLevel = 50;   // the win's coin pile, once per level
    static constexpr int32_t TopWheelCoins = 1000; // the wheel's largest coin prize
    static constexpr int64_t FreeSpinSeconds = 24 * 3600;
    // A paid spin costs more than it pays on average, but a lucky run lifts a balance: with the
    // shipped wheel, by this much or more with a chance below 1e-12 over any number of spins.
    static constexpr int32_t PaidSpinLuck = 5000;
    static constexpr int32_t ShippedLevelCount = 840;
};

// Why a snapshot is refused. The values are the API's envelope codes.
enum class SnapshotRefusal : int32_t {
    Unreadable = 5001,     // not a snapshot: not JSON, not an object, a value of the wrong type
    LevelBeyondSet = 5002, // a level index the level set does not have
    Negative = 5003,       // a counter or the time below 0
    OverCap = 5004,        // a counter or field over the game's caps
    FromFuture = 5005,     // saved_at later than the server's clock allows
    CoinsUnearned = 5006,  // more coins than the account could have come by
};

// The stable name of a refusal: "snapshot_unreadable", "snapshot_level_beyond_set",
// "snapshot_negative", "snapshot_over_cap", "snapshot_from_future", "snapshot_coins_unearned".
const char* SnapshotRefusalName(SnapshotRefusal refusal);
// The refusal an envelope code stands for, if any.
std::optional<SnapshotRefusal> SnapshotRefusalOf(int32_t code);

struct SnapshotProblem {
    SnapshotRefusal refusal = SnapshotRefusal::Unreadable;
    std::string detail; // what is wrong, e.g. "coins_amount=-5"
};

// The snapshot a text holds, or the problem (Unreadable) when it holds none. The reading is the
// client's: keys without regard to case, unknown keys ignored, missing ones left at defaults.
struct SnapshotReading {
    std::optional<GameCloudSaveData> snapshot;
    std::optional<SnapshotProblem> problem;
};
SnapshotReading ReadGameSnapshot(const std::string& text);

// The first field over the game's caps, as "field=value", or "".
std::string SnapshotOverCap(const GameCloudSaveData& snapshot);

struct SnapshotBounds {
    int32_t levelCount = GameEconomy::ShippedLevelCount; // levels in the set
    int64_t now = 0;                                     // the server's clock
    int64_t futureWindowSeconds = 0;                     // how far saved_at may run ahead
};

// The first of: a negative counter, a field over the caps, a level beyond the set, a saved_at
// from the future. Coins are checked against the account by MaxCoinsHeld.
std::optional<SnapshotProblem> CheckSnapshot(const GameCloudSaveData& snapshot,
                                             const SnapshotBounds& bounds);

// The most coins an account can hold at `level`, `accountAgeSeconds` after it was made, with
// `grantedCoins` from the server (purchases and gift codes):
//   StartingCoins + CoinsPerLevel × level
//   + TopWheelCoins × (floor(accountAgeSeconds / FreeSpinSeconds) + 1) + PaidSpinLuck
//   + grantedCoins
// It grows with each argument, so a bound from smaller figures is never above the real one.
int64_t MaxCoinsHeld(int32_t level, int64_t accountAgeSeconds, int64_t grantedCoins);

// The same progress: every field equal but saved_at.
bool SameProgress(const GameCloudSaveData& a, const GameCloudSaveData& b);

} // namespace Bus
