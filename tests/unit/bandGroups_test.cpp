/*
 * Checks how monitor rectangles are gathered into groups that each get one band. By the cases,
 * monitors share a group when they span exactly the same rows and touch or overlap side by side,
 * mirrored ones included. A gap of even one column, another top or another height splits them, and
 * a monitor with no area is dropped. Each case gives the groups' bounding rectangles and their
 * member indices. A second test runs the stepping movement inside each group of a mixed layout and
 * checks that four moves cover every row of the group.
 */
#include "src/bandGroups.h"

#include <gtest/gtest.h>

#include "src/bandMotion.h"

namespace {

using Rects = std::vector<TRect>;

// Members lists, for each expected group, the input indices of its monitors in ascending index
// order, not left to right: the run listed out of order expects {0, 1, 2}.
struct TGroupCase {
    const char* Name;
    Rects Monitors;
    Rects Groups;
    std::vector<std::vector<size_t>> Members;
};

// The group order follows from the cases: by top first, then by left, so a row above the primary
// comes before it even when its monitors are listed last.
TEST(MonitorGroups, Layouts) {
    const TGroupCase cases[] = {
        {"one monitor", {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}, {{0}}},
        {"one row of three equal monitors: one band, as ever",
         {{1920, 0, 3840, 1080}, {0, 0, 1920, 1080}, {3840, 0, 5760, 1080}},
         {{0, 0, 5760, 1080}},
         {{0, 1, 2}}},
        {"two rows of two",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {0, 1080, 1920, 2160}, {1920, 1080, 3840, 2160}},
         {{0, 0, 3840, 1080}, {0, 1080, 3840, 2160}},
         {{0, 1}, {2, 3}}},
        {"three over three, primary bottom left",
         {{0, 0, 1920, 1080},
          {1920, 0, 3840, 1080},
          {3840, 0, 5760, 1080},
          {0, -1080, 1920, 0},
          {1920, -1080, 3840, 0},
          {3840, -1080, 5760, 0}},
         {{0, -1080, 5760, 0}, {0, 0, 5760, 1080}},
         {{3, 4, 5}, {0, 1, 2}}},
        {"a large overview above two working monitors",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {0, -2160, 3840, 0}},
         {{0, -2160, 3840, 0}, {0, 0, 3840, 1080}},
         {{2}, {0, 1}}},
        {"a portrait monitor between landscape ones",
         {{1080, 840, 3000, 1920}, {0, 0, 1080, 1920}, {3000, 840, 4920, 1920}},
         {{0, 0, 1080, 1920}, {1080, 840, 4920, 1920}},
         {{1}, {0, 2}}},
        {"different heights, an offset, negative coordinates",
         {{0, 0, 1920, 1080}, {-1280, 56, 0, 1080}},
         {{0, 0, 1920, 1080}, {-1280, 56, 0, 1080}},
         {{0}, {1}}},
        {"same rows with a gap between: a band each",
         {{0, 0, 1920, 1080}, {2500, 0, 4420, 1080}},
         {{0, 0, 1920, 1080}, {2500, 0, 4420, 1080}},
         {{0}, {1}}},
        {"a large monitor between two smaller ones: three bands, none across the centre",
         {{1920, 0, 4480, 1440}, {0, 0, 1920, 1080}, {4480, 0, 6400, 1080}},
         {{0, 0, 1920, 1080}, {1920, 0, 4480, 1440}, {4480, 0, 6400, 1080}},
         {{1}, {0}, {2}}},
        {"a portrait monitor between two landscape ones of the same rows",
         {{0, 0, 1920, 1080}, {1920, 0, 3000, 1920}, {3000, 0, 4920, 1080}},
         {{0, 0, 1920, 1080}, {1920, 0, 3000, 1920}, {3000, 0, 4920, 1080}},
         {{0}, {1}, {2}}},
        {"a touching run, a gap, then another touching run",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {4000, 0, 5920, 1080}, {5920, 0, 7840, 1080}},
         {{0, 0, 3840, 1080}, {4000, 0, 7840, 1080}},
         {{0, 1}, {2, 3}}},
        {"a touching run listed out of order, the primary in the middle",
         {{1920, 0, 3840, 1080}, {3840, 0, 5760, 1080}, {0, 0, 1920, 1080}},
         {{0, 0, 5760, 1080}},
         {{0, 1, 2}}},
        {"a gap of one column is a gap",
         {{0, 0, 1920, 1080}, {1921, 0, 3841, 1080}},
         {{0, 0, 1920, 1080}, {1921, 0, 3841, 1080}},
         {{0}, {1}}},
        {"a monitor above the seam of a row does not part it",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {960, -1080, 2880, 0}},
         {{960, -1080, 2880, 0}, {0, 0, 3840, 1080}},
         {{2}, {0, 1}}},
        {"two rows, each with a gap: four bands, top row first",
         {{0, 1080, 1920, 2160}, {2000, 1080, 3920, 2160}, {0, 0, 1920, 1080}, {2000, 0, 3920, 1080}},
         {{0, 0, 1920, 1080}, {2000, 0, 3920, 1080}, {0, 1080, 1920, 2160}, {2000, 1080, 3920, 2160}},
         {{2}, {3}, {0}, {1}}},
        {"overlapping monitors of the same rows: one band over both",
         {{0, 0, 1920, 1080}, {1800, 0, 3720, 1080}},
         {{0, 0, 3720, 1080}},
         {{0, 1}}},
        {"a monitor inside another of the same rows: one band",
         {{0, 0, 3840, 1080}, {1000, 0, 1800, 1080}},
         {{0, 0, 3840, 1080}},
         {{0, 1}}},
        {"overlapping monitors of other rows: a band each",
         {{0, 0, 1920, 1080}, {960, 540, 2880, 1620}},
         {{0, 0, 1920, 1080}, {960, 540, 2880, 1620}},
         {{0}, {1}}},
        {"same top, other height: two bands",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}},
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}},
         {{0}, {1}}},
        {"a mirrored monitor", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}}, {{0, 1}}},
        {"a mirrored monitor beside a third",
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {0, 0, 1920, 1080}},
         {{0, 0, 3840, 1080}},
         {{0, 1, 2}}},
        {"a monitor without area is left out", {{0, 0, 1920, 1080}, {100, 100, 100, 500}}, {{0, 0, 1920, 1080}}, {{0}}},
        {"no monitors", {}, {}, {}},
    };
    for (const TGroupCase& c : cases) {
        const std::vector<TMonitorGroup> groups = GroupMonitors(c.Monitors);
        // ASSERT, not EXPECT: the loop below indexes c.Groups and c.Members by the produced count,
        // so a wrong count must stop the test before reading past their ends.
        ASSERT_EQ(groups.size(), c.Groups.size()) << c.Name;
        for (size_t i = 0; i < groups.size(); ++i) {
            EXPECT_EQ(groups[i].Rect, c.Groups[i]) << c.Name << ", group " << i;
            EXPECT_EQ(groups[i].Monitors, c.Members[i]) << c.Name << ", group " << i;
        }
    }
}

