/*
 * Opens a window or an offscreen surface, binds one engine to it and drives that engine in real
 * time. A frame hands window events to the input and device code, steps the engine by the time
 * since its last step, gathers the world and then the interface into one draw list, submits it and
 * shows the picture. When SDL settles on its software renderer, drawing goes to a surface owned
 * here and is copied to the window. Textures belong to the renderer, so they must go before it,
 * and the renderer before its surface.
 */
#include "host/sdl/SdlApp.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/Log.h"
#include "host/audio/Audio.h"
#include "host/device/Device.h"
#include "host/device/Screen.h"
#include "host/draw/WorldDraw.h"
#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/sdl/SdlAudio.h"
#include "host/sdl/SdlRenderer.h"
#include "host/sdl/SdlText.h"

namespace host::sdl {

namespace {

// Letters, digits and F-keys are mapped by their distance from the first of the range, so those
// Key enumerators must stay consecutive and in SDL's order: SDLK_c is two past SDLK_a and becomes
// Key::A + 2. Returns false for a key without a counterpart and then leaves `out` unset.
bool ToKey(SDL_Keycode k, Key& out) {
    if (k >= SDLK_a && k <= SDLK_z) {
        out = Key(int(Key::A) + (k - SDLK_a));
        return true;
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        out = Key(int(Key::Digit0) + (k - SDLK_0));
        return true;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) {
        out = Key(int(Key::F1) + (k - SDLK_F1));
        return true;
    }
    switch (k) {
    case SDLK_SPACE:
        out = Key::Space;
        return true;
    case SDLK_ESCAPE:
        out = Key::Escape;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        out = Key::Return;
        return true;
    case SDLK_BACKSPACE:
        out = Key::Backspace;
        return true;
    case SDLK_LEFT:
        out = Key::Left;
        return true;
    case SDLK_RIGHT:
        out = Key::Right;
        return true;
    case SDLK_UP:
        out = Key::Up;
        return true;
    case SDLK_DOWN:
        out = Key::Down;
        return true;
    case SDLK_DELETE:
        out = Key::Delete;
        return true;
    case SDLK_TAB:
        out = Key::Tab;
        return true;
    default:
        return false;
    }
}

std::filesystem::path FontDir(Engine& e) {
    return e.AssetRoot() / "Fonts";
}

} // namespace

SdlApp::SdlApp(Engine& engine) : engine_(engine) {}

std::unique_ptr<SdlApp> SdlApp::OpenWindow(Engine& engine, const WindowOptions& o,
                                           std::string* error) {
    // An early return below destroys this half-built app, which is why the destructor tests the
    // window, renderer and surface for null.
    std::unique_ptr<SdlApp> app(new SdlApp(engine));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    Uint32 flags =
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : 0);
    app->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    o.width, o.height, flags);
    if (!app->window_) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    app->renderer_ =
        SDL_CreateRenderer(app->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!app->renderer_)
        app->renderer_ = SDL_CreateRenderer(app->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!app->renderer_) {
        if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(app->renderer_, &info) == 0) {
        Log::Info(std::string("Window drawn by SDL's ") + info.name + " renderer");
        // The name is checked rather than which call succeeded, so a software renderer is caught
        // however it was obtained.
        if (std::strcmp(info.name, "software") == 0 && !app->DrawThroughOwnSurface(error))
            return nullptr;
    }
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(app->renderer_, &w, &h);
    // A logical size of 0 by 0 turns SDL's scaling off, so draw list coordinates are output
    // pixels.
    SDL_RenderSetLogicalSize(app->renderer_, 0, 0);
    // Screen::SetSize takes no engine, so the right one has to be current before it is called.
    engine.MakeCurrent();
    Screen::SetSize(w, h);
    app->audio_ = std::make_unique<SdlAudio>();
    // The audio system gets a plain pointer while the app keeps ownership; the destructor takes it
    // back before freeing the backend.
    AudioSystem::Of(engine).SetBackend(app->audio_.get());
    SDL_StartTextInput();
    if (!app->Init(error)) return nullptr;
    return app;
}

std::unique_ptr<SdlApp> SdlApp::OpenOffscreen(Engine& engine, int width, int height,
                                              std::string* error) {
    std::unique_ptr<SdlApp> app(new SdlApp(engine));
    app->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!app->surface_) {
        if (error) *error = std::string("cannot make a picture: ") + SDL_GetError();
        return nullptr;
    }
    app->renderer_ = SDL_CreateSoftwareRenderer(app->surface_);
    if (!app->renderer_) {
        if (error) *error = std::string("cannot draw a picture: ") + SDL_GetError();
        return nullptr;
    }
    engine.MakeCurrent();
    Screen::SetSize(width, height);
    if (!app->Init(error)) return nullptr;
    return app;
}

