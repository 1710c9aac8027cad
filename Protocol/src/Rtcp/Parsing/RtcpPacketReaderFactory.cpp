/*
 * Builds one reader for each supported payload type and sends every packet to the reader of its
 * type. The public methods all go through WithReader, which holds the one switch over payload
 * types and passes the chosen reader to a callable. A type without a case goes to the unknown
 * reader, so the lookup itself cannot fail; whether a packet is accepted is up to the reader.
 */
#include "Rtcp/Parsing/RtcpPacketReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The initializers depend on the declaration order of the members: the report block reader and the
// unknown reader must exist before the readers that receive them. The packet factory argument is
// moved from at the start, so later initializers use the member packetFactory_. The sender SSRC
// reader is copied each time because several readers need it.
RtcpPacketReaderFactory::RtcpPacketReaderFactory(std::shared_ptr<const RtcpPacketFactory> packetFactory,
                                                 std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader)
    : packetFactory_(std::move(packetFactory)),
      reportBlockReader_(std::make_shared<RtcpReportPacketReportBlockReader>()),
      senderReportReader_(senderSsrcReader, reportBlockReader_),
      receiverReportReader_(senderSsrcReader, reportBlockReader_),
      unknownReader_(std::make_shared<RtcpUnknownPacketReader>(senderSsrcReader)),
      sourceDescriptionReader_(std::make_shared<RtcpSourceDescriptionChunkReader>(), unknownReader_),
      goodbyeReader_(unknownReader_),
      applicationDefinedReader_(senderSsrcReader, unknownReader_, packetFactory_),
      transportLayerFeedbackReader_(
          senderSsrcReader, std::make_shared<const RtcpTransportLayerFeedbackControlInformationReaderProvider>(),
          packetFactory_),
      payloadSpecificFeedbackReader_(
          senderSsrcReader,
          std::make_shared<const RtcpPayloadSpecificFeedbackControlInformationReaderProvider>(
              std::make_shared<const RtcpApplicationLayerFeedbackControlInformationReaderProvider>()),
          packetFactory_) {}

// The return type is deduced from the callable, and decltype(auto) keeps a reference a reference.
// The callable must return the same type for every reader class, or the deduction fails to
// compile.
template <typename Read>
decltype(auto) RtcpPacketReaderFactory::WithReader(RtcpPayloadType type, Read&& read) const {
    switch (type) {
        case RtcpPayloadType::kSenderReport:
            return read(senderReportReader_);
        case RtcpPayloadType::kReceiverReport:
            return read(receiverReportReader_);
        case RtcpPayloadType::kSourceDescription:
            return read(sourceDescriptionReader_);
        case RtcpPayloadType::kGoodbye:
            return read(goodbyeReader_);
        case RtcpPayloadType::kApplicationDefined:
            return read(applicationDefinedReader_);
        case RtcpPayloadType::kTransportLayerFeedback:
            return read(transportLayerFeedbackReader_);
        case RtcpPayloadType::kPayloadSpecificFeedback:
            return read(payloadSpecificFeedbackReader_);
        default:
            return read(*unknownReader_);
    }
}

// The lambda names its return type so that each branch yields the base reference and no reader is
// copied. The reader belongs to this factory and must not be used after it is gone.
const IRtcpPacketReader& RtcpPacketReaderFactory::CreateRtcpPacketReader(RtcpPayloadType type) const {
    return WithReader(type, [](const IRtcpPacketReader& reader) -> const IRtcpPacketReader& { return reader; });
}

bool RtcpPacketReaderFactory::TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                                      std::shared_ptr<IRtcpPacket>* packet) const {
    // The generic lambda is instantiated for each reader class, so the call is made on the
    // concrete type.
    return WithReader(header.payloadType, [&](const auto& reader) { return reader.TryRead(header, view, packet); });
}

// For callers that have already read the sender SSRC. ReadsFirstWordAsSenderSsrc tells when this
// can stand in for TryRead; for an unpadded goodbye header with a source count of 0 it returns
// false.
bool RtcpPacketReaderFactory::TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                                       const memory::Buffer2View<const uint8_t*>& view,
                                                       std::shared_ptr<IRtcpPacket>* packet) const {
    return WithReader(header.payloadType, [&](const auto& reader) {
        return reader.TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    });
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
