// LevelDriver: how the headless drivers (tangle-sim, tangle-game shot) play a level on the level
// screen, so both play a tap list the same way: the level's randomness fixed, start pressed,
// each tap sent once the board is quiet (as a patient player taps, and as the level tools'
// model plays) or, for a timed tap, at its time after the start press whatever the board is
// doing (a recorded player's input), each tap the game refuses counted and kept, and the
// outcome read back.
#pragma once

#include <string>
#include <vector>

#include "app/CellTap.h"
#include "host/engine/EngineFwd.h"

namespace tangle::sim {

struct RefusedTap {
    int number = 0; // 1-based position in the tap list
    CellTap cell;
    bool noRoll = false; // no roll stood on the cell (else the roll could not move then)
};

struct PlayResult {
    std::string outcome; // "won", "lost" or "playing"
    int tapsApplied = 0;
    int tapsRefused = 0;
    int tapsSent = 0; // applied + refused; taps after the level ended are not sent
    std::vector<RefusedTap> refused;
    int coins = 0;
    int rollsLeft = 0;
    long long frames = 0;

    // outcome, taps_applied, taps_refused, coins, rolls_left, frames.
    std::string ToJson() const;
    // One line per refused tap, and one for taps left unsent after the end; "" when none.
    std::string Describe(int tapsGiven) const;
};

// "" when every tap is on the width x height board, else what is wrong with the first that
// is not.
std::string FindTapOffBoard(const std::vector<CellTap>& taps, int width, int height);

class LevelDriver {
  public:
    // A board that never settles (a looping effect) is left after this long.
    static constexpr float MaxSettleSeconds = 120.f;
    static constexpr float MaxBuildSeconds = 5.f;

    // Before the application is launched: the shuffle tool's deal is the same every run.
    static void FixToolRandom();

    explicit LevelDriver(host::Engine& engine) : engine_(engine) {}

    // Waits until the level is built and fixes its randomness; false for a level that builds
    // nothing.
    bool WaitUntilBuilt();
    // Presses start and lets the board settle.
    void PressStart();
    // Steps until the board is quiet (it takes taps again).
    void Settle();
    // Sends the next tap of the list once the board is quiet (a timed tap: once its time after
    // the start press has come) and counts what the game did; false, sending nothing, when the
    // level has ended by then.
    bool Tap(CellTap cell);
    bool Finished() const;
    // The taps so far; Result() adds the state of the board.
    const PlayResult& Tally() const { return result_; }
    PlayResult Result();

  private:
    // Steps until `seconds` after the start press (unscaled clock), or the level's end.
    void RunUntilAfterStart(double seconds);

    host::Engine& engine_;
    PlayResult result_;
    double startedAt_ = 0; // the clock's unscaled time at the start press
};

} // namespace tangle::sim
