// The solver: winning sequences that replay to a win, "not winnable" with its reason, and
// "unknown" when a limit runs out; the greedy player as the measure of planning.
#include "levels/solver/Solver.h"
#include "LevelBuilder.h"
#include "levels/solver/GreedyPlayer.h"

#include <gtest/gtest.h>

namespace tangle::levels {
namespace {

using testing::Containers;
using testing::LevelBuilder;

// The front roll (8) must wait in a container while the roll behind it (16) takes the first
// holders: one container is too few, two are enough.
LevelData WaitingLevel() {
    return LevelBuilder(1, 2).Roll(0, 0, 16).Roll(0, 1, 8).Column({16, 16, 16, 8, 8, 8}).Build();
}

TEST(Solver, FindsASequenceThatReplaysToAWin) {
    SolveResult r = Solve(WaitingLevel(), Containers(2), {});
    ASSERT_EQ(r.verdict, Verdict::Winnable) << r.reason;
    EXPECT_EQ(FormatTaps(r.taps), "0,1 0,0");
    EXPECT_EQ(Replay(WaitingLevel(), Containers(2), r.taps), Outcome::Won);
}

TEST(Solver, ProvesALevelCannotBeWon) {
    SolveResult r = Solve(WaitingLevel(), Containers(1), {});
    EXPECT_EQ(r.verdict, Verdict::NotWinnable);
    EXPECT_NE(
        r.reason.find("every order of taps loses or gets stuck; the best clears 0 of 2 rolls"),
        std::string::npos)
        << r.reason;
}

TEST(Solver, NamesAColourShortOfHolders) {
    LevelData l = LevelBuilder(1, 1).Roll(0, 0, 8).Column({8, 8}).Build();
    SolveResult r = Solve(l, Containers(4), {});
    EXPECT_EQ(r.verdict, Verdict::NotWinnable);
    EXPECT_NE(r.reason.find("colour 8 has 2 knot holders for 1 rolls"), std::string::npos)
        << r.reason;
}

TEST(Solver, ReportsABoardWithNothingToTap) {
    LevelData l = LevelBuilder(1, 2).Roll(0, 0, 8).Obstacle(0, 1).Column({8, 8, 8}).Build();
    SolveResult r = Solve(l, Containers(4), {});
    EXPECT_EQ(r.verdict, Verdict::NotWinnable);
    EXPECT_EQ(r.reason, "no roll can be tapped at the start");
}

TEST(Solver, AnswersUnknownWhenItsLimitRunsOut) {
    SolveLimits tight;
    tight.states = 1;
    SolveResult r = Solve(WaitingLevel(), Containers(2), tight);
    EXPECT_EQ(r.verdict, Verdict::Unknown);
    EXPECT_NE(r.reason.find("limit"), std::string::npos);
}

TEST(Solver, ReplayStopsAtARefusedTap) {
    int refused = -2;
    Replay(WaitingLevel(), Containers(2), {{0, 0}}, &refused);
    EXPECT_EQ(refused, 0);
}

TEST(GreedyPlayer, LosesWhereTheBoardNeedsPlanning) {
    // No front roll fits the first holders (16); greedy takes the front-left 4 and then has
    // to fill the last container with the 8. Planning takes the 8 first to dig out the 16.
    LevelData l = LevelBuilder(2, 2)
                      .Obstacle(0, 0)
                      .Roll(1, 0, 16)
                      .Roll(0, 1, 4)
                      .Roll(1, 1, 8)
                      .Column({16, 16, 16, 8, 8, 8, 4, 4, 4})
                      .Build();
    ModelOptions o = Containers(2);
    SolveResult r = Solve(l, o, {});
    ASSERT_EQ(r.verdict, Verdict::Winnable);
    EXPECT_EQ(FormatTaps(r.taps), "1,1 1,0 0,1");
    GreedyResult g = PlayGreedy(l, o);
    EXPECT_EQ(g.outcome, Outcome::Lost);
    EXPECT_EQ(g.taps, 2);
}

TEST(GreedyPlayer, WinsAnEasyLevel) {
    EXPECT_TRUE(PlayGreedy(WaitingLevel(), Containers(2)).Won());
}

} // namespace
} // namespace tangle::levels
