/*
 * Identifies the running module's file and watches the folder it lies in. OwnPathIdentity gives
 * the volume serial number and file index, which name the file itself rather than its path. It
 * returns an empty identity when the file cannot be opened or queried. TOwnFolderChanges holds a
 * change notification handle; after each signal, the owner calls Rearm.
 */
#include <windows.h>

#include "platform/ownFile.h"
#include "platform/sharedMemory.h"
#include "platform/win/gdiHandles.h"

namespace platform {

namespace {

std::string OwnFolder() {
    const std::string path = OwnModulePath();
    const size_t slash = path.find_last_of("\\/");
    // With no separator in the path, the current folder stands in.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

TFileIdentity OwnPathIdentity() {
    // Opened for its attributes only, sharing everything: an installer at work is never in the way.
    win::KernelHandle file(CreateFileA(OwnModulePath().c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !GetFileInformationByHandle(file.Get(), &info)) return TFileIdentity{};
    return TFileIdentity{info.dwVolumeSerialNumber,
                         (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

TOwnFolderChanges::TOwnFolderChanges() {
    HANDLE change = FindFirstChangeNotificationA(OwnFolder().c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
    // A folder that cannot be watched leaves handle_ null, and the other members then do nothing.
    handle_ = change == INVALID_HANDLE_VALUE ? nullptr : change;
}

TOwnFolderChanges::~TOwnFolderChanges() {
    if (handle_ != nullptr) FindCloseChangeNotification(handle_);
}

void TOwnFolderChanges::Rearm() {
    // If rearming fails, the handle is closed and nulled, so later Rearm calls do nothing.
    if (handle_ != nullptr && !FindNextChangeNotification(handle_)) {
        FindCloseChangeNotification(handle_);
        handle_ = nullptr;
    }
}

}  // namespace platform
