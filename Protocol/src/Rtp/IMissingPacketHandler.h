#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <map>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Receives the sequence numbers that the receive path wants retransmitted.
class IMissingPacketHandler : public system::IPrintable {
public:
    struct MissingPacketType {
        uint64_t sequenceNumber = 0;
        // The last marked packet below it (end of the frame before) and the first above it.
        boost::optional<uint64_t> previousMarker;
        boost::optional<uint64_t> nextMarker;
    };

    // payload: the arrival that triggered the requests; missingPackets: every sequence number to
    // request now, ascending.
    virtual void HandleMissingPackets(const std::shared_ptr<pipeline::Payload>& payload,
                                      std::map<uint64_t, MissingPacketType>&& missingPackets) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
