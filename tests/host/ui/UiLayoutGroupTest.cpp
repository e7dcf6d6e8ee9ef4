/*
 * Builds small rows, columns and grids, lets a layout pass run and compares the resulting
 * rectangles with sums done by hand. A pass comes either from a frame of the world or from
 * ForceRebuildLayoutImmediate, and no result can be read before one has run. Most expected values
 * are screen rectangles with y growing upwards, while layout groups fill from the top, so heights
 * are subtracted from a top edge.
 */
#include <gtest/gtest.h>

#include "UiWorld.h"
#include "host/ui/layout/ContentSizeFitter.h"
#include "host/ui/layout/GridLayoutGroup.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/layout/LayoutGroup.h"
#include "host/ui/layout/LayoutRebuilder.h"
#include "host/ui/text/Text.h"

using namespace host;
using namespace host::ui;
using uitest::UiWorld;

namespace {

// A 400 × 100 row or column centred on a 1080 × 1920 screen (bottom-left at (340, 910)).
struct Row {
    // Has to be declared before root, which points to an element owned by this world's canvas.
    UiWorld w;
    RectTransform* root;
    Row() { root = Ui::Element(w.canvas, "Row", Placement::At({0.5f, 0.5f}, {400, 100})); }
    // Uses the same preferred and flexible value on both axes. A negative flexible value means
    // that none is asked for. The size given here only lasts where the group does not control its
    // children.
    RectTransform* Child(const std::string& name, float preferred, float flexible = -1,
                         Vec2 size = {10, 10}) {
        RectTransform* r = Ui::Element(root->gameObject(), name, Placement::At({0, 0}, size));
        auto* e = r->gameObject()->AddComponent<LayoutElement>();
        e->preferredWidth = e->preferredHeight = preferred;
        e->flexibleWidth = e->flexibleHeight = flexible;
        return r;
    }
};

} // namespace

TEST(HorizontalLayoutGroup, PlacesPreferredSizesWithPaddingAndSpacing) {
    Row r;
    auto* g = r.root->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // The padding order is left, right, top, bottom.
    g->padding = {10, 0, 5, 5};
    g->spacing = 20;
    g->childForceExpandWidth = false;
    g->childForceExpandHeight = false;
    auto* a = r.Child("A", 50);
    auto* b = r.Child("B", 70);
    r.w.Frame();
    // The row's top edge is at 910 + 100 = 1010. A starts 10 in from the left edge at 340 and
    // hangs 5 below the top.
    EXPECT_EQ(a->ScreenRect(), (Rect{350, 1010 - 5 - 50, 50, 50}));
    EXPECT_EQ(b->ScreenRect(), (Rect{350 + 50 + 20, 1010 - 5 - 70, 70, 70}));
    EXPECT_FLOAT_EQ(g->preferredSize(0), 10 + 50 + 20 + 70);
    // Across the row the tallest child counts, not the sum: 70 plus 5 above and 5 below.
    EXPECT_FLOAT_EQ(g->preferredSize(1), 10 + 70);
}

TEST(HorizontalLayoutGroup, SharesSurplusByFlexibleSize) {
    Row r;
    auto* g = r.root->gameObject()->AddComponent<HorizontalLayoutGroup>();
    g->childForceExpandWidth = false;
    auto* a = r.Child("A", 100, 1);
    auto* b = r.Child("B", 100, 3);
    LayoutRebuilder::ForceRebuildLayoutImmediate(r.root);
    // 200 left over: a quarter to A, three quarters to B; heights stretch (force expand).
    EXPECT_EQ(a->rect().size(), (Vec2{150, 100}));
    EXPECT_EQ(b->rect().size(), (Vec2{250, 100}));
    // B follows directly after A's 150 units, as there is no spacing.
    EXPECT_FLOAT_EQ(b->ScreenRect().x, 340 + 150);
}

