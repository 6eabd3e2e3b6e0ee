// The control system's way to the bands and the watchers: two objects in the
// global namespace that only the service makes and changes, so that its
// command reaches every session. An end request is an event the service sets
// for a moment; a hold is a timer that stays unsignalled while it stands.
// Everyone else may only wait on them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/handleHolder.h"

namespace platform {

// What a band and a watcher hold: the objects opened to wait on, and only
// when they are the service's own (another owner's are not opened at all).
class TControlChannel {
public:
    TControlChannel(const std::string& endName, const std::string& holdName);
    bool Valid() const { return end_.Valid() && hold_.Valid(); }
    // Signalled while an end request stands (to wait on).
    void* EndEvent() const { return end_.Get(); }
    // Signalled while no hold stands (to wait on).
    void* HoldTimer() const { return hold_.Get(); }
    bool EndRequested() const;
    bool Held() const;

private:
    THandleHolder end_;
    THandleHolder hold_;
};

// What the service holds: the objects it made, owner the system, or nothing
// when a name is taken by another owner (RefusedName says which).
class TControlObjects {
public:
    TControlObjects(const std::string& endName, const std::string& holdName);
    bool Valid() const { return end_.Valid() && hold_.Valid(); }
    const std::string& RefusedName() const { return refused_; }
    // Holds the watchers for holdSeconds from now (replacing any hold).
    bool SetHold(uint32_t holdSeconds);
    bool SetEnd();
    void ClearEnd();

private:
    THandleHolder end_;
    THandleHolder hold_;
    std::string refused_;
};

}  // namespace platform
