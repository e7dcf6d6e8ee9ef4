#include "host/objects/ObjectMemory.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TANGLE_OBJECT_MEMORY_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TANGLE_OBJECT_MEMORY_FROM_HEAP 1
#endif
#endif

namespace host::ObjectMemory {

namespace {

void FreeToHeap(void* block, std::size_t size) noexcept {
#ifdef __cpp_sized_deallocation
    ::operator delete(block, size);
#else // clang before 19 declares the sized forms only with -fsized-deallocation
    (void)size;
    ::operator delete(block);
#endif
}

} // namespace

void FreeAligned(void* block, std::size_t size, std::align_val_t align) noexcept {
#ifdef __cpp_sized_deallocation
    ::operator delete(block, size, align);
#else
    (void)size;
    ::operator delete(block, align);
#endif
}

#ifdef TANGLE_OBJECT_MEMORY_FROM_HEAP

bool Pooled() {
    return false;
}

void* Allocate(std::size_t size) {
    return ::operator new(size);
}

void Free(void* block, std::size_t size) noexcept {
    FreeToHeap(block, size);
}

#else

namespace {

constexpr std::size_t Granule = 16;
constexpr std::size_t Classes = LargestPooled / Granule;
constexpr std::size_t SlabBytes = 64 * 1024;

// The link is stored in the free block's own first bytes, so the lists cost no extra memory. It is
// overwritten as soon as the block is in use.
struct FreeBlock {
    FreeBlock* next;
};

// Rounds up to whole granules and counts from zero: 1 to 16 bytes give 0, 17 gives 1, 2048 gives
// 127, the last pooled class. Size 0 would wrap around to a huge index, which is why callers raise
// it to 1 first.
std::size_t ClassOf(std::size_t size) {
    return (size + Granule - 1) / Granule - 1;
}

// Slabs and the blocks threads left behind, shared by every thread.
struct Shared {
    std::mutex mutex;
    std::vector<std::unique_ptr<std::byte[]>> slabs;
    std::array<FreeBlock*, Classes> left{};
};

Shared& Common() {
    static Shared* shared = new Shared; // outlives every thread's blocks
    return *shared;
}

// Blocks of the list, appended to the shared list of their class.
void Leave(Shared& shared, std::size_t c, FreeBlock* head) {
    if (!head) return;
    FreeBlock* tail = head;
    while (tail->next)
        tail = tail->next;
    tail->next = shared.left[c];
    shared.left[c] = head;
}

struct ThreadBlocks {
    std::array<FreeBlock*, Classes> free{};
    ~ThreadBlocks();
};

thread_local ThreadBlocks blocks;
// Objects freed while the thread ends, after its lists are gone, go to the shared lists.
thread_local bool threadEnded = false;

ThreadBlocks::~ThreadBlocks() {
    // Set before the lists are handed over, so that later calls on this thread go to the shared
    // lists and no longer touch this object.
    threadEnded = true;
    Shared& shared = Common();
    std::lock_guard lock(shared.mutex);
    for (std::size_t c = 0; c < Classes; ++c)
        Leave(shared, c, free[c]);
}

// A list of free blocks of class c: what other threads left, else a new slab cut up.
FreeBlock* Refill(std::size_t c) {
    Shared& shared = Common();
    std::lock_guard lock(shared.mutex);
    if (FreeBlock* head = shared.left[c]) {
        shared.left[c] = nullptr;
        return head;
    }
    const std::size_t size = (c + 1) * Granule;
#if defined(__EMSCRIPTEN__)
    // The browser toolchain's C++ library predates make_unique_for_overwrite.
    shared.slabs.push_back(std::unique_ptr<std::byte[]>(new std::byte[SlabBytes]));
#else
    shared.slabs.push_back(std::make_unique_for_overwrite<std::byte[]>(SlabBytes));
#endif
    std::byte* slab = shared.slabs.back().get();
    FreeBlock* head = nullptr;
    for (std::size_t at = (SlabBytes / size) * size; at >= size; at -= size) {
        auto* b = reinterpret_cast<FreeBlock*>(slab + at - size);
        b->next = head;
        head = b;
    }
    return head;
}

} // namespace

bool Pooled() {
    return true;
}

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    std::size_t c = ClassOf(size);
    if (c >= Classes) return ::operator new(size);
    if (threadEnded) {
        // Refill has released the mutex by the time it returns; the mutex is not recursive, so it
        // must not be held across that call. One block is kept and the rest go back to the shared
        // list.
        FreeBlock* list = Refill(c);
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        Leave(shared, c, list->next);
        return list;
    }
    FreeBlock*& head = blocks.free[c];
    if (!head) head = Refill(c);
    FreeBlock* b = head;
    head = b->next;
    return b;
}

void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    std::size_t c = ClassOf(size);
    if (c >= Classes) return FreeToHeap(block, size);
    auto* b = static_cast<FreeBlock*>(block);
    if (threadEnded) {
        Shared& shared = Common();
        std::lock_guard lock(shared.mutex);
        b->next = shared.left[c];
        shared.left[c] = b;
        return;
    }
    b->next = blocks.free[c];
    blocks.free[c] = b;
}

#endif

} // namespace host::ObjectMemory
