/*
 * Build creates the pill, and each Update compares it with the current connection state, touching
 * the widgets only when they disagree. What the player was last told is kept in an engine service
 * instead of the component, so a badge built again in a later scene does not repeat a toast.
 */
#include "app/startup/OfflineBadge.h"

#include "app/Look.h"
#include "app/startup/Connection.h"
#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/TopLayerView.h"
#include "host/engine/Engine.h"
#include "host/ui/builder/Ui.h"
#include "host/ui/text/Text.h"
#include "host/ui/widgets/Image.h"

namespace tangle::startup {

namespace {

// What the player was last told, across scene loads: unknown at the start of a run.
struct KnownConnection {
    std::optional<bool> online;
};

} // namespace

OfflineBadge* OfflineBadge::Build(host::GameObject* parent, const host::ui::Placement& at) {
    auto pill = host::ui::Ui::Panel(parent, ObjectName, at, look::Pill).Rounded().PassThrough();
    host::ui::Ui::Label(pill, "Text", host::ui::Placement::Fill(), Text, 34,
                        host::ui::TextAnchor::MiddleCenter, look::Orange)
        .Bold()
        .ShrinkToFit(20);
    auto* badge = pill.object()->AddComponent<OfflineBadge>();
    badge->pill = pill.object();
    return badge;
}

bool OfflineBadge::Shown() const {
    auto* image = pill ? pill->GetComponent<host::ui::Image>() : nullptr;
    return image && image->enabled();
}

void OfflineBadge::Update() {
    const bool online = !IsPlayingOffline();
    auto* image = pill ? pill->GetComponent<host::ui::Image>() : nullptr;
    // The pill must be enabled exactly when the game is offline, so equal values mean it shows the
    // wrong state.
    if (image && image->enabled() == online) {
        image->SetEnabled(!online);
        if (auto* label = pill->GetComponentInChildren<host::ui::Text>())
            label->SetEnabled(!online);
    }
    std::optional<bool>& known = engine().Service<KnownConnection>().online;
    if (known == online) return;
    const bool firstLook = !known.has_value();
    // Stored before the returns below, so that a change counts as handled even when no toast is
    // shown for it.
    known = online;
    if (online) {
        // A first look that finds the game online stays silent, as there is no offline spell to
        // come back from.
        if (!firstLook) Bus::TopLayerView::FloatingText(Bus::CustomLanguageKey::OnlineBackOnline);
        return;
    }
    auto* flow = Bus::GoogleSdkBootstrapFlow::Instance();
    if (flow && flow->SessionExpired()) return; // the online layer has said why
    Bus::TopLayerView::FloatingText(Bus::CustomLanguageKey::OnlineNowOffline);
}

} // namespace tangle::startup
