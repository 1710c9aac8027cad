/*
 * Replaces the sender SSRC of a report: a new packet is built from ssrc_, the sender info and the
 * report blocks in their order, and passed on. The packet received is only read.
 */
#include "Protocol/Rtcp/Parsing/RtcpSenderReportSsrcChangingFilter.h"

#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpSenderReportSsrcChangingFilter::Apply(const std::shared_ptr<RtcpSenderReportPacket>& packet) {
    RtcpSenderReportPacketBuilder builder;
    builder.WithSenderSsrc({ssrc_}).WithSenderInfo(packet->GetSenderInfo());
    for (const auto& block : packet->GetReportBlocks()) {
        builder.AddReportBlock(block);
    }
    PassOn(builder.Build());
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
