#pragma once

// Live heap bytes of a benchmark program, for counters of what a structure
// keeps. Replaces the global allocation operators, so include it from one
// translation unit of a program only.
//
// Sizes are the allocator's usable sizes, so rounding is counted too.
// Aligned allocations go to the default operators and are not counted; the
// value tree does not use them.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace brisle::bench {

inline std::atomic<long long> liveBytes{0};

}  // namespace brisle::bench

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  brisle::bench::liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)),
                                     std::memory_order_relaxed);
  return block;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* block) noexcept {
  if (!block) return;
  brisle::bench::liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)),
                                     std::memory_order_relaxed);
  std::free(block);
}
void operator delete[](void* block) noexcept {
  operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
  operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  operator delete(block);
}
