/*
 * Windows helpers for a process inside a user session. They cover how long ago input came, whether
 * this thread's desktop has the input, a per-session named mutex, child processes of this same
 * program, and a wait that also pumps messages. TChildProcess owns one process handle and hands it
 * on by move. Its window calls find the child's top-level windows by enumerating all of them and
 * matching the owner process id. WaitForAny lets one loop wait on events and still serve its
 * windows.
 */
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/inputAge.h"
#include "platform/session.h"
#include "platform/sharedMemory.h"

namespace platform {

namespace {

// Returns an empty string for a null handle or a failed query. One byte is held back from the
// buffer, so the copied name always ends in a zero.
std::string DesktopName(HDESK desktop) {
    char name[256] = {};
    DWORD needed = 0;
    if (desktop == nullptr || !GetUserObjectInformationA(desktop, UOI_NAME, name, sizeof(name) - 1, &needed)) {
        return std::string();
    }
    return std::string(name);
}

// A desktop handle this process opened; closed when the object goes.
class TOpenedDesktop {
public:
    explicit TOpenedDesktop(HDESK desktop) : desktop_(desktop) {}
    ~TOpenedDesktop() {
        if (desktop_ != nullptr) CloseDesktop(desktop_);
    }
    TOpenedDesktop(const TOpenedDesktop&) = delete;
    TOpenedDesktop& operator=(const TOpenedDesktop&) = delete;
    HDESK Get() const { return desktop_; }

private:
    HDESK desktop_;
};

// The top-level windows of one process, of one class or of any.
struct TWindowSearch {
    DWORD ProcessId;
    const char* ClassName;
    std::vector<HWND> Found;
};

// Returning TRUE for every window keeps EnumWindows going to the end, so all matches are gathered.
// A class name longer than 63 characters is cut short and then cannot match.
BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<TWindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->ProcessId) return TRUE;
    char name[64] = {};
    if (search->ClassName != nullptr &&
        (GetClassNameA(window, name, sizeof(name)) == 0 || lstrcmpA(name, search->ClassName) != 0)) {
        return TRUE;
    }
    search->Found.push_back(window);
    return TRUE;
}

std::vector<HWND> WindowsOfProcess(DWORD processId, const char* className) {
    TWindowSearch search{processId, className, {}};
    EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

}  // namespace

// dwTime is a 32-bit tick count, so TInputAge is passed both the 32-bit truncation of now, which
// is comparable with dwTime, and the full 64-bit now. The static keeps its state between calls and
// has no lock. Returns 0 if the query fails.
uint64_t MillisecondsSinceInput() {
    // Only the watcher's one thread asks.
    static TInputAge age;
    LASTINPUTINFO info{};
    info.cbSize = sizeof(info);
    if (!GetLastInputInfo(&info)) return 0;
    const uint64_t now = GetTickCount64();
    return age.Update(static_cast<uint32_t>(now), info.dwTime, now);
}

std::string ThreadDesktopName() {
    // Not to be closed: the thread's own desktop.
    return DesktopName(GetThreadDesktop(GetCurrentThreadId()));
}

