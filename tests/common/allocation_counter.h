#pragma once

// Counts the heap allocations made through the global operator new. Only a program that links
// allocation_counter.cpp (which replaces the global operator new and delete) counts; link it into a
// test or benchmark binary of its own, never into a library.

#include <cstdint>

namespace quorvantile::testing_support {

struct AllocationTotals {
  std::uint64_t allocations = 0;
  std::uint64_t bytes = 0;
};

// What the whole process has allocated so far, from every thread.
AllocationTotals allocationTotals();

// The allocations made since it was constructed.
class AllocationCounter {
 public:
  AllocationCounter() : start_(allocationTotals()) {}

  AllocationTotals sinceStart() const {
    const AllocationTotals now = allocationTotals();
    return {now.allocations - start_.allocations, now.bytes - start_.bytes};
  }

 private:
  AllocationTotals start_;
};

}  // namespace quorvantile::testing_support
