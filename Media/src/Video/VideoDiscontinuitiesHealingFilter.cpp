#include "Media/Video/VideoDiscontinuitiesHealingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr std::chrono::seconds kLogInterval{2};

}  // namespace

void VideoDiscontinuitiesHealingFilter::Print(std::ostream* stream) const {
    *stream << "VideoDiscontinuitiesHealingFilter[sequenceNumber=[" << sequenceNumber_
            << "], skipVideoPayloadsUntilKeyFrame=" << (skipVideoPayloadsUntilKeyFrame_ ? 1 : 0)
            << ", lastInputSequenceNumber=[" << lastInputSequenceNumber_ << "]"
            << "]";
}

void VideoDiscontinuitiesHealingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                    const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        sink(payload);
        return;
    }
    const auto timeStamp = payload->GetTimeStamp();
    if (lastTimeStamp_ && timeStamp < *lastTimeStamp_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
            << "Skipping payload [" << *payload << "] because of overlap. Awaiting key frame";
        return;
    }
    const bool inSequence =
        !skipVideoPayloadsUntilKeyFrame_ && payload->GetSequenceNumber() == lastInputSequenceNumber_ + 1;
    if (!inSequence) {
        const bool keyFrame = (static_cast<uint8_t>(payload->GetPayloadInfo().GetVideoInfo().marker) &
                               static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0;
        if (!keyFrame) {
            skipVideoPayloadsUntilKeyFrame_ = true;
            lastTimeStamp_ = timeStamp;
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
                << "Skipping payload [" << *payload << "] because of discontinuity. Awaiting key frame";
            return;
        }
        skipVideoPayloadsUntilKeyFrame_ = false;
    }
    lastTimeStamp_ = timeStamp;
    lastInputSequenceNumber_ = payload->GetSequenceNumber();
    pipeline::PayloadBuilder builder(payload);
    sink(builder.WithSequenceNumber(sequenceNumber_++).BuildPayload());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
