// Counts every heap allocation the process makes, so that a benchmark can show that the code it
// times allocates nothing.
#pragma once

#include <cstdint>

namespace bench_support {

uint64_t AllocationCount();

} // namespace bench_support
