/*
 * Windows backing for the lock and thread types. TLock keeps a slim reader-writer lock in a
 * pointer-sized field and always takes it exclusively. TThread runs a stored function on a new
 * thread and waits for that thread when destroyed.
 */
#include <windows.h>

#include "platform/threads.h"

namespace platform {

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer wide");

void TLock::Take() { AcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&slim_)); }

void TLock::Give() { ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&slim_)); }

namespace {

DWORD WINAPI RunBody(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

}  // namespace

// The thread gets body_'s address, which is why the destructor waits: body_ must outlive the
// thread.
TThread::TThread(std::function<void()> body) : body_(std::move(body)) {
    thread_.Reset(CreateThread(nullptr, 0, RunBody, &body_, 0, nullptr));
}

TThread::~TThread() {
    if (thread_.Valid()) WaitForSingleObject(thread_.Get(), INFINITE);
}

}  // namespace platform
