// What the service writes to the Application event log: one event id for
// each kind of entry, and its text. The message file's entries all read "%1",
// so the text here is what an administrator sees.
#pragma once

#include <cstdint>
#include <string>

enum class TEventLevel { Information, Warning, Error };

struct TServiceEvent {
    uint32_t Id = 0;
    TEventLevel Level = TEventLevel::Information;
    std::string Text;
};

TServiceEvent ServiceStartedEvent();
TServiceEvent ServiceStoppedEvent();
// A control object's name is held by another owner: not used, tried again later.
TServiceEvent NameRefusedEvent(const std::string& objectName, uint32_t retrySeconds);
TServiceEvent NamesTakenEvent();
// A command taken from the pipe, from account (DOMAIN\user) in process (id, image).
struct TCommandCaller {
    std::string Account;
    uint32_t ProcessId = 0;
    std::string Image;
};
TServiceEvent CommandEvent(const TCommandCaller& caller, bool timed, uint32_t holdSeconds);
// alsoRefused: the refusals not written since the last one written.
TServiceEvent CommandRefusedEvent(const TCommandCaller& caller, const std::string& why, uint32_t alsoRefused);
TServiceEvent WatcherStartedEvent(uint32_t session, uint32_t processId, bool restart);
TServiceEvent WatcherStartFailedEvent(uint32_t session, uint32_t error);
// Id 9, a band the watcher ended, is the watcher's own entry (kEventBandEndedByWatcher).

// Refusals are written at most once in this time, with the count of those
// not written: a caller writing junk to the pipe cannot fill the log.
constexpr uint64_t kRefusalEventEveryMs = 10000;

class TRefusalThrottle {
public:
    // Whether a refusal now is written; when not, it is counted.
    bool Allow(uint64_t now);
    // The refusals counted since the last one written (and counts afresh).
    uint32_t TakeSuppressed();

private:
    bool written_ = false;
    uint64_t lastWritten_ = 0;
    uint32_t suppressed_ = 0;
};
