/*
 * Turns lines of UTF-8 text into SDL textures and draws or measures them. Both drawing and
 * measuring first split a line into pieces by face, since a font that lacks a character cannot
 * draw it; fonts are opened on first need and kept until the object goes. Each rendered piece is
 * cached under its size, style and text, with the frame it was last drawn in, which EndFrame uses
 * to drop old ones. The cache key does not name the renderer, so ForgetTextures has to run before
 * another renderer is used.
 */
#include "host/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "host/Log.h"

namespace host::sdl {

namespace {
// The game's one typeface, Dosis (Debian's fonts-dosis, SIL Open Font License 1.1): rounded
// and compact, its semi-bold for running text and its extra-bold for everything bold.
constexpr const char* RegularFace = "Dosis-SemiBold.otf";
constexpr const char* BoldFace = "Dosis-ExtraBold.otf";
// Dosis covers Latin scripts only. Characters it lacks (a player's name in another script, a
// symbol in a server's document) come from a broad free face (Debian's fonts-dejavu-core),
// so they show instead of empty boxes.
constexpr const char* FallbackFace = "DejaVuSans.ttf";
constexpr const char* FallbackBoldFace = "DejaVuSans-Bold.ttf";

// The code point at byte i of UTF-8 text and its length in bytes; a broken sequence is one
// byte of U+FFFD.
Uint32 CodePointAt(const std::string& s, size_t i, size_t& length) {
    // Through unsigned char, because a plain char may be signed and the shifts and comparisons
    // below would then go wrong for bytes from 0x80 up.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    // A lead byte that is not valid, or one whose sequence would run past the end of the text,
    // uses up a single byte, so the caller's loop still moves forward.
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        length = 1;
        return extra == 0 ? c : 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For C3 A9, 0xC3 gives 3, and 3 << 6 joined with 0x29 gives 0xE9.
    Uint32 cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + size_t(k)) & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + size_t(k)) & 0x3F);
    }
    length = size_t(extra) + 1;
    return cp;
}
} // namespace

SdlText::SdlText(std::filesystem::path fontDir) : dir_(std::move(fontDir)) {
    // On failure ok_ stays false: Draw then does nothing and Measure returns an estimate.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error(std::string("Text rendering is unavailable: ") + TTF_GetError());
        return;
    }
    // Only the regular face is checked here. A missing bold face shows up later, as a null from
    // Font and an empty list from Pieces.
    ok_ = std::filesystem::exists(dir_ / RegularFace);
    if (!ok_) Log::Error("The interface font is missing: " + (dir_ / RegularFace).string());
}

SdlText::~SdlText() {
    for (auto& [k, c] : cache_)
        SDL_DestroyTexture(c.texture);
    // The map also holds nulls, for faces that could not be opened.
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* SdlText::Font(int pixelSize, bool bold, bool italic, bool fallback) {
    // Clamped before the key is built, so that sizes outside the range share one font: 2 and 4
    // both open size 4.
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_tuple(pixelSize, bold, italic, fallback);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const char* file =
        fallback ? (bold ? FallbackBoldFace : FallbackFace) : (bold ? BoldFace : RegularFace);
    std::filesystem::path p = dir_ / file;
    TTF_Font* f = nullptr;
    if (std::filesystem::exists(p)) {
        f = TTF_OpenFont(p.string().c_str(), pixelSize);
        if (!f) Log::Error("Cannot open font " + p.string() + ": " + TTF_GetError());
    } else if (!fallback) {
        Log::Error("The interface font is missing: " + p.string());
    }
    // The family has no italics: the renderer slants its upright faces.
    if (f && italic) TTF_SetFontStyle(f, TTF_STYLE_ITALIC);
    // A null is stored too, so a missing face is looked for and logged once per size and style,
    // not on every draw.
    fonts_[key] = f;
    return f;
}

// Walks the text by code point and starts a new piece whenever the face changes, so a fallback
// character between two ordinary ones gives three pieces. An empty result means empty text or no
// main font.
std::vector<SdlText::Piece> SdlText::Pieces(const std::string& text, int pixelSize, bool bold,
                                            bool italic) {
    std::vector<Piece> pieces;
    TTF_Font* main = Font(pixelSize, bold, italic, false);
    if (!main) return pieces;
    TTF_Font* other = nullptr;
    TTF_Font* plainer = nullptr;
    // A separate flag, because null is also a valid outcome of the search.
    bool otherLooked = false;
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        Uint32 cp = CodePointAt(text, i, length);
        TTF_Font* face = main;
        // ASCII stays in the main face without a lookup. A character that no face provides stays
        // there as well.
        if (cp >= 0x80 && !TTF_GlyphIsProvided32(main, cp)) {
            if (!otherLooked) {
                other = Font(pixelSize, bold, italic, true);
                // The fallback's upright face covers more than its bold one.
                plainer = bold ? Font(pixelSize, false, italic, true) : nullptr;
                otherLooked = true;
            }
            if (other && TTF_GlyphIsProvided32(other, cp))
                face = other;
            else if (plainer && TTF_GlyphIsProvided32(plainer, cp))
                face = plainer;
        }
        if (pieces.empty() || pieces.back().font != face) pieces.push_back({{}, face, false});
        pieces.back().text.append(text, i, length);
        i += length;
    }
    for (Piece& p : pieces)
        p.fallback = p.font != main;
    return pieces;
}

