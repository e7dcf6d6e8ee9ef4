// Triangles filled straight into a software target come out byte for byte as SDL's own software
// renderer draws them: the same batches (loose triangles, upright rectangles, tiny and
// off-surface shapes, both windings, shaded corners, every kind of alpha) go through
// SDL_RenderGeometry on one surface and through DirectGeometry on another.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/sdl/DirectGeometry.h"

namespace {

constexpr int Width = 97, Height = 61;

// Owns a surface and the software renderer that draws into it. The surface is declared first
// because the renderer's initializer reads it, and the renderer is destroyed first because it
// still refers to the surface.
struct Target {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Rows of four-byte pixels have no padding, so the whole surface can be walked as Width ×
    // Height values in one run.
    Uint32* pixels() const { return static_cast<Uint32*>(surface->pixels); }
};

// Random batches from a seed. Every Pick advances the same generator, so adding or removing one
// changes all later shapes. The distribution and the order in which arguments are evaluated are up
// to the toolchain, so a given round may differ between builds.
class Shapes {
  public:
    explicit Shapes(unsigned seed) : random_(seed) {}

    std::vector<SDL_Vertex> Batch(int triangles) {
        std::vector<SDL_Vertex> out;
        // A shape adds three or six vertices, so a batch can end one triangle over the number
        // asked for: a request for one may return a rectangle of two.
        while (int(out.size()) < triangles * 3) {
            switch (Pick(5)) {
            case 0:
            case 1:
                Triangle(out);
                break;
            case 2:
                Rectangle(out, Pick(2) == 0);
                break;
            case 3:
                Shaded(out);
                break;
            default:
                Tiny(out);
                break;
            }
        }
        return out;
    }

  private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // Whole, half and odd fractions, a little outside the surface now and then.
    float Coordinate(int size) {
        // For the width of 97 this gives whole numbers from -12 to 108.
        float whole = float(Pick(size + 24) - 12);
        const float fractions[] = {0.f, 0.f, 0.5f, 0.25f, 0.999f, 0.37f};
        return whole + fractions[Pick(6)];
    }
    SDL_Color Colour() {
        // Weighted towards the ends of the range, where rounding differences are easiest to miss.
        // The last entry is a fresh random value, drawn even when another slot is picked.
        const Uint8 alphas[] = {0, 1, 128, 140, 254, 255, 255, Uint8(Pick(256))};
        return {Uint8(Pick(256)), Uint8(Pick(256)), Uint8(Pick(256)), alphas[Pick(8)]};
    }
    SDL_Vertex At(float x, float y, SDL_Color c) { return {{x, y}, c, {0, 0}}; }

    void Triangle(std::vector<SDL_Vertex>& out) {
        SDL_Color c = Colour();
        for (int i = 0; i < 3; ++i)
            out.push_back(At(Coordinate(Width), Coordinate(Height), c));
    }
    // Two triangles sharing a diagonal, the way a quad is drawn; sometimes not quite upright.
    void Rectangle(std::vector<SDL_Vertex>& out, bool upright) {
        float x0 = Coordinate(Width), y0 = Coordinate(Height);
        // The width can be 0, so rectangles without area occur too.
        float x1 = x0 + float(Pick(30)) + (Pick(2) ? 0.5f : 0.f);
        float y1 = y0 + float(Pick(20)) + (Pick(3) ? 0.f : 0.75f);
        // Moves only the upper right corner by one pixel, so the right edge leans and the shape
        // must not be filled as an upright rectangle.
        float skew = upright ? 0.f : 1.f;
        SDL_Color c = Colour();
        SDL_Vertex a = At(x0, y0, c), b = At(x1 + skew, y0, c), d = At(x1, y1, c),
                   e = At(x0, y1, c);
        // The two orders split the quad along different diagonals, a to d or b to e.
        if (Pick(2)) {
            for (const SDL_Vertex& v : {a, b, d, a, d, e})
                out.push_back(v);
        } else {
            for (const SDL_Vertex& v : {b, d, e, b, e, a})
                out.push_back(v);
        }
    }
    void Shaded(std::vector<SDL_Vertex>& out) {
        for (int i = 0; i < 3; ++i)
            out.push_back(At(Coordinate(Width), Coordinate(Height), Colour()));
    }
    void Tiny(std::vector<SDL_Vertex>& out) {
        float x = Coordinate(Width), y = Coordinate(Height);
        SDL_Color c = Colour();
        out.push_back(At(x, y, c));
        // With offsets of 0.5 here and 1 below, the three corners lie on one line and the area is
        // zero. Smaller offsets wind the triangle one way, larger ones the other.
        out.push_back(At(x + float(Pick(3)) * 0.5f, y + 0.5f, c));
        out.push_back(At(x + 1.f, y + float(Pick(3)), c));
    }

    std::mt19937 random_;
};

TEST(DirectGeometry, FillsEveryPixelAsSdlsSoftwareRendererDoes) {
    Target sdl, direct;
    ASSERT_NE(sdl.renderer, nullptr) << SDL_GetError();
    ASSERT_NE(direct.renderer, nullptr) << SDL_GetError();
    Shapes shapes(20261224);
    for (int round = 0; round < 2000; ++round) {
        SCOPED_TRACE(round);
        // A background with every channel in play.
        for (int i = 0; i < Width * Height; ++i)
            sdl.pixels()[i] = direct.pixels()[i] = Uint32(i * 2654435761u);
        std::vector<SDL_Vertex> batch = shapes.Batch(1 + round % 12);
        // Every third round draws without blending. As 3 divides 12, those rounds ask for 1, 4, 7
        // or 10 triangles.
        bool blend = round % 3 != 0;
        SDL_SetRenderDrawBlendMode(sdl.renderer, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(sdl.renderer, nullptr, batch.data(), int(batch.size()), nullptr, 0);
        // SDL queues render commands, so the pixels are not complete until the flush.
        SDL_RenderFlush(sdl.renderer);
        host::sdl::DirectGeometry geometry(direct.renderer, direct.surface);
        // Without this the comparison could pass by SDL drawing both sides.
        ASSERT_TRUE(geometry.direct());
        // The blend choice is passed along here; the test sets no blend mode on this renderer.
        geometry.Draw(batch.data(), batch.size(), blend);
        SDL_RenderFlush(direct.renderer);
        for (int i = 0; i < Width * Height; ++i)
            if (sdl.pixels()[i] != direct.pixels()[i]) {
                // Ends the test at the first differing pixel, so one mismatch does not print
                // thousands of lines.
                FAIL() << (blend ? "blending" : "not blending") << ", pixel " << i % Width << ","
                       << i / Width << ": SDL " << std::hex << sdl.pixels()[i] << ", direct "
                       << direct.pixels()[i];
            }
    }
}

TEST(DirectGeometry, LeavesOtherFormatsToSdl) {
    // This format also has 32 bits a pixel but no alpha channel, so the pixel size alone must not
    // qualify a surface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    EXPECT_FALSE(host::sdl::DirectGeometry(renderer, surface).direct());
    // Having no surface to write to also leaves the drawing to SDL, even with a working renderer.
    EXPECT_FALSE(host::sdl::DirectGeometry(renderer, nullptr).direct());
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

} // namespace
