// Counts every heap allocation the process makes, so that a benchmark can show that the code it
// times allocates nothing.
#pragma once

#include <cstdint>

namespace frameinput::bench {

// How many heap allocations the process has made so far.
uint64_t ReadAllocationCount();

} // namespace frameinput::bench
