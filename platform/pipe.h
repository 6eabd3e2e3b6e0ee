// The service's named pipe: the service answers one caller at a time, and a
// caller first makes sure that the pipe is the service's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/handleHolder.h"

namespace platform {

// Who called, read without asking anyone else (no domain controller): the
// account's name is looked up later, off the pipe, with AccountName.
struct TPipeCaller {
    std::string Sid;  // the account's SID in text form, empty when it cannot be read
    uint32_t ProcessId = 0;
    std::string Image;  // the program's full path, empty when it cannot be read
};
// DOMAIN\user for a SID in text form; the SID itself when it has no name.
std::string AccountName(const std::string& sid);

class TPipeServer {
public:
    // Makes the pipe as its first instance (so nobody made it before us),
    // for callers on this machine only. Invalid when the name is taken.
    explicit TPipeServer(const std::string& name);
    bool Valid() const { return pipe_.Valid(); }

    // The reply to a request; tooLong when the caller wrote more than was read.
    using TAnswer = std::function<std::string(const std::string& request, bool tooLong, const TPipeCaller& caller)>;
    // Waits for a caller, reads one request of at most mostBytes within
    // timeoutMs, writes the answer and hangs up. False once stopEvent is set.
    bool ServeOne(void* stopEvent, uint32_t mostBytes, uint32_t timeoutMs, const TAnswer& answer);

private:
    THandleHolder pipe_;
    THandleHolder ready_;  // the event of each overlapped step
};

struct TPipeCall {
    bool Reached = false;
    std::string Reply;
    std::string Error;  // why the service was not reached
};

// Sends one request to the pipe name and returns the reply, only when the
// pipe is the system's and served by process serverProcessId.
TPipeCall CallPipe(const std::string& name, const std::string& request, uint32_t serverProcessId, uint32_t timeoutMs);

}  // namespace platform
