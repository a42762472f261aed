// The real components the end-to-end tests start themselves: an X server, a compositor, a font.
//
// A test that cannot have one skips and says why. Where the run demands every component
// (FRAMEINPUT_REQUIRE_COMPONENTS=1, as the project's own test runs set it), it fails instead, so
// that a missing package or a server that would not start is never a silent skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

// Starts a component through `start`, a member taking `std::string *reason` and telling whether it
// started (`m_server.Start`), or skips the test saying it needs `what`, as above.
#define FRAMEINPUT_START_OR_SKIP(start, what)                                                      \
    do {                                                                                           \
        std::string frameinputReason;                                                              \
        if (!(start)(&frameinputReason)) {                                                         \
            FRAMEINPUT_SKIP_WITHOUT_COMPONENT(                                                     \
                "needs " << what << " for end-to-end input: " << frameinputReason);                \
        }                                                                                          \
    } while (false)
