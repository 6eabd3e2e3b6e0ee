// Blanking exposure of every desktop row for one setting, or the table of
// all settings for the administrators' notes.
//
//   exposure [--width W] [--height H] [--cover 0-3] [--time 1-5]
//            [--movement 0|1] [--borders 0|1] [--seed N] [--hours X] [--rows]
//            [--keep-top ROWS] [--keep-bottom ROWS] [--darkness PERCENT]
//            [--monitors "LEFT,TOP,RIGHT,BOTTOM;..."]   each monitor's figures
//   exposure --table
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/exposure/exposureSim.h"
#include "src/bandDarkness.h"

namespace {

// Both row printers index this through ClampCoverArea, so the clamp's result must lie in 0..3 for
// the lookup to stay inside these four labels.
const char* const kCoverNames[] = {"1/2", "1/3", "1/4", "1/5"};

// The column order must match PrintSummaryRow's format. The second line is the Markdown separator,
// with one cell for each of the nine columns.
void PrintSummaryHeader() {
    std::printf(
        "| desktop | CoverArea | movement | darkness | least blanked | median | most blanked | most / least | "
        "longest unblanked |\n|---|---|---|---|---|---|---|---|---|\n");
}

// Shares print as percentages, so 0.25 prints as 25.0 %. Evenness prints with two decimals and the
// longest gap in whole seconds, so 90400 ms prints as 90 s. MovementType 0 prints as "upside down"
// and any other value as "randomly". Darkness is shown after clamping.
void PrintSummaryRow(const TExposureSetup& setup, const TExposureSummary& s) {
    std::printf("| %d x %d | %d (%s) | %s | %d %% | %.1f %% | %.1f %% | %.1f %% | %.2f | %.0f s |\n", setup.DesktopWidth,
                setup.DesktopHeight, setup.CoverArea, kCoverNames[ClampCoverArea(setup.CoverArea)],
                setup.MovementType == 0 ? "upside down" : "randomly", ClampBandDarkness(setup.BandDarkness),
                100 * s.MinShare, 100 * s.MedianShare,
                100 * s.MaxShare, s.Evenness, static_cast<double>(s.LongestUnblankedMs) / 1000.0);
}

// This is the summary header without the darkness column: eight columns in PrintMonitorRow's
// order.
void PrintMonitorHeader() {
    std::printf(
        "| monitor | CoverArea | movement | least blanked | median | most blanked | most / least | "
        "longest unblanked |\n|---|---|---|---|---|---|---|---|\n");
}

// A monitor is named by its size and top-left corner, so {-1080, -840, 0, 1080} prints as "1080 x
// 1920 at -1080,-840".
void PrintMonitorRow(const TExposureSetup& setup, const TRect& m, const TExposureSummary& s) {
    std::printf("| %d x %d at %d,%d | %d (%s) | %s | %.1f %% | %.1f %% | %.1f %% | %.2f | %.0f s |\n", m.Right - m.Left,
                m.Bottom - m.Top, m.Left, m.Top, setup.CoverArea, kCoverNames[ClampCoverArea(setup.CoverArea)],
                setup.MovementType == 0 ? "upside down" : "randomly", 100 * s.MinShare, 100 * s.MedianShare,
                100 * s.MaxShare, s.Evenness, static_cast<double>(s.LongestUnblankedMs) / 1000.0);
}

// "LEFT,TOP,RIGHT,BOTTOM;..." in screen coordinates; false when malformed.
bool ReadMonitors(const std::string& text, std::vector<TRect>& monitors) {
    size_t at = 0;
    // Using <= lets the entry after the last ';' be read. When the text ends in ';' that entry is
    // empty and sscanf fails, so a trailing separator makes the whole list malformed, and so does
    // empty text.
    while (at <= text.size()) {
        // find gives npos when no ';' remains, and min turns that into the end of the string.
        const size_t end = std::min(text.find(';', at), text.size());
        TRect r;
        long long v[4];
        // All four numbers are required. Text after the fourth is not checked, so "0,0,10,10x" is
        // accepted.
        if (std::sscanf(text.substr(at, end - at).c_str(), "%lld,%lld,%lld,%lld", &v[0], &v[1], &v[2], &v[3]) != 4) {
            return false;
        }
        for (long long x : v) {
            // Each coordinate is bounded to ±2^20 so that the int32_t casts below keep the value
            // and Right - Left cannot overflow.
            if (x < -(1 << 20) || x > (1 << 20)) return false;
        }
        r = TRect{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                  static_cast<int32_t>(v[3])};
        // A zero or negative width or height rejects the whole list.
        if (r.Right <= r.Left || r.Bottom <= r.Top) return false;
        // A second --monitors option appends to the monitors already read.
        monitors.push_back(r);
        at = end + 1;
    }
    return !monitors.empty();
}

// SimulateLayoutExposure returns one result per monitor in the given order, so results[i] pairs
// with monitors[i]. Monitors of one group print the same figures.
void LayoutRows(const TExposureSetup& setup, const std::vector<TRect>& monitors) {
    const std::vector<TExposureResult> results = SimulateLayoutExposure(setup, monitors);
    for (size_t i = 0; i < monitors.size(); ++i) PrintMonitorRow(setup, monitors[i], Summarize(results[i]));
}

// The sweep covers 2 sizes × 2 movements × 4 covers, which is 16 rows, then 2 darkness rows, for
// the 18 settings reported. Two layouts follow, each under both movements. Every setting starts
// afresh from the same seed.
int Table(uint32_t seed, double hours) {
    const auto started = std::chrono::steady_clock::now();
    PrintSummaryHeader();
    for (int32_t height : {1080, 2160}) {
        for (int32_t movement : {0, 1}) {
            for (int32_t cover = 0; cover <= 3; ++cover) {
                TExposureSetup setup;
                setup.DesktopWidth = height == 1080 ? 1920 : 3840;
                setup.DesktopHeight = height;
                setup.CoverArea = cover;
                setup.MovementType = movement;
                setup.Seed = seed;
                // hours * 3600 is truncated to whole seconds, so 0.5 h gives 1800 s.
                setup.DurationSeconds = static_cast<int64_t>(hours * 3600);
                PrintSummaryRow(setup, Summarize(SimulateExposure(setup)));
            }
        }
    }
    // A see-through band at the default settings otherwise.
    for (int32_t darkness : {80, 60}) {
        // The default setup is 1920 × 1080, CoverArea 1, MovementType 1, TransitionTime 2 and
        // borders on; only the darkness differs between these two rows.
        TExposureSetup setup;
        setup.Seed = seed;
        setup.DurationSeconds = static_cast<int64_t>(hours * 3600);
        setup.BandDarkness = darkness;
        PrintSummaryRow(setup, Summarize(SimulateExposure(setup)));
    }
    // Several monitors: a band for each row of monitors of the same height.
    std::printf("\n");
    PrintMonitorHeader();
    // The first layout is a 2 × 2 grid of 1920 × 1080 monitors. The second is a 1920 × 1080
    // monitor with a 1080 × 1920 monitor to its left whose top is 840 rows higher.
    const std::vector<std::vector<TRect>> layouts = {
        {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {0, 1080, 1920, 2160}, {1920, 1080, 3840, 2160}},
        {{0, 0, 1920, 1080}, {-1080, -840, 0, 1080}},
    };
    for (const std::vector<TRect>& layout : layouts) {
        for (int32_t movement : {0, 1}) {
            TExposureSetup setup;
            setup.MovementType = movement;
            setup.Seed = seed;
            setup.DurationSeconds = static_cast<int64_t>(hours * 3600);
            LayoutRows(setup, layout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The timing goes to stderr, so stdout holds only the tables.
    std::fprintf(stderr, "18 settings and 2 layouts, %.0f h each, in %.2f s\n", hours, seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    TExposureSetup setup;
    // A fixed default seed makes repeated runs give the same figures; --seed replaces it.
    setup.Seed = 0x5EED1234u;
    double hours = 24;
    bool rows = false;
    bool table = false;
    std::vector<TRect> monitors;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // value is the following argument, or null after the last one. An option consumes it only
        // through number or its own ++i.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Base 0 accepts hexadecimal and octal as well, so "010" reads as 8. The value is consumed
        // even when parsing fails; the option then falls through to the unknown-argument error.
        auto number = [&](long long& out) {
            if (value == nullptr) return false;
            char* end = nullptr;
            out = std::strtoll(value, &end, 0);
            ++i;
            return end != value && *end == '\0';
        };
        long long n = 0;
        if (arg == "--rows") {
            rows = true;
        } else if (arg == "--table") {
            table = true;
        } else if (arg == "--hours" && value != nullptr) {
            hours = std::atof(value);
            ++i;
        } else if (arg == "--width" && number(n)) {
            setup.DesktopWidth = static_cast<int32_t>(n);
        } else if (arg == "--height" && number(n)) {
            setup.DesktopHeight = static_cast<int32_t>(n);
        } else if (arg == "--cover" && number(n)) {
            setup.CoverArea = static_cast<int32_t>(n);
        } else if (arg == "--time" && number(n)) {
            setup.TransitionTime = static_cast<int32_t>(n);
        } else if (arg == "--movement" && number(n)) {
            setup.MovementType = static_cast<int32_t>(n);
        } else if (arg == "--borders" && number(n)) {
            setup.DrawBorders = n != 0;
        } else if (arg == "--keep-top" && number(n)) {
            setup.KeepClearTop = static_cast<int32_t>(n);
        } else if (arg == "--keep-bottom" && number(n)) {
            setup.KeepClearBottom = static_cast<int32_t>(n);
        } else if (arg == "--darkness" && number(n)) {
            // Held as the band holds it: 20 to 100.
            setup.BandDarkness = static_cast<int32_t>(std::max<long long>(std::min<long long>(n, 1000), -1000));
        } else if (arg == "--monitors" && value != nullptr) {
            // A malformed list stops the program with exit code 2, like the other argument errors.
            if (!ReadMonitors(value, monitors)) {
                std::fprintf(stderr, "exposure: --monitors takes LEFT,TOP,RIGHT,BOTTOM;... with positive sizes\n");
                return 2;
            }
            ++i;
        } else if (arg == "--seed" && number(n)) {
            // Seeds above 2^32 - 1 wrap under the unsigned cast.
            setup.Seed = static_cast<uint32_t>(n);
        } else {
            std::fprintf(stderr, "exposure: unknown or incomplete argument %s\n", arg.c_str());
            return 2;
        }
    }
    // The height is capped at 2^20 rows because each row gets its own TRowExposure. The hours are
    // capped at 24 × 366 = 8784, one leap year.
    if (setup.DesktopWidth <= 0 || setup.DesktopHeight <= 0 || setup.DesktopHeight > 1 << 20 || hours <= 0 ||
        hours > 24 * 366) {
        std::fprintf(stderr, "exposure: the desktop and the duration must be positive and sensible\n");
        return 2;
    }
    // --table uses only the seed and the hours; every other option, --monitors and --rows
    // included, is ignored.
    if (table) return Table(setup.Seed, hours);

    setup.DurationSeconds = static_cast<int64_t>(hours * 3600);
    // A monitor layout takes the place of the desktop size, which the layout run does not use, and
    // --rows is ignored.
    if (!monitors.empty()) {
        PrintMonitorHeader();
        LayoutRows(setup, monitors);
        return 0;
    }
    // Only the simulation is timed; printing is left out of the reported seconds.
    const auto started = std::chrono::steady_clock::now();
    const TExposureResult result = SimulateExposure(setup);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (rows) {
        std::printf("row\tshare_blanked\tlongest_unblanked_s\ttimes_blanked\n");
        for (size_t row = 0; row < result.Rows.size(); ++row) {
            const TRowExposure& r = result.Rows[row];
            // The share is BlankedMs, already weighted by darkness, over DurationMs. For example,
            // 8 h under a solid band in a 24 h run prints 0.333333.
            std::printf("%zu\t%.6f\t%.0f\t%lld\n", row,
                        static_cast<double>(r.BlankedMs) / static_cast<double>(result.DurationMs),
                        static_cast<double>(r.LongestUnblankedMs) / 1000.0, static_cast<long long>(r.TimesBlanked));
        }
    } else {
        PrintSummaryHeader();
        PrintSummaryRow(setup, Summarize(result));
    }
    // Moves counts the moves of the single band that was simulated.
    std::fprintf(stderr, "%lld moves over %.0f h simulated in %.3f s\n", static_cast<long long>(result.Moves), hours,
                 seconds);
    return 0;
}
