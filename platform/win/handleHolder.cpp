/*
 * Holds one kernel handle and closes it when it is replaced or destroyed. A move hands the handle
 * over and leaves the source empty. INVALID_HANDLE_VALUE is stored as null.
 */
#include <windows.h>

#include <utility>

#include "platform/handleHolder.h"

namespace platform {

// INVALID_HANDLE_VALUE (what CreateFile and CreateNamedPipe fail with) holds nothing.
THandleHolder::THandleHolder(void* handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}

THandleHolder::~THandleHolder() { Reset(); }

THandleHolder::THandleHolder(THandleHolder&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

THandleHolder& THandleHolder::operator=(THandleHolder&& other) noexcept {
    // Self-move is skipped, since Reset would close the handle before taking it back.
    if (this != &other) Reset(std::exchange(other.handle_, nullptr));
    return *this;
}

void THandleHolder::Reset(void* handle) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

}  // namespace platform
