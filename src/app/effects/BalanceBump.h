// BalanceBump: the balance badge swells briefly each time its number goes up, so the coins
// the win pays can be seen arriving. It watches the label the coins manager writes.
#pragma once

#include <string>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace host::ui {
class Text;
}

namespace tangle {

class BalanceBump : public host::ComponentOf<BalanceBump> {
  public:
    static constexpr float Duration = 0.18f;
    static constexpr float Growth = 0.14f;

    host::Ref<host::ui::Text> label;

    void LateUpdate() override;

  private:
    std::string shown_;
    double start_ = -1;
};

} // namespace tangle
