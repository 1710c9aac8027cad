/*
 * Decodes H.264 payloads into I420 pictures with OpenH264 and recovers from decoding errors.
 * DecodeFrame puts a start code before the payload, decodes it and passes a finished picture
 * through OutputFrame to the callback. An error on an ordinary frame marks a reinitialization as
 * pending and asks for a key frame through the same callback; on a key frame,
 * TryReinitializeDecoder may replace the decoder and decode the same input again. Two error flags
 * and the last error time, shared by these methods, lower the log level during a burst. Initialize
 * must come first, and Flush before Deinitialize if buffered pictures are wanted.
 */
#include "Media/Video/OpenH264VideoDecodingStrategy.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Media/Video/IOpenH264Logger.h"
#include "Media/Video/OpenH264DecoderFactory.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <wels/codec_api.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr uint8_t kAnnexBHeader[] = {0x00, 0x00, 0x00, 0x01};
// Mask over the state bits the decoder returns. A state of 0x1010 matches and takes the assertion
// path, while 0x0010 does not and is handled as a plain decoding error.
constexpr int kLogicErrors = 0xF000;
// Compared with differences of Now(), which returns the bare tick count of the provider's time
// point, so both must keep the same unit.
constexpr int64_t kBurstMicroseconds = 1000000;

void ReportAsAssertion(const std::string& text) {
    TAVRIN_DEBUG_ASSERT(false, text);
}

// Zeroed first, so fields not named here start at 0. Error concealment is off: damage then shows
// in the decoding state, which the recovery in DecodeFrame relies on, and is not painted over.
SDecodingParam DecodingParameters() {
    SDecodingParam parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    parameters.pFileNameRestructed = nullptr;
    parameters.uiCpuLoad = 0;
    parameters.uiTargetDqLayer = 0;
    parameters.eEcActiveIdc = ERROR_CON_DISABLE;
    parameters.bParseOnly = false;
    parameters.sVideoProperty.size = 0;
    parameters.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_DEFAULT;
    return parameters;
}

// The marker is tested as a set of bits, so a key frame is recognized even with other bits set
// beside it.
bool IsKeyFrame(const pipeline::Payload& payload) {
    return (static_cast<uint8_t>(payload.GetPayloadInfo().GetVideoInfo().marker) &
            static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kKeyFrame)) != 0;
}

}  // namespace

OpenH264VideoDecodingStrategy::OpenH264VideoDecodingStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<const IOpenH264DecoderFactory>& decoderFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<const IOpenH264Logger>& openH264Logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      controlPacketFactory_(controlPacketFactory),
      timeProvider_(timeProvider),
      logger_(logger->Clone()),
      openH264Logger_(openH264Logger),
      decoderFactory_(decoderFactory),
      expectedOutputFormat_(videoFormatI420),
      inputBuffer_(bufferFactory->CreateBuffer(0, bufferFactory->CalculateBufferCapacity(0))),
      errorCallback_(&ReportAsAssertion) {}

int64_t OpenH264VideoDecodingStrategy::Now() const {
    return timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
}

void OpenH264VideoDecodingStrategy::Initialize() {
    if (decoder_) {
        errorCallback_("Decoder is already initialized");
        return;
    }
    InitializeInternal();
}

// Builds the decoder in a local and moves it to the member only after every step has succeeded, so
// the member is either null or ready for use. On an early return the local's deleter uninitializes
// and destroys the instance.
void OpenH264VideoDecodingStrategy::InitializeInternal() {
    std::shared_ptr<ISVCDecoder> decoder;
    const long created = decoderFactory_->CreateOpenH264Decoder(&decoder);
    if (created != 0 || !decoder) {
        errorCallback_("OpenH264 decoder creation failed with code [" + std::to_string(created) + "]");
        return;
    }
    if (!openH264Logger_->SetOpenH264DecoderLogCallbackOption(decoder.get())) {
        return;
    }
    const SDecodingParam parameters = DecodingParameters();
    const long initialized = decoder->Initialize(&parameters);
    if (initialized != 0) {
        errorCallback_("Decoder Initialize failed with code [" + std::to_string(initialized) + "]");
        return;
    }
    decoder_ = std::move(decoder);
}

