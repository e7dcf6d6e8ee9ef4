// UiEvent<Args…>: the callback list of an interface element (a button's onClick, a slider's
// onValueChanged). Listeners run in the order they were added; a listener may add or remove
// listeners, or destroy the element, while the event runs (the event works on a copy).
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace host::ui {

using ListenerId = unsigned long long;

template <class... Args> class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener f) {
        ListenerId id = ++lastId_;
        listeners_.push_back({id, std::move(f)});
        return id;
    }
    void RemoveListener(ListenerId id) {
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i].first == id) {
                listeners_.erase(listeners_.begin() + long(i));
                return;
            }
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }
    bool HasListener(ListenerId id) const {
        for (auto& l : listeners_)
            if (l.first == id) return true;
        return false;
    }
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& l : copy)
            if (l.second) l.second(args...);
    }

  private:
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId lastId_ = 0;
};

} // namespace host::ui
