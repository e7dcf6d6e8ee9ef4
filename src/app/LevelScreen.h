// LevelScreen: how a driver (the headless simulator, tests, tools) plays the level screen —
// tap a roll by its cell, click a button by its object name, wait until the board is quiet,
// and read the outcome — through the same tap targets and buttons a player uses.
#pragma once

#include <string>

#include "host/engine/EngineFwd.h"

namespace tangle::LevelScreen {

enum class TapResult { NoRoll, Refused, Applied };

// The frame a driver steps the engine by: the window's 60 frames a second.
inline constexpr float FrameStep = 1.f / 60.f;

// Taps the roll standing on a cell; Applied when the game took it (the roll left the board).
TapResult TapRoll(host::Engine& engine, int x, int y);
// Clicks the button on the object of that name as a player would; false when nothing ran.
bool Click(host::Engine& engine, const std::string& objectName);
// Nothing moves and nothing is pending: no tween, no rope transfer, no scheduled check or
// outcome, no tool running, no coin payout.
bool IsQuiet(host::Engine& engine);
// The level screen has built its level (and takes taps).
bool IsBuilt(host::Engine& engine);
// Steps the engine until the level screen has built its level (false after maxSeconds, for a
// level that builds nothing).
bool WaitUntilBuilt(host::Engine& engine, float maxSeconds);
// Steps the engine until it is quiet or maxSeconds of game time have passed.
bool Settle(host::Engine& engine, float maxSeconds);
// "won", "lost" or "playing".
std::string Outcome();
// Rolls left anywhere in the level (board, containers, emitted by pipes).
int RollsLeft(host::Engine& engine);

} // namespace tangle::LevelScreen
