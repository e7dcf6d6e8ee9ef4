#include "host/objects/Object.h"

#include <atomic>

namespace host {

namespace {
thread_local RefRemap* activeRemap = nullptr;
std::atomic<std::uint64_t> lastId{0};
} // namespace

// Each thread takes ids in runs, so making an object rarely touches the shared counter.
std::uint64_t Object::NextId() {
    constexpr std::uint64_t Run = 1024;
    thread_local std::uint64_t next = 0, end = 0;
    if (next == end) {
        next = lastId.fetch_add(Run, std::memory_order_relaxed) + 1;
        end = next + Run;
    }
    return next++;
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
