// A lock and a thread for the program's own few threads (the MinGW runtime
// it is built with has no std::mutex or std::thread).
#pragma once

#include <functional>

#include "platform/handleHolder.h"

namespace platform {

class TLock {
public:
    TLock() = default;
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;
    void Take();
    void Give();

private:
    void* slim_ = nullptr;  // an SRWLOCK, one pointer wide, all zero when free
};

class TLockGuard {
public:
    explicit TLockGuard(TLock& lock) : lock_(lock) { lock_.Take(); }
    ~TLockGuard() { lock_.Give(); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    TLock& lock_;
};

// Runs body on a thread of its own; the object waits for it when it goes.
class TThread {
public:
    explicit TThread(std::function<void()> body);
    ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    bool Running() const { return thread_.Valid(); }

private:
    std::function<void()> body_;
    THandleHolder thread_;
};

}  // namespace platform
