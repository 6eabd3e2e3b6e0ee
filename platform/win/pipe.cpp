/*
 * Serves one request per connection on a single-instance message pipe, and calls such a pipe after
 * checking it belongs to the expected system-owned server. Every read, write and connect on both
 * sides runs overlapped through Finish. Finish waits on the I/O event, and on an optional stop
 * event, for a limited time, and cancels on a stop or a time-out. ServeOne connects, reads at most
 * mostBytes, passes the request and the caller's identity to answer, writes the reply, then drains
 * until the client hangs up. CallPipe retries a busy pipe until its deadline, verifies the owner
 * and the server process, then sends one transaction.
 */
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "platform/pipe.h"
#include "platform/win/gdiHandles.h"

namespace platform {

namespace {

// Authenticated users may read and write, not make instances (no
// FILE_CREATE_PIPE_INSTANCE); the system owns it.
const char kPipeAccess[] = "O:SYD:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12019b;;;AU)";
// Buffer size in both directions, and the longest reply CallPipe keeps.
constexpr DWORD kReplyMost = 512;
constexpr DWORD kFailedConnectPauseMs = 100;

std::string PipePath(const std::string& name) { return "\\\\.\\pipe\\" + name; }

// One overlapped step on the pipe, given up after timeoutMs or when stop is set.
enum class TStep { Done, Failed, Stopped };
TStep Finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL started, HANDLE stop, DWORD timeoutMs, DWORD& bytes,
             DWORD& error) {
    // GetLastError is only meaningful if the I/O call was the last API called, so Finish must
    // follow it directly.
    error = started ? ERROR_SUCCESS : GetLastError();
    if (!started && error == ERROR_MORE_DATA) {
        // A message longer than the read, there at once: its first part is read.
        GetOverlappedResult(pipe, &overlapped, &bytes, FALSE);
        return TStep::Done;
    }
    if (!started && error != ERROR_IO_PENDING) return TStep::Failed;
    if (!started) {
        HANDLE handles[] = {overlapped.hEvent, stop};
        // With no stop event only the I/O event is waited on, so WAIT_OBJECT_0 + 1 can only mean a
        // stop.
        const DWORD waited = WaitForMultipleObjects(stop != nullptr ? 2 : 1, handles, FALSE, timeoutMs);
        if (waited != WAIT_OBJECT_0) {
            CancelIoEx(pipe, &overlapped);
            // The blocking wait lets the cancelled I/O complete before the OVERLAPPED and the
            // buffer on the caller's stack go out of scope.
            GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
            return waited == WAIT_OBJECT_0 + 1 ? TStep::Stopped : TStep::Failed;
        }
    }
    if (!GetOverlappedResult(pipe, &overlapped, &bytes, FALSE)) {
        error = GetLastError();
        // A message read only in part still counts as Done. error keeps ERROR_MORE_DATA, so the
        // caller can tell.
        return error == ERROR_MORE_DATA ? TStep::Done : TStep::Failed;
    }
    error = ERROR_SUCCESS;
    return TStep::Done;
}

std::string SidOf(HANDLE pipe) {
    // Only an identification-level look: the caller's rights are never used.
    if (!ImpersonateNamedPipeClient(pipe)) return std::string();
    HANDLE token = nullptr;
    // RevertToSelf comes before any other work, so the thread never keeps running as the client.
    const BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
    RevertToSelf();
    if (!opened) return std::string();
    win::KernelHandle held(token);
    std::vector<unsigned char> buffer(256);
    DWORD needed = 0;
    if (!GetTokenInformation(token, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        // A size of zero or one past 4096 is refused rather than allocated. Every failure gives an
        // empty SID.
        if (needed == 0 || needed > 4096) return std::string();
        buffer.resize(needed);
        if (!GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed)) return std::string();
    }
    win::LocalMemory text;
    if (!ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, text.Out<char*>())) {
        return std::string();
    }
    // The text is copied into the std::string before LocalMemory frees it.
    return static_cast<char*>(text.Get());
}

