#include "src/unitService.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "platform/clock.h"
#include "platform/control.h"
#include "platform/eventLog.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/service.h"
#include "platform/session.h"
#include "platform/sharedMemory.h"
#include "platform/threads.h"
#include "platform/userSessions.h"
#include "src/serviceEvents.h"
#include "src/serviceProtocol.h"
#include "src/serviceSessions.h"

namespace {

// A name held by another owner is tried again this often.
constexpr uint32_t kNameRetryMs = 30000;
constexpr uint32_t kNameRetrySeconds = kNameRetryMs / 1000;
// A caller that neither writes its request nor reads its reply in this time
// is cut off, so that the next one is served.
constexpr uint32_t kCallerMostMs = 2000;

void Write(const TServiceEvent& event) {
    const platform::TEventKind kind = event.Level == TEventLevel::Error     ? platform::TEventKind::Error
                                      : event.Level == TEventLevel::Warning ? platform::TEventKind::Warning
                                                                            : platform::TEventKind::Information;
    platform::ReportEventText(kind, event.Id, event.Text);
}

// The control objects and the end request's moment, shared by the pipe's
// thread (which sets them) and the service's (which makes them and clears the end).
class TControl {
public:
    // Makes the objects when they are not held yet; false while a name is refused.
    bool Ensure() {
        platform::TLockGuard guard(lock_);
        if (objects_ != nullptr && objects_->Valid()) return true;
        objects_ = std::make_unique<platform::TControlObjects>(kControlEndName, kControlHoldName);
        if (objects_->Valid()) {
            if (refused_) Write(NamesTakenEvent());
            refused_ = false;
            return true;
        }
        refused_ = true;
        refusedName_ = objects_->RefusedName();
        objects_.reset();
        Write(NameRefusedEvent(refusedName_, kNameRetrySeconds));
        return false;
    }

    TServiceReply Apply(const TServiceRequest& request, uint64_t now) {
        platform::TLockGuard guard(lock_);
        if (objects_ == nullptr) return {TReplyKind::Unavailable, UnavailableReason()};
        if (request.Timed && !objects_->SetHold(request.HoldSeconds)) {
            return {TReplyKind::Unavailable, "the hold cannot be set"};
        }
        if (!objects_->SetEnd()) return {TReplyKind::Unavailable, "the end cannot be requested"};
        endUntil_ = now + kEndRequestMs;
        return {TReplyKind::Done, ""};
    }

    // Clears an end request whose moment is over; the milliseconds until the
    // standing one is over, or UINT32_MAX when none stands.
    uint32_t ClearEndWhenDue(uint64_t now) {
        platform::TLockGuard guard(lock_);
        if (endUntil_ == 0) return UINT32_MAX;
        if (now < endUntil_) return static_cast<uint32_t>(endUntil_ - now);
        if (objects_ != nullptr) objects_->ClearEnd();
        endUntil_ = 0;
        return UINT32_MAX;
    }

private:
    std::string UnavailableReason() const {
        return refused_ ? "the name " + refusedName_ + " is held by another owner"
                        : "the service holds no control objects";
    }

    platform::TLock lock_;
    std::unique_ptr<platform::TControlObjects> objects_;
    bool refused_ = false;
    std::string refusedName_;
    uint64_t endUntil_ = 0;
};

std::string Answer(TControl& control, void* endSet, const std::string& bytes, bool tooLong,
                   const platform::TPipeCaller& pipeCaller) {
    const TCommandCaller caller{pipeCaller.Account, pipeCaller.ProcessId, pipeCaller.Image};
    TServiceRequest request = tooLong ? TServiceRequest{} : ParseServiceRequest(bytes);
    if (tooLong) request.Error = "the request is too long";
    if (!request.Valid) {
        Write(CommandRefusedEvent(caller, request.Error));
        return FormatServiceReply({TReplyKind::Refused, request.Error});
    }
    const TServiceReply reply = control.Apply(request, platform::TickMilliseconds());
    if (reply.Kind == TReplyKind::Done) {
        Write(CommandEvent(caller, request.Timed, request.HoldSeconds));
        platform::SignalEvent(endSet);
    } else {
        Write(CommandRefusedEvent(caller, reply.Reason));
    }
    return FormatServiceReply(reply);
}

// Serves the pipe until the service stops; a pipe name someone else made
// first is refused and tried again later.
void ServePipe(TControl& control, void* stop, void* endSet) {
    bool refusedBefore = false;
    for (;;) {
        platform::TPipeServer server(kServicePipeName);
        if (server.Valid()) {
            if (refusedBefore) Write(NamesTakenEvent());
            const auto answer = [&](const std::string& bytes, bool tooLong, const platform::TPipeCaller& caller) {
                return Answer(control, endSet, bytes, tooLong, caller);
            };
            while (server.ServeOne(stop, kServiceRequestMost, kCallerMostMs, answer)) {
            }
            return;
        }
        refusedBefore = true;
        Write(NameRefusedEvent(std::string("\\\\.\\pipe\\") + kServicePipeName, kNameRetrySeconds));
        if (platform::WaitForAny(&stop, 1, kNameRetryMs) == 0) return;
    }
}

// A watcher in each session, started again when it dies.
struct TWatcher {
    platform::TSessionProcess Process;
    uint64_t LastStart = 0;
    uint64_t NextStart = kNeverAgain;
    bool Started = false;
};

class TWatchers {
public:
    explicit TWatchers(std::string program) : program_(std::move(program)) {}