// Pictures still buffered in the decoder are lost here. The last input goes too, since it only
// serves to describe flushed pictures.
void OpenH264VideoDecodingStrategy::Deinitialize() {
    if (!decoder_) {
        errorCallback_("Decoder is already deinitialized");
        return;
    }
    decoder_.reset();
    lastInput_.reset();
}

// Brings out pictures the decoder still holds. They have no payload of their own, so each is built
// from the last input. Without a decoder or a last input there is nothing to do, and the reset at
// the end makes a second call in a row do nothing.
void OpenH264VideoDecodingStrategy::Flush(const OutputCallback& callback) {
    if (!decoder_ || !lastInput_) {
        return;
    }
    // Stays 0 if the option is not filled in. The loop makes at most this count plus two calls, so
    // 2 remaining pictures allow four, and it ends at the first call that gives no picture.
    int remaining = 0;
    decoder_->GetOption(DECODER_OPTION_NUM_OF_FRAMES_REMAINING_IN_BUFFER, &remaining);
    // The count bounds the loop; a picture completed only by the end of the input comes out as well.
    for (int attempt = 0; attempt <= std::max(remaining, 0) + 1; ++attempt) {
        uint8_t* planes[3] = {nullptr, nullptr, nullptr};
        SBufferInfo bufferInfo;
        std::memset(&bufferInfo, 0, sizeof(bufferInfo));
        decoder_->FlushFrame(planes, &bufferInfo);
        if (bufferInfo.iBufferStatus != 1) {
            break;
        }
        OutputFrame(lastInput_, planes, bufferInfo, callback);
    }
    lastInput_.reset();
}

void OpenH264VideoDecodingStrategy::SetErrorCallback(const boost::optional<ErrorCallback>& callback) {
    if (callback) {
        errorCallback_ = *callback;
    }
}

// An error counts as repeated when the previous frame had one or the last recorded one is under a
// second old. With an error at 5000000, a time of 5900000 is still in the burst and 6000000 is
// not.
bool OpenH264VideoDecodingStrategy::IsRepeatedError() const {
    return previousFrameError_ || (lastErrorTime_ && Now() - *lastErrorTime_ < kBurstMicroseconds);
}

void OpenH264VideoDecodingStrategy::ReportByEscalation(const std::string& message, bool keyFrame, bool throttled) {
    // Must be read before the time is set below, or the first error of a burst would already count
    // as repeated.
    const bool repeated = IsRepeatedError();
    currentFrameError_ = true;
    if (!repeated) {
        // Set only for the first error of a burst. A longer run of errors stays a burst through
        // the flag of the previous frame, not through this time.
        lastErrorTime_ = Now();
        TAVRIN_LOG(logger_, Warn) << message;
    } else if (keyFrame || !throttled) {
        TAVRIN_LOG(logger_, Info) << message;
    } else {
        TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(1)) << message;
    }
}

// Sends the request as a control packet through the output callback, so the receiver of pictures
// must also handle control payloads. After ReportByEscalation in the same frame the error time is
// fresh, so this message goes out at Info.
void OpenH264VideoDecodingStrategy::RequestKeyFrame(const pipeline::Payload& payload, const OutputCallback& callback) {
    const bool repeated = IsRepeatedError();
    const auto identifier = payload.GetPayloadIdentifier().GetValue();
    if (repeated) {
        TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(5))
            << "SSRC [" << identifier << "] Requesting key frame.";
    } else {
        TAVRIN_LOG_THROTTLED(logger_, Warn, std::chrono::seconds(5))
            << "SSRC [" << identifier << "] Requesting key frame.";
        lastErrorTime_ = Now();
    }
    currentFrameError_ = true;
    callback(controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequiresKeyFrame),
        pipeline::PayloadIdentifier(0)));
}