// Makes the surface and its renderer at the window's present size, at opening and again after each
// resize. At opening it runs before Init, so the text and backdrop may still be null. On failure
// the caller has to give up the app, since renderer_ may be null by then.
bool SdlApp::DrawThroughOwnSurface(std::string* error) {
    SDL_Surface* window = SDL_GetWindowSurface(window_);
    if (!window) {
        if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    // Both hold textures of the old renderer, which must be let go before it is destroyed; they
    // are made again when next drawn.
    if (text_) text_->ForgetTextures();
    if (backdrop_) backdrop_ = std::make_unique<Backdrop>();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, window->w, window->h, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    return true;
}

void SdlApp::Present() {
    if (!window_) return;
    if (!surface_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // The window surface is asked for on each present because SDL invalidates the earlier one when
    // the window changes size.
    if (SDL_Surface* window = SDL_GetWindowSurface(window_)) {
        SDL_BlitSurface(surface_, nullptr, window, nullptr);
        SDL_UpdateWindowSurface(window_);
    }
}

bool SdlApp::Init(std::string* error) {
    text_ = std::make_unique<SdlText>(FontDir(engine_));
    backdrop_ = std::make_unique<Backdrop>();
    // The callback captures `this`, so it must be cleared before the app goes away.
    Device::Of(engine_).vibrateBackend = [this](int ms) {
        double now = engine_.Time().realtimeSinceStartup;
        nudgeStart_ = now;
        // A buzz counts for at most 150 ms, so one of 400 ms shakes for 0.15 s. Taking the later
        // end keeps a short buzz from cutting off a longer one: with an end at 10.15 s, 20 ms more
        // at 10.05 s leaves it at 10.15 s.
        nudgeUntil_ = std::max(nudgeUntil_, now + std::min(ms, 150) / 1000.0);
    };
    return true;
}

SdlApp::~SdlApp() {
    // The engine outlives the app, so its pointers into the app are cleared before the things they
    // lead to are freed.
    AudioSystem::Of(engine_).SetBackend(nullptr);
    Device::Of(engine_).vibrateBackend = nullptr;
    audio_.reset();
    backdrop_.reset();
    text_.reset();
    // The software renderer draws into surface_, so the surface is freed after it.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    // Balances the SDL_InitSubSystem of OpenWindow; an offscreen app did not start video. The
    // pointer serves here just as a flag, its window being gone.
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 SdlApp::NudgeOffset() const {
    double now = engine_.Time().realtimeSinceStartup;
    if (now >= nudgeUntil_) return {};
    // A few pixels of fast, decaying side-to-side shake.
    double t = now - nudgeStart_;
    // Falls from 1 to 0 over the nudge: halfway through a 100 ms buzz it is 0.5, so the 28 Hz
    // swing reaches 1.5 pixels instead of 3. The floor of 0.001 keeps the division from meeting a
    // zero length.
    float fade = float((nudgeUntil_ - now) / std::max(0.001, nudgeUntil_ - nudgeStart_));
    return {float(std::sin(t * 2 * Pi * 28)) * 3.f * fade, 0};
}

bool SdlApp::PumpEvents() {
    // Without a window SDL's event queue is left alone.
    if (!window_) return !closed_;
    engine_.MakeCurrent();
    SDL_Event e;
    // Captured by reference below and updated on a resize, so pointer events later in the same
    // batch are flipped with the new height.
    int h = Screen::height();
    auto toScreen = [&](int x, int y) {
        // Window coordinates may differ from drawable pixels on high-density screens.
        int ww = 1, wh = 1, pw = 1, ph = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        float sx = float(pw) / float(ww), sy = float(ph) / float(wh);
        // SDL counts y down from the top, the engine up from the bottom. With a 540x960 window on
        // 1080x1920 pixels, a click at (100, 200) becomes (200, 1920 - 400) = (200, 1520).
        return Vec2{x * sx, float(h) - y * sy};
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            // Repeats of a held key are dropped here, so holding it gives one press; typed
            // characters come separately through SDL_TEXTINPUT.
            if (!e.key.repeat && ToKey(e.key.keysym.sym, k)) {
                if (e.type == SDL_KEYDOWN)
                    Input::PressKey(k);
                else
                    Input::ReleaseKey(k);
            }
            break;
        }
        case SDL_TEXTINPUT:
            Input::TypeText(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                Input::PostPointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down
                                                                  : PointerEvent::Type::Up,
                                    toScreen(e.button.x, e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            Input::PostPointer({PointerEvent::Type::Move, toScreen(e.motion.x, e.motion.y)});
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            // The wheel event is read for its amount alone, so the place comes from the current
            // mouse position.
            SDL_GetMouseState(&mx, &my);
            Input::PostPointer({PointerEvent::Type::Scroll, toScreen(mx, my), float(e.wheel.y)});
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The own surface follows the window's size; without one, the renderer does.
                if (surface_ && !DrawThroughOwnSurface(nullptr)) {
                    closed_ = true;
                    break;
                }
                int w = 0, hh = 0;
                SDL_GetRendererOutputSize(renderer_, &w, &hh);
                Screen::SetSize(w, hh);
                h = hh;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                Device::Of(engine_).SendFocus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                Device::Of(engine_).SendFocus(true);
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                Device::Of(engine_).SendPause(true);
            } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                Device::Of(engine_).SendPause(false);
            }
            break;
        default:
            break;
        }
    }
    // The game can ask to quit by itself; that ends the loop just as closing the window does.
    if (Device::Of(engine_).quitRequested) closed_ = true;
    return !closed_;
}

void SdlApp::Render() {
    Uint64 t0 = SDL_GetPerformanceCounter();
    engine_.MakeCurrent();
    Vec2 size{float(Screen::width()), float(Screen::height())};
    // The list is kept between frames so that lastFrame() can show what was drawn. The interface
    // is added after the world and so lies on top of it.
    list_.Clear();
    list_.clearColor = {0.12f, 0.14f, 0.2f, 1};
    draw::DrawWorld(engine_, size, list_);
    if (interface_) interface_(engine_, size, list_);
    Submit(renderer_, surface_, *text_, *backdrop_, list_, NudgeOffset());
    Present();
    text_->EndFrame();
    // The time includes Present, and with it any wait for the display's refresh.
    lastRenderMs_ =
        double(SDL_GetPerformanceCounter() - t0) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

bool SdlApp::Frame() {
    if (!PumpEvents()) return false;
    Uint64 now = SDL_GetPerformanceCounter();
    // Zero means no step has been taken yet, so the first one covers no time instead of everything
    // since the counter began.
    if (lastStep_ == 0) lastStep_ = now;
    engine_.Step(float(double(now - lastStep_) / double(SDL_GetPerformanceFrequency())));
    lastStep_ = now;
    // The step itself may have asked to quit; no further picture is drawn then.
    if (Device::Of(engine_).quitRequested) return false;
    Render();
    if (engine_.FrameCount() == 1)
        Log::Info("First frame shown " +
                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - launch_)
                                     .count()) +
                  " ms after start");
    if (afterFrame_) afterFrame_(engine_.FrameCount());
    return true;
}

