// The control system's command, kestrane.exe /e [seconds], through the
// Kestrane service: the service alone makes and changes the objects the bands
// and the watchers wait on, and takes the command on its pipe. The test
// registers the service from the build folder and removes it at its end.
#include "tests/e2e/driver/harness.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

namespace {

using namespace e2e;

const char kPipe[] = "\\\\.\\pipe\\Varnel.KestraneWorkstation.v2";
const char kEndName[] = "Global\\Varnel.KestraneWorkstation.v2.End";
const char kHoldName[] = "Global\\Varnel.KestraneWorkstation.v2.Hold";

// Runs kestrane.exe with the arguments, its standard error in a pipe.
struct TRun {
    DWORD ExitCode = 99;
    DWORD Ms = 0;
    std::string Error;
};
TRun RunCommand(const std::string& arguments) {
    TRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    E2E_REQUIRE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = writeEnd;
    std::string commandLine = "\"" + ExePath() + "\" " + arguments;
    PROCESS_INFORMATION info{};
    const DWORD start = GetTickCount();
    const BOOL started =
        CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    CloseHandle(writeEnd);
    if (started) {
        char buffer[512];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) run.Error.append(buffer, got);
        WaitForSingleObject(info.hProcess, 15000);
        run.Ms = GetTickCount() - start;
        GetExitCodeProcess(info.hProcess, &run.ExitCode);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(readEnd);
    E2E_REQUIRE(started);
    return run;
}

// As scripts and control systems start it: through the shell.
DWORD ShellRun(const std::string& arguments) {
    const std::string exe = ExePath();
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = exe.c_str();
    info.lpParameters = arguments.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExA(&info) || info.hProcess == nullptr) return 98;
    DWORD code = 99;
    WaitForSingleObject(info.hProcess, 15000);
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return code;
}

// Writes bytes straight to the service's pipe and returns its reply
// ("<no reply>" when it hung up without one).
HANDLE OpenPipe() {
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 50 && pipe == INVALID_HANDLE_VALUE; ++i) {
        pipe = CreateFileA(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE) WaitNamedPipeA(kPipe, 200);
    }
    return pipe;
}

std::string PipeRequest(const std::string& bytes) {
    HANDLE pipe = OpenPipe();
    if (pipe == INVALID_HANDLE_VALUE) return "<no pipe>";
    DWORD mode = PIPE_READMODE_MESSAGE;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    DWORD count = 0;
    WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
    char reply[600] = {};
    std::string result = "<no reply>";
    if (ReadFile(pipe, reply, sizeof(reply) - 1, &count, nullptr) || GetLastError() == ERROR_MORE_DATA) {
        result.assign(reply, count);
    }
    CloseHandle(pipe);
    return result;
}

// An object's owner and access list, in the system's text form.
std::string SecurityOf(HANDLE object) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, parts, nullptr, nullptr, nullptr, nullptr, &descriptor) !=
        ERROR_SUCCESS) {
        return "<unreadable>";
    }
    char* text = nullptr;
    std::string result = "<unconvertible>";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, parts, &text, nullptr)) {
        result = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

bool Signalled(HANDLE object) { return WaitForSingleObject(object, 0) == WAIT_OBJECT_0; }

}  // namespace

E2E_TEST(control, WithoutTheServiceTheCommandSaysSoAndTheBandStillRuns) {
    DeleteSettingsKey();
    const TRun idle = RunCommand("/e");
    E2E_CHECK_EQ(idle.ExitCode, 3ul);
    E2E_CHECK(idle.Error.find("the service is not running") != std::string::npos);
    // Bad arguments: a message for the caller and a code of their own.
    for (const char* bad : {"/e abc", "/e 0", "/e 86401", "/e:5 6", "/e 5 6"}) {
        const TRun run = RunCommand(bad);
        E2E_CHECK_EQ(run.ExitCode, 2ul);
        E2E_CHECK(run.Error.find("Usage: kestrane.exe /e [seconds]") != std::string::npos);
        if (run.ExitCode != 2) Note(std::string(bad) + ": " + run.Error);
    }
    E2E_CHECK(RunCommand("/e abc").Error.find("\"abc\" is not a number of seconds from 1 to 86400") !=
              std::string::npos);
    // A copy run by hand, with no service to make the objects: the band shows and goes on a move.
    MoveCursor(640, 480);
    Process saver = Process::Start("/s", ExePath());
    E2E_REQUIRE(BandOf(saver.Id()) != nullptr);
    MoveCursor(660, 480);
    DWORD code = 99;
    E2E_CHECK(saver.WaitExit(3000, &code));
    E2E_CHECK_EQ(code, 0ul);
}

