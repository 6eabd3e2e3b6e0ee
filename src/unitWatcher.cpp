#include "src/unitWatcher.h"

#include <algorithm>
#include <memory>

#include "platform/control.h"
#include "platform/clock.h"
#include "platform/eventLog.h"
#include "platform/messages.h"
#include "platform/ownFile.h"
#include "platform/session.h"
#include "platform/sessionEvents.h"
#include "src/serviceProtocol.h"
#include "src/serviceSessions.h"
#include "src/unitCheckPrevious.h"
#include "src/unitRegistry.h"
#include "src/watcherLogic.h"

const char kWatcherSessionName[] = "Varnel.KestraneWorkstation.Watcher";

namespace {

// While an answered end request still stands, the watcher looks this often
// whether it has been withdrawn.
constexpr uint32_t kEndLookMs = 250;
// The band's windows, as the band form's class is named.
constexpr char kBandWindowClass[] = "TfrmSaver";
// The exit code of a band the watcher ended by force.
constexpr uint32_t kBandTerminatedCode = 4;

int32_t ReadStartAfterIdle() {
    // A damaged setting is the band's to report; the watcher's value is read on its own.
    TryLoadCfg();
    return Cfg.StartAfterIdle;
}

// The service makes the control objects; a watcher that started first, or
// outlived a service restart, finds them at a later look.
std::unique_ptr<platform::TControlChannel> OpenControl() {
    return std::make_unique<platform::TControlChannel>(kControlEndName, kControlHoldName);
}

// Ends a band that cannot end itself, and says so in the event log.
void TerminateBand(const platform::TChildProcess& band, TBandEndCause cause) {
    const uint32_t processId = band.Id();
    band.Terminate(kBandTerminatedCode);
    platform::ReportEventText(platform::TEventKind::Warning, kEventBandEndedByWatcher,
                              BandEndedByWatcherText(processId, cause));
}

// Carries out what the oversight of the running band decided; the wait
// until the next look.
uint32_t ApplyBandLook(const platform::TChildProcess& band, TBandOversight& oversight, TBandLook look, uint64_t now) {
    if (look.Action == TBandAction::Probe) {
        look = oversight.Probed(band.WindowsAnswer(kBandWindowClass, kBandProbeMs), now);
    }
    switch (look.Action) {
        // The band's own way out: it ends as at the control system's request.
        case TBandAction::AskToEnd: band.PostToWindows(kBandWindowClass, kWmControlEnd); break;
        case TBandAction::Terminate: TerminateBand(band, look.Cause); break;
        case TBandAction::Probe:
        case TBandAction::None: break;
    }
    return look.WaitMs;
}

}  // namespace

int RunWatcher() {
    platform::TSessionName session(kWatcherSessionName);
    if (!session.Held()) return static_cast<int>(kWatcherStoodAsideExit);
    std::unique_ptr<platform::TControlChannel> controlHeld = OpenControl();
    // An upgrade puts another version's file at this path: this watcher ends,
    // and the service starts the new file's, rather than start its bands.
    const platform::TFileIdentity ownFile = platform::OwnPathIdentity();
    platform::TOwnFolderChanges folderChanges;
    // No file at the path is an installer between its two steps, not yet a new file.
    const auto fileReplaced = [&ownFile] {
        const platform::TFileIdentity atPath = platform::OwnPathIdentity();
        return atPath != platform::TFileIdentity{} && atPath != ownFile;
    };
    // The window of class Kestrane.Watcher: its notifications come in with
    // the messages that WaitForAny dispatches.
    platform::TSessionWatch sessionWatch;

    TWatchSchedule schedule(platform::TickMilliseconds());
    int32_t startAfterIdle = ReadStartAfterIdle();
    uint64_t nextRead = platform::TickMilliseconds() + kWatcherSettingsEveryMs;
    platform::TChildProcess band;
    TBandOversight oversight(0);
    // An end request stays set for a moment: answered once, then only looked
    // at until it is withdrawn.
    bool endAnswered = false;
    for (;;) {
        uint64_t now = platform::TickMilliseconds();
        if (now >= nextRead) {
            startAfterIdle = ReadStartAfterIdle();
            if (!controlHeld->Valid()) controlHeld = OpenControl();
            sessionWatch.RetryRegistration();
            nextRead = now + kWatcherSettingsEveryMs;
        }
        const platform::TControlChannel& control = *controlHeld;
        for (const TSessionEvent event : sessionWatch.TakeEvents()) schedule.SessionEvent(event, now);
        schedule.SessionRead(platform::ReadSession(), now);
        const bool endRequested = control.EndRequested();
        const bool held = control.Held();
        if (endRequested && !endAnswered) schedule.ControlEnded(now, held);
        endAnswered = endRequested;
        if (!held) schedule.HoldOver();

        uint32_t wait = static_cast<uint32_t>(nextRead - now);
        if (endAnswered) wait = std::min(wait, kEndLookMs);
        void* const endEvent = endAnswered ? nullptr : control.EndEvent();
        if (band.Valid()) {
            if (!band.Ended()) {
                const TBandLook look = oversight.Look(now, platform::MillisecondsSinceInput(), schedule.Away());
                wait = std::min(wait, ApplyBandLook(band, oversight, look, now));
                void* const handles[] = {endEvent, band.Handle(), folderChanges.Handle()};
                if (platform::WaitForAny(handles, 3, wait) == 2) folderChanges.Rearm();
                continue;
            }
            // However it ended: the next idle period counts from now at the earliest.
            band = platform::TChildProcess();
            schedule.BandEnded(now);
        }
        TWatchFacts facts;
        facts.Now = now;
        facts.SinceInputMs = platform::MillisecondsSinceInput();
        facts.StartAfterIdle = startAfterIdle;
        facts.OnInputDesktop = platform::ThreadDesktopHasInput();
        facts.Held = held;
        const TWatchStep step = schedule.Next(facts);
        if (step.StartBand) {
            // An open dialog or preview holds the place: a start would be refused
            // and bring the dialog forward; count it as a band that ended now.
            if (fileReplaced()) return static_cast<int>(kWatcherFileReplacedExit);
            if (!PlaceIsTaken()) band = platform::TChildProcess::StartOwnProgram("/s");
            if (!band.Valid()) schedule.BandEnded(now);
            oversight = TBandOversight(now);
            continue;
        }
        void* const handles[] = {endEvent, held ? control.HoldTimer() : nullptr, folderChanges.Handle()};
        if (platform::WaitForAny(handles, 3, std::min(step.WaitMs, wait)) == 2) {
            folderChanges.Rearm();
            if (fileReplaced()) return static_cast<int>(kWatcherFileReplacedExit);
        }
    }
}
