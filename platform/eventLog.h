// The Application event log, under the program's own source.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class TEventKind { Information, Warning, Error };

// The source the program's events appear under.
extern const char kEventSource[];

// Records one event with its text; nothing when the log cannot be had.
void ReportEventText(TEventKind kind, uint32_t id, const std::string& text);

}  // namespace platform
