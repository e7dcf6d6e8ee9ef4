// The screen (window) size in pixels, per engine. Headless it stays at the phone-like default
// 540 × 960; the desktop backend sets the window size. Static calls use the current engine.
#pragma once

namespace host {

class Screen {
  public:
    static constexpr int DefaultWidth = 540;
    static constexpr int DefaultHeight = 960;

    static int width();
    static int height();
    static void SetSize(int width, int height);

    int w = DefaultWidth;
    int h = DefaultHeight;
};

} // namespace host
