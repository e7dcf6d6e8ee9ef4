#include "host/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <utility>

#include "host/Log.h"
#include "host/ui/text/DisplayableText.h"

namespace host::sdl {

SdlText::SdlText(std::filesystem::path fontDir) : dir_(std::move(fontDir)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error(std::string("Text rendering is unavailable: ") + TTF_GetError());
        return;
    }
    ok_ = std::filesystem::exists(dir_ / "DejaVuSans.ttf");
    if (!ok_) Log::Error("The interface font is missing: " + (dir_ / "DejaVuSans.ttf").string());
}

SdlText::~SdlText() {
    for (auto& [k, c] : cache_)
        SDL_DestroyTexture(c.texture);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* SdlText::Font(int pixelSize, bool bold, bool italic) {
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto key = std::make_tuple(pixelSize, bold, italic);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    const char* file = bold && italic ? "DejaVuSans-BoldOblique.ttf"
                       : bold         ? "DejaVuSans-Bold.ttf"
                       : italic       ? "DejaVuSans-Oblique.ttf"
                                      : "DejaVuSans.ttf";
    std::filesystem::path p = dir_ / file;
    if (!std::filesystem::exists(p)) p = dir_ / "DejaVuSans.ttf";
    TTF_Font* f = TTF_OpenFont(p.string().c_str(), pixelSize);
    if (!f) Log::Error("Cannot open font " + p.string() + ": " + TTF_GetError());
    fonts_[key] = f;
    return f;
}

namespace {

bool Covers(TTF_Font* font, const std::string& text) {
    if (!font) return false;
    for (char32_t c : ui::CodePoints(text))
        if (!TTF_GlyphIsProvided32(font, Uint32(c))) return false;
    return true;
}

} // namespace

TTF_Font* SdlText::FaceFor(const std::string& text, int pixelSize, bool bold, bool italic) {
    TTF_Font* styled = Font(pixelSize, bold, italic);
    if (!bold && !italic) return styled;
    if (Covers(styled, text)) return styled;
    for (auto [b, i] : {std::pair{bold, false}, std::pair{false, false}})
        if (TTF_Font* plainer = Font(pixelSize, b, i); Covers(plainer, text)) return plainer;
    return styled;
}

bool SdlText::HasGlyphs(const std::string& text, int pixelSize, bool bold, bool italic) {
    return ok_ && Covers(FaceFor(text, pixelSize, bold, italic), text);
}

Vec2 SdlText::Measure(const std::string& text, int pixelSize, bool bold, bool italic) {
    TTF_Font* f = ok_ ? FaceFor(text, pixelSize, bold, italic) : nullptr;
    if (!f) return {float(text.size()) * pixelSize * 0.55f, float(pixelSize) * 1.2f};
    int w = 0, h = 0;
    TTF_SizeUTF8(f, text.c_str(), &w, &h);
    return {float(w), float(TTF_FontLineSkip(f))};
}

void SdlText::Draw(SDL_Renderer* r, const std::string& text, int pixelSize, bool bold, bool italic,
                   Color color, float x, float y) {
    if (!ok_ || text.empty() || color.a <= 0.002f) return;
    TTF_Font* f = FaceFor(text, pixelSize, bold, italic);
    if (!f) return;
    // Glyphs are rendered white once and tinted per draw, so colours and fades reuse them.
    std::string key =
        std::to_string(pixelSize) + (bold ? "b" : "") + (italic ? "i" : "") + "|" + text;
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return;
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        Cached c{t, s->w, s->h, frame_};
        SDL_FreeSurface(s);
        if (!t) return;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        it = cache_.emplace(key, c).first;
    }
    it->second.lastFrame = frame_;
    auto byte = [](float v) { return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    SDL_SetTextureColorMod(it->second.texture, byte(color.r), byte(color.g), byte(color.b));
    SDL_SetTextureAlphaMod(it->second.texture, byte(color.a));
    SDL_FRect dst{x, y, float(it->second.w), float(it->second.h)};
    SDL_RenderCopyF(r, it->second.texture, nullptr, &dst);
}

void SdlText::EndFrame() {
    ++frame_;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastFrame > 120) {
            SDL_DestroyTexture(it->second.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace host::sdl
