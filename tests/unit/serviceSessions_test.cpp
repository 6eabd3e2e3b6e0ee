/*
 * Checks the service's decision helpers and event builders without running a service. It covers
 * which sessions get a watcher, when a watcher that ended may start again, and which exit codes
 * mean no user is in a session. It also covers the id, level and wording of each event-log entry,
 * and the throttle on logged refusals. Every input is fixed, including times in milliseconds, so
 * no test depends on the clock or the real session list.
 */
#include "src/serviceSessions.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/serviceEvents.h"

namespace {

using S = TSessionState;

// Session 0 and states without a user are dropped, while Active, Connected and Disconnected
// sessions keep one watcher each. The console is appended after the listed sessions unless it is
// kNoConsoleSession or 0, as the row listing session 3 shows. A session listed twice, or the
// console already listed, appears only once.
TEST(ServiceSessions, AWatcherForEverySessionWithAUserAndTheConsole) {
    struct Case {
        const char* what;
        std::vector<TSessionEntry> listed;
        uint32_t console;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"Wine lists none: the console alone", {}, 1, {1}},
        {"no console and none listed", {}, kNoConsoleSession, {}},
        {"session 0 is the services' own", {{0, S::Disconnected}, {1, S::Active}}, 1, {1}},
        {"console 0 counts for nothing", {}, 0, {}},
        {"a remote session and the console",
         {{0, S::Disconnected}, {1, S::Active}, {2, S::Active}, {65536, S::Listen}},
         1,
         {1, 2}},
        {"a disconnected user keeps a watcher", {{3, S::Disconnected}}, 1, {3, 1}},
        {"connected before the logon completes", {{4, S::Connected}}, kNoConsoleSession, {4}},
        {"states without a user",
         {{5, S::Idle}, {6, S::Down}, {7, S::Init}, {8, S::Reset}, {9, S::Shadow}},
         kNoConsoleSession,
         {}},
        {"the console once even when listed", {{1, S::Active}, {1, S::Active}}, 1, {1}},
    };
    for (const Case& c : cases) EXPECT_EQ(SessionsForWatchers(c.listed, c.console), c.expected) << c.what;
}

// A watcher started at 1000 that ends at 2000 may start again at 61000, its start plus 60000. One
// that ends later may start at once, as the 500000 row shows. kWatcherStoodAsideExit means never
// again only when it comes soon after the start; at 30000 the same code waits like any other exit.
// kWatcherFileReplacedExit gets no shortcut either.
TEST(ServiceSessions, AWatcherStartsAgainAtMostOnceAMinuteWhateverItsExitCode) {
    struct Case {
        uint64_t lastStart;
        uint32_t exitCode;
        uint64_t now;
        uint64_t expected;
    };
    const Case cases[] = {
        {1000, 1, 2000, 61000},                             // died a second after its start
        {1000, 3, 61000, 61000},                            // exactly a minute later
        {1000, kWatcherStoodAsideExit, 2000, kNeverAgain},  // another watcher runs there
        {1000, kWatcherStoodAsideExit, 30000, 61000},       // ended with 0 after a while: not standing aside
        {1000, 1, 500000, 500000},                          // long after: at once
        {1000, kWatcherFileReplacedExit, 90000, 90000},     // the new file, after a minute's run: at once
        {1000, kWatcherFileReplacedExit, 2000, 61000},      // ... but no faster than any other
        {0, 259, 0, 60000},                                 // killed at the service's own start
    };
    // NoUserInSession must accept codes 1008 and 7022 and reject 2 and 5; only these four codes
    // are checked.
    EXPECT_TRUE(NoUserInSession(1008));
    EXPECT_TRUE(NoUserInSession(7022));
    EXPECT_FALSE(NoUserInSession(2));  // the file missing for a moment during an upgrade
    EXPECT_FALSE(NoUserInSession(5));
    for (const Case& c : cases) {
        EXPECT_EQ(NextWatcherStart(c.lastStart, c.exitCode, c.now), c.expected) << c.lastStart << " " << c.exitCode;
    }
}

