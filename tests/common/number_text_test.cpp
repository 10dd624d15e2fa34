#include <gtest/gtest.h>

#include "common/number_text.h"

TEST(DoubleText, Placeholder) { EXPECT_EQ(double_text(100.0), QStringLiteral("100.0")); }
