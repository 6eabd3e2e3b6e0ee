// Helpers shared by the Windows side of the toolkit.
#include "platform/win/winInternal.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win/gdiHandles.h"

namespace win {

// Code 0 gives a generic sentence without any lookup. Otherwise trailing newlines, spaces and
// periods are trimmed from the system message and it is appended after the code line. A code the
// system doesn't know gives the code line with nothing after it.
std::string SystemErrorText(DWORD code) {
    if (code == 0) return "A call to an OS function failed";
    char* message = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                  nullptr, code, 0, reinterpret_cast<char*>(&message), 0, nullptr);
    std::string text;
    if (length > 0 && message != nullptr) {
        text.assign(message, length);
        while (!text.empty() &&
               (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
            text.pop_back();
        }
    }
    if (message != nullptr) LocalFree(message);
    return "System Error.  Code: " + std::to_string(code) + ".\r\n" + text;
}

std::string LastErrorText() { return SystemErrorText(GetLastError()); }

// Returns the named data resource's bytes exactly as stored, or empty if it is missing. The size
// alone bounds the copy, so no terminator is needed.
std::string ResourceText(const char* name) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return {};
    const char* data = static_cast<const char*>(LockResource(loaded));
    DWORD size = SizeofResource(module, found);
    if (data == nullptr) return {};
    return std::string(data, size);
}

// GetDpiForWindow is looked up once and used where it exists. A result under 48, such as 0 for an
// invalid window, falls back to the screen DC's vertical DPI, and to 96 if no DC can be had.
int32_t WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        UINT dpi = getDpiForWindow(window);
        if (dpi >= 48) return static_cast<int32_t>(dpi);
    }
    WindowDc dc(nullptr);
    return dc ? GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
}

// One extra byte holds the terminator the API writes. The string is then cut to what was actually
// copied, since the text can change between the two calls: length 5 with 3 copied gives 3
// characters.
std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return text;
}

namespace {

// The handler's address doubles as the subclass id, so one window can carry several handlers with
// their own objects. A handler that returns true supplies the result; otherwise the message passes
// down the chain. Exceptions must not cross the window procedure, so they are reported and 0 is
// returned.
LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR object) {
    const auto handler = reinterpret_cast<TMessageHandler>(id);
    // Removed first, as the window is going: the object's handler still sees the message.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(window, SubclassProc, id);
    try {
        LRESULT result = 0;
        if (handler(reinterpret_cast<void*>(object), msg, wParam, lParam, result)) return result;
    } catch (const std::exception& e) {
        tk::HandleException(e.what());
        return 0;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

}  // namespace

// Throws with the system error text on failure. Subclassing again with the same handler replaces
// its object.
void Subclass(HWND window, TMessageHandler handler, void* object) {
    if (!SetWindowSubclass(window, SubclassProc, reinterpret_cast<UINT_PTR>(handler),
                           reinterpret_cast<DWORD_PTR>(object))) {
        throw std::runtime_error(LastErrorText());
    }
}

void Unsubclass(HWND window, TMessageHandler handler) {
    RemoveWindowSubclass(window, SubclassProc, reinterpret_cast<UINT_PTR>(handler));
}

LRESULT CallOwnProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(window, msg, wParam, lParam);
}

// An existing class of this name in the module is kept as is, even if it has another procedure. A
// concurrent registration that wins the race is not an error; any other failure throws.
void RegisterWindowClass(const char* name, WNDPROC procedure, UINT style, HICON icon) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    if (GetClassInfoA(instance, name, &windowClass)) return;
    windowClass = WNDCLASSA{};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    windowClass.lpszClassName = name;
    if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error(LastErrorText());
    }
}

// 255 is fully opaque, so the layered style is removed rather than set with alpha 255. For
// example, 128 adds WS_EX_LAYERED if it is absent and sets the alpha to 128.
void ApplyOpacity(HWND window, uint8_t opacity) {
    const LONG_PTR exStyle = GetWindowLongPtrA(window, GWL_EXSTYLE);
    const bool layered = (exStyle & WS_EX_LAYERED) != 0;
    if (opacity == 255) {
        if (layered) SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
        return;
    }
    if (!layered) SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    // The whole window at one alpha: the system composes it, so its memory
    // does not grow with the window. A layered window without its alpha would
    // not show at all: refused, the window stays a plain, opaque one.
    if (!SetLayeredWindowAttributes(window, 0, opacity, LWA_ALPHA)) {
        SetWindowLongPtrA(window, GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    }
}

}  // namespace win
