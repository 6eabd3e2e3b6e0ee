// The session as Windows reports it to the resident watcher: its window of
// class Kestrane.Watcher (message-only: no taskbar button, not in Alt+Tab),
// registered for the session's and the power notifications, and what the
// system answers about the session when asked.
#pragma once

#include <cstdint>
#include <vector>

// What the notifications tell, in the order they came.
enum class TSessionEvent {
    Lock,
    Unlock,
    ConsoleConnect,
    ConsoleDisconnect,
    RemoteConnect,
    RemoteDisconnect,
    Logon,
    Logoff,
    // From sleep or hibernation, or the display back on after it was off.
    Resume,
};

// The session's state as the system answers when asked; Read false when it does not.
struct TSessionReading {
    bool Read = false;
    bool Locked = false;
    bool Disconnected = false;
};

namespace platform {

// The class name by which tests and support tools find the watcher's window.
extern const char kWatcherWindowClass[];

class TSessionWatch {
public:
    // Makes the window and registers it; a watcher without it runs on as before.
    TSessionWatch();
    ~TSessionWatch();
    TSessionWatch(const TSessionWatch&) = delete;
    TSessionWatch& operator=(const TSessionWatch&) = delete;

    bool Valid() const { return window_ != nullptr; }
    // Registers again what the system refused at the start (its session
    // service may start after the watcher).
    void RetryRegistration();
    // The notifications that came since the last call. They arrive through
    // the thread's message queue: whoever takes messages off it dispatches them.
    std::vector<TSessionEvent> TakeEvents();
    // Called by the window's procedure only.
    void Note(TSessionEvent event) { events_.push_back(event); }
    void NoteDisplay(bool on);

private:
    void* window_ = nullptr;
    bool sessionRegistered_ = false;
    void* suspendResume_ = nullptr;
    void* displayState_ = nullptr;
    bool displayOff_ = false;
    std::vector<TSessionEvent> events_;
};

// This session's lock and connection state, where the system answers it.
TSessionReading ReadSession();

}  // namespace platform