// The loop ties each event's id to its position in the array, so the array must list the kinds in
// id order, 1 to 8, and every text must be non-empty.
TEST(ServiceEvents, EachKindHasItsOwnIdAndSaysWhoAndWhat) {
    const TCommandCaller caller{"STATION\\dcs", 4242, "C:\\DCS\\runtime32.exe"};
    const TServiceEvent events[] = {
        ServiceStartedEvent(),
        ServiceStoppedEvent(),
        NameRefusedEvent("Global\\Varnel.KestraneWorkstation.v2.End", 30),
        NamesTakenEvent(),
        CommandEvent(caller, true, 600),
        CommandRefusedEvent(caller, "the hold is longer than 86400 seconds", 0),
        WatcherStartedEvent(2, 77, true),
        WatcherStartFailedEvent(3, 1314),
    };
    for (size_t i = 0; i < std::size(events); ++i) {
        EXPECT_EQ(events[i].Id, i + 1) << events[i].Text;
        EXPECT_FALSE(events[i].Text.empty());
    }
    // events[2] is the refused-name event: its text must name the object and the wait in seconds,
    // and it is logged at error level.
    EXPECT_NE(events[2].Text.find("Global\\Varnel.KestraneWorkstation.v2.End"), std::string::npos);
    EXPECT_NE(events[2].Text.find("30 seconds"), std::string::npos);
    EXPECT_EQ(events[2].Level, TEventLevel::Error);
    // The command event must name the account, process id, executable and hold length. The next
    // two checks cover an untimed hold, which reads as one idle period, and an empty caller, which
    // reads as an unknown account.
    for (const char* fact : {"STATION\\dcs", "4242", "runtime32.exe", "600 seconds"}) {
        EXPECT_NE(events[4].Text.find(fact), std::string::npos) << fact;
    }
    EXPECT_NE(CommandEvent(caller, false, 0).Text.find("one idle period"), std::string::npos);
    EXPECT_NE(CommandEvent({}, false, 0).Text.find("unknown account"), std::string::npos);
    // The third argument chooses between "started again" and "started" in the watcher text.
    EXPECT_NE(events[6].Text.find("started again in session 2"), std::string::npos);
    EXPECT_NE(WatcherStartedEvent(1, 5, false).Text.find("started in session 1"), std::string::npos);
}

// Allow returns true for the first refusal, then false until 10000 ms have passed since the last
// written one. The calls at 5001, 9000 and 14999 are counted, and TakeSuppressed hands back those
// three at 15000. A second call at 15000 is suppressed. At 40000 the count is 1, which shows that
// taking the count also resets it.
TEST(ServiceEvents, RefusalsAreWrittenAtMostOnceInTenSecondsWithTheCountOfTheRest) {
    TRefusalThrottle throttle;
    struct Step {
        uint64_t now;
        bool written;
        uint32_t suppressedBefore;  // counted when written
    };
    const Step steps[] = {
        {5000, true, 0},  {5001, false, 0},  {9000, false, 0}, {14999, false, 0},
        {15000, true, 3}, {15000, false, 0}, {40000, true, 1},
    };
    for (const Step& step : steps) {
        const bool written = throttle.Allow(step.now);
        EXPECT_EQ(written, step.written) << step.now;
        if (written) EXPECT_EQ(throttle.TakeSuppressed(), step.suppressedBefore) << step.now;
    }
    // The suppressed count given to CommandRefusedEvent appears as "N more refused" only when it
    // is nonzero.
    const TCommandCaller caller{"S-1-5-21-1-2-3-1001", 7, ""};
    EXPECT_NE(CommandRefusedEvent(caller, "unknown request", 3).Text.find("3 more refused"), std::string::npos);
    EXPECT_EQ(CommandRefusedEvent(caller, "unknown request", 0).Text.find("more refused"), std::string::npos);
}

}  // namespace
