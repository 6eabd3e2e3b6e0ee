/*
 * Builds the service's event log entries, each an id, a level and a message text, with one
 * function per event. Each function always uses the same id, from 1 to 8. TRefusalThrottle lets
 * one refusal entry through per kRefusalEventEveryMs and counts the ones it holds back. The caller
 * can take that count with TakeSuppressed and pass it to CommandRefusedEvent, so the next entry
 * that gets through reports the refusals held back.
 */
#include "src/serviceEvents.h"

#include <utility>

namespace {

// An empty account or image falls back to placeholder text, giving for example "an unknown account
// (process 42, an unknown program)".
std::string CallerText(const TCommandCaller& caller) {
    const std::string account = caller.Account.empty() ? "an unknown account" : caller.Account;
    const std::string image = caller.Image.empty() ? "an unknown program" : caller.Image;
    return account + " (process " + std::to_string(caller.ProcessId) + ", " + image + ")";
}

}  // namespace

TServiceEvent ServiceStartedEvent() {
    return {1, TEventLevel::Information, "The Kestrane Workstation service started."};
}

TServiceEvent ServiceStoppedEvent() {
    return {2, TEventLevel::Information, "The Kestrane Workstation service stopped."};
}

TServiceEvent NameRefusedEvent(const std::string& objectName, uint32_t retrySeconds) {
    return {3, TEventLevel::Error,
            "The name " + objectName +
                " is held by another owner: the service does not use it, and the control system's command "
                "cannot end the band until it is free. Trying again in " +
                std::to_string(retrySeconds) + " seconds."};
}

TServiceEvent NamesTakenEvent() {
    return {4, TEventLevel::Information, "The service holds the band's control objects; the command works again."};
}

TServiceEvent CommandEvent(const TCommandCaller& caller, bool timed, uint32_t holdSeconds) {
    std::string text = "End of the band requested by " + CallerText(caller) + "; ";
    // An untimed hold lasts one idle period, so holdSeconds is left out of the text.
    text += timed ? "no band for " + std::to_string(holdSeconds) + " seconds." : "no band for one idle period.";
    return {5, TEventLevel::Information, text};
}

TServiceEvent CommandRefusedEvent(const TCommandCaller& caller, const std::string& why, uint32_t alsoRefused) {
    std::string text = "A request from " + CallerText(caller) + " was refused: " + why + ".";
    // The extra sentence appears only when some refusals were held back.
    if (alsoRefused > 0)
        text.append(" ").append(std::to_string(alsoRefused)).append(" more refused since the last entry.");
    return {6, TEventLevel::Warning, text};
}

TServiceEvent WatcherStartedEvent(uint32_t session, uint32_t processId, bool restart) {
    return {7, TEventLevel::Information,
            std::string(restart ? "The watcher was started again" : "The watcher was started") + " in session " +
                std::to_string(session) + " (process " + std::to_string(processId) + ")."};
}

TServiceEvent WatcherStartFailedEvent(uint32_t session, uint32_t error) {
    return {8, TEventLevel::Warning,
            "The watcher could not be started in session " + std::to_string(session) + " (error " +
                std::to_string(error) + ")."};
}

bool TRefusalThrottle::Allow(uint64_t now) {
    // Until one entry has been allowed, the time test is skipped; after that, a call within
    // kRefusalEventEveryMs of the last allowed one is counted and refused. The difference is
    // unsigned, so a now earlier than lastWritten_ wraps to a large value and is allowed.
    if (written_ && now - lastWritten_ < kRefusalEventEveryMs) {
        ++suppressed_;
        return false;
    }
    written_ = true;
    lastWritten_ = now;
    return true;
}

// Returns the count and resets it to zero in one step, so each held-back refusal is reported once.
uint32_t TRefusalThrottle::TakeSuppressed() { return std::exchange(suppressed_, 0u); }