TEST(HorizontalLayoutGroup, ShrinksTowardsMinimumWhenShort) {
    Row r;
    // 150 units are less than the 200 that the two children would like but more than their minimum
    // of 100.
    r.root->SetSizeDelta({150, 100});
    r.root->gameObject()->AddComponent<HorizontalLayoutGroup>();
    auto* a = r.Child("A", 100);
    auto* b = r.Child("B", 100);
    a->GetComponent<LayoutElement>()->minWidth = 50;
    b->GetComponent<LayoutElement>()->minWidth = 50;
    r.w.Frame();
    // Halfway between the minimum total (100) and the preferred total (200).
    EXPECT_FLOAT_EQ(a->rect().width, 75);
    // Each child gets its minimum plus half of the way to its preferred width: 50 + 0.5 · (100 -
    // 50) = 75.
    EXPECT_FLOAT_EQ(b->rect().width, 75);
}

TEST(HorizontalLayoutGroup, AlignsUncontrolledChildrenAndSkipsIgnored) {
    Row r;
    auto* g = r.root->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // With control and expansion both off, the children keep their own sizes and the group only
    // positions them.
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    g->childAlignment = TextAnchor::MiddleCenter;
    RectTransform* a = Ui::Element(r.root->gameObject(), "A", Placement::At({0, 0}, {40, 20}));
    RectTransform* skip = Ui::Element(r.root->gameObject(), "Skip", Placement::At({0, 0}, {5, 5}));
    skip->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    // Skip and Hidden stand between A and B in child order, so counting either of them would push
    // B out of place.
    RectTransform* hidden =
        Ui::Element(r.root->gameObject(), "Hidden", Placement::At({0, 0}, {5, 5}));
    hidden->gameObject()->SetActive(false);
    RectTransform* b = Ui::Element(r.root->gameObject(), "B", Placement::At({0, 0}, {60, 40}));
    r.w.Frame();
    // 100 units of content centred in 400: starting at 150 from the left edge.
    EXPECT_EQ(a->ScreenRect(), (Rect{340 + 150, 910 + 40, 40, 20}));
    // B starts after A's 40 units, at 150 + 40 = 190. Each child is centred by its own height:
    // (100 - 40) / 2 = 30 here and 40 for A.
    EXPECT_EQ(b->ScreenRect(), (Rect{340 + 190, 910 + 30, 60, 40}));
    // The ignored child stays where its anchor put it, centred on the row's bottom-left corner.
    EXPECT_EQ(skip->ScreenRect(), (Rect{340 - 2.5f, 910 - 2.5f, 5, 5}));
}

TEST(VerticalLayoutGroup, StacksFromTheTop) {
    Row r;
    r.root->SetSizeDelta({100, 400});
    auto* g = r.root->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->padding = {0, 0, 10, 0};
    g->spacing = 5;
    g->childForceExpandHeight = false;
    auto* a = r.Child("A", 30);
    auto* b = r.Child("B", 50);
    r.w.Frame();
    // The root is now 100 × 400 around (540, 960), so it starts at (490, 760).
    float top = 760 + 400;
    // The width is 100 and not the preferred 30, because expansion across the column is left on.
    EXPECT_EQ(a->ScreenRect(), (Rect{490, top - 10 - 30, 100, 30}));
    EXPECT_EQ(b->ScreenRect(), (Rect{490, top - 10 - 30 - 5 - 50, 100, 50}));
    // Changing the flag is enough; the next frame lays the column out again with the last child on
    // top.
    g->reverseArrangement = true;
    r.w.Frame();
    EXPECT_EQ(b->ScreenRect(), (Rect{490, top - 10 - 50, 100, 50}));
    EXPECT_EQ(a->ScreenRect(), (Rect{490, top - 10 - 50 - 5 - 30, 100, 30}));
}

TEST(ContentSizeFitter, SizesAGroupToItsChildren) {
    Row r;
    r.root->SetPivot({0.5f, 1});
    auto* g = r.root->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->spacing = 10;
    g->childForceExpandHeight = false;
    auto* fit = r.root->gameObject()->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    r.Child("A", 30);
    r.Child("B", 50);
    r.w.Frame();
    // The two heights and one gap: 30 + 10 + 50 = 90. Adding C brings another 10 + 20, which makes
    // 120.
    EXPECT_FLOAT_EQ(r.root->rect().height, 90);
    r.Child("C", 20);
    r.w.Frame();
    EXPECT_FLOAT_EQ(r.root->rect().height, 120);
    fit->horizontalFit = ContentSizeFitter::FitMode::MinSize;
    r.w.Frame();
    // None of the children sets a minimum width and there is no padding, so the minimum is 0.
    EXPECT_FLOAT_EQ(r.root->rect().width, 0);
}

