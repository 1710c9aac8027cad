#pragma once

#include "Common/System/Checks.h"
#include "Payload.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace pipeline {

// Builds payloads field by field; a plain value used by one thread at a time. A fresh builder holds
// every field's "not set" default and a control info of all zero bytes.
class PayloadBuilder {
public:
    PayloadBuilder() = default;
    // Starts as a copy of the payload: fields and data (shared, no bytes copied).
    explicit PayloadBuilder(const std::shared_ptr<const Payload>& payload) { CopyPayload(*payload); }
    // The same for a payload held as mutable, with no converted reference counted up and down.
    explicit PayloadBuilder(const std::shared_ptr<Payload>& payload) { CopyPayload(*payload); }

    PayloadBuilder(const PayloadBuilder&) = delete;
    PayloadBuilder& operator=(const PayloadBuilder&) = delete;

    // Copies every field but the data, then shares whichever representation the payload holds.
    // Each form has an overload for a payload held as mutable, which passes it with no converted
    // reference counted up and down.
    PayloadBuilder& WithPayload(const std::shared_ptr<const Payload>& payload) { return CopyPayload(*payload); }
    PayloadBuilder& WithPayload(const std::shared_ptr<Payload>& payload) { return CopyPayload(*payload); }
    // The payload's metadata with the given bytes.
    PayloadBuilder& WithPayload(const std::shared_ptr<const Payload>& payload,
                                const std::shared_ptr<const memory::IBuffer>& buffer) {
        return CopyPayload(*payload, buffer);
    }
    PayloadBuilder& WithPayload(const std::shared_ptr<Payload>& payload,
                                const std::shared_ptr<const memory::IBuffer>& buffer) {
        return CopyPayload(*payload, buffer);
    }
    PayloadBuilder& WithPayload(const std::shared_ptr<const Payload>& payload, memory::Buffer2&& buffer) {
        return CopyPayload(*payload, std::move(buffer));
    }
    PayloadBuilder& WithPayload(const std::shared_ptr<Payload>& payload, memory::Buffer2&& buffer) {
        return CopyPayload(*payload, std::move(buffer));
    }

    template <typename BufferType,
              typename = std::enable_if_t<std::is_base_of_v<memory::IBuffer, std::remove_const_t<BufferType>>>>
    PayloadBuilder& WithMediaData(std::shared_ptr<BufferType> buffer) {
        mediaDataAsIBuffer_ = std::move(buffer);
        CheckNoBuffer2();
        return *this;
    }
    PayloadBuilder& WithMediaData(const memory::Buffer2& buffer);
    PayloadBuilder& WithMediaData(memory::Buffer2&& buffer);

    PayloadBuilder& WithMediaType(MediaType value) {
        mediaType_ = value;
        return *this;
    }
    PayloadBuilder& WithMediaProtocol(MediaProtocol value) {
        mediaProtocol_ = value;
        return *this;
    }
    PayloadBuilder& WithSequenceNumber(uint64_t value) {
        sequenceNumber_ = value;
        return *this;
    }
    PayloadBuilder& WithLocalTimeStamp(const Payload::TimeStamp& value) {
        localTimeStamp_ = value;
        return *this;
    }
    PayloadBuilder& WithSegmentStartTimeStamp(const Payload::TimeStamp& value) {
        segmentStartTimeStamp_ = value;
        return *this;
    }
    PayloadBuilder& WithTimeStamp(const Payload::TimeStamp& value) {
        timeStamp_ = value;
        return *this;
    }
    PayloadBuilder& WithTimeStampRepresentation(TimeStampRepresentation value) {
        timeStampRepresentation_ = value;
        return *this;
    }
    PayloadBuilder& WithDuration(const Payload::Duration& value) {
        duration_ = value;
        return *this;
    }
    PayloadBuilder& WithRtpTimeStamp(uint64_t value) {
        rtpTimeStamp_ = value;
        return *this;
    }
    PayloadBuilder& WithMarker(MediaMarker value) {
        marker_ = value;
        return *this;
    }
    PayloadBuilder& WithExtendedMarker(ExtendedMediaMarker value) {
        extendedMarker_ = value;
        return *this;
    }
    PayloadBuilder& WithPayloadIdentifier(const PayloadIdentifier& value) {
        payloadIdentifier_ = value;
        return *this;
    }
    PayloadBuilder& WithTraceFlag(bool value) {
        traceFlag_ = value;
        return *this;
    }
    PayloadBuilder& WithPayloadInfo(const PayloadInfo& value) {
        payloadInfo_ = value;
        return *this;
    }
    PayloadBuilder& WithFragMarker(uint8_t value) {
        fragMarker_ = value;
        return *this;
    }

    // A snapshot of the fields; the data stays shared with the builder.
    std::shared_ptr<Payload> BuildPayload() const;
    // The same, moving the data out: the builder then holds none.
    std::shared_ptr<Payload> BuildPayloadWithMoving();
    // The fields with mediaData as the data, moved once straight into the payload; the builder must
    // hold no data.
    std::shared_ptr<Payload> BuildPayloadWithMoving(memory::Buffer2&& mediaData);

    bool HasMediaDataAsIBuffer() const { return mediaDataAsIBuffer_ != nullptr; }
    bool HasMediaDataAsBuffer2() const { return mediaDataAsBuffer2_.has_value(); }

private:
    PayloadBuilder& CopyPayload(const Payload& payload);
    PayloadBuilder& CopyPayload(const Payload& payload, const std::shared_ptr<const memory::IBuffer>& buffer);
    PayloadBuilder& CopyPayload(const Payload& payload, memory::Buffer2&& buffer);
    void CopyMetadata(const Payload& payload);
    void CheckNoBuffer2() const {
        TAVRIN_CHECK(!mediaDataAsBuffer2_.has_value(),
                     "mediaDataAsBuffer2_ must be none in order to set mediaDataAsIBuffer_");
    }

    std::shared_ptr<const memory::IBuffer> mediaDataAsIBuffer_;
    std::optional<memory::Buffer2> mediaDataAsBuffer2_;
    MediaType mediaType_ = MediaType::kUndefined;
    MediaProtocol mediaProtocol_ = MediaProtocol::kUndefined;
    uint64_t sequenceNumber_ = Payload::kSequenceNumberNotSet;
    Payload::TimeStamp localTimeStamp_ = Payload::kTimeStampNotSet;
    Payload::TimeStamp segmentStartTimeStamp_ = Payload::kTimeStampNotSet;
    Payload::TimeStamp timeStamp_ = Payload::kTimeStampNotSet;
    TimeStampRepresentation timeStampRepresentation_ = TimeStampRepresentation::kArbitrary;
    Payload::Duration duration_ = Payload::kDurationNotSet;
    uint64_t rtpTimeStamp_ = Payload::kRtpTimeStampNotSet;
    MediaMarker marker_ = MediaMarker::kNone;
    ExtendedMediaMarker extendedMarker_ = ExtendedMediaMarker::kNone;
    PayloadIdentifier payloadIdentifier_;
    bool traceFlag_ = false;
    PayloadInfo payloadInfo_;
    uint8_t fragMarker_ = 0;
};

}  // namespace pipeline
}  // namespace tavrin
