#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include "platform/control.h"
#include "platform/win/gdiHandles.h"

namespace platform {

namespace {

// Owner the system, which with the administrators alone may change them;
// authenticated users (other services included) may wait on them and read
// who owns them, nothing more.
const char kControlAccess[] = "O:SYD:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x120000;;;AU)";

constexpr DWORD kWaitOnly = SYNCHRONIZE | READ_CONTROL;

bool IsSystem(PSID sid) { return sid != nullptr && IsValidSid(sid) && IsWellKnownSid(sid, WinLocalSystemSid); }

bool MayChange(PSID sid) { return IsSystem(sid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid); }

// The service's own: owned by the system, and nobody but the system and the
// administrators may do more than wait. An object anyone else made, or could
// change, is not.
bool OwnedByTheService(HANDLE object) {
    PSID owner = nullptr;
    PACL access = nullptr;
    win::LocalMemory descriptor;
    if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                        nullptr, &access, nullptr, descriptor.Out<PSECURITY_DESCRIPTOR>()) != ERROR_SUCCESS) {
        return false;
    }
    if (!IsSystem(owner) || access == nullptr) return false;
    for (DWORD i = 0; i < access->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(access, i, &entry)) return false;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (!MayChange(sid) && (allowed->Mask & ~kWaitOnly) != 0) return false;
    }
    return true;
}

THandleHolder Verified(HANDLE object) {
    THandleHolder held(object);
    if (held.Valid() && !OwnedByTheService(object)) held.Reset();
    return held;
}

bool Signalled(void* object) { return object != nullptr && WaitForSingleObject(object, 0) == WAIT_OBJECT_0; }

// A made object is the service's when the name was free, or when it is the
// one an earlier run of the service made (watchers keep it open across a restart).
THandleHolder MadeOrOwn(HANDLE made) {
    const bool existed = made != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    THandleHolder held(made);
    if (existed && !OwnedByTheService(made)) held.Reset();
    return held;
}

}  // namespace

TControlChannel::TControlChannel(const std::string& endName, const std::string& holdName)
    : end_(Verified(OpenEventA(kWaitOnly, FALSE, ("Global\\" + endName).c_str()))),
      hold_(Verified(OpenWaitableTimerA(kWaitOnly, FALSE, ("Global\\" + holdName).c_str()))) {
    if (!end_.Valid() || !hold_.Valid()) {
        end_.Reset();
        hold_.Reset();
    }
}

bool TControlChannel::EndRequested() const { return Signalled(end_.Get()); }

bool TControlChannel::Held() const { return hold_.Valid() && !Signalled(hold_.Get()); }

TControlObjects::TControlObjects(const std::string& endName, const std::string& holdName) {
    win::LocalMemory descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(kControlAccess, SDDL_REVISION_1,
                                                              descriptor.Out<PSECURITY_DESCRIPTOR>(), nullptr)) {
        refused_ = "Global\\" + endName;
        return;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    const std::string end = "Global\\" + endName;
    const std::string hold = "Global\\" + holdName;
    SetLastError(ERROR_SUCCESS);
    end_ = MadeOrOwn(CreateEventA(&attributes, TRUE, FALSE, end.c_str()));
    if (!end_.Valid()) {
        refused_ = end;
        return;
    }
    SetLastError(ERROR_SUCCESS);
    HANDLE timer = CreateWaitableTimerA(&attributes, TRUE, hold.c_str());
    const bool fresh = timer != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    hold_ = MadeOrOwn(timer);
    if (!hold_.Valid()) {
        refused_ = hold;
        end_.Reset();
        return;
    }
    // Only the service sets the end, and only for a moment: one standing from
    // a run of the service that died within that moment goes now.
    ResetEvent(end_.Get());
    if (fresh) {
        // A new timer is unsignalled: no hold stands until a command sets one.
        LARGE_INTEGER now{};
        SetWaitableTimer(hold_.Get(), &now, 0, nullptr, nullptr, FALSE);
    }
}

bool TControlObjects::SetHold(uint32_t holdSeconds) {
    // Relative times are negative, in 100-ns units.
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(holdSeconds) * 10000000LL;
    return Valid() && SetWaitableTimer(hold_.Get(), &due, 0, nullptr, nullptr, FALSE);
}

bool TControlObjects::SetEnd() { return Valid() && SetEvent(end_.Get()); }

void TControlObjects::ClearEnd() {
    if (Valid()) ResetEvent(end_.Get());
}

}  // namespace platform
