#include "src/unitService.h"

#include <algorithm>
#include <functional>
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

// Entries from the pipe's thread, written by the service's own thread: a
// slow event log or a slow account lookup never holds a caller, the end
// request or the pipe. Each is made when written.
class TEventQueue {
public:
    explicit TEventQueue(void* wake) : wake_(wake) {}
    void Push(std::function<TServiceEvent()> make) {
        {
            platform::TLockGuard guard(lock_);
            pending_.push_back(std::move(make));
        }
        platform::SignalEvent(wake_);
    }
    void WriteAll() {
        std::vector<std::function<TServiceEvent()>> pending;
        {
            platform::TLockGuard guard(lock_);
            pending.swap(pending_);
        }
        for (const auto& make : pending) Write(make());
    }

private:
    void* wake_;
    platform::TLock lock_;
    std::vector<std::function<TServiceEvent()>> pending_;
};

TCommandCaller NamedCaller(const platform::TPipeCaller& caller) {
    return {caller.Sid.empty() ? std::string() : platform::AccountName(caller.Sid), caller.ProcessId, caller.Image};
}

std::string Answer(TControl& control, TEventQueue& events, TRefusalThrottle& refusals, void* wake,
                   const std::string& bytes, bool tooLong, const platform::TPipeCaller& caller) {
    TServiceRequest request = tooLong ? TServiceRequest{} : ParseServiceRequest(bytes);
    if (tooLong) request.Error = "the request is too long";
    const TServiceReply reply = request.Valid ? control.Apply(request, platform::TickMilliseconds())
                                              : TServiceReply{TReplyKind::Refused, request.Error};
    if (reply.Kind == TReplyKind::Done) {
        // The end stands from now: the service's thread clears it in time.
        platform::SignalEvent(wake);
        events.Push([=] { return CommandEvent(NamedCaller(caller), request.Timed, request.HoldSeconds); });
    } else if (refusals.Allow(platform::TickMilliseconds())) {
        const uint32_t also = refusals.TakeSuppressed();
        events.Push([=] { return CommandRefusedEvent(NamedCaller(caller), reply.Reason, also); });
    }
    return FormatServiceReply(reply);
}

// Serves the pipe until the service stops; a pipe name someone else made
// first is refused and tried again later.
void ServePipe(TControl& control, TEventQueue& events, void* stop, void* wake) {
    TRefusalThrottle refusals;
    bool refusedBefore = false;
    for (;;) {
        try {
            platform::TPipeServer server(kServicePipeName);
            if (server.Valid()) {
                if (refusedBefore) events.Push([] { return NamesTakenEvent(); });
                refusedBefore = false;
                const auto answer = [&](const std::string& bytes, bool tooLong, const platform::TPipeCaller& caller) {
                    return Answer(control, events, refusals, wake, bytes, tooLong, caller);
                };
                while (server.ServeOne(stop, kServiceRequestMost, kCallerMostMs, answer)) {
                }
                return;
            }
            refusedBefore = true;
            events.Push(
                [] { return NameRefusedEvent(std::string("\\\\.\\pipe\\") + kServicePipeName, kNameRetrySeconds); });
        } catch (const std::exception&) {
            // Out of memory or the like in one call: the pipe is made afresh
            // after the pause, and the service goes on.
        }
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
        if (watcher.Process.Running()) return;
        uint32_t error = 0;
        watcher.Process = platform::TSessionProcess::Start(session, program_, "/w", job_, error);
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
                if (watcher.Process.Running()) continue;
                const uint32_t code = watcher.Process.ExitCode();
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

    // A session logged off: its watcher went with it, and none starts there
    // before the next logon.
    void Forget(uint32_t session) {
        const auto found = watchers_.find(session);
        if (found == watchers_.end()) return;
        found->second.Process.Terminate();
        watchers_.erase(found);
    }

    void StopAll() {
        for (auto& entry : watchers_) entry.second.Process.Terminate();
        watchers_.clear();
    }

private:
    platform::TProcessJob job_;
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
    platform::TEvent wake;
    TEventQueue events(wake.Get());
    void* const stop = host.StopEvent();
    void* const wakeHandle = wake.Get();
    auto pipe = std::make_unique<platform::TThread>(
        [&control, &events, stop, wakeHandle] { ServePipe(control, events, stop, wakeHandle); });

    TWatchers watchers(platform::OwnModulePath());
    uint64_t now = platform::TickMilliseconds();
    bool held = control.Ensure();
    uint64_t nextNameTry = held ? kNeverAgain : now + kNameRetryMs;
    for (uint32_t session : SessionsForWatchers(ListedSessions(), platform::ActiveConsoleSession())) {
        watchers.StartIn(session, now);
    }
    for (;;) {
        now = platform::TickMilliseconds();
        events.WriteAll();
        if (now >= nextNameTry) {
            held = control.Ensure();
            nextNameTry = held ? kNeverAgain : now + kNameRetryMs;
        }
        watchers.Look(now);
        uint32_t wait = std::min(control.ClearEndWhenDue(now), watchers.MsUntilNextStart(now));
        if (nextNameTry != kNeverAgain) wait = std::min<uint32_t>(wait, static_cast<uint32_t>(nextNameTry - now));
        std::vector<void*> handles = {stop, host.SessionEvent(), wakeHandle};
        const std::vector<void*> running = watchers.Handles();
        handles.insert(handles.end(), running.begin(), running.end());
        const int32_t woken = platform::WaitForAny(handles.data(), static_cast<uint32_t>(handles.size()),
                                                   wait == UINT32_MAX ? platform::kWaitForever : wait);
        if (woken == 0) break;
        if (woken == 1) {
            for (const platform::TServiceHost::TSessionChange& change : host.TakeSessionChanges()) {
                if (change.LoggedOff) {
                    watchers.Forget(change.Session);
                } else {
                    watchers.StartIn(change.Session, platform::TickMilliseconds());
                }
            }
        }
    }
    watchers.StopAll();
    pipe.reset();
    events.WriteAll();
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
