// What the level flow reports of each attempt at a level, and the small interface it reports
// through. The app hands the flow a sink (the game knows nothing of where events go); without
// one nothing is recorded.
#pragma once

namespace tangle {

enum class LevelEventKind {
    Start,  // play began (the start button)
    Win,    // the board was won
    Fail,   // the board was lost (a revive may still follow)
    Retry,  // the player started the level over before winning it
    Skip,   // the player paid to skip the level
    Revive, // the player paid to play on after a loss
    Quit,   // the level screen went away with the attempt unfinished
};

// "start", "win", "fail", "retry", "skip", "revive", "quit".
const char* LevelEventName(LevelEventKind kind);

struct LevelEvent {
    LevelEventKind kind = LevelEventKind::Start;
    int level = 0;     // the level's index
    int seconds = 0;   // played in this attempt so far
    int moves = 0;     // taps the board took in this attempt
    int toolsUsed = 0; // shuffles and collects used in this attempt
};

class LevelEventSink {
  public:
    virtual ~LevelEventSink() = default;
    virtual void Record(const LevelEvent& event) = 0;
};

} // namespace tangle
