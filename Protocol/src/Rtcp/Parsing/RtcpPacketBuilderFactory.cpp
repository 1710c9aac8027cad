/*
 * Creates builders for sender reports, receiver reports and temporary maximum bit-rate requests.
 */
#include "Rtcp/Parsing/RtcpPacketBuilderFactory.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Takes the pointer by value and moves it into the member, which saves a reference count change
// when the caller passes a temporary.
RtcpPacketBuilderFactory::RtcpPacketBuilderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

RtcpSenderReportPacketBuilder RtcpPacketBuilderFactory::CreateSenderReportPacketBuilder() const {
    return RtcpSenderReportPacketBuilder();
}

RtcpReceiverReportPacketBuilder RtcpPacketBuilderFactory::CreateReceiverReportPacketBuilder() const {
    return RtcpReceiverReportPacketBuilder();
}

// As with the report builders, every call returns a new builder by value, so nothing set on one
// carries over to the next.
RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder
RtcpPacketBuilderFactory::CreateTemporaryMaximumMediaStreamBitRateRequestPacketBuilder() const {
    return RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder();
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
