// Memory for the library's objects on POSIX systems: the C heap, which yields null when empty.
#include <cstdlib>

#include "platform/platform.h"

namespace frameinput::platform {

void *AllocateObject(std::size_t size) noexcept { return std::malloc(size); }

void FreeObject(void *memory) noexcept { std::free(memory); }

} // namespace frameinput::platform