// Compares names: the input desktop is the thread's own when the names are equal. An empty name
// counts as no input, so two failed lookups never match.
bool ThreadDesktopHasInput() {
    // Refused while the secure desktop (sign-in, lock, UAC) has the input.
    TOpenedDesktop input(OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
    if (input.Get() == nullptr) return false;
    const std::string inputName = DesktopName(input.Get());
    return !inputName.empty() && inputName == ThreadDesktopName();
}

// held_ is true only when this call created the mutex. A second instance in the same session opens
// the existing mutex, gets ERROR_ALREADY_EXISTS and holds nothing. The handle stays open until
// destruction, so the name stays taken.
TSessionName::TSessionName(const std::string& name) {
    // Local\: one per session, whatever account asks.
    mutex_ = CreateMutexA(nullptr, FALSE, ("Local\\" + name).c_str());
    held_ = mutex_ != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

TSessionName::~TSessionName() {
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

TChildProcess::~TChildProcess() {
    if (process_ != nullptr) CloseHandle(process_);
}

// The moved-from object is left with a null handle, so its destructor closes nothing and each
// handle is closed exactly once.
TChildProcess::TChildProcess(TChildProcess&& other) noexcept : process_(std::exchange(other.process_, nullptr)) {}

TChildProcess& TChildProcess::operator=(TChildProcess&& other) noexcept {
    if (this != &other) {
        if (process_ != nullptr) CloseHandle(process_);
        process_ = std::exchange(other.process_, nullptr);
    }
    return *this;
}

// The module path is quoted so that spaces in it don't split the command line, and CreateProcessA
// may write into the buffer. On failure the returned child is empty: Ended is true and Id is 0.
// STARTF_FORCEOFFFEEDBACK keeps the busy cursor from showing.
TChildProcess TChildProcess::StartOwnProgram(const std::string& arguments) {
    std::string commandLine = "\"";
    commandLine.append(OwnModulePath()).append("\" ").append(arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION info{};
    TChildProcess child;
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        return child;
    }
    // Only the process handle is kept; the thread handle is not needed.
    CloseHandle(info.hThread);
    child.process_ = info.hProcess;
    return child;
}

bool TChildProcess::Ended() const { return process_ == nullptr || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

TEvent::TEvent() : event_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

void SignalEvent(void* event) {
    if (event != nullptr) SetEvent(event);
}

uint32_t TChildProcess::Id() const { return process_ != nullptr ? GetProcessId(process_) : 0; }

void TChildProcess::PostToWindows(const char* className, uint32_t message) const {
    if (process_ == nullptr) return;
    for (HWND window : WindowsOfProcess(GetProcessId(process_), className)) PostMessageA(window, message, 0, 0);
}

// WM_NULL does nothing, so a reply within timeoutMs shows that the window's thread is pumping
// messages. SMTO_ABORTIFHUNG returns at once for a thread the system already deems hung. Only the
// first window found is asked.
bool TChildProcess::WindowsAnswer(const char* className, uint32_t timeoutMs) const {
    if (process_ == nullptr) return false;
    const DWORD processId = GetProcessId(process_);
    std::vector<HWND> windows = WindowsOfProcess(processId, className);
    // Before its windows of that class exist (a report of damaged settings
    // shows first), any window of its thread tells.
    if (windows.empty()) windows = WindowsOfProcess(processId, nullptr);
    if (windows.empty()) return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(windows.front(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeoutMs, &result) != 0;
}

void TChildProcess::Terminate(uint32_t exitCode) const {
    if (process_ != nullptr) TerminateProcess(process_, exitCode);
}

// Null handles are skipped, and index maps each waited slot back to its position in handles. For
// example, handles {a, null, b} wait on {a, b}, and a signal on b returns 2. Returns -1 after
// pumping messages, and -2 on a timeout or any other result.
int32_t WaitForAny(void* const* handles, uint32_t count, uint32_t timeoutMs) {
    std::vector<HANDLE> waited;
    std::vector<int32_t> index;
    // MsgWaitForMultipleObjects takes at most MAXIMUM_WAIT_OBJECTS - 1 handles, because the
    // message queue uses one slot. Handles past that limit are not waited on.
    for (uint32_t i = 0; i < count && waited.size() < MAXIMUM_WAIT_OBJECTS - 1; ++i) {
        if (handles[i] == nullptr) continue;
        waited.push_back(handles[i]);
        index.push_back(static_cast<int32_t>(i));
    }
    const DWORD result =
        MsgWaitForMultipleObjects(static_cast<DWORD>(waited.size()), waited.data(), FALSE, timeoutMs, QS_ALLINPUT);
    if (result < WAIT_OBJECT_0 + waited.size()) return index[result - WAIT_OBJECT_0];
    // A result of waited.size() means input arrived in the queue. Every queued message is
    // dispatched, without translation, before returning.
    if (result == WAIT_OBJECT_0 + waited.size()) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        return -1;
    }
    // A wait the system refuses must not turn the caller's loop into a spin.
    if (result == WAIT_FAILED) Sleep(std::min<uint32_t>(timeoutMs, 1000));
    return -2;
}

}  // namespace platform
