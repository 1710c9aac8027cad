#pragma once

#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Stun/StunMessageTime.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

// The last measured round trip of a path, for the DTLS retransmission timer.
class IRoundTripTimeRetriever {
public:
    virtual ~IRoundTripTimeRetriever() = default;

    virtual boost::optional<StunMessageDuration> TryGetRoundTripTime(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) const = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
