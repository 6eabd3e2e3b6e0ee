/*
 * Replays the band's moves from one seeded generator through ComputeMove and adds up, for each row
 * of each group, how long the band's black lies over it. RunGroups builds one TGroupRun per group
 * of rows with StartGroup, then for each interval asks every group in turn for its next place and
 * charges it with CountMove. FinishGroup then closes each row's last unblanked gap at the end of
 * the run. SimulateExposure runs a single group covering the desktop; SimulateLayoutExposure
 * copies each group's result to its monitors. Summarize reduces the rows to shares, a median, an
 * evenness ratio and the longest gap.
 */
#include "bench/exposure/exposureSim.h"

#include <algorithm>

#include "src/bandDarkness.h"
#include "src/bandGroups.h"
#include "src/bandShape.h"

namespace {

constexpr int32_t kLogoWidth = 200;
constexpr int32_t kLogoHeight = 44;

}  // namespace

// Rows come out in the same coordinates as top. A height of 0 or less gives {0, -1}, an empty
// range. With borders, top 100 and height 270 give rows 101..368, while a height of 1 or 2 also
// gives First > Last.
TBlackRows BlackRowsOf(int64_t top, int32_t bandHeight, bool drawBorders) {
    if (bandHeight <= 0) return TBlackRows{0, -1};
    if (!drawBorders) return TBlackRows{top, top + bandHeight - 1};
    return TBlackRows{top + 1, top + bandHeight - 2};
}

namespace {

// One band over one group of rows, in rows of its own from the group's top.
struct TGroupRun {
    // The rectangle ComputeBandRect gives for this group; its height is the band height in every
    // move.
    TRect Band{};
    TMoveInput Input{};
    // This state carries from one ComputeMove call to the next, so each group's sequence continues
    // where it left off.
    TMoveState State;
    TExposureResult Result;
    // When each row's last black stretch ended; -1 before its first.
    std::vector<int64_t> BlackUntil;
};

// Rows is sized from the group's height, and a negative height gives no rows. Every BlackUntil
// entry starts at -1, which CountMove and FinishGroup read as unblanked since time 0.
TGroupRun StartGroup(const TExposureSetup& setup, const TRect& desktop, int64_t durationMs) {
    TGroupRun run;
    run.Band = ComputeBandRect(desktop, setup.CoverArea);
    run.Input.BandHeight = run.Band.Height();
    run.Input.FormWidth = run.Band.Width();
    run.Input.FormHeight = run.Band.Height();
    run.Input.LogoWidth = kLogoWidth;
    run.Input.LogoHeight = kLogoHeight;
    run.Input.Desktop = desktop;
    run.Input.MovementType = setup.MovementType;
    run.Input.CoverArea = setup.CoverArea;
    run.Input.DrawBorders = setup.DrawBorders;
    const int32_t rows = std::max(desktop.Height(), 0);
    run.Result.Rows.assign(static_cast<size_t>(rows), TRowExposure{});
    run.Result.DurationMs = durationMs;
    run.BlackUntil.assign(static_cast<size_t>(rows), -1);
    return run;
}

// Charges the interval from start to end to the rows under the band's black. place.Top is in
// screen coordinates, so subtracting the group's top gives rows counted from 0.
void CountMove(const TExposureSetup& setup, TGroupRun& run, const TMovePlace& place, int64_t start, int64_t end) {
    ++run.Result.Moves;
    const int64_t rows = static_cast<int64_t>(run.Result.Rows.size());
    const TBlackRows black = BlackRowsOf(place.Top - run.Input.Desktop.Top, run.Band.Height(), setup.DrawBorders);
    const int32_t height = static_cast<int32_t>(rows);
    // The keep-clear rows narrow the range. With 1080 rows, KeepClearTop 30 and black rows 0..269,
    // only rows 30..269 count; when first > last the loop does nothing.
    const int64_t first = std::max<int64_t>(black.First, ClampKeepClear(setup.KeepClearTop, height));
    const int64_t last = std::min<int64_t>(black.Last, rows - 1 - ClampKeepClear(setup.KeepClearBottom, height));
    // The light taken away: 10 s under a band of 60 % rest a row as 6 s of black.
    const int64_t restedMs = (end - start) * ClampBandDarkness(setup.BandDarkness) / 100;
    for (int64_t row = first; row <= last; ++row) {
        TRowExposure& exposure = run.Result.Rows[static_cast<size_t>(row)];
        int64_t& until = run.BlackUntil[static_cast<size_t>(row)];
        // Black in the move before as well: the same stretch goes on.
        if (until != start) {
            // A new stretch begins, and the gap since the last one ended, or since 0 for -1, may
            // be the longest. For example, until 4000 and start 10000 give 6000 ms.
            exposure.LongestUnblankedMs = std::max(exposure.LongestUnblankedMs, start - std::max<int64_t>(until, 0));
            ++exposure.TimesBlanked;
        }
        exposure.BlankedMs += restedMs;
        // Recording end lets the next move's start equal it when the row stays black.
        until = end;
    }
}

void FinishGroup(TGroupRun& run) {
    for (size_t row = 0; row < run.Result.Rows.size(); ++row) {
        TRowExposure& exposure = run.Result.Rows[row];
        // The gap from the end of a row's last black stretch to DurationMs counts too. A row that
        // was never blanked gets the whole duration.
        const int64_t until = std::max<int64_t>(run.BlackUntil[row], 0);
        exposure.LongestUnblankedMs = std::max(exposure.LongestUnblankedMs, run.Result.DurationMs - until);
    }
}

// Every group's band from the first move at time 0, one move each per
// TransitionTime, the groups drawing in their order from one generator.
std::vector<TGroupRun> RunGroups(const TExposureSetup& setup, const std::vector<TRect>& groups,
                                 const TPlaceObserver& observer) {
    // A negative duration runs no moves at all.
    const int64_t durationMs = std::max<int64_t>(setup.DurationSeconds, 0) * 1000;
    std::vector<TGroupRun> runs;
    for (const TRect& desktop : groups) runs.push_back(StartGroup(setup, desktop, durationMs));
    // All groups draw from this one generator, seeded once, so the order of the groups decides
    // which numbers each group draws.
    TRandom random;
    random.State = setup.Seed;
    const int64_t intervalMs = MoveIntervalMs(setup.TransitionTime);
    int64_t moves = 0;
    // The last interval is cut at durationMs. With 2000 ms steps over 5 s, the intervals are 0–2,
    // 2–4 and 4–5 s.
    for (int64_t start = 0; start < durationMs; start += intervalMs) {
        const int64_t end = std::min(start + intervalMs, durationMs);
        for (TGroupRun& run : runs) {
            const TMovePlace place = ComputeMove(run.State, random, run.Input);
            // The observer sees the step index, which all groups share, before the move is
            // counted.
            if (observer) observer(moves, place);
            CountMove(setup, run, place, start, end);
        }
        ++moves;
    }
    for (TGroupRun& run : runs) FinishGroup(run);
    return runs;
}

}  // namespace

