#include "src/bandDarkness.h"

#include <algorithm>

int32_t ClampBandDarkness(int32_t percent) { return std::clamp(percent, kBandDarknessLeast, kBandDarknessMost); }

uint8_t BandOpacity(int32_t percent) {
    // Rounded to the nearest step, so that 60 % blends as 153 of 255.
    return static_cast<uint8_t>((ClampBandDarkness(percent) * 255 + 50) / 100);
}
