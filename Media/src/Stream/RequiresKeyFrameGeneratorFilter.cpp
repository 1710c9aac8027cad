/*
 * Passes payloads on to a sink and, when video has gone without a key frame for longer than a set
 * interval, puts a control payload that asks for one in front of the video payload. The interval
 * is measured between the payloads' own time stamps, not by a clock, and the stamp of the last key
 * frame is the one piece of state.
 */
#include "Media/Stream/RequiresKeyFrameGeneratorFilter.h"

#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Video/VideoMediaMarker.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace {

bool IsKeyFrame(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo();
    return info.GetMediaType() == pipeline::MediaType::kVideo &&
           (static_cast<uint8_t>(info.GetVideoInfo().marker) &
            static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0;
}

}  // namespace

void RequiresKeyFrameGeneratorFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                  const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo) {
        sink(payload);
        return;
    }
    const std::chrono::microseconds timeStamp = payload->GetTimeStamp();
    if (IsKeyFrame(*payload)) {
        lastKeyFrameReceivedTimeStamp_ = timeStamp;
    } else if (!lastKeyFrameReceivedTimeStamp_ ||
               timeStamp - *lastKeyFrameReceivedTimeStamp_ > maxIntervalBetweenKeyFrames_) {
        // The request is repeated for each further non-key payload while the limit stays exceeded.
        // With a limit of 2 s and a key frame at 10 s, a payload at 12 s passes alone and one at
        // 12.1 s brings a request.
        sink(controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame),
            payload->GetPayloadIdentifier()));
    }
    sink(payload);
}

void RequiresKeyFrameGeneratorFilter::Print(std::ostream* stream) const {
    *stream << "RequestKeyFrameFilter[ maxIntervalBetweenKeyFrames_=" << maxIntervalBetweenKeyFrames_.count()
            << "us lastKeyFrameReceivedTimeStamp_=";
    if (lastKeyFrameReceivedTimeStamp_) {
        *stream << "@" << lastKeyFrameReceivedTimeStamp_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