TExposureResult SimulateExposure(const TExposureSetup& setup, const TPlaceObserver& observer) {
    // A single group covers the whole desktop from 0,0, and its result is returned.
    return RunGroups(setup, {RectAt(0, 0, setup.DesktopWidth, setup.DesktopHeight)}, observer).front().Result;
}

std::vector<TExposureResult> SimulateLayoutExposure(const TExposureSetup& setup, const std::vector<TRect>& monitors) {
    const std::vector<TMonitorGroup> groups = GroupMonitors(monitors);
    std::vector<TRect> desktops;
    for (const TMonitorGroup& g : groups) {
        desktops.push_back(g.Rect);
    }
    const std::vector<TGroupRun> runs = RunGroups(setup, desktops, nullptr);
    // A monitor index that no group lists keeps a default result: no rows and zero duration.
    std::vector<TExposureResult> results(monitors.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        // Every monitor of a group gets a copy of the group's whole result.
        for (size_t m : groups[g].Monitors) results[m] = runs[g].Result;
    }
    return results;
}

TExposureSummary Summarize(const TExposureResult& result) {
    TExposureSummary summary;
    // No rows, or a duration of zero or less, gives an all-zero summary.
    if (result.Rows.empty() || result.DurationMs <= 0) return summary;
    std::vector<double> shares;
    shares.reserve(result.Rows.size());
    for (const TRowExposure& row : result.Rows) {
        shares.push_back(static_cast<double>(row.BlankedMs) / static_cast<double>(result.DurationMs));
        summary.LongestUnblankedMs = std::max(summary.LongestUnblankedMs, row.LongestUnblankedMs);
    }
    std::sort(shares.begin(), shares.end());
    summary.MinShare = shares.front();
    summary.MaxShare = shares.back();
    const size_t middle = shares.size() / 2;
    // An even count averages the two middle shares, so 0.1, 0.2, 0.3 and 0.4 give 0.25.
    summary.MedianShare = shares.size() % 2 == 1 ? shares[middle] : (shares[middle - 1] + shares[middle]) / 2;
    // Shares from 0.20 to 0.30 give 1.50. A row never blanked makes MinShare 0, which is reported
    // as 0.
    summary.Evenness = summary.MinShare > 0 ? summary.MaxShare / summary.MinShare : 0;
    return summary;
}
