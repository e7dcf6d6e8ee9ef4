// Pictures made with no display: not blank, the board shows the level's roll colours, and the
// start button's text is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameplayScene.h"
#include "app/LevelScreen.h"
#include "app/desktop/Shot.h"
#include "game/board/level/Palette.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayToolConfig.h"
#include "host/TempDir.h"

using namespace tangle::desktop;

namespace {

const std::string Fixture = std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/quick_win.json";

struct Rgb {
    int r, g, b;
};

// Pixels lie row after row, four bytes each, and the fourth byte (alpha) is dropped. In a picture
// 540 wide, pixel (2, 1) starts at byte (540 + 2) * 4 = 2168. Nothing checks the range, so callers
// must keep x and y inside the picture.
Rgb At(const ShotPicture& p, int x, int y) {
    const auto* px = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return {px[0], px[1], px[2]};
}

// Shading darkens a colour by up to about 40 %: compare directions, not brightness.
bool SameHue(Rgb a, host::Color c) {
    // The cosine of the angle between two colours ignores their lengths, so the pixel's 0 to 255
    // bytes need no rescaling to match the palette's floats. (200, 100, 50) and its darker shade
    // (120, 60, 30) point the same way and give 1.
    float ar = float(a.r), ag = float(a.g), ab = float(a.b);
    float al = std::sqrt(ar * ar + ag * ag + ab * ab);
    float cl = std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b);
    // In a nearly black pixel, rounding to whole bytes decides the direction, so it matches
    // nothing. A black reference has length 0 and would divide by zero below.
    if (al < 40 || cl <= 0) return false;
    float cosine = (ar * c.r + ag * c.g + ab * c.b) / (al * cl);
    // 0.995 allows an angle of a little under 6 degrees.
    return cosine > 0.995f;
}

// Counts matching pixels over the full width, from row y0 up to but not including y1.
int CountHue(const ShotPicture& p, host::Color c, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < p.width; ++x)
            n += SameHue(At(p, x, y), c);
    return n;
}

// ASSERT macros need a function returning void, so a failed shot is recorded with EXPECT and an
// empty picture is returned. Tests must therefore assert something about the picture before they
// index into it.
ShotPicture Take(DesktopOptions o) {
    std::string error;
    bool bad = false;
    auto p = TakeShot(o, error, bad);
    EXPECT_TRUE(p.has_value()) << error;
    return p ? *p : ShotPicture{};
}

} // namespace

TEST(TakeShot, DrawsTheLevelScreenWithRollColoursAndTheStartButton) {
    // SDL reads the driver's name from the environment when video starts, so this has to come
    // before the shot is taken.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DesktopOptions o;
    o.command = "shot";
    o.levelFile = Fixture;
    o.pressStart = false;
    o.seconds = 0.2f;
    ShotPicture p = Take(o);
    // No size was asked for, so these are the defaults. They are asserted because the loops below
    // index pixels by them.
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    // Not blank: many different colours.
    std::set<int> colours;
    // Steps over seven pixels of four bytes at a time, which looks at about 74,000 of the 518,400
    // pixels. 540 is not a multiple of 7, so the sampled columns shift from row to row instead of
    // forming stripes.
    for (size_t i = 0; i < p.rgba.size(); i += 4 * 7)
        colours.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
    EXPECT_GT(colours.size(), 50u);
    // The fixture's two roll colours show on the board, in the lower half of the screen.
    const auto& palette = tangle::DefaultPalette();
    for (int code : {8, 16}) {
        SCOPED_TRACE(code);
        // Rows 480 to 959 are searched. The threshold asks for a visible area of the colour, which
        // a few stray pixels cannot supply.
        EXPECT_GT(CountHue(p, tangle::PaletteColor(palette, code), p.height / 2, p.height), 100);
    }
    // The start button's label is drawn, and its pixels are not all the button's colour.
    const host::draw::TextItem* label = nullptr;
    // The last matching text wins. The pointer leads into p.drawn, so p must stay unchanged while
    // label is in use.
    for (const auto& t : p.drawn.texts)
        if (t.text.find("LEVEL") != std::string::npos ||
            t.text.find("Start") != std::string::npos || t.text.find("START") != std::string::npos)
            label = &t;
    ASSERT_NE(label, nullptr);
    // Looks at a patch one text size high and three wide, starting at the label's origin: 90 by 30
    // pixels for size 30. Glyph edges blend into the button behind them, so drawn text gives a
    // range of shades where a flat patch would give one.
    int x0 = int(label->origin.x), y0 = int(label->origin.y);
    std::set<int> inLabel;
    for (int y = y0; y < y0 + int(label->size) && y < p.height; ++y)
        for (int x = x0; x < x0 + int(label->size) * 3 && x < p.width; ++x) {
            Rgb c = At(p, x, y);
            inLabel.insert(c.r << 16 | c.g << 8 | c.b);
        }
    EXPECT_GT(inLabel.size(), 5u);
}

