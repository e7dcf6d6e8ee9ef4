// Text for the desktop program through SDL2_ttf: fonts opened once per size and style,
// rendered runs cached as textures and dropped when unused for a while. Every font name
// (the interface asks for "Arial.ttf") maps to the game's one bundled typeface in assets/Fonts.
#pragma once

#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace host::sdl {

class SdlText {
  public:
    explicit SdlText(std::filesystem::path fontDir);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    bool available() const { return ok_; }
    // Width and line height in pixels of one line of text.
    Vec2 Measure(const std::string& text, int pixelSize, bool bold, bool italic);
    // Draws one line with its top-left at (x, y).
    void Draw(SDL_Renderer* r, const std::string& text, int pixelSize, bool bold, bool italic,
              Color color, float x, float y);
    // Whether the faces the text is drawn in have a glyph for every character of it (a missing
    // one is drawn as an empty box).
    bool HasGlyphs(const std::string& text, int pixelSize, bool bold, bool italic);
    // Forgets textures not drawn for a few frames.
    void EndFrame();
    // Forgets every texture: the renderer they were made for is going away.
    void ForgetTextures();

  private:
    TTF_Font* Font(int pixelSize, bool bold, bool italic, bool fallback);
    // The text in runs of one face: the family's, or the fallback's for what it lacks.
    struct Piece {
        std::string text;
        TTF_Font* font;
        bool fallback;
    };
    std::vector<Piece> Pieces(const std::string& text, int pixelSize, bool bold, bool italic);
    struct Cached {
        SDL_Texture* texture;
        int w, h;
        long long lastFrame;
    };
    std::filesystem::path dir_;
    bool ok_ = false;
    long long frame_ = 0;
    std::map<std::tuple<int, bool, bool, bool>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Cached> cache_;
};

} // namespace host::sdl
