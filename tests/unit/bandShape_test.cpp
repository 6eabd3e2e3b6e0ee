/*
 * Checks the rows kept clear at each monitor's top and bottom and the pieces a band is cut into
 * around them. ClampKeepClear holds a row count between zero and a quarter of the monitor's
 * height; ScaledKeepClear first multiplies the count by the monitor's DPI over 96, rounding up.
 * StripsOf builds a monitor's strips from its rectangle, DPI and both counts, and BandPieces
 * returns the rectangles of the band left once every monitor's strips are taken out. A randomized
 * test recounts BandPieces pixel by pixel.
 */
#include "src/bandShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace {

using Rects = std::vector<TRect>;

struct TClampCase {
    int32_t Rows, Height, Expected;
};

TEST(KeepClear, HeldToAQuarterOfTheMonitorAndNeverNegative) {
    // A quarter is the height divided by four, rounded down: 7 rows give 1, so 2 is held to 1; 3
    // rows give 0, so nothing is kept clear; negative counts and heights give 0.
    const TClampCase cases[] = {
        {0, 1080, 0},
        {40, 1080, 40},
        {270, 1080, 270},
        {271, 1080, 270},
        {INT32_MAX, 1080, 270},
        {-1, 1080, 0},
        {INT32_MIN, 1080, 0},
        {40, 3, 0},
        {40, 0, 0},
        {40, -100, 0},
        {1, 4, 1},
        {2, 7, 1},
    };
    for (const TClampCase& c : cases) {
        EXPECT_EQ(ClampKeepClear(c.Rows, c.Height), c.Expected) << c.Rows << " rows of " << c.Height;
    }
}

// Rows at 100 % on monitors of every common scale, side by side on one
// desk: times the scale, rounded up, then held to the monitor's quarter.
struct TScaledCase {
    int32_t Rows, Dpi, Height, Expected;
};

TEST(KeepClear, GrowsWithTheMonitorsScaleRoundedUpAndHeldToItsQuarter) {
    // A DPI of zero or below leaves the rows unscaled, as if at 96.
    const TScaledCase cases[] = {
        // 100 %: unchanged.
        {40, 96, 1080, 40},
        {20, 96, 1080, 20},
        {270, 96, 1080, 270},
        {271, 96, 1080, 270},
        // 125 %: 40 is 50; 41 is 51.25, rounded up; a quarter of 1440 is 360.
        {40, 120, 1440, 50},
        {41, 120, 1440, 52},
        {20, 120, 1440, 25},
        {288, 120, 1440, 360},
        {289, 120, 1440, 360},
        // 150 %: the banner of 40 and 20 rows at 100 % is 60 and 30 here.
        {40, 144, 2160, 60},
        {20, 144, 2160, 30},
        {1, 144, 2160, 2},
        {360, 144, 2160, 540},
        {361, 144, 2160, 540},
        // 175 %: 40 is 70; 3 is 5.25, rounded up.
        {40, 168, 2160, 70},
        {3, 168, 2160, 6},
        {308, 168, 2160, 539},
        {309, 168, 2160, 540},
        // 200 %: 40 is 80; a quarter of 1080 holds it at 270.
        {40, 192, 2160, 80},
        {135, 192, 1080, 270},
        {136, 192, 1080, 270},
        // Nothing, negative, no height, no DPI known.
        {0, 144, 2160, 0},
        {-5, 144, 2160, 0},
        {INT32_MIN, 192, 2160, 0},
        {40, 144, 0, 0},
        {40, 144, 3, 0},
        {40, 0, 1080, 40},
        {40, -144, 1080, 40},
        // Huge values never overflow: held at the quarter.
        {INT32_MAX, 192, 4320, 1080},
        {40, INT32_MAX, 4320, 1080},
    };
    // Worked case: 308 rows at 168 DPI are 308 × 168 / 96 = 539, just inside the quarter 540 of
    // 2160; 309 rows give 540.75, rounded up to 541 and held to 540.
    for (const TScaledCase& c : cases) {
        EXPECT_EQ(ScaledKeepClear(c.Rows, c.Dpi, c.Height), c.Expected)
            << c.Rows << " rows at " << c.Dpi << " DPI on a monitor of " << c.Height;
    }
}

// Every monitor with the same settings at 96 DPI: the strips as physical rows.
std::vector<TMonitorStrips> At96(const Rects& monitors, int32_t top, int32_t bottom) {
    // With every monitor at 96 DPI the counts stay unscaled, so the layout cases below test only
    // how BandPieces cuts.
    std::vector<TMonitorStrips> strips;
    for (const TRect& m : monitors) strips.push_back(StripsOf(m, 96, top, bottom));
    return strips;
}

