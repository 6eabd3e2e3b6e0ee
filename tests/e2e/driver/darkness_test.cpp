// A see-through band (BandDarkness below 100) under a compositing manager,
// which tests/e2e/run_darkness.sh starts: every pixel of the band's rows is
// its picture blended with what lies under it, at the darkness the winning
// source gives; at 100 the band is the solid band and its windows plain ones.
// Clicks stay the band's; a move or a key ends it as any band.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/driver/harness.h"

namespace {

using namespace e2e;

constexpr int kRestX = 700;
// Inside the second stepping place (rows 340 to 699), where a click lands on the band.
constexpr int kRestY = 500;
constexpr int kBandHeight = 360;

bool SkippedWithoutACompositor(int monitors) {
    if (std::getenv("KESTRANE_COMPOSITOR") == nullptr) {
        Note("needs a compositing manager: tests/e2e/run_darkness.sh runs it");
        return true;
    }
    if (GetSystemMetrics(SM_CMONITORS) != monitors) {
        Note("needs " + std::to_string(monitors) + " monitor(s): tests/e2e/run_darkness.sh runs it on such a layout");
        return true;
    }
    return false;
}

RECT VirtualScreen() {
    const LONG left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string ShowPixel(uint32_t p) {
    return "(" + std::to_string((p >> 16) & 0xFF) + "," + std::to_string((p >> 8) & 0xFF) + "," +
           std::to_string(p & 0xFF) + ")";
}

// The system's opacity for a percent, rounded as Windows is told it: 60 % is 153.
int OpacityOf(int percent) { return (percent * 255 + 50) / 100; }

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// A picture pixel over an under pixel at opacity, as the compositor blends.
uint32_t Blend(uint32_t picture, uint32_t under, int opacity) {
    uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        const int c = (Channel(picture, shift) * opacity + Channel(under, shift) * (255 - opacity) + 127) / 255;
        result |= static_cast<uint32_t>(c) << shift;
    }
    return result;
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > 2) return false;
    }
    return true;
}

// Between the blends of black and of white in every channel: some picture
// colour over the under colour at that opacity.
bool BlendedAtAll(uint32_t p, uint32_t dark, uint32_t light) {
    for (int shift : {16, 8, 0}) {
        if (Channel(p, shift) < Channel(dark, shift) - 2 || Channel(p, shift) > Channel(light, shift) + 2) return false;
    }
    return true;
}

// The band's windows (the bands of all groups and their pieces), shown or not.
std::vector<HWND> BandWindows(DWORD processId) {
    std::vector<HWND> windows;
    for (const WindowInfo& w : WindowsOf(processId, true)) {
        if (w.ClassName == "TfrmSaver" || w.ClassName == "TFormPiece") windows.push_back(w.Handle);
    }
    return windows;
}

// Every window of the band is layered at the opacity (none at 255), and none
// lets clicks through.
void CheckLayering(DWORD processId, int opacity) {
    const std::vector<HWND> windows = BandWindows(processId);
    E2E_CHECK(!windows.empty());
    for (HWND window : windows) {
        const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
        E2E_CHECK((exStyle & WS_EX_TRANSPARENT) == 0);
        if (opacity == 255) {
            E2E_CHECK_EQ((exStyle & WS_EX_LAYERED) != 0, false);
            continue;
        }
        E2E_CHECK_EQ((exStyle & WS_EX_LAYERED) != 0, true);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        E2E_CHECK(GetLayeredWindowAttributes(window, &key, &alpha, &flags));
        E2E_CHECK_EQ(static_cast<int>(alpha), opacity);
        E2E_CHECK_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    }
}

