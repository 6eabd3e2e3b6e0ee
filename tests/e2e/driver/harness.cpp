/*
 * Runs the end-to-end tests and gives them the helpers they drive the program with. Static
 * Registrar objects add each test to one list, and main picks from that list by area and name
 * filters, then runs each chosen test, running a failing test a second time. Tests judge pass or
 * fail by whether RecordFailure was called while they ran, not by a return value. The remaining
 * helpers start and own processes, find windows, take screen shots, inject mouse and key input,
 * write registry settings and policies, read the shared named block and install a demand-start
 * service, all against the program whose path main sets up first.
 */
#include "tests/e2e/driver/harness.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace e2e {

namespace {

// One registered test: its area, its name within that area, and the function that runs it.
struct TestEntry {
    std::string Area, Name;
    TestFn Fn;
};

// The list lives in a function-local static, so Registrar constructors in any translation unit can
// append to it during static initialisation without depending on the order files are initialised
// in.
std::vector<TestEntry>& Tests() {
    static std::vector<TestEntry> tests;
    return tests;
}

// "a,b,c" into its items; empty items left out.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    // The `<=` lets the last item, after the final comma, be read. For example "a,,b," gives "a"
    // and "b", and an empty string gives no items.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) items.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// Checks the names given to --areas and --except-areas against the areas that registered tests
// actually use.
bool KnownArea(const std::string& area) {
    for (const TestEntry& test : Tests()) {
        if (test.Area == area) return true;
    }
    return false;
}

// Counts every RecordFailure call over the whole run. main compares it before and after each test
// to decide the result.
int g_failures = 0;
std::string g_scrPath;
std::string g_toolsDir;

}  // namespace

// Appends to the list built by Tests(). main later runs tests in this order of registration.
Registrar::Registrar(const char* area, const char* name, TestFn fn) { Tests().push_back({area, name, fn}); }

// Prints only the part of the path after the last '/' and adds one to the failure count. It does
// not throw; callers that must stop throw RequireFailed themselves after calling it.
void RecordFailure(const char* file, int line, const std::string& what) {
    const char* base = std::strrchr(file, '/');
    std::printf("    FAIL %s:%d: %s\n", base != nullptr ? base + 1 : file, line, what.c_str());
    std::fflush(stdout);
    ++g_failures;
}

std::string Show(int64_t v) { return std::to_string(v); }
std::string Show(uint64_t v) { return std::to_string(v); }
std::string Show(const std::string& v) {
    // Strings longer than 200 bytes are cut to their first 200 bytes and followed by their full
    // length, which keeps failure lines readable.
    if (v.size() > 200) return "\"" + v.substr(0, 200) + "...\" (" + std::to_string(v.size()) + " bytes)";
    return "\"" + v + "\"";
}

void Note(const std::string& text) {
    std::printf("    note: %s\n", text.c_str());
    std::fflush(stdout);
}

// Both paths are empty until main fills them from its own location and the --scr argument.
std::string ScrPath() { return g_scrPath; }
std::string ToolsDir() { return g_toolsDir; }

// ---- Process ----

Process Process::Start(const std::string& arguments, const std::string& exe, const char* desktop) {
    // An empty exe means the program at ScrPath(). The program path is quoted so that paths with
    // spaces survive being split into arguments.
    std::string program = exe.empty() ? ScrPath() : exe;
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty()) commandLine += " " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    std::string desktopName = desktop == nullptr ? "" : desktop;
    // lpDesktop points into desktopName, which stays alive until CreateProcessA has returned.
    if (desktop != nullptr) startup.lpDesktop = desktopName.data();
    PROCESS_INFORMATION info{};
    // CreateProcess may write into the command line it is given, so it gets a writable,
    // NUL-terminated copy instead of the string's own storage.
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    Process process;
    // Wine now and then fails to bring up a new process's address space under load and
    // reports ERROR_INTERNAL_ERROR before the program has run a line: start it again.
    bool started = false;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        started = CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &info) != FALSE;
        if (started) break;
        const DWORD error = GetLastError();
        // Any other error, or a third ERROR_INTERNAL_ERROR, records a failure and throws
        // RequireFailed, which ends the calling test.
        if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
            RecordFailure(__FILE__, __LINE__, "CreateProcess failed for " + commandLine + ": " + std::to_string(error));
            throw RequireFailed{};
        }
        Note("CreateProcess failed with ERROR_INTERNAL_ERROR, starting again: " + commandLine);
        Sleep(200);
    }
    // Only the process handle is kept, because the thread handle is not needed. The Process now
    // owns that handle and closes it when destroyed.
    CloseHandle(info.hThread);
    process.process_ = info.hProcess;
    process.id_ = info.dwProcessId;
    process.threadId_ = info.dwThreadId;
    return process;
}

