// The program's own file: which one is at its path now, and a signal when
// something in its folder changes (an upgrade puts a new file there).
#pragma once

#include <cstdint>

#include "platform/handleHolder.h"

namespace platform {

// A file's identity: it stays with a file that is renamed, and a new file
// put at the same path has another.
struct TFileIdentity {
    uint32_t Volume = 0;
    uint64_t Index = 0;
    bool operator==(const TFileIdentity&) const = default;
};
// The identity of the file at the program's path now; all zero when there is none.
TFileIdentity OwnPathIdentity();

// Signalled when a file in the program's folder is added, removed, renamed
// or written; Rearm after each signal.
class TOwnFolderChanges {
public:
    TOwnFolderChanges();
    ~TOwnFolderChanges();
    TOwnFolderChanges(const TOwnFolderChanges&) = delete;
    TOwnFolderChanges& operator=(const TOwnFolderChanges&) = delete;
    void* Handle() const { return handle_; }
    void Rearm();

private:
    void* handle_ = nullptr;
};

}  // namespace platform