TPipeCaller CallerOf(HANDLE pipe) {
    TPipeCaller caller;
    ULONG processId = 0;
    if (GetNamedPipeClientProcessId(pipe, &processId)) caller.ProcessId = processId;
    caller.Sid = SidOf(pipe);
    win::KernelHandle process(
        caller.ProcessId != 0 ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, caller.ProcessId) : nullptr);
    if (process) {
        char image[MAX_PATH * 2] = {};
        DWORD size = sizeof(image);
        // size comes back as the count written, without the terminator, so assign takes exactly
        // the path.
        if (QueryFullProcessImageNameA(process.Get(), 0, image, &size)) caller.Image.assign(image, size);
    }
    return caller;
}

bool OwnedBySystem(HANDLE object) {
    PSID owner = nullptr;
    win::LocalMemory descriptor;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        descriptor.Out<PSECURITY_DESCRIPTOR>()) != ERROR_SUCCESS) {
        return false;
    }
    // Only the owner SID is checked, against LocalSystem. A descriptor that cannot be read gives
    // false.
    return owner != nullptr && IsValidSid(owner) && IsWellKnownSid(owner, WinLocalSystemSid);
}

// The caller hangs up once it has the reply; hanging up first would throw
// the reply away. What it still writes (the rest of a request too long) is
// read and dropped, and a caller that stays is cut off in time.
void HearOut(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, uint32_t timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    char rest[512];
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return;
        // The manual-reset event is shared by every step, so it is cleared before each read;
        // otherwise the last step's signal would pass as completion.
        ResetEvent(overlapped.hEvent);
        DWORD bytes = 0;
        DWORD error = 0;
        const BOOL started = ReadFile(pipe, rest, sizeof(rest), nullptr, &overlapped);
        // The drain ends on a time-out, a stop, or a failed read; a client hanging up shows as a
        // failed read.
        if (Finish(pipe, overlapped, started, stop, static_cast<DWORD>(deadline - now), bytes, error) != TStep::Done) {
            return;
        }
    }
}

}  // namespace

// ready_ is the one manual-reset event reused by every overlapped step.
// FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if the name already exists. With one instance,
// only one caller is served at a time.
TPipeServer::TPipeServer(const std::string& name) : ready_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    win::LocalMemory descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kPipeAccess, SDDL_REVISION_1,
                                                              descriptor.Out<PSECURITY_DESCRIPTOR>(), nullptr)) {
        // If the descriptor cannot be built, no pipe is created at all.
        return;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    pipe_.Reset(CreateNamedPipeA(PipePath(name).c_str(),
                                 PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                 kReplyMost, kReplyMost, 0, &attributes));
    // Without the event no overlapped step can run, so the pipe is closed.
    if (!ready_.Valid()) pipe_.Reset();
}

bool TPipeServer::ServeOne(void* stopEvent, uint32_t mostBytes, uint32_t timeoutMs, const TAnswer& answer) {
    HANDLE pipe = pipe_.Get();
    OVERLAPPED overlapped{};
    overlapped.hEvent = ready_.Get();
    ResetEvent(overlapped.hEvent);
    DWORD bytes = 0;
    DWORD error = 0;
    BOOL started = ConnectNamedPipe(pipe, &overlapped);
    TStep step = TStep::Done;
    // ERROR_PIPE_CONNECTED means a client connected before this call, so there is nothing to wait
    // for.
    if (!started && GetLastError() != ERROR_PIPE_CONNECTED) {
        step = Finish(pipe, overlapped, started, stopEvent, INFINITE, bytes, error);
    }
    if (step == TStep::Stopped) return false;
    if (step == TStep::Failed) {
        // A pipe that fails at once must not turn the loop into a spin.
        DisconnectNamedPipe(pipe);
        // Returns false only if stop is signalled during the pause; true tells the caller's loop
        // to keep serving.
        return WaitForSingleObject(stopEvent, kFailedConnectPauseMs) != WAIT_OBJECT_0;
    }
    if (step == TStep::Done) {
        // One byte more than a request may have: a longer one shows as too long.
        std::string request(mostBytes + 1, '\0');
        ResetEvent(overlapped.hEvent);
        started = ReadFile(pipe, request.data(), mostBytes + 1, nullptr, &overlapped);
        step = Finish(pipe, overlapped, started, stopEvent, timeoutMs, bytes, error);
        if (step == TStep::Done) {
            const bool tooLong = error == ERROR_MORE_DATA || bytes > mostBytes;
            request.resize(tooLong ? 0 : bytes);
            // answer runs while the client waits, and its reply is written as one message.
            const std::string reply = answer(request, tooLong, CallerOf(pipe));
            ResetEvent(overlapped.hEvent);
            started = WriteFile(pipe, reply.data(), static_cast<DWORD>(reply.size()), nullptr, &overlapped);
            step = Finish(pipe, overlapped, started, stopEvent, timeoutMs, bytes, error);
            if (step == TStep::Done) HearOut(pipe, overlapped, stopEvent, timeoutMs);
        }
    }
    // Every path except a stop during connect ends here, which frees the single instance for the
    // next client.
    DisconnectNamedPipe(pipe);
    // A time-out or failure in the read or write still returns true, so serving goes on.
    return step != TStep::Stopped;
}

