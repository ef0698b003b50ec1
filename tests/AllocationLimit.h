// Allocation failures on demand for the native tests: while an AllocationLimit lives, any
// one allocation through operator new larger than its limit throws std::bad_alloc, as on
// a machine out of memory, and the largest one asked for meanwhile is told.
#pragma once

#include <cstddef>
#include <limits>

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t largest = std::numeric_limits<std::size_t>::max());
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

    // The largest allocation asked for since the limit was set, granted or not.
    std::size_t Largest() const;
};
