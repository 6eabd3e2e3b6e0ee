/*
 * Formats and parses the one-line messages the end command and the service exchange over the pipe.
 * A request is "END" or "END <seconds>"; the parser turns anything else into a refusal that
 * carries only its reason. A reply is a word followed, when there is one, by a space and a reason.
 * Both formatting and parsing pass the reason through Printable, so the text shown is at most 200
 * printable ASCII characters.
 */
#include "src/serviceProtocol.h"

#include <string_view>

const char kServiceName[] = "KestraneWorkstation";
const char kServiceDisplayName[] = "Kestrane Workstation Service";
const char kServicePipeName[] = "Varnel.KestraneWorkstation.v2";
const char kControlEndName[] = "Varnel.KestraneWorkstation.v2.End";
const char kControlHoldName[] = "Varnel.KestraneWorkstation.v2.Hold";

namespace {

const char kEndWord[] = "END";
const char kDoneWord[] = "DONE";
const char kRefusedWord[] = "REFUSED";
const char kUnavailableWord[] = "UNAVAILABLE";
// A reason is shown to the caller: printable ASCII only, and short.
constexpr size_t kReasonMost = 200;

// Strips at most one "\n" and then one "\r", so "END\n" and "END\r\n" both read as "END", while
// "END\n\n" keeps a line end and is refused.
std::string_view WithoutLineEnd(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return text;
}

std::string Printable(std::string_view text) {
    std::string out;
    // Cuts to kReasonMost first, then replaces each byte outside 0x20..0x7E with '?', whether char
    // is signed or not.
    for (char c : text.substr(0, kReasonMost)) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return out;
}

TServiceRequest Refuse(const char* why) {
    TServiceRequest request;
    request.Error = why;
    return request;
}

}  // namespace

std::string FormatEndRequest(const TEndCommand& command) {
    std::string text = kEndWord;
    if (command.Timed) text.append(" ").append(std::to_string(command.HoldSeconds));
    return text.append("\n");
}

TServiceRequest ParseServiceRequest(const std::string& bytes) {
    if (bytes.size() > kServiceRequestMost) return Refuse("the request is too long");
    const std::string_view line = WithoutLineEnd(bytes);
    // A line shorter than three characters gives a shorter substring, so an empty request is
    // refused here too.
    if (line.substr(0, 3) != kEndWord) return Refuse("unknown request");
    TServiceRequest request;
    if (line.size() == 3) {
        request.Valid = true;
        return request;
    }
    // Refuses "ENDX" and "END " with no digits after the space.
    if (line[3] != ' ' || line.size() == 4) return Refuse("unknown request");
    uint64_t seconds = 0;
    for (char c : line.substr(4)) {
        if (c < '0' || c > '9') return Refuse("the hold is not a number of seconds");
        seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
        // Checking after every digit keeps the sum small enough that it never overflows: "END
        // 90000" reaches 9, 90, 900, 9000, then 90000 and is refused. Leading zeros are accepted,
        // so "END 0005" is a hold of 5.
        if (seconds > kHoldMostSeconds) return Refuse("the hold is longer than 86400 seconds");
    }
    // "END 0" and "END 000" land here.
    if (seconds == 0) return Refuse("the hold is shorter than 1 second");
    request.Valid = true;
    request.Timed = true;
    request.HoldSeconds = static_cast<uint32_t>(seconds);
    return request;
}

std::string FormatServiceReply(const TServiceReply& reply) {
    const char* word = reply.Kind == TReplyKind::Done      ? kDoneWord
                       : reply.Kind == TReplyKind::Refused ? kRefusedWord
                                                           : kUnavailableWord;
    std::string text = word;
    if (!reply.Reason.empty()) text.append(" ").append(Printable(reply.Reason));
    return text.append("\n");
}

// The word is the text before the first space. An empty or unknown word gives Unavailable, and a
// fixed reason replaces any text that followed it.
TServiceReply ParseServiceReply(const std::string& bytes) {
    const std::string_view line = WithoutLineEnd(bytes);
    const size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    TServiceReply reply;
    if (space != std::string_view::npos) reply.Reason = Printable(line.substr(space + 1));
    if (word == kDoneWord) {
        reply.Kind = TReplyKind::Done;
    } else if (word == kRefusedWord) {
        reply.Kind = TReplyKind::Refused;
    } else {
        reply.Kind = TReplyKind::Unavailable;
        if (word != kUnavailableWord) reply.Reason = "the service's answer cannot be read";
    }
    return reply;
}