TEST(ContentSizeFitter, ColumnOfWrappedTextGrowsWithItsLines) {
    UiWorld w;
    RectTransform* column =
        Ui::Element(w.canvas, "Content", Placement::At({0.5f, 1}, {200, 0}, {}, {0.5f, 1}));
    auto* g = column->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->childForceExpandHeight = false;
    g->childControlHeight = true;
    column->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    // 20 characters a line at size 20 in 200 units; 24 units a line.
    Text* first = Ui::Label(column->gameObject(), "TextBlock", Placement::Fill(), "short", 20);
    // The first word has 30 characters and must be broken inside: 20 go on the first line, and the
    // other 10 share the second with the "b".
    Text* second = Ui::Label(column->gameObject(), "TextBlock", Placement::Fill(),
                             std::string(30, 'a') + " " + "b", 20);
    auto* min = second->gameObject()->AddComponent<LayoutElement>();
    // The minimum of 32 would win over a single line of 24, but the two lines need 48, so the text
    // decides.
    min->minHeight = 20 + 12;
    // One call must settle both directions, since the number of lines depends on the width the
    // column hands to its texts.
    LayoutRebuilder::ForceRebuildLayoutImmediate(column);
    EXPECT_FLOAT_EQ(first->rectTransform()->rect().height, 24);
    EXPECT_FLOAT_EQ(second->rectTransform()->rect().height, 48);
    EXPECT_FLOAT_EQ(column->rect().height, 72);
    EXPECT_FLOAT_EQ(second->rectTransform()->rect().width, 200);
}

TEST(ContentSizeFitter, LabelTakesItsPreferredWidth) {
    UiWorld w;
    Text* t = Ui::Label(w.canvas, "Link", Placement::At({0.5f, 0.5f}, {10, 10}), "Terms", 20);
    t->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    w.Frame();
    // Five characters at 10 units each; the longer text below has 14 and needs 140.
    EXPECT_FLOAT_EQ(t->rectTransform()->rect().width, 50);
    t->text = "Privacy Policy";
    w.Frame();
    EXPECT_FLOAT_EQ(t->rectTransform()->rect().width, 140);
}

TEST(GridLayoutGroup, FillsRowsOfCells) {
    Row r;
    r.root->SetSizeDelta({400, 300});
    auto* g = r.root->gameObject()->AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 50};
    g->spacing = {20, 10};
    g->padding = {10, 10, 10, 10};
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Ui::Element(r.root->gameObject(), "Cell", Placement::At({0, 0}, {1, 1})));
    r.w.Frame();
    // 380 units inside the padding hold three 100-unit cells with 20 between them.
    EXPECT_EQ(g->Columns(), 3);
    EXPECT_EQ(g->Rows(), 2);
    // The root is 400 × 300 around (540, 960), so its bottom edge is at 810. The padding takes 10
    // from the left and the top.
    float left = 340 + 10, top = 810 + 300 - 10;
    EXPECT_EQ(cells[0]->ScreenRect(), (Rect{left, top - 50, 100, 50}));
    // The third cell is two steps of 100 + 20 to the right.
    EXPECT_EQ(cells[2]->ScreenRect(), (Rect{left + 240, top - 50, 100, 50}));
    // The second row ends 50 + 10 + 50 = 110 below the top.
    EXPECT_EQ(cells[3]->ScreenRect(), (Rect{left, top - 110, 100, 50}));
    EXPECT_FLOAT_EQ(g->preferredSize(1), 20 + 2 * 50 + 10);

    g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 2;
    g->childAlignment = TextAnchor::UpperCenter;
    r.w.Frame();
    // Two columns of 220 centred in the 380 inside the padding.
    EXPECT_EQ(cells[1]->ScreenRect(), (Rect{left + 80 + 120, top - 50, 100, 50}));
    // Five cells in two columns need three rows, so the last one ends 3 · 50 + 2 · 10 = 170 below
    // the top. The left margin is (380 - 220) / 2 = 80.
    EXPECT_EQ(cells[4]->ScreenRect(), (Rect{left + 80, top - 170, 100, 50}));
}
