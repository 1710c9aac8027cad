/*
 * Chooses the writer for a packet and forwards the write to it. The packet's class is looked at
 * first, then its payload type, and the unknown writer takes whatever has no writer of its own.
 * The writers are members, so the references and pointers handed out last as long as this factory.
 */
#include "Rtcp/Parsing/RtcpPacketWriterFactory.h"

#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpPacketWriterFactory::RtcpPacketWriterFactory()
    : reportBlockWriter_(std::make_shared<RtcpReportPacketReportBlockWriter>()),
      senderReportWriter_(reportBlockWriter_),
      receiverReportWriter_(reportBlockWriter_),
      sourceDescriptionWriter_(std::make_shared<RtcpSourceDescriptionChunkWriter>()) {}

const IRtcpPacketWriter& RtcpPacketWriterFactory::CreateRtcpPacketWriter(const IRtcpPacket& packet) const {
    // This test has to come before the payload type. A padded goodbye packet, for instance, is
    // kept as an unknown packet that may still report the goodbye type; the goodbye writer would
    // fail its cast and write nothing.
    if (dynamic_cast<const RtcpUnknownPacket*>(&packet) != nullptr) {
        return unknownWriter_;
    }
    const IRtcpPacketWriter* writer = GetRtcpPacketWriter(packet.GetPayloadType());
    return writer != nullptr ? *writer : unknownWriter_;
}

// Returns null for a type without a writer of its own; CreateRtcpPacketWriter turns that into the
// unknown writer.
const IRtcpPacketWriter* RtcpPacketWriterFactory::GetRtcpPacketWriter(RtcpPayloadType type) const {
    switch (type) {
        case RtcpPayloadType::kSenderReport:
            return &senderReportWriter_;
        case RtcpPayloadType::kReceiverReport:
            return &receiverReportWriter_;
        case RtcpPayloadType::kSourceDescription:
            return &sourceDescriptionWriter_;
        case RtcpPayloadType::kGoodbye:
            return &goodbyeWriter_;
        case RtcpPayloadType::kApplicationDefined:
            return &applicationDefinedWriter_;
        case RtcpPayloadType::kTransportLayerFeedback:
            return &transportLayerFeedbackWriter_;
        case RtcpPayloadType::kPayloadSpecificFeedback:
            return &payloadSpecificFeedbackWriter_;
        default:
            return nullptr;
    }
}

size_t RtcpPacketWriterFactory::AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                                            size_t offset) const {
    // The chosen writer's result is returned unchanged, so a 0 from the goodbye writer, its sign
    // of failure, reaches the caller.
    return CreateRtcpPacketWriter(packet).AddToBuffer(packet, view, offset);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
