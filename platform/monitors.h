// The monitors, their work areas and the cursor on them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace platform {

// The bounding rectangle of all monitors.
TRect VirtualDesktop();
// Each monitor's rectangle in screen coordinates; empty when the system
// cannot list them.
std::vector<TRect> MonitorRects();

// A monitor and its effective DPI: 96 at 100 % scale, 144 at 150 %.
struct TMonitor {
    TRect Rect;
    int32_t Dpi = 96;
    bool operator==(const TMonitor&) const = default;
};
// Each monitor with its effective DPI (GetDpiForMonitor); where Windows
// has no per-monitor DPI, every monitor at the system's DPI. Empty when
// the system cannot list them.
std::vector<TMonitor> Monitors();
// Whether a screen point lies on a monitor.
bool PointOnAMonitor(int32_t x, int32_t y);
// The primary monitor's desktop area not covered by the task bar.
TRect WorkArea();
// The work area of the monitor that rect mostly lies on (the nearest one
// when it lies on none).
TRect WorkAreaFor(const TRect& rect);

// The cursor's screen position; false when the system refuses it.
bool TryGetCursorPos(int32_t& x, int32_t& y);
// One decrement (false) or increment (true) of the cursor display count.
void ShowCursorOnce(bool show);

}  // namespace platform
