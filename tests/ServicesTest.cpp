// The portable random generator every back end uses: bounds, and the same numbers for a seed.
#include <gtest/gtest.h>

#include <climits>

#include "platform/headless/HeadlessBackend.h"
#include "platform/services/PortableRandom.h"

// Draws from generators given equal seeds side by side, so one draw too many or too few in any of
// them shows as a mismatch further on.
TEST(ServicesTest, RandomStaysInItsHalfOpenRangeAndRepeatsForASeed) {
    svc::PortableRandom a(12345), b(12345);
    headless::SeededRandom runner(12345);
    // {INT_MIN, INT_MAX} is wider than an int can count; {3, 3} and {4, 2} are empty, and for
    // those lo comes back.
    const std::pair<int, int> ranges[] = {{0, 2}, {0, 8}, {-5, 5}, {1, 101}, {INT_MIN, INT_MAX},
                                          {3, 3}, {4, 2}};
    for (int i = 0; i < 700; ++i) {
        auto [lo, hi] = ranges[i % 7];
        int v = a.range(lo, hi);
        EXPECT_EQ(v, b.range(lo, hi));
        EXPECT_EQ(v, runner.range(lo, hi)); // scripts replay a seed the same way
        if (hi > lo) {
            EXPECT_GE(v, lo);
            EXPECT_LT(v, hi);
        } else {
            EXPECT_EQ(v, lo);
        }
    }
}

TEST(ServicesTest, ReseededGeneratorPlaysItsScriptThenTheSeedFromItsStart) {
    svc::PortableRandom fresh(7);
    svc::SeededRandom used(12345);
    for (int i = 0; i < 5; ++i)
        used.range(0, 100);
    used.reseed(7);
    used.script({3, 1});
    // The scripted values use up no draw of seed 7, or the fifty comparisons with fresh would be
    // shifted.
    EXPECT_EQ(used.range(0, 10), 3);
    EXPECT_EQ(used.range(0, 10), 1);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(used.range(0, 1000), fresh.range(0, 1000));
}