// Top and Bottom are the rows kept clear at 100 %; Expected lists the pieces in the order
// BandPieces returns them.
struct TShapeCase {
    const char* Name;
    TRect Band;
    Rects Monitors;
    int32_t Top, Bottom;
    Rects Expected;
};

TEST(BandPieces, Layouts) {
    const TRect hd{0, 0, 1920, 1080};
    // Worked case, four monitors with offsets: the 300-row monitor at the right has a quarter of
    // 75, so both its strips shrink to 75 rows, 0 to 75 and 225 to 300, leaving rows 100 to 225 of
    // a band from 100 to 400; the band below that monitor is dropped, as no monitor shows it.
    const TShapeCase cases[] = {
        {"nothing kept clear", {0, -100, 1920, 260}, {hd}, 0, 0, {{0, -100, 1920, 260}}},
        {"band inside the middle", {0, 300, 1920, 660}, {hd}, 40, 30, {{0, 300, 1920, 660}}},
        {"cut by the top strip", {0, -100, 1920, 260}, {hd}, 40, 30, {{0, 40, 1920, 260}}},
        {"cut by the bottom strip", {0, 900, 1920, 1260}, {hd}, 40, 30, {{0, 900, 1920, 1050}}},
        {"all inside a strip", {0, -100, 1920, 20}, {hd}, 40, 0, {}},
        {"strips held to a quarter", {0, 0, 1920, 1080}, {hd}, 5000, -7, {{0, 270, 1920, 1080}}},
        {"one band over both strips of a short desktop",
         {0, 0, 800, 100},
         {{0, 0, 800, 100}},
         10,
         20,
         {{0, 10, 800, 80}}},
        {"two monitors side by side, same rows: one piece",
         {0, -50, 3840, 310},
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}},
         40,
         0,
         {{0, 40, 3840, 310}}},
        {"monitors of different heights side by side",
         {0, 900, 3840, 1260},
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}},
         0,
         30,
         {{0, 900, 1920, 1050}, {1920, 900, 3840, 1170}}},
        {"a monitor left of the primary, negative coordinates",
         {-1280, -10, 1920, 250},
         {{-1280, 0, 0, 1024}, {0, 0, 1920, 1080}},
         20,
         0,
         {{-1280, 20, 1920, 250}}},
        {"monitors above each other: a band across their meeting rows",
         {0, 1000, 1920, 1200},
         {{0, 0, 1920, 1080}, {0, 1080, 1920, 2160}},
         40,
         30,
         {{0, 1000, 1920, 1050}, {0, 1120, 1920, 1200}}},
        {"four monitors with offsets",
         {-1024, 100, 3840, 400},
         {{-1024, 200, 0, 968}, {0, 0, 1920, 1080}, {1920, 120, 2880, 1400}, {2880, 0, 3840, 300}},
         150,
         100,
         {{-1024, 350, 0, 400}, {0, 150, 1920, 400}, {1920, 270, 2880, 400}, {2880, 100, 3840, 225}}},
        {"nothing over a gap between monitors",
         {0, 0, 3000, 100},
         {{0, 0, 1000, 1000}, {2000, 0, 3000, 1000}},
         50,
         0,
         {{0, 50, 1000, 100}, {2000, 50, 3000, 100}}},
        {"a mirrored monitor's strip stays clear",
         {0, 0, 1920, 300},
         {{0, 0, 1920, 1080}, {0, 100, 1920, 1180}},
         40,
         0,
         {{0, 40, 1920, 100}, {0, 140, 1920, 300}}},
        {"no monitors at all", {0, 0, 100, 10}, {}, 5, 5, {{0, 0, 100, 10}}},
        {"empty band", {0, 10, 1920, 10}, {hd}, 5, 5, {}},
    };
    // As the mirrored case shows, one monitor's strip stays clear even where another monitor shows
    // the same rows; with no strip anywhere, as in the first case and the one with no monitors,
    // the band comes back whole.
    for (const TShapeCase& c : cases) {
        EXPECT_EQ(BandPieces(c.Band, At96(c.Monitors, c.Top, c.Bottom)), c.Expected) << c.Name;
    }
}

struct TScaledShapeCase {
    const char* Name;
    TRect Band;
    std::vector<std::pair<TRect, int32_t>> Monitors;  // with their DPIs
    Rects Expected;
};

