#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Hands out empty builders of the report and bit-rate request packets that the RTCP send side makes.
class RtcpPacketBuilderFactory {
public:
    explicit RtcpPacketBuilderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    RtcpSenderReportPacketBuilder CreateSenderReportPacketBuilder() const;
    RtcpReceiverReportPacketBuilder CreateReceiverReportPacketBuilder() const;
    RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder
    CreateTemporaryMaximumMediaStreamBitRateRequestPacketBuilder() const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