// A child still running when its Process goes out of scope is killed first, so one test's program
// does not outlive the test.
Process::~Process() {
    if (process_ != nullptr) {
        if (Running()) Kill();
        CloseHandle(process_);
    }
}

// The moved-from object gives up its handle, so only one of the two objects closes it.
Process::Process(Process&& other) noexcept : process_(other.process_), id_(other.id_), threadId_(other.threadId_) {
    other.process_ = nullptr;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (process_ != nullptr) {
            if (Running()) Kill();
            CloseHandle(process_);
        }
        process_ = other.process_;
        id_ = other.id_;
        threadId_ = other.threadId_;
        other.process_ = nullptr;
    }
    return *this;
}

// A zero-timeout wait tells whether the process is still alive: it times out while the process is
// alive and is signalled once it has ended.
bool Process::Running() const { return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// Returns true when there is no process or it ended within timeoutMs, and false on timeout. The
// exit code is filled in only when the process ended.
bool Process::WaitExit(DWORD timeoutMs, DWORD* exitCode) {
    if (process_ == nullptr) return true;
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0) return false;
    if (exitCode != nullptr) GetExitCodeProcess(process_, exitCode);
    return true;
}

void Process::Kill() {
    if (process_ == nullptr) return;
    // Ends the process with exit code 99, then waits up to 5 seconds so that callers see it as
    // ended.
    TerminateProcess(process_, 99);
    WaitForSingleObject(process_, 5000);
}

// ---- windows ----