// Each group's band: its height from the group's rows, its stepping cycle
// over the group's rows only, every row of every monitor of the group once.
TEST(MonitorGroups, EachBandStepsOverItsOwnGroupsRows) {
    // A portrait monitor of rows 0 to 1920 beside a landscape one of rows 840 to 1920 gives two
    // groups of different heights, each checked on its own.
    const Rects monitors = {{1080, 840, 3000, 1920}, {0, 0, 1080, 1920}};
    for (const TMonitorGroup& g : GroupMonitors(monitors)) {
        const TRect& desktop = g.Rect;
        // A cover area of 1 makes the band a third of the group's height: 640 rows for the
        // portrait group, 360 for the landscape one.
        const TRect band = ComputeBandRect(desktop, 1);
        EXPECT_EQ(band.Height(), desktop.Height() / 3);
        EXPECT_EQ(band.Left, desktop.Left);
        EXPECT_EQ(band.Width(), desktop.Width());
        // Fresh state and random source per group, so one group's cycle does not carry on from the
        // other's.
        TMoveState state;
        TRandom random;
        TMoveInput input{};
        input.BandHeight = band.Height();
        input.FormWidth = band.Width();
        input.FormHeight = band.Height();
        input.LogoWidth = 200;
        input.LogoHeight = 44;
        input.Desktop = desktop;
        input.MovementType = 0;
        // CoverArea is the same 1 passed to ComputeBandRect above, so the moves and the band
        // measured here agree.
        input.CoverArea = 1;
        input.DrawBorders = true;
        std::vector<bool> covered(static_cast<size_t>(desktop.Height()), false);
        // Four moves of a band a third high must together cover every row; the two checks accept
        // places that hang above or below the group as long as some of the band stays on it.
        for (int k = 0; k <= 3; ++k) {
            const TMovePlace place = ComputeMove(state, random, input);
            EXPECT_GE(place.Top + band.Height(), desktop.Top);
            EXPECT_LE(place.Top, desktop.Top + desktop.Height());
            // The band's rows are clipped to the group before marking, so a place hanging over an
            // edge marks only its visible rows and the index stays inside covered.
            for (int32_t row = std::max(place.Top, desktop.Top);
                 row < std::min(place.Top + band.Height(), desktop.Top + desktop.Height()); ++row) {
                covered[static_cast<size_t>(row - desktop.Top)] = true;
            }
        }
        for (size_t row = 0; row < covered.size(); ++row) EXPECT_TRUE(covered[row]) << "row " << row;
    }
}

}  // namespace
