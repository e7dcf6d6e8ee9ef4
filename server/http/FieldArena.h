// Room for the header lines of one exchange (the request's as parsed, the answer's as set),
// taken from a block the connection keeps and given back all at once before its next request,
// so that a header line costs no allocation. Lines beyond the block come from the heap.
#pragma once

#include <cstddef>
#include <new>

namespace tangle::server {

class FieldArena {
  public:
    FieldArena() = default;
    FieldArena(const FieldArena&) = delete;
    FieldArena& operator=(const FieldArena&) = delete;

    void* Allocate(size_t bytes, size_t alignment) {
        size_t start = (used_ + alignment - 1) & ~(alignment - 1);
        if (alignment <= alignof(std::max_align_t) && start + bytes <= sizeof(block_)) {
            used_ = start + bytes;
            return block_ + start;
        }
        return ::operator new(bytes, std::align_val_t(alignment));
    }
    void Free(void* p, size_t alignment) {
        if (p >= static_cast<void*>(block_) && p < static_cast<void*>(block_ + sizeof(block_)))
            return; // given back with the whole block by Reset
        ::operator delete(p, std::align_val_t(alignment));
    }
    // Only once nothing taken from the block is in use any more.
    void Reset() { used_ = 0; }

  private:
    // Enough for the lines of an ordinary exchange; a connection keeps it while it lives.
    alignas(std::max_align_t) std::byte block_[4 * 1024];
    size_t used_ = 0;
};

// The allocator Beast's header fields take, drawing on one connection's arena.
template <class T> struct FieldAllocator {
    using value_type = T;
    FieldArena* arena;

    explicit FieldAllocator(FieldArena& a) : arena(&a) {}
    template <class U> FieldAllocator(const FieldAllocator<U>& other) : arena(other.arena) {}

    T* allocate(size_t n) { return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, size_t) { arena->Free(p, alignof(T)); }

    template <class U> bool operator==(const FieldAllocator<U>& other) const {
        return arena == other.arena;
    }
};

} // namespace tangle::server
