// This program as a Windows service: the service manager's side of it, and
// finding the running service's process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/handleHolder.h"
#include "platform/threads.h"

namespace platform {

class TServiceHost {
public:
    // Hands this process to the service manager and calls run on the
    // service's thread, reporting the service running before and stopped
    // after. False when the service manager did not start this process.
    static bool Run(const std::string& name, const std::function<uint32_t(TServiceHost&)>& run);

    // Set by a stop, or by the machine's shutdown.
    void* StopEvent() const { return stop_.Get(); }
    // Set when a session was logged on, connected or logged off;
    // TakeSessionChanges says which.
    void* SessionEvent() const { return session_.Get(); }
    struct TSessionChange {
        uint32_t Session = 0;
        bool LoggedOff = false;
    };
    std::vector<TSessionChange> TakeSessionChanges();

    // Called from the service manager's thread.
    void OnStop();
    void OnSession(const TSessionChange& change);

private:
    TServiceHost();
    THandleHolder stop_;
    THandleHolder session_;
    TLock lock_;
    std::vector<TSessionChange> sessions_;
};

// The process id of the running service, 0 when it does not run.
uint32_t ServiceProcessId(const std::string& name);
// Asks the service manager to start the service again after a failure.
void RestartServiceOnFailure(const std::string& name);

}  // namespace platform
