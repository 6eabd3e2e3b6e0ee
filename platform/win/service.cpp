/*
 * Runs the program as a Windows service and sets how the service manager recovers it from
 * failures. TServiceHost::Run stores the name, the body and a local host in the file-wide Running
 * state, then blocks in the service control dispatcher. The dispatcher calls ServiceMain, which
 * registers OnControl, reports running, runs the body on its own thread and reports stopped with
 * the body's exit code. OnControl turns stop, shutdown and session-change controls into calls on
 * the host, which sets events and queues session changes under a lock for the body to take.
 * ServiceProcessId and RestartServiceOnFailure work on an installed service through short-lived
 * service manager handles.
 */
#include <windows.h>
#include <wtsapi32.h>

#include <utility>

#include "platform/service.h"

namespace platform {

namespace {

// Delays of the service manager's restarts after the first, second and later failures.
constexpr DWORD kRestartDelaysMs[] = {5000, 30000, 60000};
// A day without a failure counts the failures afresh.
constexpr DWORD kFailureCountResetSeconds = 86400;

// A service manager handle, closed when it goes.
class TServiceHandle {
public:
    explicit TServiceHandle(SC_HANDLE handle) : handle_(handle) {}
    ~TServiceHandle() {
        if (handle_ != nullptr) CloseServiceHandle(handle_);
    }
    TServiceHandle(const TServiceHandle&) = delete;
    TServiceHandle& operator=(const TServiceHandle&) = delete;
    SC_HANDLE Get() const { return handle_; }

private:
    SC_HANDLE handle_;
};

// Shared by Run and the dispatcher's callbacks, because ServiceMain receives no context of its
// own. The pointers address Run's arguments and local host, so they are valid only while
// StartServiceCtrlDispatcherA blocks.
struct TRunState {
    const std::string* Name = nullptr;
    const std::function<uint32_t(TServiceHost&)>* Body = nullptr;
    TServiceHost* Host = nullptr;
    SERVICE_STATUS_HANDLE Status = nullptr;
};
TRunState Running;

// checkPoint is static, so pending reports keep rising over the process's life: two STOP_PENDING
// reports carry 1 and then 2. RUNNING and STOPPED send 0 and no wait hint. Controls are accepted
// only while running. A nonzero body exit code is sent as a service-specific error.
void Report(DWORD state, DWORD exitCode) {
    static DWORD checkPoint = 0;
    SERVICE_STATUS status{};
    // A pending state counts its steps; a settled one has none.
    status.dwCheckPoint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : ++checkPoint;
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted =
        state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_SESSIONCHANGE : 0;
    status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = exitCode;
    status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 10000;
    SetServiceStatus(Running.Status, &status);
}

// Runs on the dispatcher's thread, with context being the host passed at registration. Stop and
// shutdown report STOP_PENDING before signalling, so the manager sees progress while the body
// winds down; only the body's return ends the service.
DWORD WINAPI OnControl(DWORD control, DWORD eventType, void* eventData, void* context) {
    auto* host = static_cast<TServiceHost*>(context);
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            Report(SERVICE_STOP_PENDING, 0);
            host->OnStop();
            return NO_ERROR;
        case SERVICE_CONTROL_SESSIONCHANGE:
            if (eventData == nullptr) return NO_ERROR;
            // Only logon, console or remote connect, and logoff reach the host, and the flag is
            // true for logoff alone. Other session events, such as lock, are acknowledged and
            // dropped.
            if (eventType == WTS_SESSION_LOGON || eventType == WTS_CONSOLE_CONNECT || eventType == WTS_REMOTE_CONNECT ||
                eventType == WTS_SESSION_LOGOFF) {
                host->OnSession(
                    {static_cast<WTSSESSION_NOTIFICATION*>(eventData)->dwSessionId, eventType == WTS_SESSION_LOGOFF});
            }
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE: return NO_ERROR;
        default: return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

// If registration fails, nothing is reported and the dispatcher returns in Run. Otherwise the body
// runs here until it returns; OnStop only sets the stop event.
void WINAPI ServiceMain(DWORD, char**) {
    Running.Status = RegisterServiceCtrlHandlerExA(Running.Name->c_str(), OnControl, Running.Host);
    if (Running.Status == nullptr) return;
    Report(SERVICE_RUNNING, 0);
    const uint32_t exitCode = (*Running.Body)(*Running.Host);
    Report(SERVICE_STOPPED, exitCode);
}

}  // namespace

// The stop event is manual-reset, so once set it stays signalled for every later wait. The session
// event is auto-reset, so it wakes one wait per signal.
TServiceHost::TServiceHost()
    : stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), session_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

// Returns false if either event could not be created or the dispatcher could not start, for
// example when the service manager did not launch the program. Running is cleared afterwards so
// that no pointer to Run's locals is left behind.
bool TServiceHost::Run(const std::string& name, const std::function<uint32_t(TServiceHost&)>& run) {
    TServiceHost host;
    if (!host.stop_.Valid() || !host.session_.Valid()) return false;
    Running = TRunState{&name, &run, &host, nullptr};
    SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(name.c_str()), ServiceMain}, {nullptr, nullptr}};
    const bool ran = StartServiceCtrlDispatcherA(table) != FALSE;
    Running = TRunState{};
    return ran;
}

std::vector<TServiceHost::TSessionChange> TServiceHost::TakeSessionChanges() {
    TLockGuard guard(lock_);
    // Swaps the queue out under the lock, so a change queued afterwards goes into the fresh vector
    // and none is taken twice.
    return std::exchange(sessions_, {});
}

void TServiceHost::OnStop() { SetEvent(stop_.Get()); }

// The change is queued before the event is set, so a waiter woken by the event already finds it.
void TServiceHost::OnSession(const TSessionChange& change) {
    {
        TLockGuard guard(lock_);
        sessions_.push_back(change);
    }
    SetEvent(session_.Get());
}

// Returns 0 when the manager or the service cannot be opened, when the query fails, or when the
// service is not running.
uint32_t ServiceProcessId(const std::string& name) {
    TServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.Get() == nullptr) return 0;
    TServiceHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_QUERY_STATUS));
    if (service.Get() == nullptr) return 0;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service.Get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof(status),
                              &needed)) {
        return 0;
    }
    return status.dwCurrentState == SERVICE_RUNNING ? status.dwProcessId : 0;
}

// Each failing step either returns quietly or is ignored, and the service then keeps its earlier
// recovery settings. SERVICE_START access is needed to set restart actions.
void RestartServiceOnFailure(const std::string& name) {
    TServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.Get() == nullptr) return;
    TServiceHandle service(OpenServiceA(manager.Get(), name.c_str(), SERVICE_CHANGE_CONFIG | SERVICE_START));
    if (service.Get() == nullptr) return;
    // One restart action per delay. For example, a second failure within the reset period restarts
    // the service after 30000 ms.
    SC_ACTION actions[std::size(kRestartDelaysMs)];
    for (size_t i = 0; i < std::size(kRestartDelaysMs); ++i) actions[i] = {SC_ACTION_RESTART, kRestartDelaysMs[i]};
    SERVICE_FAILURE_ACTIONSA failure{};
    failure.dwResetPeriod = kFailureCountResetSeconds;
    failure.cActions = static_cast<DWORD>(std::size(actions));
    failure.lpsaActions = actions;
    ChangeServiceConfig2A(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
    // An exit with an error code counts as a failure too, not only a crash.
    SERVICE_FAILURE_ACTIONS_FLAG flag{TRUE};
    ChangeServiceConfig2A(service.Get(), SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag);
}

}  // namespace platform
