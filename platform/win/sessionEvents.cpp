/*
 * Watches the current session through a hidden message-only window for connect, logon, lock and
 * similar changes, for resume from sleep, and for the display coming back on. TSessionWatch
 * creates the window, stores itself in the window's user data and registers for session,
 * suspend-resume and display-power notifications. WatcherWindowProc finds the watch through that
 * user data and turns messages into events until TakeEvents collects them. ReadSession queries
 * directly whether the session is disconnected or locked.
 */
#include <windows.h>
#include <wtsapi32.h>

#include <versionhelpers.h>

#include "platform/sessionEvents.h"
#include "platform/win/winInternal.h"

namespace platform {

const char kWatcherWindowClass[] = "Kestrane.Watcher";

namespace {

// The session information of WTSSessionInfoEx, which the toolchain's headers
// lack; laid out as the system writes it.
constexpr WTS_INFO_CLASS kWtsSessionInfoEx = static_cast<WTS_INFO_CLASS>(25);
constexpr LONG kWtsSessionStateLock = 0;
// Field sizes and order must match the system's layout exactly. ReadSession reads the returned
// buffer through this struct and checks the byte count against its size.
struct TWtsInfoExLevel1 {
    ULONG SessionId;
    WTS_CONNECTSTATE_CLASS SessionState;
    LONG SessionFlags;
    CHAR WinStationName[33];
    CHAR UserName[21];
    CHAR DomainName[18];
    LARGE_INTEGER LogonTime, ConnectTime, DisconnectTime, LastInputTime, CurrentTime;
    DWORD IncomingBytes, OutgoingBytes, IncomingFrames, OutgoingFrames, IncomingCompressedBytes,
        OutgoingCompressedBytes;
};
struct TWtsInfoEx {
    DWORD Level;
    TWtsInfoExLevel1 Level1;
};

// The display's state: Windows 8 and later, then the monitor's on Windows 7.
constexpr GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
constexpr GUID kMonitorPowerOn = {0x02731015, 0x4510, 0x4526, {0x99, 0xe6, 0xe5, 0xa1, 0x7e, 0xbd, 0x1a, 0xea}};

// Resume notifications reach a message-only window only through this
// registration (Windows 8 and later): broadcasts pass such windows by.
using TRegisterSuspendResume = HPOWERNOTIFY(WINAPI*)(HANDLE, DWORD);
using TUnregisterSuspendResume = BOOL(WINAPI*)(HPOWERNOTIFY);

// Looked up at run time, so the program still loads where user32 lacks the function; in that case
// the result is null.
FARPROC User32Function(const char* name) { return GetProcAddress(GetModuleHandleA("user32.dll"), name); }

// Null before the constructor stores the watch and after the destructor clears it. Messages
// arriving then go straight to DefWindowProcA.
TSessionWatch* WatchOf(HWND window) {
    return reinterpret_cast<TSessionWatch*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void OnSessionChange(TSessionWatch& watch, WPARAM code) {
    switch (code) {
        case WTS_CONSOLE_CONNECT: watch.Note(TSessionEvent::ConsoleConnect); break;
        case WTS_CONSOLE_DISCONNECT: watch.Note(TSessionEvent::ConsoleDisconnect); break;
        case WTS_REMOTE_CONNECT: watch.Note(TSessionEvent::RemoteConnect); break;
        case WTS_REMOTE_DISCONNECT: watch.Note(TSessionEvent::RemoteDisconnect); break;
        case WTS_SESSION_LOGON: watch.Note(TSessionEvent::Logon); break;
        case WTS_SESSION_LOGOFF: watch.Note(TSessionEvent::Logoff); break;
        case WTS_SESSION_LOCK: watch.Note(TSessionEvent::Lock); break;
        case WTS_SESSION_UNLOCK: watch.Note(TSessionEvent::Unlock); break;
        default: break;
    }
}

// Either resume code notes Resume. Display changes are taken only from PBT_POWERSETTINGCHANGE.
void OnPowerBroadcast(TSessionWatch& watch, WPARAM code, LPARAM data) {
    if (code == PBT_APMRESUMEAUTOMATIC || code == PBT_APMRESUMESUSPEND) {
        watch.Note(TSessionEvent::Resume);
        return;
    }
    // The system sends the setting with its data copied in; a posted copy
    // from another program would carry a pointer into that program.
    if (code != PBT_POWERSETTINGCHANGE || data == 0 || !InSendMessage()) return;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    const bool display = IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) ||
                         IsEqualGUID(setting->PowerSetting, kMonitorPowerOn);
    // At least a DWORD of data is required, and it is copied out rather than read in place. A
    // dimmed display (2) counts as on.
    if (!display || setting->DataLength < sizeof(DWORD)) return;
    DWORD state = 0;
    CopyMemory(&state, setting->Data, sizeof(state));
    // 0 off, 1 on, 2 dimmed (still showing).
    watch.NoteDisplay(state != 0);
}

LRESULT CALLBACK WatcherWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    TSessionWatch* watch = WatchOf(window);
    if (watch != nullptr) {
        switch (msg) {
            case WM_WTSSESSION_CHANGE: OnSessionChange(*watch, wParam); return 0;
            // Answering TRUE grants any request the system makes through this message.
            case WM_POWERBROADCAST: OnPowerBroadcast(*watch, wParam, lParam); return TRUE;
            default: break;
        }
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

}  // namespace

// Any failure here leaves window_ null; the watch then exists but notes nothing, and the
// destructor and RetryRegistration do nothing. The user data is set before any registration, so
// the display report sent at registration already finds the watch. The monitor setting is used
// only if the console display setting is refused.
TSessionWatch::TSessionWatch() {
    try {
        win::RegisterWindowClass(kWatcherWindowClass, WatcherWindowProc);
    } catch (const std::exception&) {
        return;
    }
    HWND window = CreateWindowExA(0, kWatcherWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) return;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
    if (auto reg = reinterpret_cast<TRegisterSuspendResume>(
            reinterpret_cast<void*>(User32Function("RegisterSuspendResumeNotification")))) {
        suspendResume_ = reg(window, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    displayState_ = RegisterPowerSettingNotification(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (displayState_ == nullptr) {
        displayState_ = RegisterPowerSettingNotification(window, &kMonitorPowerOn, DEVICE_NOTIFY_WINDOW_HANDLE);
    }
    // A failed session registration is not final: sessionRegistered_ stays false, and a later call
    // tries again.
    RetryRegistration();
}

// Registrations are undone and the user data cleared before the window is destroyed, so no message
// during destruction reaches the watch.
TSessionWatch::~TSessionWatch() {
    if (window_ == nullptr) return;
    HWND window = static_cast<HWND>(window_);
    if (sessionRegistered_) WTSUnRegisterSessionNotification(window);
    if (displayState_ != nullptr) UnregisterPowerSettingNotification(displayState_);
    if (suspendResume_ != nullptr) {
        if (auto unreg = reinterpret_cast<TUnregisterSuspendResume>(
                reinterpret_cast<void*>(User32Function("UnregisterSuspendResumeNotification")))) {
            unreg(suspendResume_);
        }
    }
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

void TSessionWatch::RetryRegistration() {
    if (window_ == nullptr || sessionRegistered_) return;
    sessionRegistered_ =
        WTSRegisterSessionNotification(static_cast<HWND>(window_), NOTIFY_FOR_THIS_SESSION) != FALSE;
}

// Swapping leaves events_ empty and returns everything noted since the last call, in order.
std::vector<TSessionEvent> TSessionWatch::TakeEvents() {
    std::vector<TSessionEvent> taken;
    taken.swap(events_);
    return taken;
}

// For example, the reports off, dimmed and on: off sets displayOff_, dimmed counts as on and notes
// Resume, and the final on notes nothing.
void TSessionWatch::NoteDisplay(bool on) {
    // Back on after it was off: nobody saw the screen meanwhile. The first
    // report, made at the registration, only tells the state.
    if (on && displayOff_) Note(TSessionEvent::Resume);
    displayOff_ = !on;
}

// Read stays false if the query fails, the buffer is too short or the level isn't 1. In those
// cases Disconnected and Locked keep the values a fresh TSessionReading has. The buffer is freed
// whenever one was returned.
TSessionReading ReadSession() {
    TSessionReading reading;
    LPSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!WTSQuerySessionInformationA(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, kWtsSessionInfoEx, &buffer,
                                     &bytes) ||
        buffer == nullptr) {
        return reading;
    }
    if (bytes >= sizeof(TWtsInfoEx)) {
        const auto* info = reinterpret_cast<const TWtsInfoEx*>(buffer);
        if (info->Level == 1) {
            reading.Read = true;
            reading.Disconnected = info->Level1.SessionState == WTSDisconnected;
            // Windows 7 reports the lock flag the wrong way round: there the
            // notifications alone tell it.
            reading.Locked = IsWindows8OrGreater() && info->Level1.SessionFlags == kWtsSessionStateLock;
        }
    }
    WTSFreeMemory(buffer);
    return reading;
}

}  // namespace platform
