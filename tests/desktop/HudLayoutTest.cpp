// The level screen's coin counter with the font's real metrics: balances from three to nine
// digits are drawn whole inside their pill, right of the coin and clear of the pill's edge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/GameplayScene.h"
#include "app/desktop/Shot.h"
#include "host/ui/text/Text.h"
#include "host/ui/tree/RectTransform.h"

using namespace tangle;
using namespace tangle::desktop;

namespace coin_counter {
namespace {

// Inactive objects are searched too. The result is null when the name is not found, so callers
// check it before use.
host::ui::RectTransform* RectOf(host::Engine& engine, const std::string& name) {
    host::GameObject* object = engine.FindIncludingInactive(name);
    return object ? host::ui::RectTransform::Of(object) : nullptr;
}

// One balance and the size of the picture it is drawn in.
struct BadgeCase {
    int coins;
    int width, height;
};

class CoinCounter : public testing::TestWithParam<BadgeCase> {};

TEST_P(CoinCounter, ShowsTheWholeBalanceRightOfTheCoinInsideThePill) {
    // SDL reads this when its video starts, so it must be set before the session opens; no display
    // is then needed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const BadgeCase& c = GetParam();
    DesktopOptions o;
    o.command = "shot";
    o.coins = c.coins;
    o.width = c.width;
    o.height = c.height;
    HeadlessSession session;
    std::string error;
    bool bad = false;
    ASSERT_TRUE(session.Open(o, error, bad)) << error;
    auto picture = session.Picture(error); // lays the interface out with the font's metrics
    ASSERT_TRUE(picture.has_value()) << error;
    session.engine().MakeCurrent();
    auto* label = RectOf(session.engine(), GameplayNames::CoinsLabel);
    auto* icon = RectOf(session.engine(), "CoinIcon");
    auto* pill = RectOf(session.engine(), "CoinsPanel");
    ASSERT_TRUE(label && icon && pill);
    auto* text = label->gameObject()->GetComponent<host::ui::Text>();
    ASSERT_NE(text, nullptr);
    const std::string shown = "$" + std::to_string(c.coins);
    // The balance is shown without digit grouping: 15204 gives "$15204".
    ASSERT_EQ(text->text, shown);
    const host::ui::TextLayout& layout = text->layout();
    EXPECT_FALSE(layout.truncated) << shown;
    EXPECT_EQ(layout.VisibleText(), shown);
    // Half a unit is allowed for rounding in the measured width.
    EXPECT_LE(layout.width, label->rect().width + 0.5f) << shown << " is wider than its place";
    EXPECT_GE(layout.fontSize, 28) << shown << " shrank below a readable size";
    // Where the drawn text lies: centred in the label's rectangle.
    host::ui::Rect area = label->ScreenRect(), coin = icon->ScreenRect(), edge = pill->ScreenRect();
    // Screen pixels per layout unit: a label 200 units wide that covers 100 pixels gives 0.5. The
    // layout's width is in the label's units and must be scaled before it is compared with screen
    // rectangles.
    float scale = area.width / label->rect().width;
    // With the area at x 100 and 200 wide, and text 120 wide at scale 1, the text runs from 140 to
    // 260.
    float drawnLeft = area.x + (area.width - layout.width * scale) / 2;
    float drawnRight = drawnLeft + layout.width * scale;
    EXPECT_GE(drawnLeft, coin.xMax()) << shown << " runs under the coin";
    // The margin of 4 is in layout units, so it shrinks and grows with the screen like the pill
    // itself.
    EXPECT_LE(drawnRight, edge.xMax() - 4 * scale) << shown << " touches the pill's edge";
    EXPECT_GE(area.y, edge.y);
    EXPECT_LE(area.yMax(), edge.yMax());
}

// The longest balance is repeated on a smaller portrait screen and on a landscape one, where the
// scale and the room for the label may differ.
INSTANTIATE_TEST_SUITE_P(Balances, CoinCounter,
                         testing::Values(BadgeCase{100, 540, 960}, BadgeCase{15204, 540, 960},
                                         BadgeCase{150100, 540, 960},
                                         BadgeCase{999999999, 540, 960},
                                         BadgeCase{999999999, 360, 640},
                                         BadgeCase{999999999, 1280, 720}));

} // namespace
} // namespace coin_counter
