// OfflineBadge: a small "Offline" pill in the level screen's top bar while the game does not
// reach its server, and a toast each time that changes. The first level screen of a run that
// starts offline says so too (an --offline start, a server that did not start, "Play
// offline"); a run whose sign-in expired during play has been told by the online layer.
#pragma once

#include <optional>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"
#include "host/ui/builder/Placement.h"

namespace tangle::startup {

class OfflineBadge : public host::ComponentOf<OfflineBadge> {
  public:
    static constexpr const char* ObjectName = "OfflineBadge";
    static constexpr const char* Text = "Offline";

    // The pill under parent at the given place, hidden until the game is found offline.
    static OfflineBadge* Build(host::GameObject* parent, const host::ui::Placement& at);

    host::Ref<host::GameObject> pill;

    void Update() override;
    bool Shown() const;
};

} // namespace tangle::startup
