// The real components the end-to-end tests start themselves: an X server, a compositor, a font.
//
// A test that cannot have one skips and says why. Where the run demands every component
// (FRAMEINPUT_REQUIRE_COMPONENTS=1, as the project's own test runs set it), it fails instead, so
// that a missing package or a server that would not start is never a silent skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace frameinput::testing {

inline bool ComponentsRequired() {
    const char *required = std::getenv("FRAMEINPUT_REQUIRE_COMPONENTS");
    return required != nullptr && std::strcmp(required, "1") == 0;
}

} // namespace frameinput::testing

// Skips the test, or fails it where the run requires its components; `message` is streamed.
#define FRAMEINPUT_SKIP_WITHOUT_COMPONENT(message)                                                 \
    do {                                                                                           \
        if (::frameinput::testing::ComponentsRequired()) {                                         \
            FAIL() << message;                                                                     \
        }                                                                                          \
        GTEST_SKIP() << message;                                                                   \
    } while (false)
