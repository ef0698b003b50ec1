// The test program's operator new and delete: malloc and free, with the limit and the
// record of AllocationLimit (one at a time, for the whole process).
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<std::size_t> limit{std::numeric_limits<std::size_t>::max()};
std::atomic<std::size_t> largest{0};

}  // namespace

AllocationLimit::AllocationLimit(std::size_t bytes) {
    largest = 0;
    limit = bytes;
    armed = true;
}

AllocationLimit::~AllocationLimit() {
    armed = false;
    limit = std::numeric_limits<std::size_t>::max();
}

std::size_t AllocationLimit::Largest() const { return largest; }

void* operator new(std::size_t size) {
    if (armed) {
        std::size_t seen = largest;
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
        if (size > limit) throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
