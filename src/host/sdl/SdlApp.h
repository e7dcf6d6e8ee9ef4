// The desktop backend: one SDL window (or an offscreen surface for pictures without a
// display) bound to one engine. It feeds the engine real time and the window's events,
// draws the world and the interface each frame, plays sound, and turns a vibration into a
// brief, subtle nudge of the picture (a phone's buzz has no sound; neither does ours).
//
//   auto app = SdlApp::OpenWindow(engine, {}, &error);
//   app->Run();                       // until the window closes or the game quits
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/draw/DrawList.h"
#include "host/engine/EngineFwd.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace host::sdl {

class SdlText;
class SdlAudio;
class Backdrop;

struct WindowOptions {
    int width = 540;
    int height = 960;
    std::string title = "Tangle";
    bool hidden = false;
};

class SdlApp {
  public:
    // Draws the interface on top of the world; set by whoever knows the interface tree.
    using InterfaceDrawer = std::function<void(Engine&, Vec2 screenSize, draw::DrawList&)>;

    static std::unique_ptr<SdlApp> OpenWindow(Engine& engine, const WindowOptions& options,
                                              std::string* error);
    // A software surface with no window: nothing needs a display or an audio device.
    static std::unique_ptr<SdlApp> OpenOffscreen(Engine& engine, int width, int height,
                                                 std::string* error);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    void SetInterfaceDrawer(InterfaceDrawer drawer) { interface_ = std::move(drawer); }
    // Called after each frame is shown (the real-window test reads state through it).
    void SetAfterFrame(std::function<void(long long frame)> f) { afterFrame_ = std::move(f); }
    // While busy() holds, the rest of each frame's time is spent stepping the engine again rather
    // than sleeping: work that waits on other threads (a server's answer, a sign-in) goes on as
    // soon as they answer instead of at the next picture. Pictures stay at the frame rate.
    void SetCatchUpWhile(std::function<bool()> busy) { catchUp_ = std::move(busy); }

    // When the program started, for the "First frame shown … ms after start" log line.
    void SetLaunchTime(std::chrono::steady_clock::time_point t) { launch_ = t; }

    // Handles pending window events; false once the window was closed.
    bool PumpEvents();
    // Builds and draws one picture of the current state.
    void Render();
    // One frame: the window's events, an engine step of the time since the last, the picture.
    // False once the window was closed or the game quit. For loops that the platform drives
    // (the browser calls it once per display refresh).
    bool Frame();
    // Runs frames at the engine's target frame rate until closed or quit.
    void Run();

    // The picture last drawn, opaque, as RGBA rows top to bottom.
    struct Pixels {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
    };
    // False with *error when the renderer cannot read it back.
    bool ReadPixels(Pixels& out, std::string* error) const;

    SdlText& text() { return *text_; }
    const draw::DrawList& lastFrame() const { return list_; }
    double lastRenderMs() const { return lastRenderMs_; }

  private:
    SdlApp(Engine& engine);
    bool Init(std::string* error);
    // SDL's software renderer draws a window's triangles through its slow path; the picture
    // is made in a surface of the app's own instead (as offscreen) and copied to the window.
    bool DrawThroughOwnSurface(std::string* error);
    void Present();
    Vec2 NudgeOffset() const;

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<Backdrop> backdrop_;
    std::unique_ptr<SdlAudio> audio_;
    InterfaceDrawer interface_;
    std::function<void(long long)> afterFrame_;
    std::function<bool()> catchUp_;
    draw::DrawList list_;
    double nudgeUntil_ = 0;
    double nudgeStart_ = 0;
    double lastRenderMs_ = 0;
    std::uint64_t lastStep_ = 0; // performance counter at the last engine step
    bool closed_ = false;
    std::chrono::steady_clock::time_point launch_ = std::chrono::steady_clock::now();
};

} // namespace host::sdl
