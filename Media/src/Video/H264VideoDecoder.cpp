/*
 * Runs H.264 payloads through a decoding strategy and holds them back while a key frame is needed.
 * Such a need arises when the strategy puts out a key frame request; from then on payloads are
 * replaced by requests to the sink until a key frame arrives. Output comes back through a callback
 * that numbers it and sends it to the sink given with the call. An end of stream flushes the
 * strategy before it is passed on, and other protocols pass straight through.
 */
#include "Media/Video/H264VideoDecoder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Tests the key frame bit, not the whole marker, so a key frame is recognised when other marker
// bits are set as well. The media type is checked first because the video info is read only for
// video.
bool IsKeyFrame(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo();
    return info.GetMediaType() == pipeline::MediaType::kVideo &&
           (static_cast<uint8_t>(info.GetVideoInfo().marker) &
            static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0;
}

bool H264VideoDecoderIsEndOfStream(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo();
    return info.GetMediaType() == pipeline::MediaType::kControl &&
           info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kEndOfStream;
}

}  // namespace

H264VideoDecoder::H264VideoDecoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                   const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                   const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                   const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                                   const std::shared_ptr<IH264VideoDecodingStrategy>& h264VideoDecodingStrategy,
                                   const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      timeProvider_(timeProvider),
      controlPacketFactory_(controlPacketFactory),
      h264VideoDecodingStrategy_(h264VideoDecodingStrategy),
      logger_(logger) {
    // Paired with Deinitialize in the destructor, so the strategy is in use for exactly the
    // lifetime of the decoder.
    h264VideoDecodingStrategy_->Initialize();
}

H264VideoDecoder::~H264VideoDecoder() {
    h264VideoDecodingStrategy_->Deinitialize();
}

void H264VideoDecoder::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                   const pipeline::SharedPayloadSinkHandler& sink) {
    if (H264VideoDecoderIsEndOfStream(*payload)) {
        // The pictures the decoder still holds belong before the end of their stream.
        h264VideoDecodingStrategy_->Flush(ForwardingTo(sink));
        sink(payload);
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264) {
        sink(payload);
        return;
    }
    if (awaitingKeyFrame_.load()) {
        if (!IsKeyFrame(*payload)) {
            // Each payload held back is swapped for a request that carries its identifier. The
            // throttling below limits the warning to one in five seconds, not the requests. These
            // requests go straight to the sink and take no sequence number.
            const auto request = controlPacketFactory_->CreatePacket(
                pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame),
                payload->GetPayloadIdentifier());
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(5))
                << "Requesting key frame. Received payload [" << *payload << "]. [" << *this << "]";
            sink(request);
            return;
        }
        // Cleared before the frame is decoded: if decoding it leads to a new request,
        // ForwardOutput sets the flag again, and clearing it afterwards would lose that.
        awaitingKeyFrame_.store(false);
    }
    h264VideoDecodingStrategy_->DecodeFrame(payload, ForwardingTo(sink));
}

IH264VideoDecodingStrategy::OutputCallback H264VideoDecoder::ForwardingTo(
    const pipeline::SharedPayloadSinkHandler& sink) {
    // The strategy may keep the callback longer than the decoder lives, so it holds a weak pointer
    // and drops output that comes too late. This needs the decoder to be owned by a shared
    // pointer.
    const std::weak_ptr<pipeline::ISharedPayloadFilter> weakSelf(shared_from_this());
    H264VideoDecoder* const self = this;
    return [weakSelf, self, sink](const std::shared_ptr<pipeline::Payload>& output) {
        // Held until the call returns, so the decoder cannot be destroyed while self is in use.
        const auto alive = weakSelf.lock();
        if (!alive) {
            return;
        }
        self->ForwardOutput(output, sink);
    };
}

void H264VideoDecoder::ForwardOutput(const std::shared_ptr<pipeline::Payload>& output,
                                     const pipeline::SharedPayloadSinkHandler& sink) {
    if (!output) {
        TAVRIN_DEBUG_ASSERT(false, "h264VideoDecodingStrategy_->DecodeFrame() should never return a null pointer");
        return;
    }
    if (output->GetMediaType() == pipeline::MediaType::kControl &&
        output->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
            pipeline::control::ControlPayloadType::kRequiresKeyFrame) {
        // Set before the request is sent on, so the gate is already closed when the sink sees it.
        // The request itself is still forwarded like any other output.
        awaitingKeyFrame_.store(true);
    }
    pipeline::PayloadBuilder builder;
    // The atomic increment gives each output its own number even if callbacks run on different
    // threads.
    builder.WithPayload(output).WithSequenceNumber(nextSequenceNumber_.fetch_add(1));
    sink(builder.BuildPayload());
}

void H264VideoDecoder::Print(std::ostream* stream) const {
    *stream << "H264VideoDecoder[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
