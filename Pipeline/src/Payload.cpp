#include "Pipeline/Payload.h"

#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace pipeline {

Payload::Payload(std::shared_ptr<const memory::IBuffer> mediaDataAsIBuffer,
                 std::optional<memory::Buffer2>&& mediaDataAsBuffer2, MediaType mediaType, MediaProtocol mediaProtocol,
                 uint64_t sequenceNumber, const TimeStamp& localTimeStamp, const TimeStamp& segmentStartTimeStamp,
                 const TimeStamp& timeStamp, TimeStampRepresentation timeStampRepresentation, const Duration& duration,
                 uint64_t rtpTimeStamp, MediaMarker marker, ExtendedMediaMarker extendedMarker,
                 const PayloadIdentifier& payloadIdentifier, bool traceFlag, const PayloadInfo& payloadInfo,
                 uint8_t fragMarker)
    : mediaDataAsIBuffer_(std::move(mediaDataAsIBuffer)),
      mediaDataAsBuffer2_(std::move(mediaDataAsBuffer2)),
      mediaType_(mediaType),
      mediaProtocol_(mediaProtocol),
      sequenceNumber_(sequenceNumber),
      localTimeStamp_(localTimeStamp),
      segmentStartTimeStamp_(segmentStartTimeStamp),
      timeStamp_(timeStamp),
      timeStampRepresentation_(timeStampRepresentation),
      duration_(duration),
      rtpTimeStamp_(rtpTimeStamp),
      marker_(marker),
      extendedMarker_(extendedMarker),
      payloadIdentifier_(payloadIdentifier),
      traceFlag_(traceFlag),
      payloadInfo_(payloadInfo),
      fragMarker_(fragMarker) {}

Payload::Payload(memory::Buffer2&& mediaDataAsBuffer2, MediaType mediaType, MediaProtocol mediaProtocol,
                 uint64_t sequenceNumber, const TimeStamp& localTimeStamp, const TimeStamp& segmentStartTimeStamp,
                 const TimeStamp& timeStamp, TimeStampRepresentation timeStampRepresentation, const Duration& duration,
                 uint64_t rtpTimeStamp, MediaMarker marker, ExtendedMediaMarker extendedMarker,
                 const PayloadIdentifier& payloadIdentifier, bool traceFlag, const PayloadInfo& payloadInfo,
                 uint8_t fragMarker)
    : mediaDataAsBuffer2_(std::in_place, std::move(mediaDataAsBuffer2)),
      mediaType_(mediaType),
      mediaProtocol_(mediaProtocol),
      sequenceNumber_(sequenceNumber),
      localTimeStamp_(localTimeStamp),
      segmentStartTimeStamp_(segmentStartTimeStamp),
      timeStamp_(timeStamp),
      timeStampRepresentation_(timeStampRepresentation),
      duration_(duration),
      rtpTimeStamp_(rtpTimeStamp),
      marker_(marker),
      extendedMarker_(extendedMarker),
      payloadIdentifier_(payloadIdentifier),
      traceFlag_(traceFlag),
      payloadInfo_(payloadInfo),
      fragMarker_(fragMarker) {}

const std::shared_ptr<const memory::IBuffer>& Payload::GetMediaData() const {
    TAVRIN_CHECK(mediaDataAsIBuffer_ != nullptr,
                 *this << " has no IBuffer media data, has Buffer2 [" << (HasMediaDataAsBuffer2() ? 1 : 0) << "]");
    return mediaDataAsIBuffer_;
}

void Payload::FailWithoutBuffer2() const {
    TAVRIN_CHECK(mediaDataAsBuffer2_.has_value(),
                 *this << " has no Buffer2 media data, has IBuffer [" << (HasMediaDataAsIBuffer() ? 1 : 0) << "]");
}

namespace {

void PrintVerbose(std::ostream& stream, const Payload& payload) {
    stream << "Payload[Type=" << payload.GetMediaType() << ", Protocol=" << payload.GetMediaProtocol()
           << ", DataSize(IBuffer)=" << (payload.HasMediaDataAsIBuffer() ? payload.GetMediaData()->GetSize() : 0);
    if (payload.HasMediaDataAsBuffer2()) {
        stream << ", DataSize(Buffer2)=" << payload.GetBuffer2().GetTotalSize();
    }
    stream << ", SN=" << payload.GetSequenceNumber() << " (" << std::hex << payload.GetSequenceNumber() << std::dec
           << ")"
           << ", RtpSN=" << payload.GetRtpSequenceNumber() << " (" << std::hex << payload.GetRtpSequenceNumber()
           << std::dec << ")"
           << ", LocalTS=" << payload.GetLocalTimeStamp().count()
           << ", SegmentStartTS=" << payload.GetSegmentStartTimeStamp().count()
           << ", TS=" << payload.GetTimeStamp().count() << ", TSRep=" << payload.GetTimeStampRepresentation()
           << ", Dur=" << payload.GetDuration().count() << ", RtpTS=" << payload.GetRtpTimeStamp()
           << ", Marker=" << payload.GetMarker() << ", ExtMarker=" << payload.GetExtendedMarker()
           << ", Id=" << payload.GetPayloadIdentifier() << ", Info=" << payload.GetPayloadInfo()
           << ", FragMarker=" << static_cast<unsigned>(payload.GetFragMarker()) << "]";
}

void PrintShort(std::ostream& stream, const Payload& payload) {
    stream << "[" << payload.GetMediaType() << "/" << payload.GetMediaProtocol()
           << ", SN=" << payload.GetSequenceNumber() << ", ID=" << payload.GetPayloadIdentifier();
    const MediaType infoType = payload.GetPayloadInfo().GetMediaType();
    switch (payload.GetMediaType()) {
        case MediaType::kRtcp:
        case MediaType::kSrtcp:
            // Only an RTCP info has a type code to show.
            if (infoType == MediaType::kRtcp || infoType == MediaType::kSrtcp) {
                stream << ", InfoType=" << payload.GetPayloadInfo().GetRtcpInfo().type;
            }
            break;
        case MediaType::kControl:
            stream << ", Info=" << payload.GetPayloadInfo();
            break;
        default:
            break;
    }
    stream << "]";
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const Payload& payload) {
    if (stream.iword(logging::LoggingVerbosityHelper::kVerbosityOptionIndex) == 1) {
        PrintVerbose(stream, payload);
    } else {
        PrintShort(stream, payload);
    }
    return stream;
}

}  // namespace pipeline
}  // namespace tavrin
