#include "host/objects/Object.h"

#include <atomic>

namespace host {

namespace {
thread_local RefRemap* activeRemap = nullptr;
std::atomic<std::uint64_t> lastId{0};
} // namespace

std::uint64_t Object::NextId() {
    return lastId.fetch_add(1, std::memory_order_relaxed) + 1;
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
