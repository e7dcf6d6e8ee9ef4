/*
 * Keeps a per-thread stack of RefRemap scopes, linked through previous_, and lets Apply point the
 * gathered references at the objects that replace their old ones.
 */
#include "host/Object.h"

namespace host {

namespace {
thread_local RefRemap* activeRemap = nullptr;
}

RefRemap* RefRemap::Active() {
    return activeRemap;
}

RefRemap::RefRemap() : previous_(activeRemap) {
    activeRemap = this;
}

RefRemap::~RefRemap() {
    activeRemap = previous_;
}

void RefRemap::Apply() {
    for (RefBase* r : refs_) {
        auto it = map_.find(r->obj_);
        if (it != map_.end() && !r->alive_.expired()) r->Assign(it->second);
    }
    refs_.clear();
}

} // namespace host
