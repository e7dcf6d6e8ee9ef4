#include "app/effects/BalanceBump.h"

#include <cstdlib>

#include "host/engine/Engine.h"
#include "host/ui/text/Text.h"

namespace tangle {

namespace {

// The digits of "$1,234" as a number; 0 when there are none.
long long Amount(const std::string& text) {
    long long value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    return value;
}

} // namespace

void BalanceBump::LateUpdate() {
    if (!label) return;
    const double now = engine().Time().unscaledTime;
    if (label->text != shown_) {
        // The first text is the balance as it was, not coins arriving.
        if (!shown_.empty() && Amount(label->text) > Amount(shown_)) start_ = now;
        shown_ = label->text;
    }
    if (start_ < 0) return;
    const float k = float(now - start_) / Duration;
    const float scale = k >= 1 ? 1.f : 1 + Growth * (1 - k) * (1 - k);
    transform()->SetLocalScale({scale, scale, 1});
    if (k >= 1) start_ = -1;
}

} // namespace tangle
