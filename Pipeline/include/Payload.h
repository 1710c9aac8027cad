#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/IBuffer.h"
#include "ExtendedMediaMarker.h"
#include "MediaMarker.h"
#include "MediaProtocol.h"
#include "MediaType.h"
#include "PayloadIdentifier.h"
#include "PayloadInfo.h"
#include "TimeStampRepresentation.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

namespace tavrin {
namespace pipeline {

// The unit of media in every pipeline: metadata plus a reference to its bytes, held as an IBuffer
// or as a Buffer2 (never both, possibly neither). Immutable once shared; a change is a new payload
// built from the old one with PayloadBuilder, or, once its maker has handed it over, by a stage
// holding the only reference, the same payload changed where it lies with PayloadRewriter.
//
// Time stamps and durations are signed 64-bit microseconds; the largest value means "not set", as do
// all ones in the sequence number and the identifier.
class Payload {
public:
    using Duration = std::chrono::microseconds;
    using TimeStamp = std::chrono::microseconds;

    static constexpr uint64_t kSequenceNumberNotSet = UINT64_MAX;
    static constexpr Duration kDurationNotSet = Duration::max();
    static constexpr TimeStamp kTimeStampNotSet = TimeStamp::max();
    static constexpr uint64_t kRtpTimeStampNotSet = UINT32_MAX;

    Payload(std::shared_ptr<const memory::IBuffer> mediaDataAsIBuffer,
            std::optional<memory::Buffer2>&& mediaDataAsBuffer2, MediaType mediaType, MediaProtocol mediaProtocol,
            uint64_t sequenceNumber, const TimeStamp& localTimeStamp, const TimeStamp& segmentStartTimeStamp,
            const TimeStamp& timeStamp, TimeStampRepresentation timeStampRepresentation, const Duration& duration,
            uint64_t rtpTimeStamp, MediaMarker marker, ExtendedMediaMarker extendedMarker,
            const PayloadIdentifier& payloadIdentifier, bool traceFlag, const PayloadInfo& payloadInfo,
            uint8_t fragMarker);

    // Buffer2 media data only, moved once straight into the payload.
    Payload(memory::Buffer2&& mediaDataAsBuffer2, MediaType mediaType, MediaProtocol mediaProtocol,
            uint64_t sequenceNumber, const TimeStamp& localTimeStamp, const TimeStamp& segmentStartTimeStamp,
            const TimeStamp& timeStamp, TimeStampRepresentation timeStampRepresentation, const Duration& duration,
            uint64_t rtpTimeStamp, MediaMarker marker, ExtendedMediaMarker extendedMarker,
            const PayloadIdentifier& payloadIdentifier, bool traceFlag, const PayloadInfo& payloadInfo,
            uint8_t fragMarker);

    Payload(const Payload&) = delete;
    Payload& operator=(const Payload&) = delete;

    // Fail with TavrinException when the representation is absent.
    const std::shared_ptr<const memory::IBuffer>& GetMediaData() const;
    const memory::Buffer2& GetBuffer2() const {
        if (!mediaDataAsBuffer2_.has_value()) {
            FailWithoutBuffer2();
        }
        return *mediaDataAsBuffer2_;
    }

    bool HasMediaDataAsIBuffer() const { return mediaDataAsIBuffer_ != nullptr; }
    bool HasMediaDataAsBuffer2() const { return mediaDataAsBuffer2_.has_value(); }

    MediaType GetMediaType() const { return mediaType_; }
    MediaProtocol GetMediaProtocol() const { return mediaProtocol_; }
    uint64_t GetSequenceNumber() const { return sequenceNumber_; }
    uint16_t GetRtpSequenceNumber() const { return static_cast<uint16_t>(sequenceNumber_ & 0xffffu); }
    const TimeStamp& GetLocalTimeStamp() const { return localTimeStamp_; }
    const TimeStamp& GetSegmentStartTimeStamp() const { return segmentStartTimeStamp_; }
    const TimeStamp& GetTimeStamp() const { return timeStamp_; }
    TimeStampRepresentation GetTimeStampRepresentation() const { return timeStampRepresentation_; }
    const Duration& GetDuration() const { return duration_; }
    uint64_t GetRtpTimeStamp() const { return rtpTimeStamp_; }
    MediaMarker GetMarker() const { return marker_; }
    ExtendedMediaMarker GetExtendedMarker() const { return extendedMarker_; }
    const PayloadIdentifier& GetPayloadIdentifier() const { return payloadIdentifier_; }
    bool GetTraceFlag() const { return traceFlag_; }
    const PayloadInfo& GetPayloadInfo() const { return payloadInfo_; }
    uint8_t GetFragMarker() const { return fragMarker_; }

private:
    // Throws the TavrinException of GetBuffer2 on a payload without Buffer2 media data.
    __attribute__((noinline, cold)) void FailWithoutBuffer2() const;

    friend class PayloadBuilder;
    friend class PayloadRewriter;

    std::shared_ptr<const memory::IBuffer> mediaDataAsIBuffer_;
    std::optional<memory::Buffer2> mediaDataAsBuffer2_;
    MediaType mediaType_;
    MediaProtocol mediaProtocol_;
    uint64_t sequenceNumber_;
    TimeStamp localTimeStamp_;
    TimeStamp segmentStartTimeStamp_;
    TimeStamp timeStamp_;
    TimeStampRepresentation timeStampRepresentation_;
    Duration duration_;
    uint64_t rtpTimeStamp_;
    MediaMarker marker_;
    ExtendedMediaMarker extendedMarker_;
    PayloadIdentifier payloadIdentifier_;
    bool traceFlag_;
    PayloadInfo payloadInfo_;
    uint8_t fragMarker_;
    // Set by the holder that passes the payload down a road and never reads it again (PayloadRewriter).
    bool handedOver_ = false;
};

// The verbose form ("Payload[...]") on a stream whose verbosity word is 1, the short form otherwise.
std::ostream& operator<<(std::ostream& stream, const Payload& payload);

}  // namespace pipeline
}  // namespace tavrin
