// What the control system's command and the service say to each other over
// the service's pipe: one short line each way. The version is in the pipe's
// and the objects' names as well, so that two versions never talk.
#pragma once

#include <cstdint>
#include <string>

#include "src/controlLogic.h"

extern const char kServiceName[];
extern const char kServiceDisplayName[];
// The pipe (without "\\.\pipe\") and the control objects (without "Global\").
extern const char kServicePipeName[];
extern const char kControlEndName[];
extern const char kControlHoldName[];

// A request longer than this is refused unread.
constexpr uint32_t kServiceRequestMost = 64;

// "END" or "END <seconds>", one line.
std::string FormatEndRequest(const TEndCommand& command);

struct TServiceRequest {
    bool Valid = false;
    bool Timed = false;
    uint32_t HoldSeconds = 0;
    std::string Error;  // why it was refused
};
// Reads what a caller wrote to the pipe: anything else than a well-formed
// request, a hold outside 1..kHoldMostSeconds included, is refused.
TServiceRequest ParseServiceRequest(const std::string& bytes);

enum class TReplyKind { Done, Refused, Unavailable };
struct TServiceReply {
    TReplyKind Kind = TReplyKind::Unavailable;
    std::string Reason;
};
std::string FormatServiceReply(const TServiceReply& reply);
// An unreadable reply counts as the service not reached.
TServiceReply ParseServiceReply(const std::string& bytes);
