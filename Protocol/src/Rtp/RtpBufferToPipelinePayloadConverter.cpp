/*
 * Turns received datagrams into pipeline payloads. The entry declared for the packet's payload
 * type gives the media protocol, and the DTLS context decides between RTP and SRTP. Overloads that
 * take a parsed header by reference frame the datagram in place; those that take a header pointer
 * have a whole message read from the bytes and convert that. The framed path falls back to the
 * message path when the converter refuses the packet. Failure is reported by a false return
 * together with a drop log statement.
 */
#include "Rtp/RtpBufferToPipelinePayloadConverter.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

// One counter per reason for the whole process, not per converter: TryGetMediaTypes uses the first
// and TryConvert the second.
system::InputDropCounter unknownPayloadTypeDrops("rtp-unknown-payload-type");
system::InputDropCounter unconvertibleDrops("rtp-unconvertible");

using logging::LoggingUtilities;

// Lets a log statement print a view as hex. It keeps only a reference, so it must be used within
// the statement that creates it, where the view may be a temporary.
struct HexOf {
    const memory::Buffer2View<const uint8_t*>& view;
};

std::ostream& operator<<(std::ostream& stream, const HexOf& hex) {
    LoggingUtilities::HexByteBufferToStream(&stream, hex.view);
    return stream;
}

// The datagram's origin; "N/A" for none.
struct SourceOf {
    // Not owned, and null when the caller passed an empty source pointer.
    const system::IPrintable* source;
};

std::ostream& operator<<(std::ostream& stream, const SourceOf& printed) {
    if (printed.source == nullptr) {
        return stream << "N/A";
    }
    printed.source->Print(&stream);
    return stream;
}

// Lets the drop lines below stream an IBuffer directly and get its bytes as hex.
std::ostream& operator<<(std::ostream& stream, const memory::IBuffer& buffer) {
    LoggingUtilities::HexByteBufferToStream(&stream, buffer);
    return stream;
}

}  // namespace