WindowInfo Describe(HWND window) {
    WindowInfo info;
    info.Handle = window;
    char text[512] = {};
    // The same buffer is reused for the window title, cleared first so that a failed read yields
    // an empty title rather than the class name.
    GetClassNameA(window, text, sizeof(text));
    info.ClassName = text;
    text[0] = '\0';
    GetWindowTextA(window, text, sizeof(text));
    info.Title = text;
    GetWindowRect(window, &info.Rect);
    info.Visible = IsWindowVisible(window) != FALSE;
    // Reports whether the window's extended style includes WS_EX_TOPMOST.
    info.TopMost = (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    return info;
}

// Goes through all top-level windows and keeps those whose owning process is processId. Hidden
// ones are kept only when `all` is set.
std::vector<WindowInfo> WindowsOf(DWORD processId, bool all) {
    struct Context {
        DWORD Pid;
        bool All;
        std::vector<WindowInfo> Found;
    } context{processId, all, {}};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            // The context reaches the non-capturing callback through the LPARAM, because a lambda
            // passed as a WNDPROC-style callback cannot capture.
            auto* c = reinterpret_cast<Context*>(param);
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            if (pid == c->Pid && (c->All || IsWindowVisible(window))) c->Found.push_back(Describe(window));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
    return context.Found;
}

// Checks pred at least once, even with a zero timeout, and then every 20 ms. The unsigned
// subtraction keeps working when GetTickCount wraps.
bool WaitUntil(const std::function<bool()>& pred, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (pred()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
}

// Returns the first visible top-level window of the process with exactly this class name, or null
// if none appears before the timeout.
HWND WaitForWindow(DWORD processId, const std::string& className, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (const WindowInfo& w : WindowsOf(processId)) {
                if (w.ClassName == className) {
                    found = w.Handle;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::string ClassOf(HWND window) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string TextOf(HWND window) {
    DWORD_PTR length = 0;
    // SMTO_ABORTIFHUNG with a 2 second limit means a hung window yields "<no answer>" instead of
    // blocking the test.
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return "<no answer>";
    // One extra byte is allocated for the terminator that WM_GETTEXT writes. The string is then
    // cut to the count it reports copying, which leaves that terminator out.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    text.resize(static_cast<size_t>(copied));
    return text;
}

// EnumChildWindows visits children at every depth, not just the direct ones, so the result holds
// all descendants.
std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The class name is compared without regard to case, and the text must match exactly. The first
// descendant that matches wins.
HWND FindChild(HWND parent, const char* className, const std::string& text) {
    for (HWND child : Descendants(parent)) {
        if (lstrcmpiA(ClassOf(child).c_str(), className) == 0 && TextOf(child) == text) return child;
    }
    return nullptr;
}

HWND BandOf(DWORD processId, DWORD timeoutMs) { return WaitForWindow(processId, "TfrmSaver", timeoutMs); }

// ---- screen ----

Shot Shot::Capture(const RECT& area) {
    Shot shot;
    shot.area_ = area;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // An empty or inverted area gives a shot with no pixels; Pixel then reports every point as
    // outside.
    if (width <= 0 || height <= 0) return shot;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 of pixels_ is the top row of the area,
    // which is what Pixel's indexing assumes.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        // GDI may batch the drawing, so it is flushed before the bits are read.
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        shot.pixels_.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height));
        // The top byte is cleared so that each pixel is 0x00RRGGBB, the same form Composed builds.
        // This keeps it apart from Pixel's 0xFF000000 value for points outside the shot.
        for (uint32_t& pixel : shot.pixels_) pixel &= 0x00FFFFFF;
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

Shot Shot::Screen() {
    // Covers every monitor: the virtual screen's origin can be negative when a monitor lies left
    // of or above the primary one.
    RECT all{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
    all.right = all.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    all.bottom = all.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return Capture(all);
}

// Takes a shot of the X root window through a Unix shell rather than GDI, and gives back pixels in
// the same 0x00RRGGBB top-down form as Capture. On any failure it returns a shot with no pixels.
Shot Shot::Composed() {
    Shot shot;
    // A name of its own for every shot: Wine reports a Unix program ended as
    // soon as it has started it, so the shot is known complete only when its
    // file appears, renamed whole once written.
    static int taken = 0;
    // Joining the process id, the tick count and a per-process counter keeps names apart between
    // test drivers running at the same time and between shots taken within one tick.
    const std::string name = "kestrane-composed-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount()) + "-" + std::to_string(++taken);
    std::string command = "/bin/sh -c \"/usr/bin/import -silent -window root -depth 8 ppm:/tmp/" + name +
                          ".part && mv /tmp/" + name + ".part /tmp/" + name + ".ppm\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // When Wine cannot start the shell, the empty shot is returned.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        return shot;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    // Under Wine, drive Z: maps to the Unix root, so this is the /tmp file the shell writes.
    const std::string path = "Z:\\tmp\\" + name + ".ppm";
    if (!WaitUntil([&] { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }, 15000)) return shot;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return shot;
    // A binary PPM: "P6", width, height, the largest value, then RGB bytes.
    int width = 0, height = 0, most = 0;
    char magic[3] = {};
    // After the maximum value, fgetc eats the single whitespace byte that separates the header
    // from the pixel data. Only 8-bit samples (a maximum of 255) are accepted.
    if (std::fscanf(file, "%2s %d %d %d", magic, &width, &height, &most) == 4 && std::strcmp(magic, "P6") == 0 &&
        most == 255 && width > 0 && height > 0 && std::fgetc(file) != EOF) {
        std::vector<unsigned char> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        if (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
            shot.pixels_.resize(bytes.size() / 3);
            for (size_t i = 0; i < shot.pixels_.size(); ++i) {
                // Each RGB triple becomes 0x00RRGGBB. For example, bytes 0x12 0x34 0x56 become
                // 0x00123456.
                shot.pixels_[i] = (static_cast<uint32_t>(bytes[3 * i]) << 16) |
                                  (static_cast<uint32_t>(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
            }
            // The root's top-left is the virtual screen's.
            const LONG left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
            shot.area_ = RECT{left, top, left + width, top + height};
        }
    }
    std::fclose(file);
    // KESTRANE_KEEP_SHOTS keeps them, numbered, to look at after a failure.
    static int kept = 0;
    const char* keep = std::getenv("KESTRANE_KEEP_SHOTS");
    // When the variable is unset, or the move fails, the file is deleted so /tmp does not fill up.
    // MOVEFILE_COPY_ALLOWED lets the move cross drives.
    if (keep == nullptr ||
        !MoveFileExA(path.c_str(), (std::string(keep) + "\\composed-" + std::to_string(++kept) + ".ppm").c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        DeleteFileA(path.c_str());
    }
    return shot;
}

// Takes coordinates in screen terms, not shot terms. For a shot whose area starts at (100, 50) and
// is 10 wide, point (103, 52) reads pixels_[2 * 10 + 3].
uint32_t Shot::Pixel(int x, int y) const {
    int width = area_.right - area_.left;
    int cx = x - area_.left;
    int cy = y - area_.top;
    // Points outside the area, or any point of an empty shot, give 0xFF000000. Real pixels have
    // their top byte cleared, so they never equal it.
    if (cx < 0 || cy < 0 || cx >= width || cy >= area_.bottom - area_.top || pixels_.empty()) return 0xFF000000u;
    return pixels_[static_cast<size_t>(cy) * static_cast<size_t>(width) + static_cast<size_t>(cx)];
}

// ---- input ----

Process Process::Adopt(DWORD processId) {
    Process process;
    process.process_ =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (process.process_ != nullptr) process.id_ = processId;
    return process;
}

// Runs this thread's message loop for at least ms milliseconds, and at least once for zero, so
// that windows this process owns get painted and handle input.
void PumpMessages(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

namespace {
// Shared by every UnderWindow, because they all use the one window class and its procedure.
int g_underClicks = 0;

LRESULT CALLBACK UnderProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN) ++g_underClicks;
    return DefWindowProcA(window, msg, wParam, lParam);
}
}  // namespace

UnderWindow::UnderWindow(const RECT& area) {
    WNDCLASSA windowClass{};
    // The class is registered only the first time in this process. Later windows find it already
    // there and reuse it.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), "KestraneUnderTheBand", &windowClass)) {
        windowClass = WNDCLASSA{};
        windowClass.lpfnWndProc = UnderProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
        windowClass.lpszClassName = "KestraneUnderTheBand";
        RegisterClassA(&windowClass);
    }
    // A visible popup covering the area, so that a click that gets through the window above it
    // lands here and is counted.
    window_ = CreateWindowExA(WS_EX_TOOLWINDOW, "KestraneUnderTheBand", "", WS_POPUP | WS_VISIBLE, area.left, area.top,
                              area.right - area.left, area.bottom - area.top, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    // Gives the new window time to show and paint before the test looks at the screen or clicks.
    PumpMessages(300);
}

UnderWindow::~UnderWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
}

// Counts left-button presses on all UnderWindows since the last ResetClicks.
int UnderWindow::Clicks() { return g_underClicks; }
void UnderWindow::ResetClicks() { g_underClicks = 0; }

bool SkippedOutsideAVirtualDesktop() {
    // Returns true, meaning the caller should skip, unless KESTRANE_VIRTUAL_DESKTOP is set. It
    // leaves a note in the log saying why.
    if (std::getenv("KESTRANE_VIRTUAL_DESKTOP") != nullptr) return false;
    Note("needs a virtual desktop: tests/e2e/run_display.sh runs it");
    return true;
}

// Runs the X tool under Wine and waits up to 2 seconds for it. True means only that it started,
// not that it succeeded.
bool RunXdotool(const std::string& arguments) {
    std::string command = "/usr/bin/xdotool " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        return false;
    }
    // The caller reads the cursor to see that it moved.
    WaitForSingleObject(info.hProcess, 2000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool MovePointerAsTheSystemWould(LONG x, LONG y) {
    return RunXdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
}

// Moves the pointer twice: once as injected absolute input, and once more with SetCursorPos to the
// same point.
void MoveCursor(int x, int y) {
    // Injected as input, as a person's mouse would; the window system then
    // moves the real pointer, which every process reads.
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Absolute input runs from 0 to 65536 across the virtual desktop, rounded to the nearest
    // value. For example, with a 1920-wide desktop starting at 0, x = 960 gives (960 * 65536 +
    // 960) / 1920 = 32768.
    input.mi.dx = static_cast<LONG>(((x - left) * 65536LL + width / 2) / width);
    input.mi.dy = static_cast<LONG>(((y - top) * 65536LL + height / 2) / height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &input, sizeof(INPUT));
    SetCursorPos(x, y);
}

POINT CursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// Sends a full press and release as one SendInput call, so that no other input can come between
// the parts. With alt set, the key is sent inside an Alt down and Alt up pair.
void PressKey(WORD virtualKey, bool alt) {
    std::vector<INPUT> inputs;
    auto key = [&](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        // Map type 0 turns the virtual key into its scan code, so that readers looking at scan
        // codes see the key as well.
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, 0));
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (alt) key(VK_MENU, false);
    key(virtualKey, false);
    key(virtualKey, true);
    if (alt) key(VK_MENU, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Sends just one half of a keystroke, so callers can hold a key down across other actions.
void SendKey(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(INPUT));
}

void TypeText(const std::string& text) {
    for (char c : text) {
        // A result of -1 means the current layout has no key for the character, so it is skipped.
        // In the result, the low byte is the key and bit 0x100 means Shift is needed.
        SHORT vk = VkKeyScanA(c);
        if (vk == -1) continue;
        bool shift = (vk & 0x100) != 0;
        if (shift) {
            INPUT down{};
            down.type = INPUT_KEYBOARD;
            down.ki.wVk = VK_SHIFT;
            SendInput(1, &down, sizeof(INPUT));
        }
        PressKey(static_cast<WORD>(vk & 0xFF));
        if (shift) {
            INPUT up{};
            up.type = INPUT_KEYBOARD;
            up.ki.wVk = VK_SHIFT;
            up.ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(1, &up, sizeof(INPUT));
        }
        // A short pause between characters gives the receiving program time to handle each one.
        Sleep(30);
    }
}

// Sends Shift down, key down, key up and Shift up as a single batch.
void PressShifted(WORD virtualKey) {
    INPUT inputs[4]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_SHIFT;
    inputs[1].type = INPUT_KEYBOARD;
    inputs[1].ki.wVk = virtualKey;
    inputs[2] = inputs[1];
    inputs[2].ki.dwFlags = KEYEVENTF_KEYUP;
    inputs[3] = inputs[0];
    inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, inputs, sizeof(INPUT));
}

void PressShiftTab() { PressShifted(VK_TAB); }

// The button events carry no position, so they act where SetCursorPos left the pointer. The 50 ms
// pause lets the pointer's move take effect before the press.
void ClickAt(int x, int y) {
    SetCursorPos(x, y);
    Sleep(50);
    INPUT inputs[2]{};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// ---- registry ----

const char kSettingsKey[] = "Software\\Varnel\\KestraneWorkstation";

// Deletes the key only if it has no subkeys. A missing key is ignored.
void DeleteSettingsKey() { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey); }

bool SettingsKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Creates the settings key if needed. It fails the test only if the key cannot be created or
// opened; the result of writing the value is not checked.
void PutValue(const std::string& name, DWORD type, const std::string& bytes) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        RecordFailure(__FILE__, __LINE__, "cannot create the settings key");
        throw RequireFailed{};
    }
    RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

// Copies the value in host byte order, which is the little-endian layout REG_DWORD expects on
// Windows.
std::string DwordBytes(uint32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

void PutDword(const std::string& name, uint32_t value) { PutValue(name, REG_DWORD, DwordBytes(value)); }

// Adds the terminating NUL to the data, so that string-typed values are stored with their
// terminator, as the registry expects.
void PutString(const std::string& name, const std::string& text, DWORD type) {
    std::string bytes = text;
    bytes.push_back('\0');
    PutValue(name, type, bytes);
}

namespace {

// Reads the size first, then the data, and trims the buffer to the size the second read reports.
// The 64-bit registry view is used whichever way the driver was built.
bool ReadValueOf(HKEY root, const char* path, const std::string& name, DWORD& type, std::string& bytes) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        bytes.assign(size, '\0');
        status = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size);
        bytes.resize(size);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

const char kPolicyKey[] = "Software\\Policies\\Varnel\\KestraneWorkstation";
const char kRecommendedKey[] = "Software\\Policies\\Varnel\\KestraneWorkstation\\Recommended";

}  // namespace

bool ReadValue(const std::string& name, DWORD& type, std::string& bytes) {
    return ReadValueOf(HKEY_CURRENT_USER, kSettingsKey, name, type, bytes);
}

bool ReadPolicy(const std::string& name, DWORD& type, std::string& bytes) {
    return ReadValueOf(HKEY_LOCAL_MACHINE, kPolicyKey, name, type, bytes);
}

// Reports 0 when the key does not exist, the same as an existing key that holds no values.
int ValueCount() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD count = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return static_cast<int>(count);
}

void ClearPolicies() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        // Recommended is deleted before its parent, because RegDeleteKeyEx cannot remove a key
        // that still has subkeys.
        RegDeleteKeyExA(root, kRecommendedKey, KEY_WOW64_64KEY, 0);
        RegDeleteKeyExA(root, kPolicyKey, KEY_WOW64_64KEY, 0);
    }
}

// Machine places write under HKEY_LOCAL_MACHINE and user places under HKEY_CURRENT_USER. The
// Recommended places use the Recommended subkey of the policy key.
void PutPolicy(PolicyPlace place, const std::string& name, DWORD type, const std::string& bytes) {
    const bool machine = place == PolicyPlace::Machine || place == PolicyPlace::MachineRecommended;
    const bool recommended = place == PolicyPlace::MachineRecommended || place == PolicyPlace::UserRecommended;
    HKEY key = nullptr;
    if (RegCreateKeyExA(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, recommended ? kRecommendedKey : kPolicyKey, 0,
                        nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        RecordFailure(__FILE__, __LINE__, "cannot create the policy key");
        throw RequireFailed{};
    }
    RegSetValueExA(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

void PutPolicyDword(PolicyPlace place, const std::string& name, uint32_t value) {
    PutPolicy(place, name, REG_DWORD, DwordBytes(value));
}

void PutPolicyString(PolicyPlace place, const std::string& name, const std::string& text) {
    PutPolicy(place, name, REG_SZ, text + std::string(1, '\0'));
}

// One block for the program, whichever of its files runs.
std::string BlockName() { return "Varnel.KestraneWorkstation.Instance"; }

// Opens the named mapping only to read its first 8 bytes: Wnd from bytes 0 to 3 and Count from
// bytes 4 to 7. If there is no mapping, Exists stays false.
Block ReadBlock() {
    Block block;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, BlockName().c_str());
    if (mapping == nullptr) return block;
    const unsigned char* view = static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 8));
    if (view != nullptr) {
        block.Exists = true;
        std::memcpy(&block.Wnd, view, 4);
        std::memcpy(&block.Count, view + 4, 4);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return block;
}

// Keeps a handle to the named mapping for as long as it is held. A named mapping exists while any
// handle to it is open, so the block stays readable even after the process that made it ends.
BlockHolder::BlockHolder() : mapping_(OpenFileMappingA(FILE_MAP_READ, FALSE, BlockName().c_str())) {}

void BlockHolder::Release() {
    if (mapping_ != nullptr) CloseHandle(mapping_);
    mapping_ = nullptr;
}

// Swaps the last four characters of ScrPath, for example ".scr", for ".exe". This relies on the
// path being at least four characters long.
std::string ExePath() {
    std::string exe = ScrPath();
    return exe.replace(exe.size() - 4, 4, ".exe");
}

namespace {

const char kServiceName[] = "KestraneWorkstation";
const char kServicePipe[] = "\\\\.\\pipe\\Varnel.KestraneWorkstation.v2";

// Returns 0 when the status cannot be read, which is never the id of a real process.
DWORD ServiceProcess(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                              &needed)) {
        return 0;
    }
    return status.dwProcessId;
}

// Every kestrane.exe but the service: the watcher it started (and its band).
void EndTheServicesWatchers(DWORD serviceProcess) {
    // Processes are matched by executable name, ignoring case. Each match is terminated and given
    // up to 5 seconds to end before moving on to the next.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, "kestrane.exe") != 0 || entry.th32ProcessID == serviceProcess) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process == nullptr) continue;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
}

}  // namespace

// Opens the service if it is already installed and creates it otherwise. If either step fails, a
// null handle is left, and Start and Stop then return false.
TestService::TestService() {
    manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager_ == nullptr) return;
    const std::string binary = "\"" + ExePath() + "\" /v";
    service_ = OpenServiceA(manager_, kServiceName, SERVICE_ALL_ACCESS);
    if (service_ == nullptr) {
        service_ = CreateServiceA(manager_, kServiceName, "Kestrane Workstation Service", SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, binary.c_str(),
                                  nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

// Stops the service, then marks it for deletion, so that each test gets a fresh install.
TestService::~TestService() {
    Stop();
    if (service_ != nullptr) {
        DeleteService(service_);
        CloseServiceHandle(service_);
    }
    if (manager_ != nullptr) CloseServiceHandle(manager_);
}

bool TestService::Start(bool quiet) {
    if (service_ == nullptr) return false;
    StartServiceA(service_, 0, nullptr);
    // The service is counted as ready once it reports running and its pipe exists. WaitNamedPipe
    // with no wait either succeeds or fails with ERROR_SEM_TIMEOUT when the pipe is there but
    // busy; both mean it exists.
    const bool running =
        WaitUntil([&] { return State() == SERVICE_RUNNING; }, 10000) &&
        WaitUntil([&] { return WaitNamedPipeA(kServicePipe, 0) || GetLastError() == ERROR_SEM_TIMEOUT; }, 5000);
    if (running && quiet) {
        // Its watcher starts with the service; a moment for it to show.
        Sleep(500);
        EndTheServicesWatchers(ServiceProcess(service_));
    }
    return running;
}

bool TestService::Stop() {
    if (service_ == nullptr) return false;
    SERVICE_STATUS status{};
    // The stop request is sent whatever the current state. Success is judged only by whether the
    // service reaches SERVICE_STOPPED within 10 seconds.
    ControlService(service_, SERVICE_CONTROL_STOP, &status);
    return WaitUntil([&] { return State() == SERVICE_STOPPED; }, 10000);
}

DWORD TestService::State() {
    SERVICE_STATUS status{};
    // Returns 0 when there is no service or its status cannot be read. Real service states are
    // never 0.
    return service_ != nullptr && QueryServiceStatus(service_, &status) ? status.dwCurrentState : 0;
}

}  // namespace e2e

int main(int argc, char** argv) {
    using namespace e2e;
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dir = self;
    // Keeps the trailing separator, so file names can be appended to the directory directly.
    dir = dir.substr(0, dir.find_last_of("\\/") + 1);
    g_toolsDir = dir;
    g_scrPath = dir + "kestrane.scr";
    // --areas=a,b runs only the tests of those areas, --except-areas=a,b all
    // but those (the groups that run side by side); each other argument names
    // tests by part of their names; none runs all.
    std::vector<std::string> filters;
    std::vector<std::string> areas;
    std::vector<std::string> exceptAreas;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // The area value starts after its prefix: 6 characters for "--scr=", 8 for "--areas=" and
        // 15 for "--except-areas=".
        if (arg.rfind("--scr=", 0) == 0) {
            g_scrPath = arg.substr(6);
        } else if (arg.rfind("--areas=", 0) == 0) {
            for (const std::string& a : SplitList(arg.substr(8))) areas.push_back(a);
        } else if (arg.rfind("--except-areas=", 0) == 0) {
            for (const std::string& a : SplitList(arg.substr(15))) exceptAreas.push_back(a);
        } else {
            filters.push_back(arg);
        }
    }
    // A misspelt area would silently run nothing, or everything.
    for (const std::vector<std::string>* list : {&areas, &exceptAreas}) {
        for (const std::string& a : *list) {
            if (!KnownArea(a)) {
                std::printf("e2e: unknown area \"%s\"\n", a.c_str());
                return 2;
            }
        }
    }
    auto contains = [](const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    // A test runs when its area passes both area lists and, if filters were given, some filter is
    // a substring of "Area.Name". For example, the filter "band" would select a test named
    // "display.band_moves".
    auto selected = [&](const TestEntry& test) {
        if (!areas.empty() && !contains(areas, test.Area)) return false;
        if (contains(exceptAreas, test.Area)) return false;
        if (filters.empty()) return true;
        const std::string name = test.Area + "." + test.Name;
        for (const std::string& f : filters) {
            if (name.find(f) != std::string::npos) return true;
        }
        return false;
    };
    // Clears policies left over from an earlier run before any test reads settings.
    ClearPolicies();
    int passed = 0;
    int failed = 0;
    std::vector<std::string> flaky;
    for (const TestEntry& test : Tests()) {
        if (!selected(test)) continue;
        std::string full = test.Area + "." + test.Name;
        // Wine on a shared machine now and then drops or delays an event a
        // test waits for: a test that fails runs once more, and both runs
        // are in the log. Only a second failure counts.
        bool ok = false;
        for (int run = 1; run <= 2 && !ok; ++run) {
            std::printf("[ RUN  ] %s%s\n", full.c_str(), run == 2 ? " (once more)" : "");
            std::fflush(stdout);
            int before = g_failures;
            DWORD start = GetTickCount();
            // RequireFailed has already been recorded by whatever threw it. Other standard
            // exceptions are recorded here, so that either way the failure count goes up.
            try {
                test.Fn();
            } catch (const RequireFailed&) {
            } catch (const std::exception& e) {
                RecordFailure(__FILE__, __LINE__, std::string("exception: ") + e.what());
            }
            ok = g_failures == before;
            std::printf("[ %s ] %s (%lu ms)\n", ok ? " OK " : "FAIL", full.c_str(),
                        static_cast<unsigned long>(GetTickCount() - start));
            std::fflush(stdout);
            if (ok && run == 2) flaky.push_back(full);
        }
        (ok ? passed : failed)++;
    }
    for (const std::string& name : flaky) std::printf("failed once, then passed: %s\n", name.c_str());
    std::printf("e2e: %d passed, %d failed\n", passed, failed);
    // Exits with 0 only when no selected test failed, with 1 otherwise, and with 2 earlier for an
    // unknown area.
    return failed == 0 ? 0 : 1;
}
