// When the resident watcher starts the next band: after StartAfterIdle seconds
// without input, counted from the last input, from the end of the last band,
// from the operator's return (an unlock, a connect, a logon, a resume), or
// from the watcher's own start, whichever came last; never while the session
// is locked or disconnected or another desktop (the sign-in screen, a UAC
// prompt) has the input, nor while the control system's timed hold stands.
// And what it does about the band it started while that runs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sessionEvents.h"

constexpr int32_t kStartAfterIdleDefault = 600;
// One day; a longer wait is held to it.
constexpr int32_t kStartAfterIdleMost = 86400;
// How often the watcher reads its settings again, so that a changed value
// from any source counts within a minute.
constexpr uint32_t kWatcherSettingsEveryMs = 30000;
// While another desktop has the input, the watcher looks again this often.
constexpr uint32_t kWatcherRecheckMs = 1000;

// Negative values turn the band off (0); values above a day are held to a day.
int32_t ClampStartAfterIdle(int32_t seconds);

struct TWatchFacts {
    uint64_t Now = 0;            // monotonic milliseconds
    uint64_t SinceInputMs = 0;   // since the session's last input
    int32_t StartAfterIdle = 0;  // seconds as stored; held by ClampStartAfterIdle
    bool OnInputDesktop = true;
    // A timed hold of the control system stands.
    bool Held = false;
};

struct TWatchStep {
    bool StartBand = false;
    // How long to wait before the next look, when no band starts.
    uint32_t WaitMs = 0;
};

class TWatchSchedule {
public:
    explicit TWatchSchedule(uint64_t watcherStart) : quietSince_(watcherStart) {}
    // A band ended (any way: input, the control system, a crash, refused),
    // or a start failed: the idle period counts again from now. Not while a
    // timed hold stands: the band the control system ended was its doing.
    void BandEnded(uint64_t now);
    // The control system asked the bands to end: without a time the idle
    // period counts again from now; with one, that hold decides alone.
    void ControlEnded(uint64_t now, bool timedHold);
    // The timed hold is over: from now on the idle time decides again.
    void HoldOver() { timedHold_ = false; }
    // A notification of the session's. Unlocking, connecting, logging on and
    // resuming give the session no input: the idle period counts from them.
    void SessionEvent(TSessionEvent event, uint64_t now);
    // What the system answered about the session just now (nothing when it
    // could not be read: the session then counts as present, as the
    // notifications say).
    void SessionRead(const TSessionReading& reading, uint64_t now);
    // Locked or disconnected: no band, and a running one must go.
    bool Away() const { return locked_ || disconnected_ || readAway_; }
    TWatchStep Next(const TWatchFacts& facts) const;

private:
    // The operator came back: the idle period counts from now.
    void Returned(uint64_t now);

    uint64_t quietSince_ = 0;
    bool timedHold_ = false;
    bool locked_ = false;
    bool disconnected_ = false;
    bool readAway_ = false;
};

// The watcher as the band's outer watchdog: the band's own lives in its
// process, and nothing of it runs when that process is suspended.
// Input newer than the band's start must have ended it within this.
constexpr uint32_t kBandInputGraceMs = 3000;
// While a band runs, the watcher looks at the input this often.
constexpr uint32_t kBandLookMs = 500;
// A band asked to end (the session locked or disconnected) is ended by
// force when it is still there after this.
constexpr uint32_t kBandEndGraceMs = 2000;
// How long the band's windows may take to answer the watcher's probe.
constexpr uint32_t kBandProbeMs = 500;

enum class TBandAction {
    None,
    // Ask the band to end, as the control system's request does.
    AskToEnd,
    // Ask the band's windows whether its thread runs: if not, end it by force.
    Probe,
    // End the process.
    Terminate,
};

enum class TBandEndCause { NoEndOnInput, NoEndOnLeaving };

struct TBandLook {
    TBandAction Action = TBandAction::None;
    TBandEndCause Cause = TBandEndCause::NoEndOnInput;
    uint32_t WaitMs = kBandLookMs;
};

class TBandOversight {
public:
    explicit TBandOversight(uint64_t bandStart) : judgedUntil_(bandStart) {}
    // At each look while the band's process runs: now, the time since the
    // session's last input, and whether the session is away.
    TBandLook Look(uint64_t now, uint64_t sinceInputMs, bool away);
    // The probe's answer. A band whose thread answers judged the input
    // itself (a click at rest or a move inside the dead zone leaves it):
    // only later input counts. One that does not answer is ended.
    TBandLook Probed(bool answered, uint64_t now);

private:
    TBandLook Decided(TBandLook look);

    uint64_t judgedUntil_ = 0;
    uint64_t askedToEndAt_ = 0;
    bool askedToEnd_ = false;
    // Ended by force once: only the process's end is waited for.
    bool terminated_ = false;
};

// The event log's text when the watcher ends a band's process by force.
constexpr uint32_t kEventBandEndedByWatcher = 9;
std::string BandEndedByWatcherText(uint32_t processId, TBandEndCause cause);