RtpBufferToPipelinePayloadConverter::RtpBufferToPipelinePayloadConverter(
    const std::shared_ptr<const parsing::RtpHeaderReader>& headerReader,
    const std::shared_ptr<const parsing::RtpMessageReader>& messageReader,
    const std::shared_ptr<const RtpMessageToPipelinePayloadConverter>& converter,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : headerReader_(headerReader),
      messageReader_(messageReader),
      converter_(converter),
      bufferFactory_(bufferFactory) {}

// Reads into a local header first, so the caller's pointer is replaced only on success.
bool RtpBufferToPipelinePayloadConverter::TryReadRtpHeader(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                           const std::shared_ptr<const system::IPrintable>& source,
                                                           std::shared_ptr<parsing::RtpHeader>* header) const {
    // This buffer shares the datagram's blocks and is needed only during the call, as the header
    // read from it is copied out.
    const memory::Buffer2 whole = buffer->AsBuffer2(bufferFactory_, false);
    parsing::RtpHeader read;
    if (!headerReader_->TryRead(memory::Buffer2View<const uint8_t*>(whole), &read)) {
        // The readers count the drops; these lines name the source.
        TAVRIN_DROP_DETAIL() << "Unable to read Rtp Header from [" << SourceOf{source.get()}
                             << "]. Potentially this isn't a rtp message: " << *buffer;
        return false;
    }
    *header = std::make_shared<parsing::RtpHeader>(read);
    return true;
}

bool RtpBufferToPipelinePayloadConverter::TryReadRtpHeader(const memory::Buffer2View<const uint8_t*>& view,
                                                           const std::shared_ptr<const system::IPrintable>& source,
                                                           std::shared_ptr<parsing::RtpHeader>* header) const {
    parsing::RtpHeader read;
    // The plain header and the raw source pointer select the overload below, which does the
    // reading and logging; this one allocates a shared header only after that has succeeded.
    if (!TryReadRtpHeader(view, source.get(), &read)) {
        return false;
    }
    *header = std::make_shared<parsing::RtpHeader>(read);
    return true;
}

// Writes straight into the caller's header without allocating one, so the header counts as filled
// only when the result is true.
bool RtpBufferToPipelinePayloadConverter::TryReadRtpHeader(const memory::Buffer2View<const uint8_t*>& view,
                                                           const system::IPrintable* source,
                                                           parsing::RtpHeader* header) const {
    if (!headerReader_->TryRead(view, header)) {
        TAVRIN_DROP_DETAIL() << "Unable to read Rtp Header from [" << SourceOf{source}
                             << "]. Potentially this isn't a rtp message: " << HexOf{view};
        return false;
    }
    return true;
}

// The header argument is ignored: the reader works from the whole datagram, and the payload type
// is later taken from the header inside the message it builds.
bool RtpBufferToPipelinePayloadConverter::TryBuildMessage(
    const std::shared_ptr<const memory::IBuffer>& buffer, const std::shared_ptr<parsing::RtpHeader>& /*header*/,
    const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<const system::IPrintable>& source, std::shared_ptr<pipeline::Payload>* payload) const {
    parsing::RtpMessage message;
    // The buffer made here goes on into the payload and so outlives the call, whereas the one made
    // for reading a header, asked for with false, is only looked at.
    if (!messageReader_->TryBuildMessage(buffer->AsBuffer2(bufferFactory_, true), dtlsContextRetriever, 0, &message)) {
        TAVRIN_DROP_DETAIL() << "Unable to read Rtp Message from [" << SourceOf{source.get()}
                             << "]. Potentially this isn't a rtp message: " << *buffer;
        return false;
    }
    return TryConvert(message, payloadTypes, dtlsContextRetriever, source.get(), payload);
}

// The same message path for a buffer the caller gives up, which saves making another one from an
// IBuffer. The header argument is ignored here too.
bool RtpBufferToPipelinePayloadConverter::TryBuildMessage(
    memory::Buffer2&& buffer, const std::shared_ptr<parsing::RtpHeader>& /*header*/,
    const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<const system::IPrintable>& source, std::shared_ptr<pipeline::Payload>* payload) const {
    // Only the payload outlives the call: the message stays on the stack.
    parsing::RtpMessage message;
    if (!messageReader_->TryBuildMessage(std::move(buffer), dtlsContextRetriever, 0, &message)) {
        // The reader leaves the buffer in place when it fails.
        TAVRIN_DROP_DETAIL() << "Unable to read Rtp Message from [" << SourceOf{source.get()}
                             << "]. Potentially this isn't a rtp message: "
                             << HexOf{memory::Buffer2View<const uint8_t*>(buffer)};
        return false;
    }
    return TryConvert(message, payloadTypes, dtlsContextRetriever, source.get(), payload);
}

bool RtpBufferToPipelinePayloadConverter::TryBuildMessage(
    memory::Buffer2&& buffer, const parsing::RtpHeader& header,
    const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<const system::IPrintable>& source, std::shared_ptr<pipeline::Payload>* payload) const {
    // A payload type that is not in the map is passed on as null instead of being refused here.
    // TryGetMediaTypes counts and logs it, but only after the framing has been read, so a badly
    // framed packet is reported as unreadable first.
    const auto found = payloadTypes.find(header.GetPayloadType());
    return TryBuildFramed(std::move(buffer), header, found == payloadTypes.end() ? nullptr : &found->second,
                          dtlsContextRetriever, source.get(), payload);
}

// For a caller that has already looked up the entry, so no map is searched. The entry must belong
// to the header's payload type: nothing below compares the two.
bool RtpBufferToPipelinePayloadConverter::TryBuildMessage(
    memory::Buffer2&& buffer, const parsing::RtpHeader& header, const MediaValueTypeAndSdpRtpMapAttribute& declared,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const {
    return TryBuildFramed(std::move(buffer), header, &declared, dtlsContextRetriever, source, payload);
}

bool RtpBufferToPipelinePayloadConverter::TryBuildFramed(
    memory::Buffer2&& buffer, const parsing::RtpHeader& header, const MediaValueTypeAndSdpRtpMapAttribute* declared,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const {
    // Without an extension no extension object is built, and null is passed on. Otherwise the
    // object lives in this frame and is valid only until the inner call returns.
    if (!header.HasExtension()) {
        return TryBuildFramed(std::move(buffer), header, declared, dtlsContextRetriever, source, nullptr, payload);
    }
    parsing::RtpHeaderExtension extension;
    return TryBuildFramed(std::move(buffer), header, declared, dtlsContextRetriever, source, &extension, payload);
}

bool RtpBufferToPipelinePayloadConverter::TryBuildFramed(
    memory::Buffer2&& buffer, const parsing::RtpHeader& header, const MediaValueTypeAndSdpRtpMapAttribute* declared,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const system::IPrintable* source, parsing::RtpHeaderExtension* extension,
    std::shared_ptr<pipeline::Payload>* payload) const {
    // Framed in place: the datagram is never cut into the parts of a message.
    parsing::RtpMessageReader::Layout layout;
    {
        // The view is confined to this block, so it is gone before the buffer is moved away
        // further down.
        const memory::Buffer2View<const uint8_t*> whole(buffer);
        if (!messageReader_->TryReadLayout(whole, header, dtlsContextRetriever, 0, extension, &layout, false)) {
            TAVRIN_DROP_DETAIL() << "Unable to read Rtp Message from [" << SourceOf{source}
                                 << "]. Potentially this isn't a rtp message: " << HexOf{whole};
            return false;
        }
    }
    pipeline::MediaProtocol mediaProtocol = pipeline::MediaProtocol::kUndefined;
    pipeline::MediaType mediaType = pipeline::MediaType::kUndefined;
    // Settled while the buffer is still in place, so a packet of an undeclared payload type is
    // dropped before anything is moved.
    if (!TryGetMediaTypes(header.GetPayloadType(), declared, dtlsContextRetriever, source, &mediaProtocol,
                          &mediaType)) {
        return false;
    }
    // The extension is handed on only if the layout reports one, whatever pointer came in. The
    // fallback below reads the buffer again, so the converter must leave it in place when it
    // returns false.
    if (converter_->TryConvertFramed(header, layout, layout.hasExtension ? extension : nullptr, std::move(buffer),
                                     mediaType, mediaProtocol, payload)) {
        return true;
    }
    // Shorter than its framing: refused by the message path, which prints the message.
    parsing::RtpMessage message;
    if (!messageReader_->TryBuildMessage(std::move(buffer), header, dtlsContextRetriever, 0, &message)) {
        TAVRIN_DROP_DETAIL() << "Unable to read Rtp Message from [" << SourceOf{source}
                             << "]. Potentially this isn't a rtp message: "
                             << HexOf{memory::Buffer2View<const uint8_t*>(buffer)};
        return false;
    }
    // The fallback's result is final: should the message be readable and convertible after all,
    // the caller still gets a payload.
    return TryConvert(message, declared, dtlsContextRetriever, source, payload);
}

bool RtpBufferToPipelinePayloadConverter::TryBuildMessage(
    const std::shared_ptr<const memory::IBuffer>& buffer, const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<const system::IPrintable>& source, std::shared_ptr<pipeline::Payload>* payload) const {
    std::shared_ptr<parsing::RtpHeader> header;
    // The message is read only if the header was readable. The shared header then selects the
    // message overload, which does not use it and has the header parsed again from the datagram.
    return TryReadRtpHeader(buffer, source, &header) &&
           TryBuildMessage(buffer, header, payloadTypes, dtlsContextRetriever, source, payload);
}

bool RtpBufferToPipelinePayloadConverter::TryBuildMessage(
    memory::Buffer2&& buffer, const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const std::shared_ptr<const system::IPrintable>& source, std::shared_ptr<pipeline::Payload>* payload) const {
    parsing::RtpHeader header;
    // The header has to be read before the buffer is given away, and the left-to-right order of
    // the two operands ensures that. The plain header selects the overload that frames the
    // datagram in place, unlike the IBuffer variant above.
    return TryReadRtpHeader(memory::Buffer2View<const uint8_t*>(buffer), source.get(), &header) &&
           TryBuildMessage(std::move(buffer), header, payloadTypes, dtlsContextRetriever, source, payload);
}

bool RtpBufferToPipelinePayloadConverter::TryConvert(
    parsing::RtpMessage& message, const PayloadTypeToMediaValueTypeAndRtpMap& payloadTypes,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const {
    // As in the framed path, a payload type missing from the map becomes null and is refused in
    // TryGetMediaTypes.
    const auto found = payloadTypes.find(message.header.GetPayloadType());
    return TryConvert(message, found == payloadTypes.end() ? nullptr : &found->second, dtlsContextRetriever, source,
                      payload);
}

bool RtpBufferToPipelinePayloadConverter::TryConvert(
    parsing::RtpMessage& message, const MediaValueTypeAndSdpRtpMapAttribute* declared,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const system::IPrintable* source, std::shared_ptr<pipeline::Payload>* payload) const {
    pipeline::MediaProtocol mediaProtocol = pipeline::MediaProtocol::kUndefined;
    pipeline::MediaType mediaType = pipeline::MediaType::kUndefined;
    // Both types are settled before the message is moved from, so an undeclared payload type costs
    // no conversion.
    if (!TryGetMediaTypes(message.header.GetPayloadType(), declared, dtlsContextRetriever, source, &mediaProtocol,
                          &mediaType)) {
        return false;
    }
    // The datagram moves into the payload; the message, which keeps the rest, is printed on failure.
    if (converter_->TryConvertToPayload(std::move(message), mediaType, mediaProtocol, payload)) {
        return true;
    }
    // The reader accepted this message, so the refusal is counted here rather than by the reader.
    TAVRIN_DROP_INPUT(unconvertibleDrops)
        << "Unable to create a valid RTP payload from [" << SourceOf{source} << "] from rtp message [" << message
        << "], media type [" << mediaType << "], and encoding [" << mediaProtocol << "].";
    return false;
}

// Fills both outputs or neither. The payload type serves only the log line; the protocol comes
// from the declared entry, and the media type is SRTP exactly when a DTLS context retriever is
// present and enabled, else RTP.
bool RtpBufferToPipelinePayloadConverter::TryGetMediaTypes(
    uint8_t payloadType, const MediaValueTypeAndSdpRtpMapAttribute* declared,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
    const system::IPrintable* source, pipeline::MediaProtocol* mediaProtocol, pipeline::MediaType* mediaType) const {
    // An entry without an rtpmap attribute is treated like no entry at all, since the protocol is
    // read from that attribute.
    if (declared == nullptr || !declared->SdpRtpMapAttribute) {
        // The cast makes the stream print a number; as a uint8_t, 65 would come out as the letter
        // A.
        TAVRIN_DROP_INPUT(unknownPayloadTypeDrops)
            << "Received an RTP Packet from [" << SourceOf{source} << "] with a Payload Type ["
            << static_cast<unsigned>(payloadType) << "] that isn't registered in our SDP.";
        return false;
    }
    *mediaProtocol = declared->SdpRtpMapAttribute->GetMediaProtocol();
    *mediaType = dtlsContextRetriever && dtlsContextRetriever->IsEnabled() ? pipeline::MediaType::kSrtp
                                                                           : pipeline::MediaType::kRtp;
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
