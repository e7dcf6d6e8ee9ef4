// The "Start" scene: the entry point of the build. With the online start-up it runs the startup
// flow (startup/GameStart.h: loading view, online bootstrap, sign-in) and then enters the
// level screen; without it, it goes straight on to the level screen.
#pragma once

namespace tangle {

void BuildStartScene(bool onlineStartup);

} // namespace tangle