// KeepClearTop 40 and KeepClearBottom 20 on monitors of different scales:
// each monitor keeps its own scaled strips.
TEST(BandPieces, MonitorsOfDifferentScalesSideBySide) {
    // Worked case, the small monitor at 200 %: 40 and 20 rows become 80 and 40, both held to 30, a
    // quarter of 120, so rows 30 to 90 remain of a band from -10 to 150.
    const TScaledShapeCase cases[] = {
        {"100 % beside 150 %: 40 and 60 rows at the top",
         {0, -100, 5760, 260},
         {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 5760, 2160}, 144}},
         {{0, 40, 1920, 260}, {1920, 60, 5760, 260}}},
        {"100 % beside 150 %: 20 and 30 rows at the bottom",
         {0, 900, 5760, 2200},
         {{{0, 0, 1920, 1080}, 96}, {{1920, 0, 5760, 2160}, 144}},
         {{0, 900, 1920, 1060}, {1920, 900, 5760, 2130}}},
        {"125 %, 175 % and 200 % in one row",
         {0, -10, 7680, 100},
         {{{0, 0, 2560, 1440}, 120}, {{2560, 0, 5120, 1440}, 168}, {{5120, 0, 7680, 1440}, 192}},
         {{0, 50, 2560, 100}, {2560, 70, 5120, 100}, {5120, 80, 7680, 100}}},
        {"the same scale on every monitor joins the columns again",
         {0, -10, 3840, 100},
         {{{0, 0, 1920, 1080}, 144}, {{1920, 0, 3840, 1080}, 144}},
         {{0, 60, 3840, 100}}},
        {"a small monitor at 200 % is held to its quarter",
         {0, -10, 800, 150},
         {{{0, 0, 800, 120}, 192}},
         {{0, 30, 800, 90}}},
    };
    for (const TScaledShapeCase& c : cases) {
        std::vector<TMonitorStrips> strips;
        // Every monitor gets the same counts, 40 and 20; only the DPI differs.
        for (const auto& [rect, dpi] : c.Monitors) strips.push_back(StripsOf(rect, dpi, 40, 20));
        EXPECT_EQ(BandPieces(c.Band, strips), c.Expected) << c.Name;
    }
}

// Right and Bottom are exclusive, so a rectangle spans Right - Left columns and Bottom - Top rows.
bool Inside(const TRect& r, int32_t x, int32_t y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// Each pixel of the band that a monitor shows is covered exactly once unless
// it lies in a strip, for small random layouts with overlapping monitors and
// negative places.
TEST(BandPieces, EveryPixelOutsideTheStripsOnceAndNoneInThem) {
    // A fixed seed repeats the same layouts on every run, and each failure names its round.
    std::mt19937 random(20261209);
    auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 400; ++round) {
        Rects monitors;
        const int count = draw(1, 4);
        for (int i = 0; i < count; ++i) {
            // Monitors 1 to 40 pixels each way, placed within -30 to 30, overlap often and reach
            // negative coordinates.
            const int left = draw(-30, 30), top = draw(-30, 30);
            monitors.push_back(TRect{left, top, left + draw(1, 40), top + draw(1, 40)});
        }
        const int bandTop = draw(-40, 60);
        const TRect band{draw(-40, 0), bandTop, draw(1, 80), bandTop + draw(1, 30)};
        // Counts from -3 to 12 include negatives, held to zero, and counts above a small monitor's
        // quarter.
        const int keepTop = draw(-3, 12), keepBottom = draw(-3, 12);
        const Rects pieces = BandPieces(band, At96(monitors, keepTop, keepBottom));
        // No monitor with a strip: the band whole.
        const bool whole = std::none_of(monitors.begin(), monitors.end(), [&](const TRect& m) {
            const int32_t h = m.Bottom - m.Top;
            return ClampKeepClear(keepTop, h) > 0 || ClampKeepClear(keepBottom, h) > 0;
        });
        for (int y = band.Top; y < band.Bottom; ++y) {
            for (int x = band.Left; x < band.Right; ++x) {
                bool inStrip = false, onMonitor = false;
                for (const TRect& m : monitors) {
                    onMonitor = onMonitor || Inside(m, x, y);
                    const int32_t h = m.Bottom - m.Top;
                    const int32_t t = ClampKeepClear(keepTop, h), b = ClampKeepClear(keepBottom, h);
                    // A pixel is in a strip if it lies in any monitor's columns and within that
                    // monitor's top or bottom strip rows, whatever other monitor also shows it.
                    if (x >= m.Left && x < m.Right &&
                        ((y >= m.Top && y < m.Top + t) || (y >= m.Bottom - b && y < m.Bottom)))
                        inStrip = true;
                }
                int shown = 0;
                for (const TRect& p : pieces) shown += Inside(p, x, y) ? 1 : 0;
                // Exactly one piece per kept pixel means pieces never overlap; zero elsewhere
                // means nothing in a strip or off every monitor is shown once any strip exists.
                ASSERT_EQ(shown, (whole || (onMonitor && !inStrip)) ? 1 : 0)
                    << "round " << round << " at " << x << "," << y;
            }
        }
        // Pieces must also never be empty rectangles.
        for (const TRect& p : pieces) {
            ASSERT_LT(p.Left, p.Right);
            ASSERT_LT(p.Top, p.Bottom);
        }
    }
}

}  // namespace
