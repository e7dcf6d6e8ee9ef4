// A small RGB raster with the few shapes the level previews need, small bitmap text, and
// PNG output.
#pragma once

#include "levels/model/Palette.h"

#include <string>
#include <vector>

namespace tangle::levels {

class Canvas {
  public:
    Canvas(int width, int height, Rgb background);
    int width() const { return w_; }
    int height() const { return h_; }
    Rgb At(int x, int y) const;

    void FillRect(int x, int y, int w, int h, Rgb c, float alpha = 1);
    void StrokeRect(int x, int y, int w, int h, int thickness, Rgb c);
    void FillCircle(float cx, float cy, float r, Rgb c, float alpha = 1);
    void Ring(float cx, float cy, float r, float thickness, Rgb c);
    void Line(float x0, float y0, float x1, float y1, float thickness, Rgb c);
    // A triangle pointing from its base towards (tipX, tipY).
    void Arrow(float cx, float cy, float dx, float dy, float size, Rgb c);
    // Bitmap text with its top-left corner at (x, y), each font pixel `scale` pixels wide.
    void Text(int x, int y, const std::string& text, int scale, Rgb c);
    static int TextWidth(const std::string& text, int scale);

    bool SavePng(const std::string& path, std::string* error) const;

  private:
    void Blend(int x, int y, Rgb c, float alpha);
    int w_, h_;
    std::vector<unsigned char> px_;
};

} // namespace tangle::levels
