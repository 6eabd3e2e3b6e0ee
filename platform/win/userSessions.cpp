/*
 * Lists the machine's terminal sessions and starts a program inside a chosen user's session from a
 * process allowed to query user tokens, such as a service. TSessionProcess::Start takes the
 * session's user token and builds that user's environment. It then creates the process suspended
 * on the interactive desktop and puts it in the given job before letting it run. TProcessJob makes
 * a job that kills its processes when its last handle closes. Small owning wrappers free the
 * session list and the environment block.
 */
#include <windows.h>
#include <userenv.h>
#include <wtsapi32.h>

#include "platform/userSessions.h"
#include "platform/win/gdiHandles.h"

namespace platform {

namespace {

constexpr DWORD kTerminateWaitMs = 5000;

class TSessionList {
public:
    // A failed enumeration leaves an empty range, so ListSessions returns an empty vector rather
    // than failing.
    TSessionList() {
        if (!WTSEnumerateSessionsA(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions_, &count_)) {
            sessions_ = nullptr;
            count_ = 0;
        }
    }
    ~TSessionList() {
        if (sessions_ != nullptr) WTSFreeMemory(sessions_);
    }
    TSessionList(const TSessionList&) = delete;
    TSessionList& operator=(const TSessionList&) = delete;
    const WTS_SESSION_INFOA* begin() const { return sessions_; }
    const WTS_SESSION_INFOA* end() const { return sessions_ + count_; }

private:
    WTS_SESSION_INFOA* sessions_ = nullptr;
    DWORD count_ = 0;
};

class TEnvironmentBlock {
public:
    explicit TEnvironmentBlock(HANDLE token) {
        if (!CreateEnvironmentBlock(&block_, token, FALSE)) block_ = nullptr;
    }
    ~TEnvironmentBlock() {
        if (block_ != nullptr) DestroyEnvironmentBlock(block_);
    }
    TEnvironmentBlock(const TEnvironmentBlock&) = delete;
    TEnvironmentBlock& operator=(const TEnvironmentBlock&) = delete;
    void* Get() const { return block_; }

private:
    void* block_ = nullptr;
};

}  // namespace

std::vector<TListedSession> ListSessions() {
    std::vector<TListedSession> sessions;
    for (const WTS_SESSION_INFOA& session : TSessionList()) {
        // The session's connect state is stored as a plain integer.
        sessions.push_back({session.SessionId, static_cast<int32_t>(session.State)});
    }
    return sessions;
}

uint32_t ActiveConsoleSession() { return WTSGetActiveConsoleSessionId(); }

// KILL_ON_JOB_CLOSE ends every process in the job when the last handle to the job closes, for
// example when this process exits. SILENT_BREAKAWAY_OK lets processes started by those children
// fall outside the job. If creation fails the job stays invalid, and Start assigns nothing when
// the handle is null.
TProcessJob::TProcessJob() : job_(CreateJobObjectA(nullptr, nullptr)) {
    if (!job_.Valid()) return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    SetInformationJobObject(job_.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
}

TSessionProcess TSessionProcess::Start(uint32_t session, const std::string& program, const std::string& arguments,
                                       const TProcessJob& job, uint32_t& error) {
    TSessionProcess started;
    HANDLE userToken = nullptr;
    // Each failure returns an empty TSessionProcess with the system error in error. For example, a
    // session with no signed-in user yields no token.
    if (!WTSQueryUserToken(session, &userToken)) {
        error = GetLastError();
        return started;
    }
    win::KernelHandle token(userToken);
    // The user's own environment, never the system account's.
    TEnvironmentBlock environment(token.Get());
    if (environment.Get() == nullptr) {
        error = GetLastError();
        return started;
    }
    // The program is given both as the application name and, quoted, as the first command-line
    // word. Spaces in its path therefore neither misroute the launch nor shift the arguments.
    std::string commandLine = "\"" + program + "\" " + arguments;
    char desktop[] = "winsta0\\default";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.lpDesktop = desktop;
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION info{};
    // CREATE_UNICODE_ENVIRONMENT matches CreateEnvironmentBlock, which builds a wide-character
    // block.
    const DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED;
    if (!CreateProcessAsUserA(token.Get(), program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags,
                              environment.Get(), nullptr, &startup, &info)) {
        error = GetLastError();
        return started;
    }
    // In the job before it runs a single instruction.
    if (job.Handle() != nullptr) AssignProcessToJobObject(job.Handle(), info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    started.process_.Reset(info.hProcess);
    started.processId_ = info.dwProcessId;
    error = 0;
    return started;
}

bool TSessionProcess::Running() const {
    return process_.Valid() && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

// Returns 0 when there is no process or the query fails. While the process runs, the system
// reports STILL_ACTIVE.
uint32_t TSessionProcess::ExitCode() const {
    DWORD code = 0;
    if (process_.Valid() && !GetExitCodeProcess(process_.Get(), &code)) code = 0;
    return code;
}

void TSessionProcess::Terminate() {
    if (!process_.Valid()) return;
    TerminateProcess(process_.Get(), 0);
    // Ending is not immediate: an installer that removes the file next must
    // find it free.
    WaitForSingleObject(process_.Get(), kTerminateWaitMs);
}

}  // namespace platform
