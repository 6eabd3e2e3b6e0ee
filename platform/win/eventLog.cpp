#include <windows.h>

#include "platform/eventLog.h"

namespace platform {

void WriteEventLog(const std::string& source, TEventType type, uint32_t id, const std::string& text) {
    HANDLE log = RegisterEventSourceA(nullptr, source.c_str());
    if (log == nullptr) return;
    const WORD kind = type == TEventType::Error     ? EVENTLOG_ERROR_TYPE
                      : type == TEventType::Warning ? EVENTLOG_WARNING_TYPE
                                                    : EVENTLOG_INFORMATION_TYPE;
    const char* strings[] = {text.c_str()};
    ReportEventA(log, kind, 0, id, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
}

}  // namespace platform
