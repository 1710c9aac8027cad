#include "Pipeline/PayloadRewriter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {

void PayloadRewriter::HandOver(const std::shared_ptr<Payload>& payload) {
    if (IsSoleHolder(payload)) {
        payload->handedOver_ = true;
    }
}

void PayloadRewriter::FailNotRewritable(const std::shared_ptr<Payload>& payload) {
    TAVRIN_CHECK(PayloadRewriter::CanRewrite(payload),
                 "A payload is rewritten only by its sole holder, once it has been handed over");
}

PayloadRewriter& PayloadRewriter::WithMediaData(memory::Buffer2&& buffer) {
    TAVRIN_CHECK(payload_.mediaDataAsIBuffer_ == nullptr,
                 "mediaDataAsIBuffer_ must be null in order to set mediaDataAsBuffer2_");
    payload_.mediaDataAsBuffer2_ = std::move(buffer);
    return *this;
}

PayloadRewriter& PayloadRewriter::WithFieldsDerivedFrom(const Payload& from, memory::Buffer2&& data,
                                                        MediaType mediaType, const PayloadInfo& info) {
    WithMediaData(std::move(data));
    payload_.mediaType_ = mediaType;
    payload_.mediaProtocol_ = from.mediaProtocol_;
    payload_.sequenceNumber_ = from.sequenceNumber_;
    payload_.localTimeStamp_ = from.localTimeStamp_;
    payload_.segmentStartTimeStamp_ = from.segmentStartTimeStamp_;
    payload_.timeStamp_ = from.timeStamp_;
    payload_.timeStampRepresentation_ = from.timeStampRepresentation_;
    payload_.duration_ = from.duration_;
    payload_.rtpTimeStamp_ = from.rtpTimeStamp_;
    payload_.marker_ = from.marker_;
    payload_.extendedMarker_ = from.extendedMarker_;
    payload_.payloadIdentifier_ = from.payloadIdentifier_;
    payload_.traceFlag_ = from.traceFlag_;
    payload_.payloadInfo_ = info;
    payload_.fragMarker_ = from.fragMarker_;
    return *this;
}

memory::Buffer2& PayloadRewriter::GetMediaData() {
    payload_.GetBuffer2();
    return *payload_.mediaDataAsBuffer2_;
}

}  // namespace pipeline
}  // namespace tavrin
