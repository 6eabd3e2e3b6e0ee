// The age of the session's last input from its 32-bit time stamp, free of any
// window system. The stamp is "not guaranteed to be incremental": injected
// input carries its sender's own time, which may lie ahead of the clock.
#pragma once

#include <algorithm>
#include <cstdint>

// Milliseconds from stamp to tickNow, both 32-bit ticks: taken signed, so
// that a stamp ahead of the clock is input now (0), not 49.7 days ago, and
// right across the ticks' wrap.
constexpr uint32_t InputAgeMs(uint32_t tickNow, uint32_t stamp) {
    const int32_t age = static_cast<int32_t>(tickNow - stamp);
    return age < 0 ? 0u : static_cast<uint32_t>(age);
}

// Ages a stamp once seen on a 64-bit clock: a quiet longer than the 24.8
// days a signed 32-bit difference can tell would otherwise read as input now.
class TInputAge {
public:
    // The age of the input behind stamp at now (64-bit milliseconds; tickNow
    // is the same moment's 32-bit tick).
    uint64_t Update(uint32_t tickNow, uint32_t stamp, uint64_t now) {
        if (!seen_ || stamp != stamp_) {
            seen_ = true;
            stamp_ = stamp;
            inputAt_ = now - std::min<uint64_t>(InputAgeMs(tickNow, stamp), now);
        }
        // A clock read before the stamp was seen: input now.
        return now > inputAt_ ? now - inputAt_ : 0u;
    }

private:
    bool seen_ = false;
    uint32_t stamp_ = 0;
    uint64_t inputAt_ = 0;
};