E2E_TEST(control, TheServiceTakesTheCommandEndsTheBandAndBoundsTheHold) {
    DeleteSettingsKey();
    TestService service;
    E2E_REQUIRE(service.Start());
    // The objects: the system's, and anyone else may only wait on them.
    HANDLE end = OpenEventA(SYNCHRONIZE | READ_CONTROL, FALSE, kEndName);
    HANDLE hold = OpenWaitableTimerA(SYNCHRONIZE | READ_CONTROL, FALSE, kHoldName);
    E2E_REQUIRE(end != nullptr && hold != nullptr);
    const std::string expected = "O:SYD:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x120000;;;AU)";
    E2E_CHECK_EQ(SecurityOf(end), expected);
    E2E_CHECK_EQ(SecurityOf(hold), expected);
    E2E_CHECK(!Signalled(end));
    E2E_CHECK(Signalled(hold));  // no hold stands

    // Through the shell, as scripts start it: the band goes as on a move, the hold stands.
    MoveCursor(640, 480);
    Process saver = Process::Start("/s");
    E2E_REQUIRE(BandOf(saver.Id()) != nullptr);
    const DWORD start = GetTickCount();
    E2E_CHECK_EQ(ShellRun("/e:60"), 0ul);
    DWORD code = 99;
    E2E_CHECK(saver.WaitExit(2000, &code));
    Note("band gone " + std::to_string(GetTickCount() - start) + " ms after the command started");
    E2E_CHECK_EQ(code, 0ul);
    E2E_CHECK(WaitUntil([&] { return !Signalled(end); }, 2500));  // the service withdrew it
    E2E_CHECK(!Signalled(hold));                                  // the watchers' hold stands

    // A band whose window no longer answers still goes: its watchdog counts the request as a move.
    MoveCursor(650, 480);
    Process stuck = Process::Start("/s");
    E2E_REQUIRE(BandOf(stuck.Id()) != nullptr);
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, stuck.MainThreadId());
    E2E_REQUIRE(thread != nullptr);
    SuspendThread(thread);
    const DWORD sent = GetTickCount();
    E2E_CHECK_EQ(RunCommand("/e").ExitCode, 0ul);
    E2E_CHECK(stuck.WaitExit(3000, &code));
    Note("stuck band ended " + std::to_string(GetTickCount() - sent) + " ms after the command");
    CloseHandle(thread);

    // Whatever the pipe receives, the service bounds it and goes on answering.
    struct Case {
        std::string bytes;
        const char* reply;
    };
    const Case cases[] = {
        {"END 1000000000\n", "REFUSED the hold is longer than 86400 seconds\n"},
        {"END 0\n", "REFUSED the hold is shorter than 1 second\n"},
        {"HELLO\n", "REFUSED unknown request\n"},
        {std::string("END\0\n", 5), "REFUSED unknown request\n"},
        {std::string(200, 'E'), "REFUSED the request is too long\n"},
        {std::string(5000, 'E'), "REFUSED the request is too long\n"},  // far more than the pipe's buffer
        {"END 2\n", "DONE\n"},
    };
    for (const Case& c : cases) E2E_CHECK_EQ(PipeRequest(c.bytes), std::string(c.reply));
    // A caller that connects and says nothing is cut off; the next is served.
    HANDLE silent = OpenPipe();
    E2E_CHECK(silent != INVALID_HANDLE_VALUE);
    E2E_CHECK_EQ(RunCommand("/e").ExitCode, 0ul);
    if (silent != INVALID_HANDLE_VALUE) CloseHandle(silent);

    // A command killed in the middle leaves no end standing: the next band shows and stays.
    Process killed = Process::Start("/e", ExePath());
    Sleep(30);
    killed.Kill();
    E2E_CHECK(WaitUntil([&] { return !Signalled(end); }, 2500));
    MoveCursor(640, 500);
    Process next = Process::Start("/s");
    E2E_CHECK(BandOf(next.Id()) != nullptr);
    Sleep(3000);
    E2E_CHECK(next.Running());
    MoveCursor(680, 500);
    next.WaitExit(3000, &code);
    CloseHandle(end);
    CloseHandle(hold);
}

E2E_TEST(control, ANameTakenBeforeTheServiceIsRefusedUntilItIsFree) {
    DeleteSettingsKey();
    TestService service;
    E2E_REQUIRE(service.Stop() || service.State() == SERVICE_STOPPED);
    // Someone makes the end event first, with the access of an ordinary program.
    HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, kEndName);
    E2E_REQUIRE(squatter != nullptr && GetLastError() != ERROR_ALREADY_EXISTS);
    E2E_REQUIRE(service.Start());
    const TRun refused = RunCommand("/e");
    E2E_CHECK_EQ(refused.ExitCode, 3ul);
    E2E_CHECK(refused.Error.find("Global\\Varnel.KestraneWorkstation.v2.End is held by another owner") !=
              std::string::npos);
    if (refused.ExitCode != 3) Note(refused.Error);
    // Bands never wait on an object that is not the service's.
    MoveCursor(640, 480);
    Process saver = Process::Start("/s");
    E2E_REQUIRE(BandOf(saver.Id()) != nullptr);
    SetEvent(squatter);
    Sleep(1500);
    E2E_CHECK(saver.Running());
    MoveCursor(660, 480);
    DWORD code = 99;
    E2E_CHECK(saver.WaitExit(3000, &code));
    CloseHandle(squatter);
    // The service tries again every 30 s: the command works once the name is free.
    E2E_CHECK(WaitUntil([&] { return RunCommand("/e").ExitCode == 0; }, 40000));
    MoveCursor(640, 480);
    Process later = Process::Start("/s");
    E2E_REQUIRE(BandOf(later.Id()) != nullptr);
    E2E_CHECK_EQ(RunCommand("/e").ExitCode, 0ul);
    E2E_CHECK(later.WaitExit(3000, &code));
}