void OpenH264VideoDecodingStrategy::DecodeFrame(const std::shared_ptr<pipeline::Payload>& payload,
                                                const OutputCallback& callback) {
    if (!decoder_) {
        errorCallback_("Decoder is not initialized");
        return;
    }
    // Runs on each way out of the method, also when a callback throws: this frame's error flag
    // becomes the previous one and is cleared for the next frame. It stands after the null check,
    // so calls without a decoder leave the flags alone.
    struct RotateFlags {
        OpenH264VideoDecodingStrategy* self;
        ~RotateFlags() {
            self->previousFrameError_ = self->currentFrameError_;
            self->currentFrameError_ = false;
        }
    } rotate{this};

    const auto& data = payload->GetMediaData();
    const size_t length = data->GetSize();
    // A payload of 1000 bytes needs 1004, with the start code in front. The buffer is kept between
    // frames and replaced only when its capacity is too small.
    const size_t needed = length + sizeof(kAnnexBHeader);
    if (inputBuffer_->GetCapacity() < needed) {
        inputBuffer_ = bufferFactory_->CreateBuffer(needed, bufferFactory_->CalculateBufferCapacity(needed));
    }
    inputBuffer_->CopyDataToBuffer(0, kAnnexBHeader, sizeof(kAnnexBHeader));
    if (length > 0) {
        const auto source = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, length);
        inputBuffer_->CopyDataToBuffer(sizeof(kAnnexBHeader), source->GetPointer(), length);
    }
    // The size must be exact, as TryReinitializeDecoder reads the same bytes and this size again.
    // Nothing may change the buffer before then.
    inputBuffer_->SetSize(needed);
    const uint8_t* input = inputBuffer_->GetDirectPointer()->GetPointer();

    const bool keyFrame = IsKeyFrame(*payload);
    const auto identifier = payload->GetPayloadIdentifier().GetValue();
    lastInput_ = payload;
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    SBufferInfo bufferInfo;
    std::memset(&bufferInfo, 0, sizeof(bufferInfo));
    const int state = decoder_->DecodeFrameNoDelay(input, static_cast<int>(needed), planes, &bufferInfo);
    if ((state & kLogicErrors) != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SSRC [" << identifier << "] Logic error [" << state << "].");
        currentFrameError_ = true;
        lastErrorTime_ = Now();
    }
    // A status of 1 means the planes hold a picture. This is separate from the error state, so
    // both are looked at below.
    bool frameReady = bufferInfo.iBufferStatus == 1;
    // A key frame that gives a picture shows that the old decoder has recovered, and the rebuild
    // is dropped. Otherwise an error sets the flag; if that frame is itself a key frame, the next
    // block rebuilds at once.
    if (reinitializationPending_ && keyFrame && frameReady) {
        TAVRIN_LOG(logger_, Info) << "SSRC [" << identifier
                                  << "] Cancelling pending reinitialization because key frame was successfully decoded";
        reinitializationPending_ = false;
    } else if (!reinitializationPending_ && state != 0) {
        TAVRIN_LOG(logger_, Info) << "SSRC [" << identifier
                                  << "] Encountered error while decoding, will reinitialize on next key frame";
        reinitializationPending_ = true;
    }

    if (keyFrame && reinitializationPending_) {
        const bool rebuilt = TryReinitializeDecoder(*payload, planes, &bufferInfo);
        // Read again, because the first result belonged to the decoder that was just replaced.
        frameReady = bufferInfo.iBufferStatus == 1;
        if (rebuilt) {
            RequestKeyFrame(*payload, callback);
        }
    } else if (state != 0) {
        std::ostringstream message;
        message << "SSRC [" << identifier << "] Decoding error [" << state
                << "]. Decoder not reinitialized. Payload: " << *payload;
        ReportByEscalation(message.str(), keyFrame, true);
        RequestKeyFrame(*payload, callback);
    }
    if (frameReady) {
        OutputFrame(payload, planes, bufferInfo, callback);
    }
}

