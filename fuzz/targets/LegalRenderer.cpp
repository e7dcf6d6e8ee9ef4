// A legal document from the game server, on any bytes: read as the client reads it, cleaned
// and rendered into a popup's column in a headless engine, then laid out. The text is
// untrusted: the renderer may cut it short, it must not crash or run away.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "bus/login/LegalDocumentRenderer.h"
#include "bus/login/LegalText.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/RichText.h"

namespace {

struct Popup {
    host::Engine engine;
    host::GameObject* canvas = host::ui::Ui::Canvas("Popup", 10).object();
    host::GameObject* column =
        host::ui::Ui::ScrollView(canvas, "ScrollView", host::ui::Placement::Fill())
            ->content->gameObject();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Never destroyed: an engine must not outlive the thread's own state, which ends first at
    // exit.
    static Popup& popup = *new Popup;
    auto document = Bus::ReadJson<Bus::LoginLegalDocumentData>(fuzz::Text(data, size));
    if (!document.value) return 0;
    Bus::LegalText::NormalizeLegalText(document.value->raw_text);
    if (document.value->blocks) {
        for (const auto& block : *document.value->blocks)
            host::ui::RichText::Parse(Bus::LegalText::BuildBlockText(&block));
    }
    Bus::LegalDocumentRenderer renderer(popup.column, "Arial.ttf");
    renderer.Render(&*document.value);
    popup.engine.Step(1.0f / 60); // lays the column out and frees what the last render cleared
    return 0;
}
