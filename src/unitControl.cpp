/*
 * Runs the "/e" command in one pass: parse the command line, find the service's process, send one
 * request over its pipe, and turn the reply into an exit code. The code is 0 when done, 2 for bad
 * usage or a refusal, and 3 when the service is not reached.
 */
#include "src/unitControl.h"

#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/service.h"
#include "src/controlLogic.h"
#include "src/serviceProtocol.h"
#include "src/unitParams.h"

namespace {

const char kUsage[] =
    "Usage: kestrane.exe /e [seconds]\r\n"
    "Ends the Kestrane Workstation band in every session; the watchers start no other band for the\r\n"
    "seconds given (1 to 86400), or for their idle time (StartAfterIdle) when none are given.\r\n";
const char kCaller[] = "kestrane.exe /e: ";
// The service answers each caller within a few seconds; more waits for the
// callers ahead of this one.
constexpr uint32_t kServiceAnswerMs = 10000;

int NotReached(const std::string& why) {
    platform::WriteToCaller(kCaller + std::string("the Kestrane Workstation service cannot be reached: ") + why +
                            ".\r\n");
    return 3;
}

}  // namespace

int RunEndCommand() {
    const TEndCommand command = ParseEndCommand(SplitCommandLine(platform::CommandLineText()));
    if (!command.Valid) {
        platform::WriteToCaller(kCaller + command.Error + "\r\n" + kUsage);
        return 2;
    }
    // A process id of 0 means no running service was found, so no pipe call is tried.
    const uint32_t service = platform::ServiceProcessId(kServiceName);
    if (service == 0) return NotReached("the service is not running");
    const platform::TPipeCall call =
        platform::CallPipe(kServicePipeName, FormatEndRequest(command), service, kServiceAnswerMs);
    if (!call.Reached) return NotReached(call.Error);
    const TServiceReply reply = ParseServiceReply(call.Reply);
    switch (reply.Kind) {
        case TReplyKind::Done: return 0;
        case TReplyKind::Refused:
            platform::WriteToCaller(kCaller + std::string("the service refused the request: ") + reply.Reason +
                                    ".\r\n");
            return 2;
        // Falls through to NotReached with the reply's reason; for an unreadable reply, that is
        // the fixed text set by ParseServiceReply.
        case TReplyKind::Unavailable: break;
    }
    return NotReached(reply.Reason);
}
