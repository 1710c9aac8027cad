/*
 * Creates filters that let kRequiresKeyFrame requests through at most once per interval and
 * restart that interval at each video key frame. The two predicates are built once and given to
 * each filter, while the time of the last request is kept in the filter, so filters throttle
 * independently.
 */
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"

#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "ThrottlingPayloadFilter.h"

namespace tavrin {
namespace pipeline {
namespace video {

KeyFrameRequestThrottlingPayloadFilterFactory::KeyFrameRequestThrottlingPayloadFilterFactory(
    const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : timeProvider_(timeProvider),
      isKeyFrameRequest_([](const std::shared_ptr<Payload>& payload) {
          // The media type is tested first, so control info is read from control payloads only.
          return payload->GetMediaType() == MediaType::kControl &&
                 payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                     control::ControlPayloadType::kRequiresKeyFrame;
      }),
      isKeyFrame_([](const std::shared_ptr<Payload>& payload) {
          return payload->GetMediaType() == MediaType::kVideo &&
                 (static_cast<uint8_t>(payload->GetPayloadInfo().GetVideoInfo().marker) &
                  static_cast<uint8_t>(VideoMediaMarker::kKeyFrame)) != 0;
      }) {}

std::shared_ptr<ISharedPayloadFilter>
KeyFrameRequestThrottlingPayloadFilterFactory::CreateKeyFrameRequestThrottlingPayloadFilter(
    const std::chrono::microseconds& minInterval) const {
    // Both predicates have the same type, so swapping them would still compile but would throttle
    // key frames instead of requests.
    return std::make_shared<ThrottlingPayloadFilter>(isKeyFrameRequest_, isKeyFrame_, minInterval, timeProvider_);
}

}  // namespace video
}  // namespace pipeline
}  // namespace tavrin