// What one band's rows showed in a composed shot.
struct TBandLook {
    long Pixels = 0, Wrong = 0, TextLit = 0;
    RECT Logo{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    std::string FirstWrong;
};

// picture: where the band's whole picture lies; only rows from visibleTop on
// are looked at (a piece below rows kept clear).
TBandLook LookAtBand(const Shot& shot, const RECT& picture, LONG visibleTop, int opacity) {
    const uint32_t dark = Blend(kBlack, kUnderColour, opacity), light = Blend(kWhite, kUnderColour, opacity);
    TBandLook look;
    const RECT& area = shot.Area();
    const LONG top = std::max({picture.top, visibleTop, area.top}), bottom = std::min(picture.bottom, area.bottom);
    const LONG left = std::max(picture.left, area.left), right = std::min(picture.right, area.right);
    auto wrong = [&](LONG x, LONG y, uint32_t p, const char* what) {
        if (look.Wrong++ == 0) {
            look.FirstWrong = std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                              ShowPixel(p) + " (black blends to " + ShowPixel(dark) + ", white to " + ShowPixel(light) +
                              ")";
        }
    };
    for (LONG y = top; y < bottom; ++y) {
        const bool border = y == picture.top || y == picture.bottom - 1;
        for (LONG x = left; x < right; ++x) {
            const uint32_t p = shot.Pixel(x, y);
            ++look.Pixels;
            if (border) {
                if (!Near(p, light)) wrong(x, y, p, "border row");
                continue;
            }
            if (Near(p, dark)) continue;
            if (!BlendedAtAll(p, dark, light)) {
                wrong(x, y, p, "not blended");
                continue;
            }
            const LONG cx = x - picture.left, cy = y - picture.top;
            if (cx >= 10 && cx < 400 && cy >= 10 && cy < 38 && Near(p, light)) {
                ++look.TextLit;
                continue;
            }
            look.Logo.left = std::min(look.Logo.left, x);
            look.Logo.top = std::min(look.Logo.top, y);
            look.Logo.right = std::max(look.Logo.right, x + 1);
            look.Logo.bottom = std::max(look.Logo.bottom, y + 1);
        }
    }
    return look;
}

// The band's rows blend: borders and text the white's blend, the rest the
// black's, but for the logo inside one 200 x 44 box.
void CheckBandLook(const Shot& shot, const RECT& band, int opacity) {
    const TBandLook look = LookAtBand(shot, band, band.top, opacity);
    Note("band at " + std::to_string(band.top) + ": " + std::to_string(look.Pixels) + " pixels, " +
         std::to_string(look.Wrong) + " wrong" + (look.FirstWrong.empty() ? "" : ", first " + look.FirstWrong) + ", " +
         std::to_string(look.TextLit) + " of text");
    E2E_CHECK(look.Pixels >= 1920L * kBandHeight);
    E2E_CHECK_EQ(look.Wrong, 0L);
    E2E_CHECK(look.TextLit > 100);
    E2E_CHECK(look.Logo.right > look.Logo.left);  // the logo shows
    E2E_CHECK(look.Logo.right - look.Logo.left <= 200);
    E2E_CHECK(look.Logo.bottom - look.Logo.top <= 44);
}

struct TDarkBand {
    Process process;
    HWND band = nullptr;
};

// The saver stepping every 3 s over a window of a known colour; darkness -1
// stores none. The under window must outlive the band.
TDarkBand StartDarkBand(int ownDarkness, int policyDarkness = -1, int keepClearTop = 0) {
    DeleteSettingsKey();
    if (ownDarkness >= 0) PutDword("BandDarkness", static_cast<uint32_t>(ownDarkness));
    if (policyDarkness >= 0) PutPolicyDword(PolicyPlace::Machine, "BandDarkness", static_cast<uint32_t>(policyDarkness));
    if (keepClearTop > 0) PutDword("KeepClearTop", static_cast<uint32_t>(keepClearTop));
    PutDword("MovementType", 0);
    PutDword("TransitionTime", 3);
    MoveCursor(kRestX, kRestY);
    Sleep(100);
    TDarkBand running;
    running.process = Process::Start("/s");
    running.band = BandOf(running.process.Id(), 8000);
    E2E_REQUIRE(running.band != nullptr);
    return running;
}

// A composed shot taken while every band stays at a place that shows it
// whole: just after a jump, checked unmoved after the shot.
bool ShotOfWholeBands(DWORD processId, Shot& shot, std::vector<RECT>& bands) {
    const RECT screen = VirtualScreen();
    for (int attempt = 0; attempt < 6; ++attempt) {
        auto places = [&] {
            std::vector<RECT> rects;
            for (const WindowInfo& w : WindowsOf(processId)) {
                if (w.ClassName == "TfrmSaver") rects.push_back(w.Rect);
            }
            return rects;
        };
        const std::vector<RECT> before = places();
        // The next jump, then time for the compositor to show it.
        WaitUntil(
            [&] {
                const std::vector<RECT> now = places();
                return now.size() != before.size() || !std::equal(now.begin(), now.end(), before.begin(), SameRect);
            },
            4000);
        Sleep(400);
        bands = places();
        const bool whole = !bands.empty() && std::all_of(bands.begin(), bands.end(), [&](const RECT& r) {
            return r.top >= screen.top && r.bottom <= screen.bottom && r.bottom - r.top == kBandHeight;
        });
        if (!whole) continue;
        shot = Shot::Composed();
        const std::vector<RECT> after = places();
        if (!shot.Empty() && after.size() == bands.size() &&
            std::equal(after.begin(), after.end(), bands.begin(), SameRect)) {
            return true;
        }
    }
    return false;
}

void CheckSeeThrough(TDarkBand& running, int percent) {
    const int opacity = OpacityOf(percent);
    CheckLayering(running.process.Id(), opacity);
    Shot shot;
    std::vector<RECT> bands;
    E2E_REQUIRE(ShotOfWholeBands(running.process.Id(), shot, bands));
    for (const RECT& band : bands) CheckBandLook(shot, band, opacity);
}

bool EndsWithin(Process& process, DWORD ms) {
    DWORD code = 12345;
    const DWORD start = GetTickCount();
    const bool ended = process.WaitExit(ms + 5000, &code);
    Note("ended after " + std::to_string(GetTickCount() - start) + " ms, exit code " + std::to_string(code));
    return ended && GetTickCount() - start <= ms && code == 0;
}

E2E_TEST(darkness, AtAHundredTheBandIsSolidAndItsWindowsPlain) {
    if (SkippedWithoutACompositor(1)) return;
    UnderWindow under(VirtualScreen());
    for (int stored : {100, -1}) {
        TDarkBand running = StartDarkBand(stored);
        CheckSeeThrough(running, 100);
        MoveCursor(kRestX + 6, kRestY);
        E2E_CHECK(EndsWithin(running.process, 1000));
    }
}

E2E_TEST(darkness, SixtyAndThirtyBlendTheBandWithWhatLiesUnder) {
    if (SkippedWithoutACompositor(1)) return;
    UnderWindow under(VirtualScreen());
    {
        TDarkBand running = StartDarkBand(60);
        CheckSeeThrough(running, 60);
        // A click on the see-through band is the band's: it reaches nothing
        // under it and does not end it.
        UnderWindow::ResetClicks();
        E2E_REQUIRE(WaitUntil(
            [&] {
                const RECT r = Describe(running.band).Rect;
                return kRestY > r.top + 1 && kRestY < r.bottom - 1;
            },
            15000));
        ClickAt(kRestX, kRestY);
        PumpMessages(800);
        E2E_CHECK_EQ(UnderWindow::Clicks(), 0);
        E2E_CHECK(running.process.Running());
        MoveCursor(kRestX + 6, kRestY);
        E2E_CHECK(EndsWithin(running.process, 1000));
    }
    {
        TDarkBand running = StartDarkBand(30);
        CheckSeeThrough(running, 30);
        SetForegroundWindow(running.band);
        Sleep(100);
        PressKey('K');
        E2E_CHECK(EndsWithin(running.process, 1500));
    }
}

// Held to 20..100: below 20 the lightest band, above 100 the solid one.
E2E_TEST(darkness, APolicysDarknessWinsOverTheUsersAndValuesAreHeld) {
    if (SkippedWithoutACompositor(1)) return;
    UnderWindow under(VirtualScreen());
    PolicyScope policies;
    {
        TDarkBand running = StartDarkBand(30, 60);
        CheckSeeThrough(running, 60);
        MoveCursor(kRestX, kRestY - 6);
        E2E_CHECK(EndsWithin(running.process, 1000));
    }
    ClearPolicies();
    const struct {
        int Stored, Held;
    } held[] = {{5, 20}, {250, 100}};
    for (const auto& c : held) {
        TDarkBand running = StartDarkBand(c.Stored);
        CheckLayering(running.process.Id(), OpacityOf(c.Held));
        MoveCursor(kRestX + 6, kRestY);
        E2E_CHECK(EndsWithin(running.process, 1000));
    }
}

E2E_TEST(darkness, RowsKeptClearStayUntouched) {
    if (SkippedWithoutACompositor(1)) return;
    constexpr int kKeepTop = 40;
    const int opacity = OpacityOf(60);
    UnderWindow under(VirtualScreen());
    TDarkBand running = StartDarkBand(60, -1, kKeepTop);
    // Every place that reaches into the rows kept clear shows from the first
    // row below them; stepping comes back to the top every cycle.
    RECT piece{};
    Shot shot;
    for (int attempt = 0; attempt < 3 && shot.Empty(); ++attempt) {
        E2E_REQUIRE(WaitUntil([&] { return Describe(running.band).Rect.top == kKeepTop; }, 15000));
        Sleep(400);
        piece = Describe(running.band).Rect;
        Shot taken = Shot::Composed();
        if (SameRect(Describe(running.band).Rect, piece)) shot = taken;
    }
    E2E_REQUIRE(!shot.Empty());
    CheckLayering(running.process.Id(), opacity);
    const uint32_t dark = Blend(kBlack, kUnderColour, opacity);
    long untouched = 0, clearPixels = 0, darkPixels = 0;
    for (LONG y = 0; y < kKeepTop; ++y) {
        for (LONG x = 0; x < 1920; ++x) {
            ++clearPixels;
            untouched += Near(shot.Pixel(x, y), kUnderColour);
        }
    }
    E2E_CHECK_EQ(untouched, clearPixels);
    const RECT picture{piece.left, piece.bottom - kBandHeight, piece.right, piece.bottom};
    const TBandLook look = LookAtBand(shot, picture, kKeepTop, opacity);
    for (LONG y = kKeepTop; y < piece.bottom - 1; ++y) {
        for (LONG x = 0; x < 1920; ++x) darkPixels += Near(shot.Pixel(x, y), dark);
    }
    Note("below the rows kept clear: " + std::to_string(look.Pixels) + " pixels, " + std::to_string(look.Wrong) +
         " wrong" + (look.FirstWrong.empty() ? "" : ", first " + look.FirstWrong) + ", " +
         std::to_string(darkPixels) + " the black's blend");
    E2E_CHECK_EQ(look.Wrong, 0L);
    E2E_CHECK(darkPixels > look.Pixels * 9 / 10);
    MoveCursor(kRestX + 6, kRestY);
    E2E_CHECK(EndsWithin(running.process, 1000));
}

// Two rows of monitors: two bands, both see-through, both ended by one move.
E2E_TEST(darkness, SeeThroughOnTwoMonitorGroups) {
    if (SkippedWithoutACompositor(2)) return;
    UnderWindow under(VirtualScreen());
    TDarkBand running = StartDarkBand(60);
    E2E_REQUIRE(WaitUntil(
        [&] {
            int bands = 0;
            for (const WindowInfo& w : WindowsOf(running.process.Id())) bands += w.ClassName == "TfrmSaver";
            return bands == 2;
        },
        5000));
    CheckLayering(running.process.Id(), OpacityOf(60));
    Shot shot;
    std::vector<RECT> bands;
    E2E_REQUIRE(ShotOfWholeBands(running.process.Id(), shot, bands));
    E2E_CHECK_EQ(bands.size(), static_cast<size_t>(2));
    for (const RECT& band : bands) CheckBandLook(shot, band, OpacityOf(60));
    MoveCursor(kRestX + 6, kRestY);
    E2E_CHECK(EndsWithin(running.process, 1000));
}

}  // namespace
