/*
 * Pipeline filter that turns I420 and NV12 frames into H.264 payloads through an encoding
 * strategy. Control payloads do not reach the strategy directly: they leave a requested bit rate,
 * frame rate or key-frame flag behind, and the next media payload applies these on the encoding
 * thread before its frame is encoded. The strategy is initialized when the first media payload
 * arrives and again when the display size changes. Encoded output comes back through a callback,
 * gets its own sequence number and, if asked for, an RTP time stamp, and goes to the sink.
 */
#include "Media/Video/H264VideoEncoder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr auto kControlLogInterval = std::chrono::seconds(2);

pipeline::FramesPerSecond Fps(uint64_t value) {
    return pipeline::FramesPerSecond::from_value(value);
}

// Microseconds on the 90 kHz clock, to the nearest tick, clamped to the unsigned range.
uint64_t ToRtpTimeStamp(int64_t microseconds) {
    // 33,333 microseconds give 2999.97, rounded to 3000 ticks; truncating would lose a tick here.
    const double ticks = std::round(static_cast<double>(static_cast<uint64_t>(microseconds)) * 90000.0 / 1000000.0);
    if (ticks <= 0) {
        return 0;
    }
    // The literal is 2^64, the first value that no longer fits. Casting a double that large to
    // uint64_t is undefined, so the limit is checked before the cast.
    if (ticks >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(ticks);
}

}  // namespace

// The requested rates start equal to the current ones, so the first frame changes neither unless a
// control payload came in before it.
H264VideoEncoder::H264VideoEncoder(const std::shared_ptr<logging::Logger>& logger,
                                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                   const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                   const pipeline::PayloadIdentifier& ssrc,
                                   const std::shared_ptr<IH264VideoEncodingStrategy>& h264VideoEncodingStrategy,
                                   const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                                   const system::BitsPerSecond& bitRate,
                                   const pipeline::FramesPerSecond& framesPerSecond, bool setRtpTimeStamps)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      ssrc_(ssrc),
      h264VideoEncodingStrategy_(h264VideoEncodingStrategy),
      setRtpTimeStamps_(setRtpTimeStamps),
      aspectRatio_(aspectRatio),
      logger_(logger->Clone()),
      bitRate_(bitRate),
      requestedBitRate_(bitRate.GetValue()),
      framesPerSecond_(framesPerSecond.value()),
      requestedFramesPerSecond_(framesPerSecond.value()) {
    // The message can dereference aspectRatio_ because the check fails only when a ratio is set.
    TAVRIN_CHECK(!aspectRatio_ || (aspectRatio_->width != 0 && aspectRatio_->height != 0),
                 "Invalid aspect ratio [" << *aspectRatio_ << "]");
}

H264VideoEncoder::~H264VideoEncoder() {
    // The strategy may not have been initialized, because no media payload arrived or Initialize
    // threw, so Deinitialize depends on a completed start.
    startStop_.GuardedStop([this] {
        if (startStop_.IsStarted()) {
            h264VideoEncodingStrategy_->Deinitialize();
        }
    });
}

void H264VideoEncoder::Print(std::ostream* stream) const {
    *stream << "H264VideoEncoder[Ssrc=" << ssrc_.GetValue() << "]";
}

// Only stores requests for ApplyFilter to pick up, and so needs no place on the encoding thread.
// Key-frame and bit-rate requests end here, as this encoder answers them; a frame-rate change is
// stored and also goes on to the sink.
void H264VideoEncoder::HandleControl(pipeline::SharedPayloadFlow payload,
                                     const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& control = payload->GetPayloadInfo().GetControlInfo();
    switch (control.GetControlPayloadType()) {
        case pipeline::control::ControlPayloadType::kRequestKeyFrame:
            TAVRIN_LOG_THROTTLED(logger_, Info, kControlLogInterval) << "[" << *this << "] Key frame requested";
            keyFrameRequested_.store(true);
            return;
        case pipeline::control::ControlPayloadType::kLimitBitRate: {
            const uint64_t value = control.GetUint64Value();
            // A later limit replaces an earlier one that no frame has applied yet.
            requestedBitRate_.store(value);
            TAVRIN_LOG_THROTTLED(logger_, Info, kControlLogInterval)
                << "Received request to limit bit rate to [" << static_cast<double>(value) / 1000 << "kbps]";
            return;
        }
        case pipeline::control::ControlPayloadType::kSetFramesPerSecond: {
            const uint64_t value = control.GetUint64Value();
            requestedFramesPerSecond_.store(value);
            TAVRIN_LOG_THROTTLED(logger_, Info, kControlLogInterval)
                << "Received request to change frame-rate to [" << value << "]";
            sink(payload);
            return;
        }
        default:
            sink(payload);
            return;
    }
}

