#pragma once

#include "Common/Memory/Buffer2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace pipeline {
namespace test {

// An Opus RTP payload with every field set to a value other than its default, so that a payload
// made from it shows each field it did or did not take.
inline std::shared_ptr<Payload> MakeEveryFieldPayload(memory::Buffer2&& media, const rtp::RtpPayloadInfo& rtpInfo) {
    return PayloadBuilder()
        .WithMediaData(std::move(media))
        .WithMediaType(MediaType::kRtp)
        .WithMediaProtocol(MediaProtocol::kOpus)
        .WithSequenceNumber(65537)
        .WithLocalTimeStamp(Payload::TimeStamp(100))
        .WithSegmentStartTimeStamp(Payload::TimeStamp(7))
        .WithTimeStampRepresentation(TimeStampRepresentation::kCapture)
        .WithTimeStamp(Payload::TimeStamp(-5))
        .WithDuration(Payload::Duration(20000))
        .WithRtpTimeStamp(960)
        .WithMarker(MediaMarker::kLastPacketInFrame)
        .WithExtendedMarker(ExtendedMediaMarker::kPreRoll)
        .WithPayloadIdentifier(PayloadIdentifier(42))
        .WithTraceFlag(true)
        .WithPayloadInfo(PayloadInfo(rtpInfo, MediaType::kRtp))
        .WithFragMarker(2)
        .BuildPayload();
}

}  // namespace test
}  // namespace pipeline
}  // namespace tavrin
