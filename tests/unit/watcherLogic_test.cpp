#include "src/watcherLogic.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/inputAge.h"

namespace {

TEST(StartAfterIdle, NegativeIsOffAndLongerThanADayIsADay) {
    const struct {
        int32_t Stored, Held;
    } cases[] = {{INT32_MIN, 0}, {-1, 0},           {0, 0}, {1, 1}, {3, 3}, {600, 600}, {86400, 86400},
                 {86401, 86400}, {INT32_MAX, 86400}};
    for (const auto& c : cases) EXPECT_EQ(ClampStartAfterIdle(c.Stored), c.Held) << c.Stored;
}

struct TLook {
    const char* What;
    uint64_t Now, SinceInput;
    bool OnInputDesktop;
    bool Start;
    uint32_t Wait;
};

void ExpectLooks(const TWatchSchedule& schedule, const std::vector<TLook>& looks) {
    for (const TLook& l : looks) {
        const TWatchStep step = schedule.Next(TWatchFacts{l.Now, l.SinceInput, 3, l.OnInputDesktop});
        EXPECT_EQ(step.StartBand, l.Start) << l.What;
        if (!l.Start) EXPECT_EQ(step.WaitMs, l.Wait) << l.What;
    }
}

// One scenario of a watcher started at 10 s with a 3-s idle time: what it does
// at each look, in order, as the session's input and the bands come and go.
TEST(WatchSchedule, StartsAfterTheIdleTimeFromTheLastOfInputBandEndAndHold) {
    TWatchSchedule schedule(10000);
    ExpectLooks(schedule, {
                              // Idle for an hour already: the watcher's own start counts, no band at once.
                              {"just started after a long idle time", 10000, 3600000, true, false, 3000},
                              {"one idle period after its start", 13000, 3603000, true, true, 0},
                          });
    // The band ended on input at 20 s (the input 50 ms before it).
    schedule.BandEnded(20000);
    ExpectLooks(schedule, {
                              {"right after the band", 20000, 50, true, false, 3000},
                              {"input again at 22 s puts it off", 23000, 1000, true, false, 2000},
                              {"idle long enough", 25000, 3000, true, true, 0},
                              {"due, but the workstation is locked", 25000, 3000, false, false, 1000},
                              {"long due when unlocked without input", 90000, 68000, true, true, 0},
                          });
}

TEST(WatchSchedule, ABandEndedWithoutInputIsFollowedOnlyAfterAWholeIdlePeriod) {
    TWatchSchedule schedule(0);
    // Killed, refused or ended by the control system at 100 s, input long before.
    schedule.BandEnded(100000);
    EXPECT_FALSE(schedule.Next(TWatchFacts{100000, 90000, 3, true}).StartBand);
    EXPECT_EQ(schedule.Next(TWatchFacts{102999, 92999, 3, true}).WaitMs, 1u);
    EXPECT_TRUE(schedule.Next(TWatchFacts{103000, 93000, 3, true}).StartBand);
    // An end reported late never moves the count back.
    schedule.BandEnded(50000);
    EXPECT_TRUE(schedule.Next(TWatchFacts{103000, 93000, 3, true}).StartBand);
}

// The control system's end: without a time one idle period from then, also
// when no band ran; with a time the hold alone decides, and the band it ended
// does not count.
TEST(WatchSchedule, TheControlSystemsEndHoldsForAnIdlePeriodOrForItsOwnTime) {
    TWatchSchedule schedule(0);
    schedule.ControlEnded(50000, false);
    EXPECT_EQ(schedule.Next(TWatchFacts{50000, 40000, 3, true}).WaitMs, 3000u);
    EXPECT_TRUE(schedule.Next(TWatchFacts{53000, 43000, 3, true}).StartBand);

    schedule.ControlEnded(60000, true);
    schedule.BandEnded(60100);  // the band it ended
    TWatchFacts held{61000, 61000, 3, true};
    held.Held = true;
    const TWatchStep waiting = schedule.Next(held);
    EXPECT_FALSE(waiting.StartBand);
    EXPECT_EQ(waiting.WaitMs, kWatcherRecheckMs);
    // Held for 8 s: at 68 s the band comes back at once, not 3 s after the band's end.
    schedule.HoldOver();
    EXPECT_TRUE(schedule.Next(TWatchFacts{68000, 68000, 3, true}).StartBand);
    // The idle time still counts: input at 67 s puts it off to 70 s.
    EXPECT_EQ(schedule.Next(TWatchFacts{68000, 1000, 3, true}).WaitMs, 2000u);
    // After the hold a band's end counts again.
    schedule.BandEnded(90000);
    EXPECT_EQ(schedule.Next(TWatchFacts{90000, 50000, 3, true}).WaitMs, 3000u);
}

TEST(WatchSchedule, OffWaitsForTheNextSettingsAndHugeValuesDoNotOverflow) {
    TWatchSchedule schedule(0);
    for (int32_t off : {0, -1, INT32_MIN}) {
        const TWatchStep step = schedule.Next(TWatchFacts{5000000, 5000000, off, true});
        EXPECT_FALSE(step.StartBand);
        EXPECT_EQ(step.WaitMs, kWatcherSettingsEveryMs);
    }
    const TWatchStep day = schedule.Next(TWatchFacts{1000, 1000, INT32_MAX, true});
    EXPECT_FALSE(day.StartBand);
    EXPECT_EQ(day.WaitMs, 86400u * 1000u - 1000u);
    // Input reported before the clock's start (a session older than the clock).
    EXPECT_TRUE(schedule.Next(TWatchFacts{5000, UINT64_MAX, 3, true}).StartBand);
}

// The input's time stamp against the clock: taken signed, a stamp ahead of
// the clock is input now; right across the 32-bit wrap; a stamp once seen
// ages on the 64-bit clock, also past the 24.8 days a signed difference holds.
TEST(InputAge, SignedAndHeldAtZeroAcrossTheWrap) {
    const struct {
        const char* What;
        uint32_t Tick, Stamp, Age;
    } cases[] = {
        {"ordinary", 100000, 99400, 600},
        {"same moment", 5000, 5000, 0},
        {"stamp 1 ms ahead: input now, not 49.7 days", 5000, 5001, 0},
        {"stamp an hour ahead", 5000, 5000 + 3600000, 0},
        {"input before the wrap, clock after it", 5, 0xFFFFFFF0u, 21},
        {"stamp ahead across the wrap", 0xFFFFFFF0u, 5, 0},
        {"ten days behind", 864000000u + 100, 100, 864000000u},
        {"just under half the range behind", 0x7FFFFFFFu, 0, 0x7FFFFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(InputAgeMs(c.Tick, c.Stamp), c.Age) << c.What;

    const uint64_t day = 86400000;
    const struct {
        const char* What;
        uint64_t Now;  // the 64-bit clock; the tick is its low 32 bits
        uint32_t Stamp;
        uint64_t Age;
    } looks[] = {
        {"first sight of a stamp 2 s ahead", 10 * day, static_cast<uint32_t>(10 * day + 2000), 0},
        {"the same stamp 5 s later ages from when it was seen", 10 * day + 5000,
         static_cast<uint32_t>(10 * day + 2000), 5000},
        {"new input 1 s old", 11 * day, static_cast<uint32_t>(11 * day - 1000), 1000},
        {"30 days without input: not input now", 41 * day, static_cast<uint32_t>(11 * day - 1000), 30 * day + 1000},
        {"and past a whole wrap", 61 * day, static_cast<uint32_t>(11 * day - 1000), 50 * day + 1000},
        {"input again", 61 * day + 10, static_cast<uint32_t>(61 * day), 10},
    };
    TInputAge age;
    for (const auto& l : looks) EXPECT_EQ(age.Update(static_cast<uint32_t>(l.Now), l.Stamp, l.Now), l.Age) << l.What;
}

// The session's notifications and the system's answer, in order, with the
// looks between them: idle time 3 s, the last input long ago unless a row says.
TEST(WatchSchedule, NoBandWhileAwayAndAWholeIdlePeriodAfterEachReturn) {
    enum TKind { Event, Read, Look };
    struct TRow {
        const char* What;
        TKind Kind;
        uint64_t Now;
        TSessionEvent Event = TSessionEvent::Lock;
        TSessionReading Reading = {};
        uint64_t SinceInput = 0;
        bool Start = false;
        uint32_t Wait = 0;
        bool Away = false;
    };
    const TSessionEvent lock = TSessionEvent::Lock;
    const TSessionReading unread{false, true, true};
    const TRow rows[] = {
        {"due long ago", Look, 100000, lock, unread, 20000, true, 0, false},
        {"locked", Event, 100000, lock},
        {"locked: no band", Look, 100000, lock, unread, 20000, false, kWatcherRecheckMs, true},
        {"locked for hours: still none", Look, 7300000, lock, unread, 7220000, false, kWatcherRecheckMs, true},
        {"unlocked (no input)", Event, 7300000, TSessionEvent::Unlock},
        {"right after the unlock", Look, 7300000, lock, unread, 7220000, false, 3000, false},
        {"1 ms short of an idle period", Look, 7302999, lock, unread, 7222999, false, 1, false},
        {"one idle period after the unlock", Look, 7303000, lock, unread, 7223000, true, 0, false},
        {"remote disconnect", Event, 7310000, TSessionEvent::RemoteDisconnect},
        {"disconnected: no band", Look, 7400000, lock, unread, 7320000, false, kWatcherRecheckMs, true},
        {"locked while disconnected", Event, 7400000, lock},
        {"remote connect to the lock screen", Event, 7410000, TSessionEvent::RemoteConnect},
        {"connected but locked", Look, 7420000, lock, unread, 7340000, false, kWatcherRecheckMs, true},
        {"unlocked", Event, 7420000, TSessionEvent::Unlock},
        {"after the unlock", Look, 7421000, lock, unread, 7341000, false, 2000, false},
        {"console disconnect", Event, 7500000, TSessionEvent::ConsoleDisconnect},
        {"no band", Look, 7600000, lock, unread, 7520000, false, kWatcherRecheckMs, true},
        {"console connect", Event, 7600000, TSessionEvent::ConsoleConnect},
        {"after the connect", Look, 7600000, lock, unread, 7520000, false, 3000, false},
        {"idle period after the connect", Look, 7603000, lock, unread, 7523000, true, 0, false},
        {"resume from sleep", Event, 7610000, TSessionEvent::Resume},
        {"after the resume", Look, 7611000, lock, unread, 7531000, false, 2000, false},
        {"input after a return still counts", Look, 7612500, lock, unread, 500, false, 2500, false},
        {"logoff", Event, 7700000, TSessionEvent::Logoff},
        {"logging off: no band", Look, 7700000, lock, unread, 7620000, false, kWatcherRecheckMs, true},
        {"locked before the logon", Event, 7700000, lock},
        {"logon clears both", Event, 7800000, TSessionEvent::Logon},
        {"after the logon", Look, 7800000, lock, unread, 7720000, false, 3000, false},
        {"the system says locked", Read, 7900000, lock, TSessionReading{true, true, false}},
        {"no band on its word", Look, 7900000, lock, unread, 7820000, false, kWatcherRecheckMs, true},
        {"then it cannot be read: present", Read, 7950000, lock, unread},
        {"the return counts", Look, 7950000, lock, unread, 7870000, false, 3000, false},
        {"the system says disconnected", Read, 8000000, lock, TSessionReading{true, false, true}},
        {"no band", Look, 8000000, lock, unread, 7920000, false, kWatcherRecheckMs, true},
        {"then active and unlocked", Read, 8100000, lock, TSessionReading{true, false, false}},
        {"after the return", Look, 8102000, lock, unread, 8022000, false, 1000, false},
        {"unlocked by the system, locked by the notification", Event, 8200000, lock},
        {"the notification alone keeps the band away", Look, 8300000, lock, unread, 8220000, false,
         kWatcherRecheckMs, true},
    };
    TWatchSchedule schedule(0);
    for (const TRow& r : rows) {
        switch (r.Kind) {
            case Event: schedule.SessionEvent(r.Event, r.Now); break;
            case Read: schedule.SessionRead(r.Reading, r.Now); break;
            case Look: {
                const TWatchStep step = schedule.Next(TWatchFacts{r.Now, r.SinceInput, 3, true});
                EXPECT_EQ(step.StartBand, r.Start) << r.What;
                if (!r.Start) EXPECT_EQ(step.WaitMs, r.Wait) << r.What;
                EXPECT_EQ(schedule.Away(), r.Away) << r.What;
                break;
            }
        }
    }
}

// The watcher over the band it started at 10 s: input newer than the start,
// and 3 s later a band that does not answer, is ended; one that answers
// judged the input itself (a click at rest leaves the band).
TEST(BandOversight, EndsABandThatOutlivesInputOrTheSessionsLeaving) {
    enum TKind { Look, Answer, NoAnswer };
    const struct {
        const char* What;
        TKind Kind;
        uint64_t Now, SinceInput;
        bool Away;
        TBandAction Action;
        uint32_t Wait;
    } rows[] = {
        {"input before the band's start", Look, 11000, 1001, false, TBandAction::None, kBandLookMs},
        {"input at the band's start", Look, 12000, 2000, false, TBandAction::None, kBandLookMs},
        {"input at 12.4 s, seen at 12.5 s", Look, 12500, 100, false, TBandAction::None, kBandLookMs},
        {"0.4 s before its 3 s are up", Look, 15000, 2600, false, TBandAction::None, 400},
        {"3 s after the input", Look, 15400, 3000, false, TBandAction::Probe, kBandLookMs},
        {"the band answers", Answer, 15400, 3000, false, TBandAction::None, kBandLookMs},
        {"that input is judged", Look, 16000, 3600, false, TBandAction::None, kBandLookMs},
        {"a stamp ahead of the clock: input now", Look, 17000, 0, false, TBandAction::None, kBandLookMs},
        {"seen late: 3 s from the input itself", Look, 20000, 3000, false, TBandAction::Probe, kBandLookMs},
        {"no answer: ended", NoAnswer, 20500, 3500, false, TBandAction::Terminate, kBandLookMs},
        {"ended once only", Look, 21000, 4000, false, TBandAction::None, kBandLookMs},
    };
    TBandOversight oversight(10000);
    for (const auto& r : rows) {
        TBandLook look;
        if (r.Kind == Look) look = oversight.Look(r.Now, r.SinceInput, r.Away);
        if (r.Kind != Look) look = oversight.Probed(r.Kind == Answer, r.Now);
        EXPECT_EQ(look.Action, r.Action) << r.What;
        EXPECT_EQ(look.WaitMs, r.Wait) << r.What;
        if (look.Action == TBandAction::Terminate) EXPECT_EQ(look.Cause, TBandEndCause::NoEndOnInput) << r.What;
    }

    TBandOversight leaving(10000);
    EXPECT_EQ(leaving.Look(11000, 50000, false).Action, TBandAction::None);
    const TBandLook asked = leaving.Look(12000, 50000, true);
    EXPECT_EQ(asked.Action, TBandAction::AskToEnd);
    EXPECT_EQ(asked.WaitMs, kBandLookMs);
    // Asked again until the grace is up (a band starting up has no window yet).
    EXPECT_EQ(leaving.Look(13500, 50000, true).Action, TBandAction::AskToEnd);
    EXPECT_EQ(leaving.Look(13500, 50000, true).WaitMs, 500u);
    // Input while away is no reason to probe: the band is being ended anyway.
    const TBandLook late = leaving.Look(13900, 0, true);
    EXPECT_EQ(late.Action, TBandAction::AskToEnd);
    EXPECT_EQ(late.WaitMs, 100u);
    const TBandLook forced = leaving.Look(14000, 50000, true);
    EXPECT_EQ(forced.Action, TBandAction::Terminate);
    EXPECT_EQ(forced.Cause, TBandEndCause::NoEndOnLeaving);
    EXPECT_EQ(leaving.Look(14500, 50000, true).Action, TBandAction::None);
}

TEST(BandOversight, TheEventTextNamesTheProcessAndTheReason) {
    const std::string input = BandEndedByWatcherText(4242, TBandEndCause::NoEndOnInput);
    EXPECT_NE(input.find("process 4242"), std::string::npos) << input;
    EXPECT_NE(input.find("3 s after the operator's input"), std::string::npos) << input;
    const std::string leaving = BandEndedByWatcherText(7, TBandEndCause::NoEndOnLeaving);
    EXPECT_NE(leaving.find("process 7"), std::string::npos) << leaving;
    EXPECT_NE(leaving.find("locked or disconnected"), std::string::npos) << leaving;
}

}  // namespace