TEST(TakeShot, RefusesAMissingLevelFileAsBadInput) {
    DesktopOptions o;
    o.command = "shot";
    o.levelFile = "/no/such/level.json";
    std::string error;
    bool bad = false;
    // The bad flag tells wrong input from other failures. Both it and the path in the message are
    // checked, so that a shot failing for another reason does not pass.
    EXPECT_FALSE(TakeShot(o, error, bad).has_value());
    EXPECT_TRUE(bad);
    EXPECT_NE(error.find("/no/such/level.json"), std::string::npos);
}

TEST(TakeShot, ProgramWritesAPngAndExitsTwoOnBadInput) {
    // A folder of its own: other builds on the machine run this test at the same time.
    testing_support::TempDir dir;
    auto out = dir / "shot.png";
    std::string cmd = std::string(TANGLE_GAME_BIN) + " shot --out " + out.string() + " --level " +
                      Fixture + " --taps \"0,1\" 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(out));
    // Existence alone would accept an empty or cut-off file.
    EXPECT_GT(std::filesystem::file_size(out), 2000u);
    std::string bad =
        std::string(TANGLE_GAME_BIN) + " shot --out x.png --level-index 99999 2>/dev/null";
    // system() returns a wait status and not the exit code, so WEXITSTATUS has to extract the 2.
    // Comparing with 0 directly, as above, works because a normal exit with 0 gives status 0.
    int status = std::system(bad.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// A refused tap is the game's answer, not a fault of the command line: the picture is written,
// the exit is 0, stdout carries tangle-sim's JSON line and stderr names each refused tap and
// the taps the level ended before. A tap off the board is bad input: exit 2, no picture.
TEST(TakeShot, ProgramNamesEachRefusedTapAndCountsItInItsAnswer) {
    testing_support::TempDir dir;
    const auto out = dir / "shot.png", said = dir / "said.txt", err = dir / "err.txt";
    // One run of the program: told holds the complete stderr, line by line in order, and an empty
    // answer means that stdout must stay empty.
    struct Case {
        const char* fixture;
        const char* taps;
        int status;
        const char* answer; // the start of the JSON line on stdout
        std::vector<std::string> told;
    };
    // Taps are numbered from 1, and a tap that was not sent counts as neither applied nor refused.
    // In the first case tap 1 is refused, taps 2 and 3 win the level and tap 4 is never sent,
    // which gives 2 applied and 1 refused.
    const Case cases[] = {
        {"quick_win",
         "0,0 0,1 1,1 0,1",
         0,
         R"({"outcome":"won","taps_applied":2,"taps_refused":1,)",
         {"tangle-game: tap 1 (0,0) was refused: no roll stands on that cell\n",
          "tangle-game: tap 4 was not sent: the level had already been won\n"}},
        {"key_lock",
         "1,1",
         0,
         R"({"outcome":"playing","taps_applied":0,"taps_refused":1,)",
         {"tangle-game: tap 1 (1,1) was refused: the roll could not move then (blocked, "
          "frozen, locked, or no free container)\n"}},
        {"quick_win", "0,1 2,0", 2, "", {"tangle-game: tap 2,0 is outside the 2 x 2 board\n"}},
        // Timed taps come at their time whatever the board does: two keys 0.1 s apart open
        // a lock each, and a second tap on a roll already in the air finds none.
        {"two_keys",
         "0,0@0.5 1,0@0.6 2,0 3,0",
         0,
         R"({"outcome":"won","taps_applied":4,"taps_refused":0,)",
         {}},
        {"quick_win",
         "0,1@0.5 0,1@0.6 1,1",
         0,
         R"({"outcome":"won","taps_applied":2,"taps_refused":1,)",
         {"tangle-game: tap 2 (0,1@0.6) was refused: no roll stands on that cell\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.taps);
        // The cases share one output path, so an earlier picture would otherwise satisfy the
        // existence check below.
        std::filesystem::remove(out);
        const std::string cmd = std::string(TANGLE_GAME_BIN) + " shot --out " + out.string() +
                                " --seconds 30 --level " + std::string(TANGLE_SOURCE_DIR) +
                                "/tests/fixtures/" + c.fixture + ".json --taps \"" + c.taps +
                                "\" >" + said.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const std::string answer = testing_support::ReadBytes(said);
        const std::string told = testing_support::ReadBytes(err);
        // rfind with position 0 can match only at the start, so this is a prefix test. An empty
        // prefix matches anything, which is why the next check requires stdout to be empty exactly
        // when no answer is expected.
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
        EXPECT_EQ(answer.empty(), *c.answer == '\0') << answer;
        std::string expected;
        for (const std::string& line : c.told)
            expected += line;
        // Compares the whole of stderr, so an extra warning fails as surely as a missing line.
        EXPECT_EQ(told, expected);
        EXPECT_EQ(std::filesystem::exists(out), c.status == 0);
    }
}

TEST(TakeShot, TheSkipButtonShowsTheWholePriceASkipCosts) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    DesktopOptions o;
    o.command = "shot";
    o.levelFile = std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/revive_frees.json";
    o.taps = {{0, 0}, {1, 0}, {2, 0}, {3, 0}}; // fills the containers: the retry panel pops in
    o.seconds = 2;
    ShotPicture p = Take(o);
    std::vector<std::string> texts;
    for (const auto& t : p.drawn.texts)
        texts.push_back(t.text);
    // Compares whole texts, so a price broken into two drawn pieces would match neither of them.
    auto shown = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    // Asserted first: without the panel, the price checks would fail for an unrelated reason.
    ASSERT_TRUE(shown("Skip Level"));
    EXPECT_TRUE(shown(std::to_string(tangle::GameManager::DefaultSkipLevelCoinAmount)))
        << "the price is drawn whole, on one line";
    EXPECT_TRUE(shown(std::to_string(tangle::GameplayToolConfig::ReviveCost)));
}

TEST(HeadlessSession, ToolsWithTooFewCoinsShowTheNotEnoughCoinsNotice) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The taps prepare the board before the button is clicked, and may be empty.
    struct Case {
        const char* fixture;
        std::vector<tangle::CellTap> taps;
        const char* button;
    };
    const Case cases[] = {
        {"quick_win", {}, tangle::GameplayNames::ShuffleButton},
        {"flow_force_collect", {{0, 0}, {1, 0}}, tangle::GameplayNames::ForceCollectButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        DesktopOptions o;
        o.command = "shot";
        o.levelFile = std::string(TANGLE_SOURCE_DIR) + "/tests/fixtures/" + c.fixture + ".json";
        o.coins = 0;
        // A new session for each case, so no toast or board state carries over.
        HeadlessSession session;
        std::string error;
        bool bad = false;
        ASSERT_TRUE(session.Open(o, error, bad)) << error;
        for (tangle::CellTap t : c.taps) {
            ASSERT_TRUE(session.Tap(t));
            // Lets the board come to rest before the next tap or the click.
            tangle::LevelScreen::Settle(session.engine(), 30);
        }
        ASSERT_TRUE(tangle::LevelScreen::Click(session.engine(), c.button));
        // Gives the notice time to appear. The check then reads the texts of a newly rendered
        // frame, not the toast's own state, so a notice that was set but not drawn would fail.
        session.Run(0.4f);
        session.app().Render();
        bool shown = false;
        for (const auto& t : session.app().lastFrame().texts)
            shown = shown || t.text == tangle::GameplayToolConfig::NotEnoughCoinsText;
        EXPECT_TRUE(shown) << "the notice is drawn on the screen";
    }
}

TEST(TakeShot, ProgramWritesWarningsAndErrorsOnlyUnlessVerbose) {
    testing_support::TempDir dir;
    auto out = dir / "shot.png";
    auto err = dir / "stderr.txt";
    // Runs the program and returns its stderr. The redirection truncates the file, so the second
    // run does not see the first one's lines. extra is appended straight after the closing quote
    // and must bring its own leading space.
    auto run = [&](const std::string& extra) {
        std::string cmd = std::string(TANGLE_GAME_BIN) + " shot --out " + out.string() +
                          " --level " + Fixture + " --taps \"0,1\"" + extra + " 2>" + err.string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string quiet = run("");
    EXPECT_EQ(quiet.find("JSON Content"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("CheckRetry"), std::string::npos) << quiet;
    // Same level and same tap as the quiet run, so the flag is the one difference. The log lines
    // must appear here, with the grid size of the 2 x 2 fixture.
    const std::string verbose = run(" --verbose");
    EXPECT_NE(verbose.find("Loaded level data: Grid 2x2"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("FindKnotsHolder"), std::string::npos) << verbose;
}
