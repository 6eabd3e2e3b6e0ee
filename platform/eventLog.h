// Entries in the Application event log under the program's source.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class TEventType { Information, Warning, Error };

// Writes one entry; nothing when the log cannot be reached.
void WriteEventLog(const std::string& source, TEventType type, uint32_t id, const std::string& text);

}  // namespace platform
