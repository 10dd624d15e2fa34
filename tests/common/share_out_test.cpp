/*
 * Tests share_bounds, which cuts a count of items into consecutive parts, and share_out, which
 * runs a callback on each part. Both get the same arguments, and the parts the callback sees are
 * held against the bounds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/share_out.h"

using namespace heheng;

// Work shared among threads: every item is worked on once, by the part that
// holds it, and the parts follow each other in order without a gap.
TEST(ShareOut, EveryItemIsWorkedOnOnceByItsPart) {
    for (const size_t count : {0, 1, 2, 3, 7, 100, 1001}) {
        for (const size_t min_share : {1, 2, 3, 256}) {
            const std::vector<size_t> bounds = share_bounds(count, min_share);
            // Two bounds even for a count of 0, which gives one empty part; front(), back() and
            // the subtraction below rely on it.
            ASSERT_GE(bounds.size(), 2u);
            EXPECT_EQ(bounds.front(), 0u);
            EXPECT_EQ(bounds.back(), count);
            const size_t parts = bounds.size() - 1;
            // For 100 items by 256 this allows 0 + 1 = 1 part, for 7 by 3 it allows 3.
            EXPECT_LE(parts, count / min_share + 1) << count << " by " << min_share;
            for (size_t p = 0; p < parts; ++p)
                EXPECT_TRUE(count == 0 || bounds[p] < bounds[p + 1]) << count << " by " << min_share;
            std::vector<long> part_of(count, -1);
            std::vector<int> visits(count, 0);
            EXPECT_EQ(share_out(count, min_share,
                                [&](size_t part, size_t begin, size_t end) {
                                    // Writes without a lock, which works because parts do not
                                    // overlap and so touch different elements.
                                    for (size_t i = begin; i < end; ++i) {
                                        part_of[i] = static_cast<long>(part);
                                        ++visits[i];
                                    }
                                }),
                      parts);
            for (size_t i = 0; i < count; ++i) {
                EXPECT_EQ(visits[i], 1) << count << " by " << min_share << ", item " << i;
                const auto p = static_cast<size_t>(part_of[i]);
                EXPECT_TRUE(bounds[p] <= i && i < bounds[p + 1]) << count << " by " << min_share;
            }
        }
    }
}