// Pieces has already picked a face that has the character where there is one, so a glyph missing
// from its piece is missing from the faces tried.
bool SdlText::HasGlyphs(const std::string& text, int pixelSize, bool bold, bool italic) {
    if (!ok_) return false;
    for (const Piece& piece : Pieces(text, pixelSize, bold, italic)) {
        if (!piece.font) return false;
        for (size_t i = 0; i < piece.text.size();) {
            size_t length = 1;
            if (!TTF_GlyphIsProvided32(piece.font, CodePointAt(piece.text, i, length)))
                return false;
            i += length;
        }
    }
    return true;
}

Vec2 SdlText::Measure(const std::string& text, int pixelSize, bool bold, bool italic) {
    std::vector<Piece> pieces = ok_ ? Pieces(text, pixelSize, bold, italic) : std::vector<Piece>{};
    // An estimate from the byte count when there is nothing to measure with: 10 bytes at size 20
    // give 110 by 24. Empty text gets width 0 but still a line height.
    if (pieces.empty())
        return {float(text.size()) * float(pixelSize) * 0.55f, float(pixelSize) * 1.2f};
    int width = 0;
    for (const Piece& p : pieces) {
        int w = 0, h = 0;
        TTF_SizeUTF8(p.font, p.text.c_str(), &w, &h);
        width += w;
    }
    return {float(width), float(TTF_FontLineSkip(pieces.front().font))};
}

void SdlText::Draw(SDL_Renderer* r, const std::string& text, int pixelSize, bool bold, bool italic,
                   Color color, float x, float y) {
    // An alpha of 0.002 is about half of one 8-bit step, so such text would not be seen.
    if (!ok_ || text.empty() || color.a <= 0.002f) return;
    auto byte = [](float v) { return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    for (const Piece& piece : Pieces(text, pixelSize, bold, italic)) {
        // Glyphs are rendered white once and tinted per draw, so colours and fades reuse them.
        std::string key = std::to_string(pixelSize) + (bold ? "b" : "") + (italic ? "i" : "") +
                          (piece.fallback ? "f" : "") + "|" + piece.text;
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(piece.font, piece.text.c_str(),
                                                    SDL_Color{255, 255, 255, 255});
            // Nothing was cached, so the next draw tries this piece again.
            if (!s) return;
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
            // The size is copied out before the surface is freed; later draws take it from the
            // cache.
            Cached c{t, s->w, s->h, frame_};
            SDL_FreeSurface(s);
            if (!t) return;
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            it = cache_.emplace(key, c).first;
        }
        it->second.lastFrame = frame_;
        SDL_SetTextureColorMod(it->second.texture, byte(color.r), byte(color.g), byte(color.b));
        SDL_SetTextureAlphaMod(it->second.texture, byte(color.a));
        SDL_FRect dst{x, y, float(it->second.w), float(it->second.h)};
        SDL_RenderCopyF(r, it->second.texture, nullptr, &dst);
        // The next piece starts where this texture ends.
        x += float(it->second.w);
    }
}

void SdlText::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A piece last drawn in frame 0 survives while frame_ is 120 and goes when it reaches 121.
        if (frame_ - it->second.lastFrame > 120) {
            SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlText::ForgetTextures() {
    for (auto& [key, cached] : cache_)
        SDL_DestroyTexture(cached.texture);
    cache_.clear();
}

} // namespace host::sdl