void SdlApp::Run() {
    if (engine_.Time().targetFrameRate <= 0) engine_.Time().targetFrameRate = 60;
    Uint64 freq = SDL_GetPerformanceFrequency();
    // Starting the clock here keeps the time spent loading out of the first step.
    lastStep_ = SDL_GetPerformanceCounter();
    for (;;) {
        Uint64 start = SDL_GetPerformanceCounter();
        if (!Frame()) break;
        // Read anew on each pass, so a frame rate changed by the game takes effect at the next
        // frame.
        double budget = 1.0 / engine_.Time().targetFrameRate;
        auto spent = [&] { return double(SDL_GetPerformanceCounter() - start) / double(freq); };
        // The delay of 1 ms keeps the wait from spinning. Moving lastStep_ with each extra step
        // means the steps add up to real time, and the next Frame covers just what is left.
        while (catchUp_ && catchUp_() && spent() < budget && !Device::Of(engine_).quitRequested) {
            SDL_Delay(1);
            Uint64 stepAt = SDL_GetPerformanceCounter();
            engine_.Step(float(double(stepAt - lastStep_) / double(freq)));
            lastStep_ = stepAt;
        }
        // At 60 frames a second the budget is 16.7 ms; after 6 ms of work this sleeps 10 ms, the
        // fraction being cut off.
        if (spent() < budget) SDL_Delay(Uint32((budget - spent()) * 1000.0));
    }
    Device::Of(engine_).SendQuit();
}

// `out` is written on success alone.
bool SdlApp::ReadPixels(Pixels& out, std::string* error) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<std::uint8_t> rgba(size_t(w) * size_t(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        if (error) *error = std::string("cannot read the picture: ") + SDL_GetError();
        return false;
    }
    // Drawing can leave any alpha in the target, so each fourth byte is set to opaque.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    out = {w, h, std::move(rgba)};
    return true;
}

} // namespace host::sdl
