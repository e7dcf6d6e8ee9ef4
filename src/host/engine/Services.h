// Services: one instance of each service type per engine, made on first use, and the hooks
// through which services take part in the phases of every frame. At teardown the hooks go
// first, then the services, newest first, so none outlives one it was made with.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {

enum class FramePhase { Input, Tweens, Layout, EndOfFrame };

class Services {
  public:
    // Made as S(owner) when S takes its owner, else S().
    template <class S, class Owner> S& Get(Owner& owner);
    template <class S> S* Find() const;

    void OnPhase(FramePhase phase, std::function<void()> hook);
    // Hooks registered while the phase runs (by a service made in it) run in it too.
    void RunPhase(FramePhase phase);
    void Clear();

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> byType_;
    std::vector<std::shared_ptr<void>> order_;
    std::vector<std::pair<FramePhase, std::function<void()>>> hooks_;
};

template <class S, class Owner> S& Services::Get(Owner& owner) {
    auto it = byType_.find(typeid(S));
    if (it != byType_.end()) return *static_cast<S*>(it->second.get());
    std::shared_ptr<S> s;
    if constexpr (std::is_constructible_v<S, Owner&>)
        s = std::make_shared<S>(owner);
    else
        s = std::make_shared<S>();
    byType_[typeid(S)] = s;
    order_.push_back(s);
    return *s;
}

template <class S> S* Services::Find() const {
    auto it = byType_.find(typeid(S));
    return it == byType_.end() ? nullptr : static_cast<S*>(it->second.get());
}

} // namespace host
