/*
 * Checks that a stored band darkness is held between 20 and 100 percent and that the band's
 * opacity byte follows the held value, growing with it and reaching 255 only at 100.
 */
#include "src/bandDarkness.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BandDarkness, HeldBetweenTwentyAndAHundredPercent) {
    const struct {
        // Opacity is the held percent times 255 over 100, rounded to nearest: 30 gives 76.5,
        // expected 77; 99 gives 252.45, expected 252.
        int32_t Stored, Held;
        uint8_t Opacity;
    } cases[] = {
        {INT32_MIN, 20, 51}, {-1, 20, 51},   {0, 20, 51},    {19, 20, 51},   {20, 20, 51},
        {30, 30, 77},        {60, 60, 153},  {80, 80, 204},  {99, 99, 252},  {100, 100, 255},
        {101, 100, 255},     {255, 100, 255}, {INT32_MAX, 100, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampBandDarkness(c.Stored), c.Held) << c.Stored;
        EXPECT_EQ(BandOpacity(c.Stored), c.Opacity) << c.Stored;
    }
}

// Only the solid band is fully opaque: every see-through percent blends.
TEST(BandDarkness, OnlyTheSolidBandIsOpaque) {
    for (int32_t percent = kBandDarknessLeast; percent < kBandDarknessMost; ++percent) {
        EXPECT_LT(BandOpacity(percent), 255) << percent;
        EXPECT_LE(BandOpacity(percent), BandOpacity(percent + 1)) << percent;
    }
    EXPECT_EQ(BandOpacity(kBandDarknessDefault), 255);
}

}  // namespace
