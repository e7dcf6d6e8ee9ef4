/*
 * Runs the interface's part of each frame for one engine, over lists in which components register
 * themselves. The constructor hooks the work into the engine's phases: pointer events go to the
 * current event system, which then updates its selected element, and the layout phase fits
 * canvases, runs layout controllers and refreshes scroll views and selectables. Layout passes copy
 * the lists they walk, since the calls they make can run code that changes them.
 */
#include "host/ui/UiSystem.h"
#include "host/ui/tree/ComponentCast.h"

#include <algorithm>

#include "host/engine/Engine.h"
#include "host/input/Input.h"
#include "host/ui/events/EventSystem.h"
#include "host/ui/layout/LayoutUtility.h"
#include "host/ui/tree/Canvas.h"
#include "host/ui/widgets/ScrollRect.h"
#include "host/ui/widgets/Selectable.h"

namespace host::ui {

namespace {
// Runs f with `engine` as the current engine (Input's static calls use the current one).
template <class F> void WithCurrent(Engine& engine, F&& f) {
    // If no engine was current before, `engine` stays current afterwards.
    Engine* saved = Engine::CurrentOrNull();
    engine.MakeCurrent();
    f();
    if (saved) saved->MakeCurrent();
}

// Counts the component's own transform too, so a root has depth 1 and its child 2.
int Depth(const Component* c) {
    int d = 0;
    for (const Transform* t = c->transform(); t; t = t->parent())
        ++d;
    return d;
}
} // namespace

UiSystem::UiSystem(Engine& engine)
    : engine_(engine), metrics_(std::make_shared<FixedAdvanceMetrics>()) {
    // Input routes pointer events in its own Input-phase hook; it must exist first so that the
    // keyboard update below sees this frame's presses and selection.
    Input::Of(engine);
    WithCurrent(engine, [this] {
        Input::SetInterfaceHandler([this](const PointerEvent& e) {
            // Looked up on every event, so a later SetEventSystem takes effect at once. Without an
            // active event system the handler returns false, meaning the interface did not take
            // the event.
            EventSystem* es = eventSystem_;
            return es && es->isActiveAndEnabled() && es->HandlePointer(e);
        });
    });
    engine.OnPhase(FramePhase::Input, [this] { UpdateInputPhase(); });
    engine.OnPhase(FramePhase::Layout, [this] { UpdateLayoutPhase(); });
}

UiSystem& UiSystem::Of(Engine& engine) {
    return engine.Service<UiSystem>();
}

void UiSystem::SetFontMetrics(std::shared_ptr<const FontMetrics> metrics) {
    // A null argument falls back to the default, so metrics_ is never null and fontMetrics() can
    // dereference it. The generation rises even if the same metrics are installed again.
    metrics_ = metrics ? std::move(metrics) : std::make_shared<FixedAdvanceMetrics>();
    ++metricsGeneration_;
}

std::vector<Canvas*> UiSystem::SortedLayers() const {
    std::vector<Canvas*> layers;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->SortsOnItsOwn()) layers.push_back(c);
    std::stable_sort(layers.begin(), layers.end(), [](const Canvas* a, const Canvas* b) {
        // Canvases with order 10 (made third), 0 (made fifth) and 10 (made first) come out as
        // fifth, first, third.
        if (a->EffectiveSortingOrder() != b->EffectiveSortingOrder())
            return a->EffectiveSortingOrder() < b->EffectiveSortingOrder();
        return a->creationOrder() < b->creationOrder();
    });
    return layers;
}

void UiSystem::FitCanvases() {
    std::vector<Canvas*> all = canvases_;
    for (Canvas* c : all)
        if (c->isActiveAndEnabled()) c->FitToScreen();
}

void UiSystem::RunLayout(const Component* root) {
    struct Entry {
        Component* component;
        ILayoutController* controller;
        int depth;
    };
    std::vector<Entry> selves, groups;
    for (Component* c : controllers_) {
        if (!c->isActiveAndEnabled()) continue;
        // A given root limits the pass to controllers on or below it.
        if (root && !c->transform()->IsChildOf(root->transform())) continue;
        auto* lc = ComponentAs<ILayoutController>(c);
        if (!lc) continue;
        (lc->ControlsSelf() ? selves : groups).push_back({c, lc, Depth(c)});
    }
    // Controllers that size themselves run deepest first, so a parent fits around children that
    // already have their size. Groups run from the top down, so a nested group divides space its
    // parent has already assigned.
    std::stable_sort(selves.begin(), selves.end(),
                     [](const Entry& a, const Entry& b) { return a.depth > b.depth; });
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Entry& a, const Entry& b) { return a.depth < b.depth; });
    // Axis 0, the widths, is finished for the whole tree before axis 1, because a height can
    // depend on the width, as with wrapped text.
    for (int axis = 0; axis < 2; ++axis) {
        // Held only for its scope, so each axis starts with a new one.
        LayoutSizeCache sizes;
        // An earlier SetLayout may have destroyed this component, so it is checked again right
        // before use.
        for (const Entry& e : selves)
            if (e.component->IsAlive()) e.controller->SetLayout(axis);
        for (const Entry& e : groups)
            if (e.component->IsAlive()) e.controller->SetLayout(axis);
    }
}

void UiSystem::UpdateLayoutPhase() {
    // The order matters: layout needs the canvas sizes, and scroll views need the content size
    // that layout produces.
    FitCanvases();
    RunLayout();
    std::vector<Ref<ScrollRect>> scrolls(scrollRects_.begin(), scrollRects_.end());
    for (auto& s : scrolls)
        if (s && s->isActiveAndEnabled()) s->UpdateAfterLayout();
    std::vector<Ref<Selectable>> sel(selectables_.begin(), selectables_.end());
    for (auto& s : sel)
        if (s && s->isActiveAndEnabled()) s->RefreshVisualState();
}

void UiSystem::UpdateInputPhase() {
    if (eventSystem_ && eventSystem_->isActiveAndEnabled()) eventSystem_->UpdateSelected();
}

} // namespace host::ui