    void StartIn(uint32_t session, uint64_t now) {
        TWatcher& watcher = watchers_[session];
        if (watcher.Process.Valid() && watcher.Process.ExitCode() == kStillRunning) return;
        uint32_t error = 0;
        watcher.Process = platform::TSessionProcess::Start(session, program_, "/w", error);
        watcher.LastStart = now;
        watcher.NextStart = kNeverAgain;
        if (!watcher.Process.Valid()) {
            Write(WatcherStartFailedEvent(session, error));
            // Nobody logged on there: the next logon brings it back.
            if (NoUserInSession(error)) {
                watchers_.erase(session);
            } else {
                watcher.NextStart = now + kWatcherRestartMs;
            }
            return;
        }
        Write(WatcherStartedEvent(session, watcher.Process.ProcessId(), watcher.Started));
        watcher.Started = true;
    }

    // Notes the watchers that ended and starts again those whose time came.
    void Look(uint64_t now) {
        std::vector<uint32_t> due;
        for (auto& [session, watcher] : watchers_) {
            if (watcher.Process.Valid()) {
                const uint32_t code = watcher.Process.ExitCode();
                if (code == kStillRunning) continue;
                watcher.Process = platform::TSessionProcess();
                watcher.NextStart = NextWatcherStart(watcher.LastStart, code, now);
            }
            if (watcher.NextStart <= now) due.push_back(session);
        }
        for (uint32_t session : due) StartIn(session, now);
    }

    uint32_t MsUntilNextStart(uint64_t now) const {
        uint64_t next = kNeverAgain;
        for (const auto& entry : watchers_) {
            if (!entry.second.Process.Valid()) next = std::min(next, entry.second.NextStart);
        }
        if (next == kNeverAgain) return UINT32_MAX;
        return next <= now ? 0 : static_cast<uint32_t>(std::min<uint64_t>(next - now, UINT32_MAX - 1));
    }

    std::vector<void*> Handles() const {
        std::vector<void*> handles;
        for (const auto& entry : watchers_) {
            if (entry.second.Process.Valid()) handles.push_back(entry.second.Process.Handle());
        }
        return handles;
    }

    void StopAll() {
        for (auto& entry : watchers_) entry.second.Process.Terminate();
        watchers_.clear();
    }

private:
    static constexpr uint32_t kStillRunning = 259;
    std::string program_;
    std::map<uint32_t, TWatcher> watchers_;
};

std::vector<TSessionEntry> ListedSessions() {
    std::vector<TSessionEntry> listed;
    for (const platform::TListedSession& session : platform::ListSessions()) {
        if (session.State < 0 || session.State > static_cast<int32_t>(TSessionState::Init)) continue;
        listed.push_back({session.Id, static_cast<TSessionState>(session.State)});
    }
    return listed;
}

uint32_t ServiceBody(platform::TServiceHost& host) {
    Write(ServiceStartedEvent());
    platform::RestartServiceOnFailure(kServiceName);
    TControl control;
    platform::TEvent endSet;
    void* const stop = host.StopEvent();
    void* const endWake = endSet.Get();
    auto pipe = std::make_unique<platform::TThread>([&control, stop, endWake] { ServePipe(control, stop, endWake); });

    TWatchers watchers(platform::OwnModulePath());
    uint64_t now = platform::TickMilliseconds();
    bool held = control.Ensure();
    uint64_t nextNameTry = held ? kNeverAgain : now + kNameRetryMs;
    for (uint32_t session : SessionsForWatchers(ListedSessions(), platform::ActiveConsoleSession())) {
        watchers.StartIn(session, now);
    }
    for (;;) {
        now = platform::TickMilliseconds();
        if (now >= nextNameTry) {
            held = control.Ensure();
            nextNameTry = held ? kNeverAgain : now + kNameRetryMs;
        }
        watchers.Look(now);
        uint32_t wait = std::min(control.ClearEndWhenDue(now), watchers.MsUntilNextStart(now));
        if (nextNameTry != kNeverAgain) wait = std::min<uint32_t>(wait, static_cast<uint32_t>(nextNameTry - now));
        std::vector<void*> handles = {stop, host.SessionEvent(), endSet.Get()};
        const std::vector<void*> running = watchers.Handles();
        handles.insert(handles.end(), running.begin(), running.end());
        const int32_t woken = platform::WaitForAny(handles.data(), static_cast<uint32_t>(handles.size()),
                                                   wait == UINT32_MAX ? platform::kWaitForever : wait);
        if (woken == 0) break;
        if (woken == 1) {
            for (uint32_t session : host.TakeSessions()) watchers.StartIn(session, platform::TickMilliseconds());
        }
    }
    watchers.StopAll();
    pipe.reset();
    // An end request standing at the stop goes with the service's handles.
    control.ClearEndWhenDue(UINT64_MAX);
    Write(ServiceStoppedEvent());
    return 0;
}

}  // namespace

int RunService() {
    if (platform::TServiceHost::Run(kServiceName, ServiceBody)) return 0;
    platform::WriteToCaller("kestrane.exe /v: the Kestrane Workstation service is started by the service manager.\r\n");
    return 2;
}
