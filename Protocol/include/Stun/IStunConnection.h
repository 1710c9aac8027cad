#pragma once

#include "Protocol/Stun/IStunHandshakeEndpoint.h"

namespace tavrin {
namespace protocol {
namespace stun {

// A candidate pair on which the peer has been heard: what the active selection reads of it.
class IStunConnection : public IStunHandshakeEndpoint {
public:
    // No own request answered yet, or the first answer came less than 5 s ago.
    virtual bool IsNew(const StunMessageTime& now) const = 0;
    // mean + 3 deviations of the round-trip time; false before any round trip.
    virtual bool TryGetWeightedRtt(StunMessageDuration* rtt) const = 0;
    // How far past its overdue threshold the oldest unanswered request is; never negative.
    virtual StunMessageDuration GetOverdueStunPacketDuration(const StunMessageTime& now) const = 0;
    virtual double GetReliability() const = 0;
    virtual void SetSelected(bool selected, const StunMessageTime& now) = 0;
    // Writes the time it was selected where since points (when not null).
    virtual bool IsSelected(StunMessageTime* since) const = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
