/*
 * Turns received RTP packets into pipeline payloads along two paths. TryConvertToPayload takes a
 * parsed message and goes through TryConvert, while TryConvertFramed works from the header and the
 * reader's layout. Both collect the type, padding, contributing sources and section sizes in an
 * RtpPayloadInfo, look up the extended marker and end in Build, which stamps the payload and moves
 * the datagram into it. They differ on short datagrams: TryConvert builds first and compares the
 * sizes afterwards, TryConvertFramed compares first.
 */
#include "Rtp/RtpMessageToPipelinePayloadConverter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/PayloadBuilder.h"

#include <ios>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

using pipeline::ExtendedMediaMarker;
using pipeline::MediaProtocol;

// Both bounds are excluded, so the Start and End values fence a family without belonging to it.
bool IsInFamily(MediaProtocol protocol, MediaProtocol start, MediaProtocol end) {
    return protocol > start && protocol < end;
}

// The first element with the extended-marker id, read as a one-byte value from the extension's
// element area; None without one.
ExtendedMediaMarker ReadExtendedMarker(const parsing::RtpHeaderExtension* headerExtension,
                                       const memory::Buffer2View<const uint8_t*>& area) {
    if (headerExtension == nullptr) {
        return ExtendedMediaMarker::kNone;
    }
    const parsing::RtpHeaderExtension& extension = *headerExtension;
    for (size_t index = 0; index < extension.elements.GetSize(); ++index) {
        const parsing::RtpHeaderExtensionElement& element = extension.elements[index];
        if (element.id != RtpMessageToPipelinePayloadConverter::kExtendedMarkerElementId) {
            continue;
        }
        uint64_t value = 0;
        // A wrong length ends the search with None; a later element with the same id is not tried
        // in its place.
        if (element.length != 1) {
            TAVRIN_DROP_DETAIL() << "An ExtendedMediaMarker element of [" << static_cast<unsigned>(element.length)
                                 << "] bytes is not a one-byte value";
            return ExtendedMediaMarker::kNone;
        }
        // The value is either held in the element already or has to be fetched from the area. The
        // length is known to be 1 here, so dataOffset below the area's size is enough to keep the
        // read inside it; an offset equal to the size gives None.
        if (element.hasValue) {
            value = element.value;
        } else if (element.dataOffset < area.GetSize()) {
            uint8_t byte = 0;
            memory::Buffer2ViewAccessor::ReadBytes(area, &byte, element.dataOffset, 1);
            value = byte;
        } else {
            return ExtendedMediaMarker::kNone;
        }
        // The cast is reached only with 0, 1, 2 or 4, so no other number gets into the enum. A 3,
        // for example, falls to the default and gives None.
        switch (value) {
            case 0:
            case 1:
            case 2:
            case 4:
                return static_cast<ExtendedMediaMarker>(value);
            default:
                TAVRIN_DROP_DETAIL() << "[" << std::hex << value << std::dec << "] is not a valid ExtendedMediaMarker";
                return ExtendedMediaMarker::kNone;
        }
    }
    return ExtendedMediaMarker::kNone;
}

// The header's payload type and padding flag in the payload info, written first, each once.
void SetHeaderFields(const parsing::RtpHeader& header, pipeline::rtp::RtpPayloadInfo* info) {
    info->type = header.GetPayloadType();
    info->padding = header.HasPadding();
}

// The contributing sources the payload info holds, and the header size they make.
void SetContributingSources(const parsing::RtpContributingSources& sources, pipeline::rtp::RtpPayloadInfo* info) {
    // The cap keeps the loop within the number of sources the info can hold. The header size below
    // is made from the same capped count, so the two stay in step.
    const size_t count =
        std::min<size_t>(sources.GetCount(), pipeline::rtp::RtpPayloadInfo::kMaximumContributingSources);
    info->contributingSrcCount = static_cast<uint8_t>(count);
    for (size_t index = 0; index < count; ++index) {
        info->contributingSrcs[index] = sources.Get(index);
    }
    // Each source takes 4 bytes, so a packet with two sources has a header 8 bytes longer than the
    // fixed part.
    info->headerSize = static_cast<uint32_t>(parsing::RtpHeader::kLength + 4 * count);
}

}  // namespace

