#include <benchmark/benchmark.h>

#include <string>

#include "host/device/Screen.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/layout/LayoutElement.h"
#include "host/ui/text/Text.h"
#include "host/ui/text/TextLayout.h"
#include "host/ui/widgets/Button.h"
#include "host/ui/widgets/Image.h"
#include "host/ui/widgets/ScrollRect.h"

using namespace host;
using namespace host::ui;

namespace {

// A level screen's worth of interface: a top bar with labels, tool buttons with badges and
// price tags, a centred panel, and a scrolling list of `rows` rows of wrapped text.
void BuildScreen(int rows) {
    GameObject* canvas = Ui::Canvas("Canvas", 0);
    Ui::EnsureEventSystem();
    Image* top = Ui::Panel(canvas, "Top", Placement::Stretch({0, 1}, {1, 1}, {0, -160}, {0, 0}));
    Ui::Label(top->gameObject(), "Level", Placement::At({0.3f, 0.5f}, {300, 80}), "Level 12", 48);
    Ui::Label(top->gameObject(), "Coins", Placement::At({0.8f, 0.5f}, {300, 80}), "$1234", 48);
    for (int i = 0; i < 3; ++i) {
        // The three tools stand at 0.2, 0.5 and 0.8 across.
        Button* tool = Ui::Button(
            canvas, "Tool", Placement::At({0.2f + 0.3f * float(i), 0.08f}, {200, 200}), "", [] {});
        Image* badge =
            Ui::Panel(tool->gameObject(), "Badge", Placement::At({1, 1}, {60, 60}, {-10, -10}));
        Ui::Label(badge->gameObject(), "CountText", Placement::Fill(), "3", 28);
        Image* price = Ui::Panel(tool->gameObject(), "PriceRoot",
                                 Placement::At({0.5f, 0}, {160, 50}, {0, 25}));
        Ui::Label(price->gameObject(), "PriceText", Placement::Fill(), "500", 26);
    }
    ScrollRect* list = Ui::ScrollView(canvas, "List", Placement::At({0.5f, 0.5f}, {820, 1080}), 8);
    for (int i = 0; i < rows; ++i) {
        Text* t = Ui::Label(list->content->gameObject(), "TextBlock", Placement::Fill(),
                            "Paragraph " + std::to_string(i) +
                                " of the terms, long enough to wrap over two or three lines "
                                "of the popup at size twenty.",
                            20, TextAnchor::UpperLeft);
        t->gameObject()->AddComponent<LayoutElement>()->minHeight = 32;
    }
}

void BM_FrameWithLevelScreen(benchmark::State& state) {
    // The engine is declared before the screen is built and lives through the whole loop; the Ui
    // calls are not handed one.
    Engine engine;
    Screen::SetSize(540, 960);
    BuildScreen(int(state.range(0)));
    // This step is untimed; moving it into the loop would mix the first frame after building into
    // the average.
    engine.Step(1 / 60.f);
    for (auto _ : state)
        engine.Step(1 / 60.f);
    state.SetLabel(std::to_string(state.range(0)) + " list rows");
}
// Only the list grows between the two runs, so their difference is the cost of thirty more rows.
BENCHMARK(BM_FrameWithLevelScreen)->Arg(10)->Arg(40);

// Plain panels and labels without layout controllers cost a frame nothing.
void BM_FrameWithIdleElements(benchmark::State& state) {
    Engine engine;
    GameObject* canvas = Ui::Canvas("Canvas", 0);
    for (int i = 0; i < state.range(0); ++i)
        Ui::Label(canvas, "Label", Placement::At({0.5f, 0.5f}, {100, 30}), "idle", 20);
    engine.Step(1 / 60.f);
    for (auto _ : state)
        engine.Step(1 / 60.f);
    // A counter appears in the JSON output as a field under its own name, which is how a goal's
    // value can name it.
    state.counters["labels"] = double(state.range(0));
}
// The run with 0 labels times a frame with the bare canvas, the baseline to hold the run with 1000
// against.
BENCHMARK(BM_FrameWithIdleElements)->Arg(0)->Arg(1000);

void BM_LayOutParagraph(benchmark::State& state) {
    std::string text;
    // Whole sentences are added until the limit is reached. One is 73 characters with its tags and
    // last space, so 27 copies give 1971 and the 28th ends the loop at 2044.
    while (text.size() < 2000)
        text += "The <b>player</b> agrees to the terms of service and the privacy policy. ";
    TextSettings s;
    s.fontSize = 20;
    FixedAdvanceMetrics metrics;
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutText(text, s, {600, 10000}, metrics));
    // This counts the bytes of the source text, tags included, not the glyphs laid out.
    state.counters["chars"] = double(text.size());
    state.counters["width_px"] = 600;
}
BENCHMARK(BM_LayOutParagraph);

void BM_HitTest(benchmark::State& state) {
    Engine engine;
    Screen::SetSize(1080, 1920);
    GameObject* canvas = Ui::Canvas("Canvas", 0);
    EventSystem* es = Ui::EnsureEventSystem();
    // The positions repeat after 100 panels, so 200 make two layers on a ten by ten grid: panel
    // 137 gets (0.7, 0.3), the same as panel 37.
    for (int i = 0; i < state.range(0); ++i)
        Ui::Panel(canvas, "Panel",
                  Placement::At({float(i % 10) / 10, float(i / 10 % 10) / 10}, {100, 100}));
    engine.Step(1 / 60.f);
    for (auto _ : state)
        benchmark::DoNotOptimize(es->RaycastTop({540, 960}));
    state.counters["panels"] = double(state.range(0));
}
BENCHMARK(BM_HitTest)->Arg(200);

} // namespace
