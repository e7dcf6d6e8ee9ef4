/*
 * Plays a list of taps on the level screen and tallies what became of them. The order of calls is
 * FixToolRandom before the launch, then WaitUntilBuilt, PressStart, one Tap per entry, and Result.
 * The tally builds up in result_ as taps are sent, while the outcome, coins, rolls and frames are
 * filled in only by Result. Timed taps are measured from startedAt_, which PressStart sets.
 */
#include "app/sim/LevelDriver.h"

#include <sstream>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "game/board/construction/LevelSpawner.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/ToolRandom.h"
#include "host/engine/Engine.h"

namespace tangle::sim {

namespace {

// Seeds both the shuffle tool and the level spawner. Another value can make the same tap list play
// out differently.
constexpr unsigned RandomSeed = 1;

std::string Cell(const CellTap& c) {
    return c.Text();
}

} // namespace

std::string PlayResult::ToJson() const {
    std::ostringstream json;
    json << "{\"outcome\":\"" << outcome << "\",\"taps_applied\":" << tapsApplied
         << ",\"taps_refused\":" << tapsRefused << ",\"coins\":" << coins
         << ",\"rolls_left\":" << rollsLeft << ",\"frames\":" << frames << "}";
    return json.str();
}

// tapsGiven is the length of the whole list: with 10 given and 7 sent, the last line speaks of
// taps 8 to 10. Call it on what Result returned, because the closing words need the outcome.
std::string PlayResult::Describe(int tapsGiven) const {
    std::ostringstream text;
    for (const RefusedTap& r : refused)
        text << "tap " << r.number << " (" << Cell(r.cell) << ") was refused: "
             << (r.noRoll ? "no roll stands on that cell"
                          : "the roll could not move then (blocked, frozen, locked, or no free "
                            "container)")
             << "\n";
    if (tapsSent < tapsGiven) {
        text << (tapsGiven - tapsSent == 1 ? "tap " + std::to_string(tapsGiven) + " was"
                                           : "taps " + std::to_string(tapsSent + 1) + " to " +
                                                 std::to_string(tapsGiven) + " were")
             << " not sent: the level had already been " << outcome << "\n";
    }
    return text.str();
}

// Valid cells run from 0 to width - 1 and height - 1, so on a board 5 wide x = 5 is already
// outside.
std::string FindTapOffBoard(const std::vector<CellTap>& taps, int width, int height) {
    for (const CellTap& tap : taps)
        if (tap.x < 0 || tap.y < 0 || tap.x >= width || tap.y >= height)
            return "tap " + Cell(tap) + " is outside the " + std::to_string(width) + " x " +
                   std::to_string(height) + " board";
    return {};
}

void LevelDriver::FixToolRandom() {
    SeedToolRandom(RandomSeed);
}

// A level not built within MaxBuildSeconds returns false and leaves the spawner unseeded.
bool LevelDriver::WaitUntilBuilt() {
    if (!LevelScreen::WaitUntilBuilt(engine_, MaxBuildSeconds)) return false;
    if (auto* spawner = GameManager::Instance(engine_)->levelSpawner.get())
        spawner->SetRandomSeed(RandomSeed);
    return true;
}

void LevelDriver::PressStart() {
    // Taken before the click, so the time the board needs to settle counts towards the timed taps.
    startedAt_ = engine_.Time().unscaledTime;
    LevelScreen::Click(engine_, GameplayNames::StartButton);
    Settle();
}

// Times are absolute from the start press, so a late tap does not push back those after it. With a
// start at 12.0, a tap at 3.5 is due at 15.5; if the clock reads 14.0, the wait is 1.5 and the
// limit 2.5, the extra second letting the condition end the run and not the limit. A time already
// past returns without a step.
void LevelDriver::RunUntilAfterStart(double seconds) {
    const double due = startedAt_ + seconds;
    const double wait = due - engine_.Time().unscaledTime;
    if (wait <= 0) return;
    // A frame's float step does not add up to the due time exactly: a thousandth of a frame
    // early is on time.
    engine_.RunUntil([&] { return engine_.Time().unscaledTime >= due - 1e-6 || Finished(); },
                     float(wait) + 1, LevelScreen::FrameStep);
}

void LevelDriver::Settle() {
    LevelScreen::Settle(engine_, MaxSettleSeconds);
}

bool LevelDriver::Tap(CellTap cell) {
    if (cell.at)
        RunUntilAfterStart(*cell.at);
    else
        Settle();
    // Checked after the wait, since the level can end while the board settles or the clock runs.
    // Such a tap is not counted as sent.
    if (Finished()) return false;
    const int number = ++result_.tapsSent;
    // Each result adds one to either applied or refused, which keeps their sum equal to tapsSent.
    switch (LevelScreen::TapRoll(engine_, cell.x, cell.y)) {
    case LevelScreen::TapResult::Applied:
        ++result_.tapsApplied;
        break;
    case LevelScreen::TapResult::NoRoll:
        ++result_.tapsRefused;
        result_.refused.push_back({number, cell, true});
        break;
    case LevelScreen::TapResult::Refused:
        ++result_.tapsRefused;
        result_.refused.push_back({number, cell, false});
        break;
    }
    return true;
}

bool LevelDriver::Finished() const {
    return LevelScreen::Outcome() != "playing";
}

// May be called before the end, when the outcome reads "playing". Coins are 0 when there is no
// coins manager.
PlayResult LevelDriver::Result() {
    result_.outcome = LevelScreen::Outcome();
    CoinsManager* coins = CoinsManager::Instance(engine_);
    result_.coins = coins ? coins->collectedCoins : 0;
    result_.rollsLeft = LevelScreen::RollsLeft(engine_);
    result_.frames = engine_.FrameCount();
    return result_;
}

} // namespace tangle::sim
