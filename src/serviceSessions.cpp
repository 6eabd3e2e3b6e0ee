/*
 * Picks the sessions that get a watcher and schedules a watcher's next start. Sessions with a user
 * come first, in list order and without duplicates, then the console session.
 */
#include "src/serviceSessions.h"

#include <algorithm>

namespace {

bool HasUser(TSessionState state) {
    return state == TSessionState::Active || state == TSessionState::Connected || state == TSessionState::Disconnected;
}

void AddOnce(std::vector<uint32_t>& sessions, uint32_t id) {
    // Skipping kNoConsoleSession here lets the caller pass the console id unchecked.
    if (id == 0 || id == kNoConsoleSession) return;
    if (std::find(sessions.begin(), sessions.end(), id) == sessions.end()) sessions.push_back(id);
}

}  // namespace

std::vector<uint32_t> SessionsForWatchers(const std::vector<TSessionEntry>& listed, uint32_t activeConsole) {
    std::vector<uint32_t> sessions;
    for (const TSessionEntry& entry : listed) {
        if (HasUser(entry.State)) AddOnce(sessions, entry.Id);
    }
    AddOnce(sessions, activeConsole);
    return sessions;
}

uint64_t NextWatcherStart(uint64_t lastStart, uint32_t exitCode, uint64_t now) {
    // Example: started at 1000 and ended with 0 at 3000, 2000 < 5000 means it stood aside. Ended
    // with 4 at 70000, max(70000, 61000) lets it start at once.
    if (exitCode == kWatcherStoodAsideExit && now - lastStart < kWatcherStandsAsideWithinMs) return kNeverAgain;
    return std::max(now, lastStart + kWatcherRestartMs);
}

bool NoUserInSession(uint32_t startError) {
    // ERROR_NO_TOKEN, ERROR_CTX_WINSTATION_NOT_FOUND: what WTSQueryUserToken
    // says of a session without a user.
    return startError == 1008 || startError == 7022;
}
