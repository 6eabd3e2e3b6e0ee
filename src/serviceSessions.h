// Which sessions get a watcher from the service, and when a watcher that
// ended is started again.
#pragma once

#include <cstdint>
#include <vector>

// The states Windows reports a session in (WTS_CONNECTSTATE_CLASS order).
enum class TSessionState { Active, Connected, ConnectQuery, Shadow, Disconnected, Idle, Listen, Reset, Down, Init };

struct TSessionEntry {
    uint32_t Id = 0;
    TSessionState State = TSessionState::Active;
};

constexpr uint32_t kNoConsoleSession = 0xFFFFFFFFu;
// The least time between two starts of a watcher in one session.
constexpr uint64_t kWatcherRestartMs = 60000;
// The exit code of a watcher that found its program file replaced: the
// service starts the new one, at once when the old one ran a minute.
constexpr uint32_t kWatcherFileReplacedExit = 4;

// The sessions a user is logged on to (active, connected or disconnected),
// never session 0 (services only) and never a listener; the active console
// session is added when the list lacks it (Wine lists no sessions at all).
// Each session once, in the order found.
std::vector<uint32_t> SessionsForWatchers(const std::vector<TSessionEntry>& listed, uint32_t activeConsole);

// A watcher that finds another one in its session stands aside at once with
// exit code 0. Ended with 0 later than this after its start, it did not
// stand aside: it was ended (a user may end their own watcher with any code).
constexpr uint32_t kWatcherStoodAsideExit = 0;
constexpr uint64_t kWatcherStandsAsideWithinMs = 5000;
constexpr uint64_t kNeverAgain = UINT64_MAX;

// A watcher that could not start with this error is not tried again before
// the session's next logon (nobody is logged on there); after any other
// error it is tried again at the restart interval.
bool NoUserInSession(uint32_t startError);

// When a watcher that ended (with exitCode) may start again, given when the
// last one in that session started: at most once a minute, whatever code it
// ended with; kNeverAgain when it stood aside for another watcher of the
// session.
uint64_t NextWatcherStart(uint64_t lastStart, uint32_t exitCode, uint64_t now);
