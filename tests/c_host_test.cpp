// Runs the C host, which exercises the C form of the public header.
#include <gtest/gtest.h>

extern "C" int RunCHost(void);

TEST(CHost, DrivesEveryKindThroughItsTable) {
    EXPECT_EQ(RunCHost(), 0) << "the check at this line of c_host.c failed";
}