RtpMessageToPipelinePayloadConverter::RtpMessageToPipelinePayloadConverter(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : timeProvider_(timeProvider) {}

std::chrono::microseconds RtpMessageToPipelinePayloadConverter::GetDuration(MediaProtocol mediaProtocol) {
    switch (mediaProtocol) {
        case MediaProtocol::kVp8:
        case MediaProtocol::kH264:
        case MediaProtocol::kRed:
        case MediaProtocol::kUlpfec:
        case MediaProtocol::kTavrinData:
            return kVideoDuration;
        case MediaProtocol::kOpus:
        case MediaProtocol::kPcmu:
            return kAudioDuration;
        default:
            break;
    }
    // Reached by protocols the switch does not name. Just the audio families need a test, since
    // video and everything unknown share the return below.
    if (IsInFamily(mediaProtocol, MediaProtocol::kCompressedAudioStart, MediaProtocol::kCompressedAudioEnd) ||
        IsInFamily(mediaProtocol, MediaProtocol::kUncompressedAudioStart, MediaProtocol::kUncompressedAudioEnd)) {
        return kAudioDuration;
    }
    return kVideoDuration;
}

bool RtpMessageToPipelinePayloadConverter::TryConvertToPayload(const parsing::RtpMessage& message,
                                                               pipeline::MediaType mediaType,
                                                               MediaProtocol mediaProtocol,
                                                               std::shared_ptr<pipeline::Payload>* payload) const {
    if (mediaType != pipeline::MediaType::kRtp && mediaType != pipeline::MediaType::kSrtp) {
        TAVRIN_DEBUG_ASSERT(false, "Should be an RTP or SRTP info but was a [" << mediaType << "]");
        return false;
    }
    memory::Buffer2 datagram;
    // This fills a local buffer object, and that one is moved on; the const message keeps its own
    // and can be converted again.
    if (!message.TryGetOriginalBuffer(&datagram)) {
        TAVRIN_DEBUG_ASSERT(false, "The rtp message should contain the original buffer.");
        return false;
    }
    return TryConvert(message, std::move(datagram), mediaType, mediaProtocol, payload);
}

bool RtpMessageToPipelinePayloadConverter::TryConvertToPayload(parsing::RtpMessage&& message,
                                                               pipeline::MediaType mediaType,
                                                               MediaProtocol mediaProtocol,
                                                               std::shared_ptr<pipeline::Payload>* payload) const {
    if (mediaType != pipeline::MediaType::kRtp && mediaType != pipeline::MediaType::kSrtp) {
        TAVRIN_DEBUG_ASSERT(false, "Should be an RTP or SRTP info but was a [" << mediaType << "]");
        return false;
    }
    if (!message.originalBuffer) {
        TAVRIN_DEBUG_ASSERT(false, "The rtp message should contain the original buffer.");
        return false;
    }
    // Just the buffer is taken, because TryConvert still reads the header, sources and extension
    // from the message. The reset makes the message say that it has no datagram, so a second
    // conversion stops at the check above instead of working on a moved-from buffer.
    memory::Buffer2 datagram = std::move(*message.originalBuffer);
    message.originalBuffer.reset();
    return TryConvert(message, std::move(datagram), mediaType, mediaProtocol, payload);
}

// The common part of both message overloads. It makes no check of the media type itself, so its
// callers must have refused everything but RTP and SRTP.
bool RtpMessageToPipelinePayloadConverter::TryConvert(const parsing::RtpMessage& message, memory::Buffer2&& datagram,
                                                      pipeline::MediaType mediaType, MediaProtocol mediaProtocol,
                                                      std::shared_ptr<pipeline::Payload>* payload) const {
    pipeline::rtp::RtpPayloadInfo info;
    SetHeaderFields(message.header, &info);
    SetContributingSources(message.contributingSources, &info);
    info.extensionHeaderSize = static_cast<uint32_t>(message.GetExtensionLength());
    info.footerSize = static_cast<uint32_t>(message.GetFooterLength());
    // Read now because Build moves the datagram away, and the comparison after it still needs the
    // size.
    const uint64_t size = datagram.GetTotalSize();
    // Without an extension the pointer is null and the view empty, and the marker is None. With
    // one, element offsets count from the start of the message's elementArea.
    const ExtendedMediaMarker extendedMarker = ReadExtendedMarker(
        message.headerExtension ? &*message.headerExtension : nullptr,
        message.headerExtension ? memory::Buffer2View<const uint8_t*>(message.headerExtension->elementArea)
                                : memory::Buffer2View<const uint8_t*>());
    Build(message.header, info, extendedMarker, std::move(datagram), mediaType, mediaProtocol, payload);

    // The payload is already set at this point, so a caller must go by the return value and not by
    // the pointer. The sum is made in 64 bits so that three 32-bit sizes cannot wrap. Sizes of 12,
    // 8 and 10 make 30: a datagram of 30 bytes passes with an empty body, one of 29 fails.
    const uint64_t total = uint64_t{info.headerSize} + info.extensionHeaderSize + info.footerSize;
    if (size < total) {
        // The caller counts the drop.
        TAVRIN_DROP_DETAIL() << "Data buffer size [" << size
                             << "] is less than the length of header (including header extension) and footer combined ["
                             << total << "]";
        return false;
    }
    return true;
}

bool RtpMessageToPipelinePayloadConverter::TryConvertFramed(const parsing::RtpHeader& header,
                                                            const parsing::RtpMessageReader::Layout& layout,
                                                            const parsing::RtpHeaderExtension* extension,
                                                            memory::Buffer2&& datagram, pipeline::MediaType mediaType,
                                                            MediaProtocol mediaProtocol,
                                                            std::shared_ptr<pipeline::Payload>* payload) const {
    // No assertion here, unlike in the message overloads: a wrong media type is simply answered
    // with false.
    if (mediaType != pipeline::MediaType::kRtp && mediaType != pipeline::MediaType::kSrtp) {
        return false;
    }
    pipeline::rtp::RtpPayloadInfo info;
    SetHeaderFields(header, &info);
    SetContributingSources(layout.contributingSources, &info);
    info.extensionHeaderSize = static_cast<uint32_t>(extension ? extension->GetBlockLength() : 0);
    // The footer is what follows the payload, the MKI and the authentication tag, in the lengths
    // the reader's layout gives.
    info.footerSize = static_cast<uint32_t>(layout.mkiLength + layout.tagLength);
    const uint64_t total = uint64_t{info.headerSize} + info.extensionHeaderSize + info.footerSize;
    // Has to stay ahead of Build: once the datagram has been moved, a refused one could not be
    // left to the caller.
    if (datagram.GetTotalSize() < total) {
        return false;
    }
    // The element area lies in the datagram itself.
    const ExtendedMediaMarker extendedMarker =
        extension ? ReadExtendedMarker(extension, memory::Buffer2View<const uint8_t*>(datagram).Slice(
                                                      layout.extensionAreaOffset, 4 * size_t{extension->length}))
                  : ExtendedMediaMarker::kNone;
    // The marker has been copied out as a value by now, so no view into the datagram is needed
    // when it moves.
    Build(header, info, extendedMarker, std::move(datagram), mediaType, mediaProtocol, payload);
    return true;
}

// Both paths end here with a complete info. Nothing is checked any more, so sizes and media type
// are taken as they come.
void RtpMessageToPipelinePayloadConverter::Build(const parsing::RtpHeader& header,
                                                 const pipeline::rtp::RtpPayloadInfo& info,
                                                 ExtendedMediaMarker extendedMarker, memory::Buffer2&& datagram,
                                                 pipeline::MediaType mediaType, MediaProtocol mediaProtocol,
                                                 std::shared_ptr<pipeline::Payload>* payload) const {
    // One clock reading serves both the local and the segment start time stamp, so the two are
    // equal. It comes from the steady clock, which suits measuring intervals and does not give the
    // time of day.
    const pipeline::Payload::TimeStamp arrival = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();

    // Built through the builder, whose payloads come from the per-thread blocks.
    pipeline::PayloadBuilder builder;
    // The payload's own protocol is kTavrin whatever the caller passed; mediaProtocol just picks
    // the duration. The sequence number goes in as the header has it, without a rollover count,
    // and a set marker bit becomes kLastPacketInFrame.
    builder.WithMediaType(mediaType)
        .WithMediaProtocol(MediaProtocol::kTavrin)
        .WithSequenceNumber(header.sequenceNumber)
        .WithLocalTimeStamp(arrival)
        .WithSegmentStartTimeStamp(arrival)
        .WithDuration(GetDuration(mediaProtocol))
        .WithRtpTimeStamp(header.timestamp)
        .WithMarker(header.GetMarker() ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .WithExtendedMarker(extendedMarker)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(header.ssrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, mediaType));
    *payload = builder.BuildPayloadWithMoving(std::move(datagram));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
