// Where objects live: blocks of each size are handed out once at a time and again after they
// are freed, objects and their alive tokens may die on another thread than the one that made
// them (and after it ended), and blocks too large for the slabs come from the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "host/engine/Engine.h"
#include "host/objects/ObjectMemory.h"

using namespace host;

namespace {

class Plain : public ComponentOf<Plain> {};

// Larger than any slab block.
class Bulky : public ComponentOf<Bulky> {
  public:
    unsigned char bytes[ObjectMemory::LargestPooled * 2] = {};
};

TEST(ObjectMemory, BlocksAreDistinctAlignedAndReusedOnlyOnceFreed) {
    for (std::size_t size : {1u, 16u, 40u, 200u, 1000u, 5000u}) {
        std::vector<void*> blocks;
        std::set<void*> seen;
        for (int i = 0; i < 3000; ++i) {
            void* b = ObjectMemory::Allocate(size);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
            EXPECT_TRUE(seen.insert(b).second) << "handed out twice: size " << size;
            std::memset(b, i & 0xff, size); // the whole block is usable
            blocks.push_back(b);
        }
        for (int i = 0; i < 3000; ++i)
            EXPECT_EQ(static_cast<unsigned char*>(blocks[size_t(i)])[size - 1], i & 0xff);
        for (void* b : blocks)
            ObjectMemory::Free(b, size);
        if (!ObjectMemory::Pooled() || size > ObjectMemory::LargestPooled) continue;
        // The freed blocks serve the next objects of that size before any new memory.
        std::set<void*> again;
        for (int i = 0; i < 3000; ++i)
            again.insert(ObjectMemory::Allocate(size));
        EXPECT_EQ(again, seen) << "size " << size;
        for (void* b : again)
            ObjectMemory::Free(b, size);
    }
}

TEST(ObjectMemory, ObjectsAndTokensOutliveTheThreadThatMadeThem) {
    Ref<GameObject> kept;
    Ref<Plain> keptComponent;
    std::vector<Ref<GameObject>> many;
    auto engine = std::make_unique<Engine>();
    std::thread maker([&] {
        // Made here, then destroyed and freed on the main thread after this thread ended.
        Engine local;
        GameObject* g = local.CreateObject("Spool");
        g->AddComponent<Bulky>()->bytes[0] = 7;
        for (int i = 0; i < 500; ++i)
            many.emplace_back(local.CreateObject("Knot", g->transform()));
        kept = g;
        keptComponent = g->AddComponent<Plain>();
        EXPECT_TRUE(kept && keptComponent);
    });
    maker.join();
    // The thread's engine and objects are gone; the Refs read empty.
    EXPECT_FALSE(kept);
    EXPECT_FALSE(keptComponent);
    for (const auto& r : many)
        EXPECT_FALSE(r);
    // New objects here may take the blocks the ended thread left behind.
    engine->MakeCurrent();
    std::vector<GameObject*> fresh;
    for (int i = 0; i < 600; ++i)
        fresh.push_back(engine->CreateObject("Fresh_" + std::to_string(i)));
    for (int i = 0; i < 600; i += 37)
        EXPECT_EQ(engine->Find("Fresh_" + std::to_string(i)), fresh[size_t(i)]);
    auto* bulky = fresh[0]->AddComponent<Bulky>();
    EXPECT_EQ(bulky->bytes[ObjectMemory::LargestPooled], 0);
    many.clear(); // the last owners of the ended thread's tokens free them here
    kept = nullptr;
    engine.reset();
}

} // namespace
