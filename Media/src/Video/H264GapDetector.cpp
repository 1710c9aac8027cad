/*
 * Watches the frame numbers of H.264 video and stops the flow once one is skipped, since later
 * frames may refer to the lost one. From then on each H.264 payload is replaced by a key frame
 * request sent to the same sink, until a payload marked as a key frame clears the state. Other
 * media passes untouched. The state is the last frame number, with -1 for none yet, and the gap
 * flag.
 */
#include "Media/Video/H264GapDetector.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <boost/log/attributes/named_scope.hpp>

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr auto kLogInterval = std::chrono::seconds(5);

}  // namespace

H264GapDetector::H264GapDetector(const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                                 const std::shared_ptr<logging::Logger>& logger)
    : controlPacketFactory_(controlPacketFactory), logger_(logger) {}

void H264GapDetector::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264) {
        sink(payload);
        return;
    }
    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    // The marker is tested as a bit mask, so other bits may be set beside the key frame bit. This
    // test must come before the gap check, or a detected gap could not end.
    if ((static_cast<uint8_t>(info.marker) & static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0) {
        lastFrameNumber_ = -1;
        isGapDetected_ = false;
        sink(payload);
        return;
    }
    if (isGapDetected_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "Awaiting key frame due to previous frame gap. Dropping payload [" << *payload
            << "] and requesting key frame.";
        RequestKeyFrame(sink);
        return;
    }
    HandleRegularFrame(payload, info.frameNumber, sink);
}

void H264GapDetector::HandleRegularFrame(pipeline::SharedPayloadFlow payload, int64_t frameNumber,
                                         const pipeline::SharedPayloadSinkHandler& sink) {
    BOOST_LOG_NAMED_SCOPE("H264GapDetector::HandleRegularFrame");
    // A frame number of -1 means unknown: the payload passes and the last number stays as it was,
    // so the next known number is still compared with it.
    if (frameNumber == -1) {
        sink(payload);
        return;
    }
    // 0 is always accepted: the first picture after a key frame, or frame_num wrapping.
    if (lastFrameNumber_ == -1 || frameNumber == 0) {
        if (frameNumber != 0) {
            isGapDetected_ = true;
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
                << "A gap is detected: the current frame number [" << frameNumber << "] isn't the first";
        }
    } else if (frameNumber != lastFrameNumber_ && frameNumber != lastFrameNumber_ + 1) {
        isGapDetected_ = true;
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "A gap is detected: the current frame number [" << frameNumber
            << "] isn't next. The last frame number is [" << lastFrameNumber_ << "]";
    }
    lastFrameNumber_ = frameNumber;
    if (!isGapDetected_) {
        sink(payload);
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
        << "Due to frame number gap, dropping payload [" << *payload << "] and requesting key frame.";
    RequestKeyFrame(sink);
}

// Sends the request down the same sink as the media. The log lines are throttled but the requests
// are not: each dropped payload causes one.
void H264GapDetector::RequestKeyFrame(const pipeline::SharedPayloadSinkHandler& sink) const {
    sink(controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame),
        pipeline::PayloadIdentifier()));
}

void H264GapDetector::Print(std::ostream* stream) const {
    *stream << "H264GapDetector[lastFrameNumber=" << lastFrameNumber_ << ",isGapDetected=" << (isGapDetected_ ? 1 : 0)
            << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
