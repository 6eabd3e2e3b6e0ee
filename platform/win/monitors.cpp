// Monitors, their work areas and the cursor on them.
#include "platform/monitors.h"

#include <windows.h>

#include "platform/win/gdiHandles.h"
#include "platform/win/winInternal.h"

namespace platform {

namespace {

// shcore.dll, loaded once from the system folder for the process's life
// and freed at its end. Windows before 8.1 has no GetDpiForMonitor.
class TShcore {
public:
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    // Searching System32 only means a same-named DLL elsewhere on the search path is never loaded.
    // A missing DLL or export leaves the function pointer null.
    TShcore() : module_(LoadLibraryExA("shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        if (module_ != nullptr) {
            getDpiForMonitor_ = reinterpret_cast<GetDpiForMonitorFn>(
                reinterpret_cast<void*>(GetProcAddress(module_, "GetDpiForMonitor")));
        }
    }
    ~TShcore() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    TShcore(const TShcore&) = delete;
    TShcore& operator=(const TShcore&) = delete;
    GetDpiForMonitorFn GetDpiForMonitor() const { return getDpiForMonitor_; }

private:
    HMODULE module_;
    GetDpiForMonitorFn getDpiForMonitor_ = nullptr;
};

int32_t SystemDpi() {
    win::WindowDc dc(nullptr);
    // The screen DC of the null window reports the system DPI. With no DC, or an answer that is
    // not positive, 96 stands.
    const int dpi = dc ? GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

// The monitor's effective DPI, as Windows scales what programs show there;
// the system's DPI where it cannot say.
int32_t MonitorDpi(HMONITOR monitor) {
    // A function-local static, so the DLL is loaded once, on the first call, and freed at process
    // exit.
    static const TShcore shcore;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0, y = 0;
    // Only the vertical value is used. For example, a monitor scaled to 150% answers 144. A
    // missing function, a failed call or a zero falls back to SystemDpi().
    if (shcore.GetDpiForMonitor() != nullptr && SUCCEEDED(shcore.GetDpiForMonitor()(monitor, kEffectiveDpi, &x, &y)) &&
        y > 0) {
        return static_cast<int32_t>(y);
    }
    return SystemDpi();
}

}  // namespace

TRect VirtualDesktop() {
    // The origin can be negative when a monitor lies left of or above the primary one.
    return RectAt(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                  GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

std::vector<TRect> MonitorRects() {
    std::vector<TRect> monitors;
    // The captureless lambda converts to the callback pointer. The vector travels in the LPARAM,
    // and each monitor's rectangle is appended in enumeration order.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT r, LPARAM context) CALLBACK -> BOOL {
            reinterpret_cast<std::vector<TRect>*>(context)->push_back(TRect{r->left, r->top, r->right, r->bottom});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

std::vector<TMonitor> Monitors() {
    std::vector<TMonitor> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT r, LPARAM context) CALLBACK -> BOOL {
            // The DPI is asked per monitor inside the callback, so each entry pairs a rectangle
            // with its own scale.
            reinterpret_cast<std::vector<TMonitor>*>(context)->push_back(
                TMonitor{TRect{r->left, r->top, r->right, r->bottom}, MonitorDpi(monitor)});
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// MONITOR_DEFAULTTONULL makes a point in a gap between monitors give false instead of snapping to
// the nearest one.
bool PointOnAMonitor(int32_t x, int32_t y) { return MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL) != nullptr; }

TRect WorkArea() {
    RECT area{};
    // This is the primary monitor's work area. If the query fails, the whole primary screen is
    // used.
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return win::FromRect(area);
}

TRect WorkAreaFor(const TRect& rect) {
    const RECT r = win::ToRect(rect);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // The nearest monitor is taken, so a rectangle off every monitor still gets a work area. Only
    // if that fails does the primary work area stand in.
    HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
    if (monitor == nullptr || !GetMonitorInfoA(monitor, &info)) return WorkArea();
    return win::FromRect(info.rcWork);
}

bool TryGetCursorPos(int32_t& x, int32_t& y) {
    POINT point{};
    if (!GetCursorPos(&point)) return false;
    x = point.x;
    y = point.y;
    return true;
}

// ShowCursor moves a display counter rather than setting a state, so calls must pair up: each true
// undoes one earlier false.
void ShowCursorOnce(bool show) { ShowCursor(show ? TRUE : FALSE); }

}  // namespace platform
