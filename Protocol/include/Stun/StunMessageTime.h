#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <chrono>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace stun {

// Steady-clock microseconds; a count of 0 means never.
using StunMessageTime = environment::ITimeProvider::SteadyClockTimePoint;
using StunMessageDuration = std::chrono::microseconds;

// "@123us"
struct PrintedStunMessageTime {
    const StunMessageTime& time;
};
inline std::ostream& operator<<(std::ostream& stream, const PrintedStunMessageTime& printed) {
    return stream << "@" << printed.time.time_since_epoch().count() << "us";
}
inline PrintedStunMessageTime Printed(const StunMessageTime& time) {
    return PrintedStunMessageTime{time};
}

inline bool IsNever(const StunMessageTime& time) {
    return time.time_since_epoch().count() == 0;
}

// One own request and its answer: when each happened and the round trip between them.
struct StunMessagePingPongTime {
    StunMessagePingPongTime(const StunMessageTime& ping, const StunMessageTime& pong)
        : pingTime(ping), pongTime(pong), difference(CalculateDifference()) {}

    // pong - ping; a pong before its ping is reported (log only) and gives 0.
    StunMessageDuration CalculateDifference() const;

    StunMessageTime pingTime;
    StunMessageTime pongTime;
    StunMessageDuration difference;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