// Replaces the decoder and decodes the input buffer once more. True means the new decoder took the
// input without error; a picture is reported separately through the buffer info.
bool OpenH264VideoDecodingStrategy::TryReinitializeDecoder(const pipeline::Payload& payload, uint8_t** planes,
                                                           TagBufferInfo* bufferInfo) {
    // Released first, so a null member after InitializeInternal means that no new decoder could be
    // made.
    decoder_.reset();
    InitializeInternal();
    // The old planes pointed into the memory of the destroyed decoder. They are cleared before the
    // null check, so the caller sees no picture when this returns early.
    std::memset(bufferInfo, 0, sizeof(*bufferInfo));
    planes[0] = planes[1] = planes[2] = nullptr;
    // No decoder could be made: nothing to decode with; the next key frame tries again.
    if (!decoder_) {
        return false;
    }
    const uint8_t* input = inputBuffer_->GetDirectPointer()->GetPointer();
    const size_t length = inputBuffer_->GetSize();
    const int state = decoder_->DecodeFrameNoDelay(input, static_cast<int>(length), planes, bufferInfo);
    const auto identifier = payload.GetPayloadIdentifier().GetValue();
    if (state == 0) {
        reinitializationPending_ = false;
        std::ostringstream message;
        message << "SSRC [" << identifier << "] Successfully reinitialized OpenH264 decoder";
        // Even a success goes through the escalation, which marks this frame as an error and so
        // keeps the burst going. The arguments keep the message from being throttled.
        ReportByEscalation(message.str(), true, false);
        return true;
    }
    // The first 4 of these at most 20 bytes are the added start code, which leaves up to 16 bytes
    // of the payload.
    const std::string hex =
        logging::LoggingUtilities::HexByteBufferToString(input, std::min<size_t>(length, 20), "", " ");
    if ((state & kLogicErrors) != 0) {
        TAVRIN_DEBUG_ASSERT(false, "SSRC [" << identifier << "] Logic error [" << state
                                            << "]. Failed to decode on reinit. Payload in hex [" << hex
                                            << "], full payload: " << payload);
        currentFrameError_ = true;
        lastErrorTime_ = Now();
        return false;
    }
    std::ostringstream message;
    message << "SSRC [" << identifier << "] Error [" << state << "]: Failed to decode on reinit. Payload in hex ["
            << hex << "], full payload: " << payload;
    ReportByEscalation(message.str(), true, false);
    return false;
}

// Copies the picture out of the decoder, whose planes are only good until it is used again, into
// one buffer with Y, U and V back to back.
void OpenH264VideoDecodingStrategy::OutputFrame(const std::shared_ptr<pipeline::Payload>& payload, uint8_t** planes,
                                                const TagBufferInfo& bufferInfo, const OutputCallback& callback) {
    const auto& system = bufferInfo.UsrData.sSystemBuffer;
    if (system.iFormat != expectedOutputFormat_) {
        errorCallback_("Wrong data format: [" + std::to_string(system.iFormat) + "]");
        return;
    }
    const auto width = static_cast<uint16_t>(system.iWidth);
    const auto height = static_cast<uint16_t>(system.iHeight);
    // The layout is based on the stride, not the width, so row padding is copied along. A picture
    // 1280 wide with a stride of 1344 gets a display width of 1280 and a storage width of 1344,
    // and readers must step rows by the latter.
    const auto stride = static_cast<uint16_t>(system.iStride[0]);
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(pipeline::MediaProtocol::kI420, stride, height);
    // The decoder gives one stride for both chroma planes. It must equal the width the layout
    // expects, or the whole-plane copies below would shift the rows.
    TAVRIN_CHECK(static_cast<uint64_t>(system.iStride[1]) == layout.planeWidths[1],
                 "Unacceptable stride for U plane: [" << system.iStride[1] << "]");
    TAVRIN_CHECK(static_cast<uint64_t>(system.iStride[1]) == layout.planeWidths[2],
                 "Unacceptable stride for V plane: [" << system.iStride[1] << "]");
    const auto total = static_cast<size_t>(layout.totalSize);
    // Every byte is written by the plane copies below: no zeroing first.
    auto buffer = bufferFactory_->CreateBufferForOverwrite(total, bufferFactory_->CalculateBufferCapacity(total));
    size_t offset = 0;
    for (size_t plane = 0; plane < 3; ++plane) {
        const auto size = static_cast<size_t>(layout.planeSizes[plane]);
        buffer->CopyDataToBuffer(offset, planes[plane], size);
        offset += size;
    }
    buffer->SetSize(total);

    pipeline::video::VideoPayloadInfo info;
    info.marker = pipeline::video::VideoMediaMarker::kNone;
    info.displayDimensions = {width, height};
    info.storageDimensions = {stride, height};
    info.frameNumber = -1;
    // Starts from the input payload and then replaces the media data, protocol, marker and payload
    // information with those of the raw picture.
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
        .WithMediaProtocol(pipeline::MediaProtocol::kI420)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    callback(builder.BuildPayloadWithMoving());
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
