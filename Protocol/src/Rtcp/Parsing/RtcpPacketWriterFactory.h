#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"
#include "Rtcp/Parsing/RtcpApplicationDefinedPacketWriter.h"
#include "Rtcp/Parsing/RtcpGoodbyePacketWriter.h"
#include "Rtcp/Parsing/RtcpPayloadSpecificFeedbackPacketWriter.h"
#include "Rtcp/Parsing/RtcpReceiverReportPacketWriter.h"
#include "Rtcp/Parsing/RtcpReportPacketReportBlockWriter.h"
#include "Rtcp/Parsing/RtcpSenderReportPacketWriter.h"
#include "Rtcp/Parsing/RtcpSourceDescriptionPacketWriter.h"
#include "Rtcp/Parsing/RtcpTransportLayerFeedbackPacketWriter.h"
#include "Rtcp/Parsing/RtcpUnknownPacketWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The packet writer of each payload type, made once and shared; itself a writer that hands every
// packet to the writer of its type. A packet kept whole is written back whole, whatever its type.
class RtcpPacketWriterFactory final : public IRtcpPacketWriter {
public:
    RtcpPacketWriterFactory();

    const IRtcpPacketWriter& CreateRtcpPacketWriter(const IRtcpPacket& packet) const;
    // The writer of a payload type, or null for one without (extended reports and unnamed types,
    // whose packets are kept whole and written back by CreateRtcpPacketWriter's writer of kept packets).
    const IRtcpPacketWriter* GetRtcpPacketWriter(RtcpPayloadType type) const;

    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const std::shared_ptr<const RtcpReportPacketReportBlockWriter> reportBlockWriter_;
    const RtcpSenderReportPacketWriter senderReportWriter_;
    const RtcpReceiverReportPacketWriter receiverReportWriter_;
    const RtcpSourceDescriptionPacketWriter sourceDescriptionWriter_;
    const RtcpGoodbyePacketWriter goodbyeWriter_;
    const RtcpApplicationDefinedPacketWriter applicationDefinedWriter_;
    const RtcpTransportLayerFeedbackPacketWriter transportLayerFeedbackWriter_;
    const RtcpPayloadSpecificFeedbackPacketWriter payloadSpecificFeedbackWriter_;
    const RtcpUnknownPacketWriter unknownWriter_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
