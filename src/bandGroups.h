// Which monitors share a band. A group is a run of monitors side by side:
// the same top and height, each touching the next (its left edge the
// previous one's right edge). One band spans a group as it spans a row of
// equal monitors; monitors of the same rows that do not touch, or have
// another monitor between them, are groups of their own, so that no band
// runs across a monitor that is not its own and each band's height and
// places are measured on its own monitors' rows.
//
// Mirrored or overlapping monitors of the same rows (a projector showing
// what a monitor shows, a layout whose columns overlap) count as touching:
// their band spans what they show together, once.
#pragma once

#include <cstddef>
#include <vector>

#include "src/bandShape.h"

struct TMonitorGroup {
    // The bounding rectangle of the group's monitors: what its band spans.
    TRect Rect;
    // Indexes into the monitor list, in its order.
    std::vector<size_t> Monitors;
};

// The groups ordered by top, then by left: the order in which their bands
// draw their random places, one after the other from one generator.
// Monitors without area belong to no group.
std::vector<TMonitorGroup> GroupMonitors(const std::vector<TRect>& monitors);
