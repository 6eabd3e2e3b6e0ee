// The resident watcher (/w) in a Wine virtual desktop named Default
// (tests/e2e/run_display.sh), where Wine records the session's input as
// Windows does: the band after each idle period, never straight back.
#include "tests/e2e/driver/harness.h"

#include <tlhelp32.h>
#include <wtsapi32.h>

#include <cstdint>

namespace {

using namespace e2e;

BOOL CALLBACK CollectVisibleBand(HWND window, LPARAM found) {
    if (ClassOf(window) != "TfrmSaver" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The visible band of any process (the watcher's child has no handle of ours).
HWND VisibleBand() {
    HWND found = nullptr;
    EnumWindows(CollectVisibleBand, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Starts the watcher and waits until it holds its place in the session (a
// cold Wine takes its time to start a process).
Process StartWatcher() {
    Process watcher = Process::Start("/w");
    E2E_CHECK(WaitUntil(
        [] {
            HANDLE name = OpenMutexA(SYNCHRONIZE, FALSE, "Local\\Varnel.KestraneWorkstation.Watcher");
            if (name != nullptr) CloseHandle(name);
            return name != nullptr;
        },
        15000));
    return watcher;
}

uint64_t SystemTimeMs() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
}

uint64_t CreationTimeMs(const Process& process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process.Handle(), &created, &exited, &kernel, &user)) return 0;
    return ((static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime) / 10000;
}

// A person's mouse move; the system time it was made at.
uint64_t MoveMouseTo(LONG x, LONG y) {
    E2E_REQUIRE(MovePointerAsTheSystemWould(x, y));
    return SystemTimeMs();
}

// Waits for the watcher's next band; how long after `since` its process was
// started (the watcher's decision) and its window was up, -1 when none came.
struct TBandStart {
    Process Band;
    long StartedAfterMs = -1;
    long ShownAfterMs = -1;
};
TBandStart NextBand(uint64_t since, DWORD timeoutMs) {
    TBandStart start;
    HWND band = nullptr;
    if (!WaitUntil([&] { return (band = VisibleBand()) != nullptr; }, timeoutMs)) return start;
    start.ShownAfterMs = static_cast<long>(SystemTimeMs() - since);
    DWORD processId = 0;
    GetWindowThreadProcessId(band, &processId);
    start.Band = Process::Adopt(processId);
    start.StartedAfterMs = static_cast<long>(CreationTimeMs(start.Band) - since);
    return start;
}

void CheckStartedAfterTheIdleTime(const TBandStart& start, const char* what, long idleMs = 3000) {
    Note(std::string(what) + ": band started " + std::to_string(start.StartedAfterMs) + " ms, shown " +
         std::to_string(start.ShownAfterMs) + " ms after it (idle time " + std::to_string(idleMs) + " ms)");
    E2E_REQUIRE(start.Band.Handle() != nullptr);
    E2E_CHECK(start.StartedAfterMs >= idleMs);
    E2E_CHECK(start.StartedAfterMs < idleMs + 1000);
}

// The band ends on a 6-px move with exit code 0.
uint64_t EndWithAMove(TBandStart& start, LONG x, LONG y) {
    Sleep(300);
    const uint64_t moved = MoveMouseTo(x + 6, y);
    DWORD code = 99;
    E2E_CHECK(start.Band.WaitExit(2000, &code));
    E2E_CHECK_EQ(code, 0ul);
    return moved;
}

// The watcher's window, which gets the session's notifications (message-only:
// no taskbar button, not in Alt+Tab, not among the top-level windows).
HWND WatcherWindow() { return FindWindowExA(HWND_MESSAGE, nullptr, "Kestrane.Watcher", nullptr); }

// Posts to the watcher what Windows would send it; the system time it was posted at.
uint64_t PostAsWindows(HWND watcher, UINT message, WPARAM code) {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    E2E_CHECK(PostMessageA(watcher, message, code, message == WM_WTSSESSION_CHANGE ? session : 0));
    return SystemTimeMs();
}
uint64_t PostSessionChange(HWND watcher, WPARAM code) { return PostAsWindows(watcher, WM_WTSSESSION_CHANGE, code); }

// True when no band shows at any look for ms.
bool NoBandFor(DWORD ms) {
    return !WaitUntil([] { return VisibleBand() != nullptr; }, ms);
}

// A band that the watcher ends at once (the session left): gone within 1.5 s, with exit code 0.
void CheckGoesAtOnce(TBandStart& start, const char* what) {
    const uint64_t since = SystemTimeMs();
    DWORD code = 99;
    E2E_CHECK(start.Band.WaitExit(1500, &code));
    Note(std::string(what) + ": the band went " + std::to_string(SystemTimeMs() - since) + " ms after it, code " +
         std::to_string(code));
    E2E_CHECK_EQ(code, 0ul);
}

// Suspends every thread of a process, as a debugger or an endpoint agent
// does; the number suspended.
int SuspendEveryThread(DWORD processId) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    int suspended = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != processId) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        if (SuspendThread(thread) != static_cast<DWORD>(-1)) ++suspended;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return suspended;
}

// A click of the X pointer where it rests: input for the session that leaves a band.
bool ClickAtRestAsTheSystemWould() { return RunXdotool("click 1"); }

// A watcher with an idle time of 3 s over a band that jumps every second.
Process StartQuickWatcher() {
    DeleteSettingsKey();
    PutDword("StartAfterIdle", 3);
    PutDword("TransitionTime", 1);
    MoveMouseTo(600, 400);
    return StartWatcher();
}

E2E_TEST(watcher, StartsTheBandAfterEachIdlePeriodAndOutlivesEveryEnd) {
    if (SkippedOutsideAVirtualDesktop()) return;
    Process watcher = StartQuickWatcher();
    {
        Process second = Process::Start("/w");
        DWORD code = 99;
        E2E_CHECK(second.WaitExit(3000, &code));
        E2E_CHECK_EQ(code, 0ul);
    }
    Sleep(1000);
    uint64_t input = MoveMouseTo(610, 400);
    TBandStart first = NextBand(input, 8000);
    CheckStartedAfterTheIdleTime(first, "after input");
    // No window of the watcher's own, not even a hidden one.
    E2E_CHECK_EQ(WindowsOf(watcher.Id(), true).size(), size_t{0});
    const Block held = ReadBlock();  // the band's place; the watcher takes none
    E2E_CHECK(held.Exists && held.Count == 1);

    input = EndWithAMove(first, 610, 400);
    TBandStart second = NextBand(input, 8000);
    CheckStartedAfterTheIdleTime(second, "after a band ended on a move");

    // Ended without input: a whole idle period from its end.
    second.Band.Kill();
    const uint64_t killed = SystemTimeMs();
    TBandStart third = NextBand(killed, 8000);
    CheckStartedAfterTheIdleTime(third, "after a band was killed");
    E2E_CHECK(watcher.Running());

    // An open dialog holds the single-instance place: no band, the dialog stays where it is.
    input = EndWithAMove(third, 616, 400);
    Process dialog = Process::Start("/c");
    const HWND dialogWindow = WaitForWindow(dialog.Id(), "TfrmConfig", 5000);
    E2E_REQUIRE(dialogWindow != nullptr);
    const RECT dialogRect = Describe(dialogWindow).Rect;
    Sleep(5000);
    E2E_CHECK(VisibleBand() == nullptr);
    E2E_CHECK(Describe(dialogWindow).Visible);
    E2E_CHECK_EQ(Describe(dialogWindow).Rect.left, dialogRect.left);
    PostMessageA(dialogWindow, WM_CLOSE, 0, 0);
    DWORD code = 99;
    E2E_CHECK(dialog.WaitExit(3000, &code));
    E2E_CHECK(watcher.Running());
    // Then the band as usual once the idle time has passed.
    input = MoveMouseTo(630, 400);
    TBandStart fourth = NextBand(input, 8000);
    CheckStartedAfterTheIdleTime(fourth, "after the dialog closed");
    EndWithAMove(fourth, 630, 400);
    E2E_CHECK(watcher.Running());
    watcher.Kill();
}

E2E_TEST(watcher, PicksUpAChangedIdleTimeFromAnySourceWithoutARestart) {
    if (SkippedOutsideAVirtualDesktop()) return;
    PolicyScope policies;
    DeleteSettingsKey();
    PutDword("StartAfterIdle", 0);  // off: the watcher just waits
    PutDword("TransitionTime", 1);
    Process watcher = StartWatcher();
    MoveMouseTo(500, 300);
    Sleep(5000);
    E2E_CHECK(VisibleBand() == nullptr);
    PutPolicyDword(PolicyPlace::Machine, "StartAfterIdle", 2);
    const uint64_t changed = SystemTimeMs();
    TBandStart band = NextBand(changed, 40000);
    Note("a band " + std::to_string(band.ShownAfterMs) + " ms after the policy set 2 s (the own value: off)");
    E2E_REQUIRE(band.Band.Handle() != nullptr);
    E2E_CHECK(band.ShownAfterMs <= 33000);
    EndWithAMove(band, 500, 300);
    watcher.Kill();
}

// The control system's command: with a time, the next band comes when that
// hold ends and no later; without one, an idle period after the command,
// whether a band ran or not.
E2E_TEST(watcher, TheEndCommandKeepsTheNextBandAwayForItsTimeAndNoLonger) {
    if (SkippedOutsideAVirtualDesktop()) return;
    // The command reaches the watchers through the service.
    TestService service;
    E2E_REQUIRE(service.Start(true));
    Process watcher = StartQuickWatcher();
    Sleep(500);
    TBandStart first = NextBand(MoveMouseTo(610, 400), 8000);
    CheckStartedAfterTheIdleTime(first, "first band");

    uint64_t sent = SystemTimeMs();
    Process timed = Process::Start("/e 8", ExePath());
    DWORD code = 99;
    E2E_CHECK(first.Band.WaitExit(1500, &code));
    E2E_CHECK_EQ(code, 0ul);
    TBandStart second = NextBand(sent, 12000);
    Note("after /e 8: band started " + std::to_string(second.StartedAfterMs) + " ms after the command");
    E2E_REQUIRE(second.Band.Handle() != nullptr);
    E2E_CHECK(second.StartedAfterMs >= 8000 && second.StartedAfterMs < 9000);
    E2E_CHECK(timed.WaitExit(3000, &code));
    E2E_CHECK_EQ(code, 0ul);

    sent = SystemTimeMs();
    Process plain = Process::Start("/e", ExePath());
    E2E_CHECK(second.Band.WaitExit(1500, &code));
    TBandStart third = NextBand(sent, 8000);
    CheckStartedAfterTheIdleTime(third, "after /e");

    // No band runs: the command still puts the next one an idle period away.
    const uint64_t input = EndWithAMove(third, 610, 400);
    Sleep(1500);
    sent = SystemTimeMs();
    Process quiet = Process::Start("/e", ExePath());
    TBandStart fourth = NextBand(sent, 8000);
    Note("input " + std::to_string(sent - input) + " ms before the command");
    CheckStartedAfterTheIdleTime(fourth, "after /e with no band");
    EndWithAMove(fourth, 616, 400);
    E2E_CHECK(watcher.Running());
    watcher.Kill();
}

// The session's notifications, posted as Windows would send them (Wine sends
// none): no band while locked or disconnected however long the idle time has
// passed, a band showing at the lock or the disconnect goes at once, and an
// unlock, a connect or a resume give no input: a whole idle period after
// each before the band.
E2E_TEST(watcher, NoBandWhileLockedOrDisconnectedAndAWholeIdlePeriodAfterEachReturn) {
    if (SkippedOutsideAVirtualDesktop()) return;
    DeleteSettingsKey();
    PutDword("StartAfterIdle", 4);
    PutDword("TransitionTime", 1);
    MoveMouseTo(600, 400);
    Process watcher = StartWatcher();
    HWND window = nullptr;
    E2E_REQUIRE(WaitUntil([&] { return (window = WatcherWindow()) != nullptr; }, 5000));
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    E2E_CHECK_EQ(owner, watcher.Id());
    E2E_CHECK_EQ(WindowsOf(watcher.Id(), true).size(), size_t{0});

    PostSessionChange(window, WTS_SESSION_LOCK);
    E2E_CHECK(NoBandFor(20000));
    uint64_t posted = PostSessionChange(window, WTS_SESSION_UNLOCK);
    TBandStart first = NextBand(posted, 8000);
    CheckStartedAfterTheIdleTime(first, "after an unlock, the last input 20 s before", 4000);

    PostSessionChange(window, WTS_SESSION_LOCK);
    CheckGoesAtOnce(first, "locked");
    E2E_CHECK(NoBandFor(6000));
    posted = PostSessionChange(window, WTS_SESSION_UNLOCK);
    Sleep(2000);
    // Back from sleep two seconds after the unlock: the idle period counts from the resume.
    const uint64_t resumed = PostAsWindows(window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC);
    TBandStart second = NextBand(posted, 10000);
    E2E_REQUIRE(second.Band.Handle() != nullptr);
    second.StartedAfterMs -= static_cast<long>(resumed - posted);
    CheckStartedAfterTheIdleTime(second, "after a resume", 4000);

    PostSessionChange(window, WTS_REMOTE_DISCONNECT);
    CheckGoesAtOnce(second, "disconnected");
    E2E_CHECK(NoBandFor(8000));
    posted = PostSessionChange(window, WTS_REMOTE_CONNECT);
    TBandStart third = NextBand(posted, 8000);
    CheckStartedAfterTheIdleTime(third, "after a remote connect", 4000);
    EndWithAMove(third, 600, 400);
    E2E_CHECK(watcher.Running());
    watcher.Kill();
}

// The watcher as the band's outer watchdog: a band whose process is
// suspended whole (its own watchdog with it) is ended when input has come
// and it is still there 3 s later; a band that runs and was left by the
// input (a click at rest) stays.
E2E_TEST(watcher, EndsABandSuspendedWholeAfterAMoveAndLeavesOneThatRuns) {
    if (SkippedOutsideAVirtualDesktop()) return;
    Process watcher = StartQuickWatcher();
    Sleep(500);
    TBandStart first = NextBand(MoveMouseTo(610, 400), 8000);
    CheckStartedAfterTheIdleTime(first, "first band");
    Sleep(300);
    const int suspended = SuspendEveryThread(first.Band.Id());
    Note("threads of the band suspended: " + std::to_string(suspended));
    E2E_REQUIRE(suspended >= 2);
    const uint64_t moved = MoveMouseTo(616, 400);
    DWORD code = 99;
    E2E_CHECK(first.Band.WaitExit(4000, &code));
    const uint64_t ended = SystemTimeMs();
    Note("the suspended band ended " + std::to_string(ended - moved) + " ms after a 6-px move, code " +
         std::to_string(code));
    E2E_CHECK_EQ(code, 4ul);
    E2E_CHECK(watcher.Running());
    TBandStart second = NextBand(ended, 8000);
    CheckStartedAfterTheIdleTime(second, "after the suspended band was ended");

    Sleep(300);
    LASTINPUTINFO input{sizeof(LASTINPUTINFO), 0};
    GetLastInputInfo(&input);
    const DWORD inputBefore = input.dwTime;
    E2E_REQUIRE(ClickAtRestAsTheSystemWould());
    // The click is input the watcher sees.
    E2E_CHECK(WaitUntil(
        [&] {
            GetLastInputInfo(&input);
            return input.dwTime != inputBefore;
        },
        1000));
    Sleep(4500);
    E2E_CHECK(second.Band.Running());
    E2E_CHECK(VisibleBand() != nullptr);
    EndWithAMove(second, 616, 400);
    E2E_CHECK(watcher.Running());
    watcher.Kill();
}

// Windows runs a saver it starts itself on a desktop of its own: there the
// band would cover an empty screen, so it shows nothing and ends.
E2E_TEST(watcher, ASaverOnADesktopOfItsOwnEndsAtOnceWithoutABand) {
    DeleteSettingsKey();
    HDESK screenSaver = CreateDesktopA("Screen-saver", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    E2E_REQUIRE(screenSaver != nullptr);
    const DWORD start = GetTickCount();
    Process saver = Process::Start("/s", "", "Screen-saver");
    DWORD code = 99;
    E2E_CHECK(saver.WaitExit(1000, &code));
    Note("/s on Screen-saver ended after " + std::to_string(GetTickCount() - start) + " ms");
    E2E_CHECK_EQ(code, 0ul);
    E2E_CHECK(!ReadBlock().Exists || ReadBlock().Count == 0);
    CloseDesktop(screenSaver);
    // On the operator's desktop the same start shows the band.
    MoveCursor(700, 500);
    Process band = Process::Start("/s");
    E2E_CHECK(BandOf(band.Id()) != nullptr);
    MoveCursor(720, 500);
    E2E_CHECK(band.WaitExit(2000, &code));
    E2E_CHECK_EQ(code, 0ul);
}

}  // namespace
