// Connection: whether the game reaches its server now, and the player's way to try again
// (from the start's error screen, the settings, the gift-code screen).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/engine/EngineFwd.h"

namespace tangle::startup {

// How the program starts its game server again (the desktop program's embedded server).
// Without a way to start one, a retry keeps the client settings the start had.
struct ServerLauncher {
    static ServerLauncher& Of(host::Engine& engine);
    // Starts the server when it is not running: its client settings file, or empty with the
    // reason in error.
    std::function<std::filesystem::path(std::string& error)> start;
    // The server the program carries did not start: the start says so before going offline.
    bool failed = false;
};

// Signed in this run and not fallen back to offline play.
bool IsPlayingOnline();
// The player chose offline play, or an online layer runs but does not reach the server (a
// program without one, such as a headless picture of a level, is neither).
bool IsPlayingOffline();

// Tries the server again: starts it if it is not running, rebuilds the online layer from its
// settings and runs the start again at the "Start" scene (sign-in, or the screen that says the
// server cannot be reached). False, with nothing changed, when the server does not start.
bool RetryConnection(host::Engine& engine, std::string* error = nullptr);

// Starts the program's server again and rebuilds the online layer from it; the start scene
// calls it itself. False when there is no launcher or the server does not start.
bool RestartServer(host::Engine& engine, std::string* error = nullptr);

} // namespace tangle::startup
