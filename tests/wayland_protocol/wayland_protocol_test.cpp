// Every event argument the Wayland dispatchers read, against the event tables of the interfaces
// the library is built with: the event's name at its opcode, its argument types, and the type of
// the argument at the position the dispatcher reads.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/wayland/wayland_events.h"

namespace frameinput::testing {
namespace {

using platform::wayland::kReadArguments;
using platform::wayland::ReadArgument;

// The argument types of a signature, which puts the version an argument came in before it.
std::string Types(const char *signature) {
    std::string types;
    for (const char *next = signature; *next != '\0'; ++next) {
        if (std::isdigit(static_cast<unsigned char>(*next)) == 0) {
            types += *next;
        }
    }
    return types;
}

class CWaylandProtocolTest : public ::testing::TestWithParam<ReadArgument> {};

TEST_P(CWaylandProtocolTest, TheDispatcherReadsTheArgumentWhereTheProtocolPutsIt) {
    const ReadArgument &argument = GetParam();
    ASSERT_LT(argument.opcode, static_cast<uint32_t>(argument.interface->event_count))
        << argument.interface->name << " has no event " << argument.opcode;
    const wl_message &event = argument.interface->events[argument.opcode];
    EXPECT_STREQ(event.name, argument.event)
        << argument.interface->name << "'s event " << argument.opcode;
    EXPECT_EQ(Types(event.signature), argument.signature)
        << argument.interface->name << "." << event.name;
    if (argument.position == platform::wayland::kNoArgument) {
        return;
    }
    ASSERT_LT(argument.position, static_cast<int>(std::strlen(argument.signature)));
    EXPECT_EQ(argument.signature[argument.position], argument.type)
        << argument.interface->name << "." << event.name << ", argument " << argument.position;
}

INSTANTIATE_TEST_SUITE_P(Dispatchers, CWaylandProtocolTest, ::testing::ValuesIn(kReadArguments),
                         [](const ::testing::TestParamInfo<ReadArgument> &info) {
                             const int position = info.param.position;
                             return std::string(info.param.interface->name) + "_" +
                                    info.param.event +
                                    (position < 0 ? "" : "_" + std::to_string(position));
                         });

} // namespace
} // namespace frameinput::testing
