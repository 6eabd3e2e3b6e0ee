#include "src/bandGroups.h"

#include <algorithm>

std::vector<TMonitorGroup> GroupMonitors(const std::vector<TRect>& monitors) {
    // Monitors with area, by rows, then from left to right: a run of the
    // same rows is then a run of neighbours in this order.
    std::vector<size_t> order;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const TRect& m = monitors[i];
        if (m.Right > m.Left && m.Bottom > m.Top) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const TRect &ma = monitors[a], &mb = monitors[b];
        if (ma.Top != mb.Top) return ma.Top < mb.Top;
        if (ma.Bottom != mb.Bottom) return ma.Bottom < mb.Bottom;
        return ma.Left < mb.Left;
    });
    std::vector<TMonitorGroup> groups;
    for (size_t i : order) {
        const TRect& m = monitors[i];
        if (!groups.empty()) {
            TMonitorGroup& last = groups.back();
            // A left edge at or before the run's right edge touches it (or
            // overlaps it); one further right leaves a gap another monitor
            // may fill.
            if (last.Rect.Top == m.Top && last.Rect.Bottom == m.Bottom && m.Left <= last.Rect.Right) {
                last.Rect.Right = std::max(last.Rect.Right, m.Right);
                last.Monitors.push_back(i);
                continue;
            }
        }
        groups.push_back(TMonitorGroup{m, {i}});
    }
    for (TMonitorGroup& g : groups) std::sort(g.Monitors.begin(), g.Monitors.end());
    // By top, then by left, as the bands draw their places.
    std::stable_sort(groups.begin(), groups.end(), [](const TMonitorGroup& a, const TMonitorGroup& b) {
        return a.Rect.Top != b.Rect.Top ? a.Rect.Top < b.Rect.Top : a.Rect.Left < b.Rect.Left;
    });
    return groups;
}