void H264VideoEncoder::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                   const pipeline::SharedPayloadSinkHandler& sink) {
    // Control payloads leave before the thread check below, so they may come from another thread
    // than the frames.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        HandleControl(payload, sink);
        return;
    }
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "Encoding video payload with H264");
    // A start whose Initialize throws leaves the guard stopped: the next frame tries again, and no
    // frame waits for a start that never completes.
    startStop_.GuardedStartAndWait(
        [this] { h264VideoEncodingStrategy_->Initialize(dimensions_, aspectRatio_, Fps(framesPerSecond_), bitRate_); });

    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // The flag is taken last: while the distance is too short, && skips the exchange and the
    // request stays pending instead of being lost. At 30 frames per second the distance is 30 / 3
    // = 10, so after a key frame at 100 the next can be requested at 111. Requests that arrive in
    // between collapse into one.
    if (lastKeyFrameSequenceNumber_ + requestedFramesPerSecond_.load() / 3 < sequenceNumber &&
        keyFrameRequested_.exchange(false)) {
        h264VideoEncodingStrategy_->RequestKeyFrame();
        lastKeyFrameSequenceNumber_ = sequenceNumber;
    }
    // Read once, so that the value compared, remembered and handed over is the same even if a
    // control payload changes the request meanwhile.
    const system::BitsPerSecond requestedBitRate(requestedBitRate_.load());
    if (requestedBitRate != bitRate_) {
        bitRate_ = requestedBitRate;
        h264VideoEncodingStrategy_->SetTargetBitRate(bitRate_);
    }
    const uint64_t requestedFramesPerSecond = requestedFramesPerSecond_.load();
    if (requestedFramesPerSecond != framesPerSecond_) {
        framesPerSecond_ = requestedFramesPerSecond;
        h264VideoEncodingStrategy_->SetFramesPerSecond(Fps(framesPerSecond_));
    }
    // Payloads in other protocols pass through unencoded, but the pending settings above have been
    // applied by then.
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kI420 &&
        payload->GetMediaProtocol() != pipeline::MediaProtocol::kNv12) {
        sink(payload);
        return;
    }
    const auto& display = payload->GetPayloadInfo().GetVideoInfo().displayDimensions;
    // A new size restarts the strategy. The rates are read again here, so a request that arrived
    // after the checks above is already included; the next frame then still finds a difference and
    // sets it once more.
    if (display != dimensions_) {
        h264VideoEncodingStrategy_->Deinitialize();
        dimensions_ = display;
        h264VideoEncodingStrategy_->Initialize(dimensions_, boost::none, Fps(requestedFramesPerSecond_.load()),
                                               system::BitsPerSecond(requestedBitRate_.load()));
    }
    // The callback holds the encoder and a copy of the sink, so both stay alive for a strategy
    // that delivers its output after this call returns. This needs the encoder to be owned by a
    // shared_ptr.
    const auto self = std::static_pointer_cast<H264VideoEncoder>(shared_from_this());
    h264VideoEncodingStrategy_->EncodeFrame(payload, [self, sink](const std::shared_ptr<pipeline::Payload>& encoded) {
        self->ForwardEncoded(encoded, sink);
    });
}

// Last step for each encoded payload. Sequence numbers come from the encoder's own counter and not
// from the input frame, because one frame can yield several payloads, such as SPS, PPS and slice.
void H264VideoEncoder::ForwardEncoded(const std::shared_ptr<pipeline::Payload>& encoded,
                                      const pipeline::SharedPayloadSinkHandler& sink) {
    // Dropped before the counter moves, so a null output leaves no gap in the sequence numbers.
    if (!encoded) {
        TAVRIN_DEBUG_ASSERT(false, "h264VideoEncodingStrategy_->EncodeFrame() should never return a null pointer");
        return;
    }
    pipeline::PayloadBuilder builder(encoded);
    builder.WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264)
        .WithSequenceNumber(nextSequenceNumber_.fetch_add(1));
    if (setRtpTimeStamps_) {
        builder.WithRtpTimeStamp(ToRtpTimeStamp(encoded->GetTimeStamp().count()));
    }
    sink(builder.BuildPayloadWithMoving());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
