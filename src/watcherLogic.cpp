#include "src/watcherLogic.h"

#include <algorithm>

int32_t ClampStartAfterIdle(int32_t seconds) { return std::clamp(seconds, 0, kStartAfterIdleMost); }

void TWatchSchedule::BandEnded(uint64_t now) {
    if (timedHold_) return;
    quietSince_ = std::max(quietSince_, now);
}

void TWatchSchedule::ControlEnded(uint64_t now, bool timedHold) {
    if (timedHold) {
        timedHold_ = true;
    } else {
        BandEnded(now);
    }
}

void TWatchSchedule::Returned(uint64_t now) { quietSince_ = std::max(quietSince_, now); }

void TWatchSchedule::SessionEvent(TSessionEvent event, uint64_t now) {
    switch (event) {
        case TSessionEvent::Lock: locked_ = true; break;
        case TSessionEvent::Unlock:
            locked_ = false;
            Returned(now);
            break;
        case TSessionEvent::ConsoleDisconnect:
        case TSessionEvent::RemoteDisconnect:
        // The session ends: nothing to show a band to.
        case TSessionEvent::Logoff: disconnected_ = true; break;
        case TSessionEvent::ConsoleConnect:
        case TSessionEvent::RemoteConnect:
            // Still locked when it was: the lock screen shows until the unlock.
            disconnected_ = false;
            Returned(now);
            break;
        case TSessionEvent::Logon:
            locked_ = false;
            disconnected_ = false;
            Returned(now);
            break;
        case TSessionEvent::Resume: Returned(now); break;
    }
}

void TWatchSchedule::SessionRead(const TSessionReading& reading, uint64_t now) {
    const bool away = reading.Read && (reading.Locked || reading.Disconnected);
    if (readAway_ && !away) Returned(now);
    readAway_ = away;
}

TWatchStep TWatchSchedule::Next(const TWatchFacts& facts) const {
    const int32_t idle = ClampStartAfterIdle(facts.StartAfterIdle);
    // Off: nothing to wait for but the next read of the settings.
    if (idle == 0) return TWatchStep{false, kWatcherSettingsEveryMs};
    // The hold's end wakes the watcher; this is only the longest wait for it.
    if (facts.Held) return TWatchStep{false, kWatcherRecheckMs};
    // The notifications wake the watcher; the look again is for what only
    // the system's answer tells.
    if (Away()) return TWatchStep{false, kWatcherRecheckMs};
    const uint64_t lastInput = facts.Now - std::min(facts.SinceInputMs, facts.Now);
    const uint64_t quietSince = std::max(lastInput, quietSince_);
    const uint64_t due = quietSince + static_cast<uint64_t>(idle) * 1000u;
    if (facts.Now < due) {
        // Input can only put the start off, never bring it nearer: one wake at the due time.
        return TWatchStep{false, static_cast<uint32_t>(std::min<uint64_t>(due - facts.Now, UINT32_MAX))};
    }
    if (!facts.OnInputDesktop) return TWatchStep{false, kWatcherRecheckMs};
    return TWatchStep{true, 0};
}

TBandLook TBandOversight::Decided(TBandLook look) {
    if (look.Action == TBandAction::Terminate) terminated_ = true;
    return look;
}

TBandLook TBandOversight::Look(uint64_t now, uint64_t sinceInputMs, bool away) {
    TBandLook look;
    if (terminated_) return look;
    if (away) {
        look.Cause = TBandEndCause::NoEndOnLeaving;
        if (!askedToEnd_) {
            askedToEnd_ = true;
            askedToEndAt_ = now;
        }
        const uint64_t due = askedToEndAt_ + kBandEndGraceMs;
        if (now >= due) {
            look.Action = TBandAction::Terminate;
            return Decided(look);
        }
        // Asked again at each look: a band still starting up has no window yet to ask.
        look.Action = TBandAction::AskToEnd;
        look.WaitMs = static_cast<uint32_t>(std::min<uint64_t>(due - now, kBandLookMs));
        return look;
    }
    const uint64_t lastInput = now - std::min(sinceInputMs, now);
    if (lastInput <= judgedUntil_) return look;
    // Measured from the input itself, however late the watcher saw it.
    const uint64_t due = lastInput + kBandInputGraceMs;
    if (now >= due) {
        look.Action = TBandAction::Probe;
        return look;
    }
    look.WaitMs = static_cast<uint32_t>(std::min<uint64_t>(due - now, kBandLookMs));
    return look;
}

TBandLook TBandOversight::Probed(bool answered, uint64_t now) {
    TBandLook look;
    if (answered) {
        judgedUntil_ = std::max(judgedUntil_, now);
        return look;
    }
    look.Action = TBandAction::Terminate;
    return Decided(look);
}

std::string BandEndedByWatcherText(uint32_t processId, TBandEndCause cause) {
    std::string text = "The watcher ended the band (process " + std::to_string(processId) + "): ";
    if (cause == TBandEndCause::NoEndOnLeaving) {
        text += "it was still there " + std::to_string(kBandEndGraceMs / 1000) +
                " s after the session was locked or disconnected.";
    } else {
        text += "it was still there " + std::to_string(kBandInputGraceMs / 1000) +
                " s after the operator's input and did not answer (suspended or hung).";
    }
    return text;
}
