/*
 * Checks the text protocol between the end command and the service. It covers which request lines
 * ParseServiceRequest accepts, that FormatEndRequest output parses back to the same hold, that
 * replies survive a format-then-parse round trip, and that the shared object names carry the
 * protocol version. Every request case checks all of Valid, Timed, HoldSeconds and Error, so a
 * refused parse may leave no partial value behind. A refused request must also carry a non-empty
 * Error, and an accepted one an empty Error.
 */
#include "src/serviceProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table covers several groups of input: the bare keyword with each line ending, and holds from
// 1 up to the 86400 bound. It also covers refusals for zero, signs, trailing characters, missing
// or doubled spaces, lower case and other verbs. The last refusals are an embedded zero byte, a
// second line, and input longer than kServiceRequestMost. Refused rows expect Timed false and
// HoldSeconds 0.
TEST(ServiceRequest, ReadsEveryWellFormedRequestAndRefusesTheRest) {
    struct Case {
        std::string bytes;
        bool valid;
        bool timed;
        uint32_t seconds;
    };
    const Case cases[] = {
        {"END\n", true, false, 0},
        {"END", true, false, 0},
        {"END\r\n", true, false, 0},
        {"END 1\n", true, true, 1},
        {"END 86400\n", true, true, 86400},
        {"END 0086400\n", true, true, 86400},  // leading zeros are the same number
        {"END 86401\n", false, false, 0},      // the bound holds whatever the caller sent
        {"END 1000000000\n", false, false, 0},
        {"END 99999999999999999999999999\n", false, false, 0},  // no wrap
        {"END 0\n", false, false, 0},
        {"END -5\n", false, false, 0},
        {"END +5\n", false, false, 0},
        {"END 5x\n", false, false, 0},
        {"END \n", false, false, 0},
        {"END  5\n", false, false, 0},
        {"END5\n", false, false, 0},
        {"end\n", false, false, 0},
        {"HOLD 5\n", false, false, 0},
        {"", false, false, 0},
        {"\n", false, false, 0},
        {std::string("END\0 5", 6), false, false, 0},
        {"END\n\n", false, false, 0},
        {std::string(kServiceRequestMost + 1, 'E'), false, false, 0},
        {"END " + std::string(kServiceRequestMost, '1'), false, false, 0},
    };
    for (const Case& c : cases) {
        const TServiceRequest request = ParseServiceRequest(c.bytes);
        EXPECT_EQ(request.Valid, c.valid) << c.bytes;
        EXPECT_EQ(request.Timed, c.timed) << c.bytes;
        EXPECT_EQ(request.HoldSeconds, c.seconds) << c.bytes;
        EXPECT_EQ(request.Error.empty(), c.valid) << c.bytes;
    }
}

TEST(ServiceRequest, WhatTheCommandSendsTheServiceReadsBack) {
    // A zero hold stands for the untimed command, so Timed is set only for a nonzero hold. Each
    // formatted request must fit within kServiceRequestMost bytes, the length beyond which the
    // parser refuses input.
    for (const uint32_t seconds : {0u, 1u, 60u, 86400u}) {
        TEndCommand command;
        command.Valid = true;
        command.Timed = seconds != 0;
        command.HoldSeconds = seconds;
        const std::string bytes = FormatEndRequest(command);
        EXPECT_LE(bytes.size(), kServiceRequestMost);
        const TServiceRequest request = ParseServiceRequest(bytes);
        EXPECT_TRUE(request.Valid) << bytes;
        EXPECT_EQ(request.Timed, command.Timed);
        EXPECT_EQ(request.HoldSeconds, seconds);
    }
}

// Each reply kind is formatted and parsed back with its reason unchanged, including an empty
// reason and one holding backslashes. Input that does not parse, such as empty text or an unknown
// word, must read as Unavailable with a non-empty reason.
TEST(ServiceReply, RoundTripsAndAnythingUnreadableMeansNotReached) {
    const TServiceReply sent[] = {
        {TReplyKind::Done, ""},
        {TReplyKind::Refused, "the hold is longer than 86400 seconds"},
        {TReplyKind::Unavailable, "Global\\Varnel.KestraneWorkstation.v2.End is held by another owner"},
    };
    for (const TServiceReply& reply : sent) {
        const TServiceReply read = ParseServiceReply(FormatServiceReply(reply));
        EXPECT_EQ(read.Kind, reply.Kind);
        EXPECT_EQ(read.Reason, reply.Reason);
    }
    EXPECT_EQ(ParseServiceReply("").Kind, TReplyKind::Unavailable);
    EXPECT_EQ(ParseServiceReply("OK\n").Kind, TReplyKind::Unavailable);
    EXPECT_FALSE(ParseServiceReply("garbage").Reason.empty());
    // A reason reaches the caller's console: no control characters, bounded.
    const TServiceReply odd = ParseServiceReply("REFUSED a\x1b[2Jb" + std::string(1000, 'x'));
    EXPECT_EQ(odd.Kind, TReplyKind::Refused);
    EXPECT_EQ(odd.Reason.find('\x1b'), std::string::npos);
    // The reason arrives with over 1000 characters, so this checks that it is cut to at most 200.
    EXPECT_LE(odd.Reason.size(), 200u);
}

TEST(ServiceNames, CarryTheProtocolVersionAndDifferFromTheEarlierObjects) {
    // Every shared name must contain the .v2 marker, and the end object must also differ from its
    // name without the marker.
    for (const std::string name : {kServicePipeName, kControlEndName, kControlHoldName}) {
        EXPECT_NE(name.find(".v2"), std::string::npos) << name;
    }
    EXPECT_NE(std::string(kControlEndName), "Varnel.KestraneWorkstation.End");
}

}  // namespace
