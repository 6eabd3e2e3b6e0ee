// The users' sessions as the service sees them, and starting a program in
// one of them as its user, on the user's own desktop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/handleHolder.h"

namespace platform {

struct TListedSession {
    uint32_t Id = 0;
    int32_t State = 0;  // WTS_CONNECTSTATE_CLASS
};
std::vector<TListedSession> ListSessions();
// The session at the physical console, 0xFFFFFFFF when there is none.
uint32_t ActiveConsoleSession();

// The processes the service starts: they end when the job's last handle
// closes, so a service that stops or dies leaves none running. Processes
// they start themselves (the bands) are not in it.
class TProcessJob {
public:
    TProcessJob();
    void* Handle() const { return job_.Get(); }

private:
    THandleHolder job_;
};

class TSessionProcess {
public:
    TSessionProcess() = default;
    // Runs program with arguments in the session as its logged-on user on
    // winsta0\default, in the job; an invalid object (error set) when it cannot.
    static TSessionProcess Start(uint32_t session, const std::string& program, const std::string& arguments,
                                 const TProcessJob& job, uint32_t& error);
    bool Valid() const { return process_.Valid(); }
    void* Handle() const { return process_.Get(); }
    uint32_t ProcessId() const { return processId_; }
    // Decided by the process handle, never by an exit code anyone may choose.
    bool Running() const;
    // The exit code of an ended process.
    uint32_t ExitCode() const;
    // Ends the process and waits (a few seconds at most) until it has ended.
    void Terminate();

private:
    THandleHolder process_;
    uint32_t processId_ = 0;
};

}  // namespace platform
