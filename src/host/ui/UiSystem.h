// UiSystem: the interface tree's per-engine bookkeeping. It knows the live canvases, layout
// controllers, selectables and scroll views, the current event system and the font metrics,
// and runs the interface's share of every frame:
//   Input phase  — after pointer events were routed: the selected element's keyboard update
//                  (an input field takes typed text and editing keys).
//   Layout phase — canvases fitted to the screen, then the layout pass (all widths, then all
//                  heights), then scroll views clamped and selectables' tints brought up to date.
// Only registered components are visited, so idle plain elements cost nothing per frame.
#pragma once

#include <memory>
#include <vector>

#include "host/engine/EngineFwd.h"
#include "host/ui/text/FontMetrics.h"

namespace host {
class Component;
} // namespace host

namespace host::ui {

class Canvas;
class EventSystem;
class ILayoutController;
class ScrollRect;
class Selectable;

class UiSystem {
  public:
    explicit UiSystem(Engine& engine);
    static UiSystem& Of(Engine& engine);

    const FontMetrics& fontMetrics() const { return *metrics_; }
    // Installs other metrics (the desktop backend's real glyphs); nullptr restores the default.
    void SetFontMetrics(std::shared_ptr<const FontMetrics> metrics);
    // Changes whenever the metrics change, so cached text layouts know to refresh.
    unsigned metricsGeneration() const { return metricsGeneration_; }

    void Add(Canvas* c) { Insert(canvases_, c); }
    void Remove(Canvas* c) { Erase(canvases_, c); }
    void Add(Selectable* s) { Insert(selectables_, s); }
    void Remove(Selectable* s) { Erase(selectables_, s); }
    void Add(ScrollRect* s) { Insert(scrollRects_, s); }
    void Remove(ScrollRect* s) { Erase(scrollRects_, s); }
    void AddLayoutController(Component* c) { Insert(controllers_, c); }
    void RemoveLayoutController(Component* c) { Erase(controllers_, c); }

    const std::vector<Canvas*>& canvases() const { return canvases_; }
    const std::vector<Selectable*>& selectables() const { return selectables_; }
    // Canvases that sort on their own and are active, bottom first (sorting order, then age).
    std::vector<Canvas*> SortedLayers() const;

    EventSystem* eventSystem() const { return eventSystem_; }
    void SetEventSystem(EventSystem* e) { eventSystem_ = e; }

    // The frame's interface work (the engine's phase hooks call these).
    void FitCanvases();
    // Runs every active layout controller; under `root` only, when given.
    void RunLayout(const Component* root = nullptr);
    void UpdateLayoutPhase();
    void UpdateInputPhase();

    unsigned long long NextCreationOrder() { return ++creationCounter_; }

  private:
    template <class T> static void Insert(std::vector<T*>& v, T* x) {
        for (T* y : v)
            if (y == x) return;
        v.push_back(x);
    }
    template <class T> static void Erase(std::vector<T*>& v, T* x) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == x) {
                v.erase(v.begin() + long(i));
                return;
            }
    }

    Engine& engine_;
    std::shared_ptr<const FontMetrics> metrics_;
    unsigned metricsGeneration_ = 0;
    std::vector<Canvas*> canvases_;
    std::vector<Selectable*> selectables_;
    std::vector<ScrollRect*> scrollRects_;
    std::vector<Component*> controllers_;
    EventSystem* eventSystem_ = nullptr;
    unsigned long long creationCounter_ = 0;
};

} // namespace host::ui
