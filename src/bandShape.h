// The parts of the band that show when rows at the top and the bottom of
// every monitor are kept clear (an alarm banner's), free of any window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

// The most rows a site can ask to keep clear: a quarter of an 8K monitor.
constexpr int32_t kKeepClearMost = 4320 / 4;

// Rows of one monitor kept clear: negative counts as 0, more than the
// monitor's height div 4 is held at that.
int32_t ClampKeepClear(int32_t rows, int32_t monitorHeight);

// Rows kept clear on one monitor for a setting given in rows at 100 %
// scale: times the monitor's scale (dpi / 96), rounded up, since a banner
// Windows scales for the monitor is that much taller there; then held as
// ClampKeepClear holds it. A DPI below 1 counts as 96.
int32_t ScaledKeepClear(int32_t rowsAt100, int32_t dpi, int32_t monitorHeight);

// One monitor and the physical rows kept clear at its top and its bottom.
struct TMonitorStrips {
    TRect Monitor;
    int32_t Top = 0;
    int32_t Bottom = 0;
    bool operator==(const TMonitorStrips&) const = default;
};

// A monitor's strips for the two settings (rows at 100 %) at its DPI.
TMonitorStrips StripsOf(const TRect& monitor, int32_t dpi, int32_t keepTop, int32_t keepBottom);

// The band less the kept-clear strips of every monitor, as rectangles that
// neither overlap each other nor touch a strip: columns split where a
// monitor's edge crosses the band, touching columns of the same rows joined
// again. Parts of the band that no monitor shows are left out. No strip on
// any monitor, or no monitor known, gives the band whole.
std::vector<TRect> BandPieces(const TRect& band, const std::vector<TMonitorStrips>& monitors);
