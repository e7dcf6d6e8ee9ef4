// ObjectMemory: where game objects, components and their alive tokens live. A level makes and
// frees thousands of them at once; taking their blocks from slabs by size class, instead of
// one heap allocation each, keeps building a level linear and freeing it cheap. Each thread
// keeps the freed blocks of each size for its next objects; a thread that ends leaves its
// blocks to the others. Slabs are kept for the life of the process (memory stays at the
// peak number of objects). Sanitizer builds use the heap, so every misuse is still caught.
#pragma once

#include <cstddef>
#include <new>

namespace host::ObjectMemory {

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;
// Frees an over-aligned block, which always comes from the heap.
void FreeAligned(void* block, std::size_t size, std::align_val_t align) noexcept;
// Whether blocks come from the slabs (false in sanitizer builds, where they come from the heap).
bool Pooled();
// The largest block the slabs serve; larger ones come from the heap.
inline constexpr std::size_t LargestPooled = 2048;

// For std::allocate_shared: the alive tokens of objects come from the same slabs.
template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

} // namespace host::ObjectMemory
