// The process's operator new and delete, replaced by a counting pair over malloc and free.
#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t allocationCount = 0;
} // namespace

std::size_t AllocationCount() {
  return allocationCount;
}

// The pair below is a matched malloc and free; GCC only sees the free beside operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
  ++allocationCount;
  if (void* memory = std::malloc(bytes == 0 ? 1 : bytes))
    return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop
