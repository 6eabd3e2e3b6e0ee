/*
 * Writes one text message to the Windows event log under the source kEventSource. Each
 * ReportEventText call registers the source and reports the text as the event's single string,
 * with the event type taken from the kind. The source is deregistered when the call's local
 * TEventSource goes. When registration fails, the message is dropped without a sign.
 */
#include <windows.h>

#include "platform/eventLog.h"

namespace platform {

const char kEventSource[] = "Kestrane Workstation";

namespace {

// An event source handle; deregistered when the object goes.
class TEventSource {
public:
    TEventSource() : source_(RegisterEventSourceA(nullptr, kEventSource)) {}
    ~TEventSource() {
        if (source_ != nullptr) DeregisterEventSource(source_);
    }
    TEventSource(const TEventSource&) = delete;
    TEventSource& operator=(const TEventSource&) = delete;
    HANDLE Get() const { return source_; }

private:
    HANDLE source_;
};

// Information, and any value outside the enum, reports as the information type.
WORD EventType(TEventKind kind) {
    switch (kind) {
        case TEventKind::Warning: return EVENTLOG_WARNING_TYPE;
        case TEventKind::Error: return EVENTLOG_ERROR_TYPE;
        case TEventKind::Information: break;
    }
    return EVENTLOG_INFORMATION_TYPE;
}

}  // namespace

void ReportEventText(TEventKind kind, uint32_t id, const std::string& text) {
    TEventSource source;
    if (source.Get() == nullptr) return;
    const char* strings[] = {text.c_str()};
    ReportEventA(source.Get(), EventType(kind), 0, id, nullptr, 1, 0, strings, nullptr);
}

}  // namespace platform
