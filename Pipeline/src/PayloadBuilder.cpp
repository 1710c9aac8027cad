#include "Pipeline/PayloadBuilder.h"

#include "PayloadBlockAllocator.h"

namespace tavrin {
namespace pipeline {

void PayloadBuilder::CopyMetadata(const Payload& payload) {
    mediaType_ = payload.mediaType_;
    mediaProtocol_ = payload.mediaProtocol_;
    sequenceNumber_ = payload.sequenceNumber_;
    localTimeStamp_ = payload.localTimeStamp_;
    segmentStartTimeStamp_ = payload.segmentStartTimeStamp_;
    timeStamp_ = payload.timeStamp_;
    timeStampRepresentation_ = payload.timeStampRepresentation_;
    duration_ = payload.duration_;
    rtpTimeStamp_ = payload.rtpTimeStamp_;
    marker_ = payload.marker_;
    extendedMarker_ = payload.extendedMarker_;
    payloadIdentifier_ = payload.payloadIdentifier_;
    traceFlag_ = payload.traceFlag_;
    payloadInfo_ = payload.payloadInfo_;
    fragMarker_ = payload.fragMarker_;
}

PayloadBuilder& PayloadBuilder::CopyPayload(const Payload& payload) {
    CopyMetadata(payload);
    if (payload.mediaDataAsIBuffer_ != nullptr) {
        mediaDataAsIBuffer_ = payload.mediaDataAsIBuffer_;
    }
    if (payload.mediaDataAsBuffer2_.has_value()) {
        mediaDataAsBuffer2_ = payload.mediaDataAsBuffer2_->CreateShallowCopy();
    }
    return *this;
}

PayloadBuilder& PayloadBuilder::CopyPayload(const Payload& payload,
                                            const std::shared_ptr<const memory::IBuffer>& buffer) {
    mediaDataAsIBuffer_ = buffer;
    CheckNoBuffer2();
    CopyMetadata(payload);
    return *this;
}

PayloadBuilder& PayloadBuilder::CopyPayload(const Payload& payload, memory::Buffer2&& buffer) {
    mediaDataAsBuffer2_ = std::move(buffer);
    TAVRIN_CHECK(mediaDataAsIBuffer_ == nullptr,
                 "mediaDataAsIBuffer_ must be be null in order to set mediaDataAsBuffer2_");
    CopyMetadata(payload);
    return *this;
}

PayloadBuilder& PayloadBuilder::WithMediaData(const memory::Buffer2& buffer) {
    mediaDataAsBuffer2_ = buffer.CreateShallowCopy();
    TAVRIN_CHECK(mediaDataAsIBuffer_ == nullptr,
                 "mediaDataAsIBuffer_ must be null in order to set mediaDataAsBuffer2_");
    return *this;
}

PayloadBuilder& PayloadBuilder::WithMediaData(memory::Buffer2&& buffer) {
    mediaDataAsBuffer2_ = std::move(buffer);
    TAVRIN_CHECK(mediaDataAsIBuffer_ == nullptr,
                 "mediaDataAsIBuffer_ must be be null in order to set mediaDataAsBuffer2_");
    return *this;
}

std::shared_ptr<Payload> PayloadBuilder::BuildPayload() const {
    std::optional<memory::Buffer2> buffer2;
    if (mediaDataAsBuffer2_.has_value()) {
        buffer2 = mediaDataAsBuffer2_->CreateShallowCopy();
    }
    return std::allocate_shared<Payload>(
        PayloadBlockAllocator<Payload>(), mediaDataAsIBuffer_, std::move(buffer2), mediaType_, mediaProtocol_,
        sequenceNumber_, localTimeStamp_, segmentStartTimeStamp_, timeStamp_, timeStampRepresentation_, duration_,
        rtpTimeStamp_, marker_, extendedMarker_, payloadIdentifier_, traceFlag_, payloadInfo_, fragMarker_);
}

std::shared_ptr<Payload> PayloadBuilder::BuildPayloadWithMoving() {
    // The data moves once, straight into the payload; the builder is left without it.
    std::shared_ptr<Payload> payload = std::allocate_shared<Payload>(
        PayloadBlockAllocator<Payload>(), std::move(mediaDataAsIBuffer_), std::move(mediaDataAsBuffer2_), mediaType_,
        mediaProtocol_, sequenceNumber_, localTimeStamp_, segmentStartTimeStamp_, timeStamp_, timeStampRepresentation_,
        duration_, rtpTimeStamp_, marker_, extendedMarker_, payloadIdentifier_, traceFlag_, payloadInfo_, fragMarker_);
    mediaDataAsIBuffer_.reset();
    mediaDataAsBuffer2_.reset();
    return payload;
}

std::shared_ptr<Payload> PayloadBuilder::BuildPayloadWithMoving(memory::Buffer2&& mediaData) {
    TAVRIN_CHECK(mediaDataAsIBuffer_ == nullptr && !mediaDataAsBuffer2_.has_value(),
                 "The builder must hold no media data when it is given at the build");
    return std::allocate_shared<Payload>(PayloadBlockAllocator<Payload>(), std::move(mediaData), mediaType_,
                                         mediaProtocol_, sequenceNumber_, localTimeStamp_, segmentStartTimeStamp_,
                                         timeStamp_, timeStampRepresentation_, duration_, rtpTimeStamp_, marker_,
                                         extendedMarker_, payloadIdentifier_, traceFlag_, payloadInfo_, fragMarker_);
}

}  // namespace pipeline
}  // namespace tavrin
