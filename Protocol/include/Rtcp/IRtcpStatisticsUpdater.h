#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPayloadType.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Turns the RTCP packets of one kind that a statistics-updating source handles into statistics.
// Called from the source's one thread.
class IRtcpStatisticsUpdater : public system::IPrintable {
public:
    // The packet type and, for feedback packets, the FMT.
    struct PayloadTypeKey {
        parsing::RtcpPayloadType PacketType = parsing::RtcpPayloadType::kSenderReport;
        boost::optional<uint64_t> FeedbackMessageType;

        bool operator==(const PayloadTypeKey& other) const {
            return PacketType == other.PacketType && FeedbackMessageType == other.FeedbackMessageType;
        }
    };
    struct PayloadTypeKeyHash {
        size_t operator()(const PayloadTypeKey& key) const {
            const uint64_t fmt = key.FeedbackMessageType ? *key.FeedbackMessageType + 1 : 0;
            return std::hash<uint64_t>()(static_cast<uint64_t>(key.PacketType) << 56 ^ fmt);
        }
    };

    virtual PayloadTypeKey GetPayloadTypeKey() const = 0;
    virtual void Update(const std::shared_ptr<pipeline::Payload>& payload,
                        const std::shared_ptr<parsing::IRtcpPacket>& packet) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
