// How dark the band is: 100 the solid black band, 20 to 99 a see-through band
// that the system blends over what lies under it.
#pragma once

#include <cstdint>

constexpr int32_t kBandDarknessDefault = 100;
// Lighter than this and the band would hardly rest the rows it covers.
constexpr int32_t kBandDarknessLeast = 20;
constexpr int32_t kBandDarknessMost = 100;

// The stored percent held to kBandDarknessLeast..kBandDarknessMost.
int32_t ClampBandDarkness(int32_t percent);
// The band's windows' opacity for the system (0 clear .. 255 opaque), from
// the stored percent: 255 for the solid band.
uint8_t BandOpacity(int32_t percent);