std::string AccountName(const std::string& sid) {
    win::LocalMemory binary;
    // Any failure gives back the SID text itself.
    if (!ConvertStringSidToSidA(sid.c_str(), binary.Out<PSID>())) return sid;
    char name[256] = {};
    char domain[256] = {};
    DWORD nameSize = sizeof(name);
    DWORD domainSize = sizeof(domain);
    SID_NAME_USE use{};
    if (!LookupAccountSidA(nullptr, binary.Get(), name, &nameSize, domain, &domainSize, &use)) return sid;
    // The result is domain\name when a domain is given, and the name alone otherwise.
    return domain[0] != '\0' ? std::string(domain) + "\\" + name : std::string(name);
}

TPipeCall CallPipe(const std::string& name, const std::string& request, uint32_t serverProcessId, uint32_t timeoutMs) {
    TPipeCall call;
    const std::string path = PipePath(name);
    // One deadline covers both the open retries and the transaction.
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    win::KernelHandle pipe;
    for (;;) {
        // Read, write data and set the read mode: not FILE_APPEND_DATA, which
        // GENERIC_WRITE would ask for and which is a pipe's right to make an
        // instance, refused to all but the system. Identification only: the
        // service may learn who asks, never act as them.
        pipe.Reset(CreateFileA(path.c_str(), GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                               nullptr));
        if (pipe) break;
        const DWORD error = GetLastError();
        const ULONGLONG now = GetTickCount64();
        // Only a busy pipe is retried. WaitNamedPipeA waits at most the time left for an instance
        // to be free, and each other error maps to a message.
        if (error != ERROR_PIPE_BUSY || now >= deadline) {
            call.Error = error == ERROR_FILE_NOT_FOUND ? "the service's pipe is not there"
                         : error == ERROR_PIPE_BUSY    ? "the service is busy"
                         : error == ERROR_ACCESS_DENIED
                             ? "this account may not use the service's pipe"
                             : "the service's pipe cannot be opened (error " + std::to_string(error) + ")";
            return call;
        }
        WaitNamedPipeA(path.c_str(), static_cast<DWORD>(deadline - now));
    }
    ULONG server = 0;
    // This is checked before any request is sent. A pipe of the same name that another owner or
    // process created is refused.
    if (!OwnedBySystem(pipe.Get()) || !GetNamedPipeServerProcessId(pipe.Get(), &server) || server != serverProcessId) {
        call.Error = "the pipe is not the service's own";
        return call;
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    // A client handle opens in byte read mode, so message mode is set for the transaction to read
    // one whole reply message.
    SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr);
    win::KernelHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!ready) {
        call.Error = "no event to wait on";
        return call;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = ready.Get();
    std::string reply(kReplyMost, '\0');
    DWORD read = 0;
    DWORD error = 0;
    const ULONGLONG now = GetTickCount64();
    // The write and the read happen in one transaction. At least 1 ms is allowed even past the
    // deadline. A reply longer than kReplyMost is cut to its first part and still counts as
    // answered.
    const BOOL started =
        TransactNamedPipe(pipe.Get(), const_cast<char*>(request.data()), static_cast<DWORD>(request.size()),
                          reply.data(), kReplyMost, nullptr, &overlapped);
    // The service answers in a moment; one that does not is not waited for without end.
    if (Finish(pipe.Get(), overlapped, started, nullptr, static_cast<DWORD>(deadline > now ? deadline - now : 1), read,
               error) != TStep::Done) {
        // Reached stays false on every failure path.
        call.Error = "the service did not answer (error " + std::to_string(error) + ")";
        return call;
    }
    reply.resize(read);
    call.Reached = true;
    call.Reply = reply;
    return call;
}

}  // namespace platform
