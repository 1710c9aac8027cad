/*
 * Encodes raw frames to H.264 through a VideoToolbox compression session. Initialize stores the
 * settings and Setup turns them into a session; EncodeFrame converts a payload, submits it and
 * builds a session first if none exists. Results come back to HandleEncodedFrame, and
 * EmitEncodedFrame splits them into one payload per NAL unit, with SPS and PPS ahead of a key
 * frame. Settings outlive a session, so a lost one can be rebuilt. No lock is taken around
 * session_, so calls that use it must not overlap; a key-frame request passes through an atomic
 * flag.
 */
#include "Video/Apple/AppleH264VideoEncodingStrategy.h"

#include "Common/Environment/Apple/AppleDeviceInfoParser.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/NativeFrameHolder.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/CompressionSession.h"
#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformStatus.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Apple/VideoFormatDescription.h"
#include "Video/Apple/AppleNativeFrameHelper.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace native = ::tavrin::media::platform::apple;
namespace {

// Bytes of the big-endian length in front of each NAL unit in the encoder's output.
constexpr size_t kLengthFieldSize = 4;

// The strong reference a frame in flight holds. The platform releases it on its output thread,
// where the encoder's tear-down cannot wait for that thread: the last reference is let go on a
// thread of its own instead.
class EncoderReference final {
public:
    explicit EncoderReference(std::shared_ptr<AppleH264VideoEncodingStrategy> encoder) : encoder_(std::move(encoder)) {}
    // Moving leaves the source empty, and the destructor skips an empty reference. So passing the
    // reference into the frame's lambda starts no thread.
    EncoderReference(EncoderReference&&) = default;
    EncoderReference(const EncoderReference& other) = default;
    EncoderReference& operator=(const EncoderReference&) = delete;
    ~EncoderReference() {
        // With other owners left, the reference is simply released here. A count of 1 means the
        // encoder would be destroyed on the spot, so ownership moves to the new thread and the
        // wait in TearDown happens there.
        if (encoder_ && encoder_.use_count() == 1) {
            std::thread([last = std::move(encoder_)]() mutable { last.reset(); }).detach();
        }
    }

private:
    std::shared_ptr<AppleH264VideoEncodingStrategy> encoder_;
};

}  // namespace

AppleH264VideoEncodingStrategy::AppleH264VideoEncodingStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
    const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverter,
    const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      deviceInfoProvider_(deviceInfoProvider),
      payloadToNativeFrameConverter_(payloadToNativeFrameConverter),
      logger_(logger) {}

// TearDown waits for pending frames, so the thread that drops the last reference may block here.
AppleH264VideoEncodingStrategy::~AppleH264VideoEncodingStrategy() {
    TearDown();
}

// The settings have to be stored before Setup, which reads them from the members. A key-frame
// request left from earlier use is cleared first. Failure is not returned: session_ stays empty
// and EncodeFrame tries again.
void AppleH264VideoEncodingStrategy::Initialize(const pipeline::video::Dimensions& dimensions,
                                                const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                                                const pipeline::FramesPerSecond& framesPerSecond,
                                                const system::BitsPerSecond& bitRate) {
    TAVRIN_LOG(logger_, Debug) << "Initializing AppleH264VideoEncodingStrategy";
    keyFrameRequested_.store(false, std::memory_order_release);
    dimensions_ = dimensions;
    aspectRatio_ = aspectRatio;
    framesPerSecond_ = framesPerSecond.value();
    targetBitRate_ = bitRate.GetValue();
    Setup();
}

void AppleH264VideoEncodingStrategy::Deinitialize() {
    TearDown();
}

// Only raises a flag that the next submitted frame takes down. Several requests before that frame
// therefore give one key frame.
void AppleH264VideoEncodingStrategy::RequestKeyFrame() {
    keyFrameRequested_.store(true, std::memory_order_release);
}

// Takes effect at the next Setup; a running session keeps its size and pixel aspect ratio.
void AppleH264VideoEncodingStrategy::SetAspectRatio(const boost::optional<pipeline::video::Dimensions>& aspectRatio) {
    aspectRatio_ = aspectRatio;
}

// Reaches a running session at once. Without one the value waits in the member until Setup applies
// it.
void AppleH264VideoEncodingStrategy::SetTargetBitRate(const system::BitsPerSecond& bitRate) {
    targetBitRate_ = bitRate.GetValue();
    if (session_) {
        SetAverageBitRate(static_cast<int32_t>(targetBitRate_));
    }
}

// Stored for the next Setup; the rate already given to a running session does not change.
void AppleH264VideoEncodingStrategy::SetFramesPerSecond(const pipeline::FramesPerSecond& framesPerSecond) {
    framesPerSecond_ = framesPerSecond.value();
}

void AppleH264VideoEncodingStrategy::SetErrorCallback(const boost::optional<ErrorCallback>& /*callback*/) {}

// Creates the session and configures it from the stored settings. A refused frame rate or frame
// delay is only logged, and most other refusals assert but leave the session in use. A refused
// profile or entropy mode tears the session down again, so callers must test session_ afterwards.
void AppleH264VideoEncodingStrategy::Setup() {
    uint64_t width = dimensions_.width;
    uint64_t height = dimensions_.height;
    if (aspectRatio_) {
        const uint64_t aw = aspectRatio_->width;
        const uint64_t ah = aspectRatio_->height;
        // Shrinks one side to fit the aspect ratio and never enlarges. For 1920x1080 and 4:3, 3 *
        // 1920 = 5760 exceeds 4 * 1080 = 4320, so the width becomes 1080 * 4 / 3 = 1440. For
        // 640x480 and 16:9, 5760 is below 7680, so the height becomes 640 * 9 / 16 = 360. The
        // strict comparisons also keep both divisors from being zero.
        if (ah * width > aw * height) {
            width = height * aw / ah;
        } else if (ah * width < aw * height) {
            height = width * ah / aw;
        }
    }
    // Held locally until creation succeeds, so a failure leaves session_ as it was.
    std::unique_ptr<native::CompressionSession> session;
    const auto created =
        native::CompressionSession::Create(static_cast<int32_t>(width), static_cast<int32_t>(height), &session);
    if (created != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false,
                            "VTCompressionSessionCreate() failed, status [" << native::DescribeStatus(created) << "]");
        return;
    }
    session_ = std::move(session);

    const auto rate =
        session_->SetProperty(native::CompressionProperty::kExpectedFrameRate, static_cast<int32_t>(framesPerSecond_));
    if (rate != native::kNoError) {
        TAVRIN_LOG(logger_, Info) << "Failed to set kVTCompressionPropertyKey_ExpectedFrameRate, status = ["
                                  << native::DescribeStatus(rate)
                                  << "]. This is a non-fatal error and may have a minimal effect on picture quality at "
                                     "the start of the stream.";
    }
    const auto interval = session_->SetProperty(native::CompressionProperty::kMaxKeyFrameInterval,
                                                static_cast<int32_t>(kMaxKeyFrameInterval));
    if (interval != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTCompressionPropertyKey_MaxKeyFrameInterval, status = ["
                                       << native::DescribeStatus(interval) << "]");
    }
    if (!aspectRatio_) {
        session_->SetProperty(native::CompressionProperty::kPixelAspectRatio, native::NullValue{});
    } else {
        const auto aw = static_cast<int32_t>(aspectRatio_->width);
        const auto ah = static_cast<int32_t>(aspectRatio_->height);
        // Cross-multiplying compares the ratios without rounding. 1920x1080 with 16:9 gives 17280
        // on both sides, so nothing is set. A zero side is skipped, as it describes no ratio.
        if (aw != 0 && ah != 0 &&
            dimensions_.width * static_cast<uint64_t>(ah) != dimensions_.height * static_cast<uint64_t>(aw)) {
            session_->SetProperty(native::CompressionProperty::kPixelAspectRatio, native::PixelAspectRatio{aw, ah});
        }
    }
    // Without reordering there are no B-frames, so encoded frames come out in the order they were
    // submitted and none waits for a later one.
    const auto reordering = session_->SetProperty(native::CompressionProperty::kAllowFrameReordering, false);
    if (reordering != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTCompressionPropertyKey_AllowFrameReordering, status = ["
                                       << native::DescribeStatus(reordering) << "]");
    }
    SetAverageBitRate(static_cast<int32_t>(targetBitRate_));
    const auto realTime = session_->SetProperty(native::CompressionProperty::kRealTime, true);
    if (realTime != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTCompressionPropertyKey_RealTime, status = ["
                                       << native::DescribeStatus(realTime) << "]");
    }

    // Level 4.2 is the default and also applies when there is no device information. Only a device
    // reported as lacking it falls back to 3.1.
    const char* level = native::kProfileLevelH264Baseline42;
    if (deviceInfoProvider_ &&
        !environment::apple::AppleDeviceInfoParser::GetExtendedDeviceInfo(deviceInfoProvider_->GetDeviceInfo())
             .isH264BaselineLevel42Supported) {
        TAVRIN_LOG(logger_, Info) << "Device model [" << deviceInfoProvider_->GetDeviceInfo().GetModel()
                                  << "] does not support Baseline Profile with Level 4.2, will use 3.1 due to "
                                     "hardware limitations.";
        level = native::kProfileLevelH264Baseline31;
    }
    const auto profile = session_->SetProperty(native::CompressionProperty::kProfileLevel, std::string(level));
    if (profile != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTCompressionPropertyKey_ProfileLevel, status = ["
                                       << native::DescribeStatus(profile) << "]");
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTProfileLevel_H264, status = [" << profile << "]");
        // Leaves session_ empty, which EncodeFrame sees as a failed setup. It drops that frame and
        // tries again with the next one.
        TearDown();
        return;
    }
    // The Baseline profile chosen above does not allow CABAC, so the entropy mode has to be CAVLC.
    const auto entropy = session_->SetProperty(native::CompressionProperty::kH264EntropyMode,
                                               std::string(native::kH264EntropyModeCavlc));
    if (entropy != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTCompressionPropertyKey_H264EntropyMode, status = ["
                                       << native::DescribeStatus(entropy) << "]");
        TAVRIN_DEBUG_ASSERT(false,
                            "Failed to set kVTCompressionPropertyKey_H264EntropyMode, status = [" << entropy << "]");
        TearDown();
        return;
    }
    // One field per frame means progressive video, which is what EmitEncodedFrame declares in the
    // payload info.
    const auto fields = session_->SetProperty(native::CompressionProperty::kFieldCount, int32_t{1});
    if (fields != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to kVTCompressionPropertyKey_FieldCount, status = [" << fields << "]");
    }
    // Asks the encoder not to hold frames back before giving output. An encoder may refuse this,
    // which costs delay but not quality.
    const auto delay = session_->SetProperty(native::CompressionProperty::kMaxFrameDelayCount, int32_t{0});
    if (delay != native::kNoError) {
        TAVRIN_LOG(logger_, Info) << "Failed to kVTCompressionPropertyKey_MaxFrameDelayCount, status = [" << delay
                                  << "]. This is a non-fatal error and will not affect picture quality.";
    }
    // Lets the encoder allocate its resources now rather than during the first frame. It comes
    // last so that the properties above are already in place.
    const auto prepared = session_->PrepareToEncodeFrames();
    if (prepared != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Failed to VTCompressionSessionPrepareToEncodeFrames, status = [" << prepared << "]");
    }
}

// Needs a session: SetTargetBitRate checks for one, and Setup calls this after creating it. It
// sets both the average rate and a hard ceiling slightly above it.
void AppleH264VideoEncodingStrategy::SetAverageBitRate(int bitsPerSecond) {
    TAVRIN_LOG(logger_, Info) << "H264: Setting average bitrate to [" << bitsPerSecond << "]";
    const auto average = session_->SetProperty(native::CompressionProperty::kAverageBitRate, int32_t{bitsPerSecond});
    if (average != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTCompressionPropertyKey_AverageBitRate, status = ["
                                       << native::DescribeStatus(average) << "]");
    }
    // The limit is counted in bytes while the average is in bits: 0.125 converts, and 1.2 leaves
    // 20 percent of headroom. A rate of 1000000 bits per second gives 1000000 * 1.2 * 0.125 =
    // 150000 bytes. The 1.0 passed with it is the window in seconds.
    const double bytesPerSecond = bitsPerSecond * 1.2 * 0.125;
    TAVRIN_LOG(logger_, Info) << "H264: Setting datarate limit to [" << bytesPerSecond << ",1]";
    const auto limits =
        session_->SetProperty(native::CompressionProperty::kDataRateLimits, std::vector<double>{bytesPerSecond, 1.0});
    if (limits != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to set kVTCompressionPropertyKey_DataRateLimits, status = ["
                                       << native::DescribeStatus(limits) << "]");
    }
}

void AppleH264VideoEncodingStrategy::TearDown() {
    // Repeated calls end here. Deinitialize, the destructor, a failed Setup and a lost session all
    // use this method and may follow one another.
    if (!session_) {
        return;
    }
    // Pending frames are delivered first; from the output thread the session answers at once.
    session_->CompleteFrames(native::kTimeInvalid);
    session_->Invalidate();
    session_.reset();
}

// Submits one frame; the result arrives later through the callback. A frame that cannot be
// converted or submitted is dropped, with no error returned to the caller.
void AppleH264VideoEncodingStrategy::EncodeFrame(const std::shared_ptr<pipeline::Payload>& payload,
                                                 const EncodedOutputCallback& callback) {
    // Covers an earlier failed Setup as well as a session dropped after the platform declared it
    // invalid. The stored settings are used again.
    if (!session_) {
        TAVRIN_LOG(logger_, Info) << "No active encoder session, trying to create one...";
        Setup();
        if (!session_) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to initialize encoder session");
            return;
        }
    }
    // The converter hands its frame to the lambda, which retains it so that it outlives that call.
    // Success without a frame is possible as far as this code knows, hence the separate null
    // check.
    std::shared_ptr<native::SampleBuffer> sampleBuffer;
    const bool converted = payloadToNativeFrameConverter_->TryConvertToNativeFrame(
        payload,
        [&sampleBuffer](const NativeFrameHolder& holder) { sampleBuffer = native::NativeFrameBridge::Retain(holder); });
    if (!converted) {
        TAVRIN_DEBUG_ASSERT(false, "Payload conversion to native failed");
        return;
    }
    if (!sampleBuffer) {
        TAVRIN_DEBUG_ASSERT(false, "Payload conversion to native returned nullptr sampleBuffer");
        return;
    }
    const std::shared_ptr<native::PixelBuffer>& pixelBuffer = sampleBuffer->GetRetainedImageBuffer();
    if (!pixelBuffer) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferGetImageBuffer() returned nullptr");
        return;
    }
    // The returns for failed conversions all lie above the point where the key-frame flag is
    // taken, so a frame dropped there leaves the request for the next one.
    const native::Time presentationTime = AppleNativeFrameHelper::ToPlatformTime(payload->GetTimeStamp());
    const native::Time duration = AppleNativeFrameHelper::ToPlatformTime(payload->GetDuration());
    // Taken here, so that a request arriving from now on stays for the next frame.
    const bool forceKeyFrame = keyFrameRequested_.exchange(false, std::memory_order_acq_rel);
    // Passed only when a key frame was asked for. A null pointer leaves the choice of frame type
    // to the encoder.
    native::EncodeFrameOptions options;
    options.forceKeyFrame = true;
    uint32_t infoFlags = 0;
    // The lambda calls through this plain pointer, and the reference captured beside it keeps the
    // encoder alive for that long. The reference has no accessor of its own.
    const AppleH264VideoEncodingStrategy* encoder = this;
    EncoderReference reference(shared_from_this());
    const auto status =
        session_->EncodeFrame(pixelBuffer, presentationTime, duration, forceKeyFrame ? &options : nullptr, &infoFlags,
                              [encoder, reference = std::move(reference), payload, callback, presentationTime](
                                  native::OsStatus result, uint32_t /*flags*/, const native::SampleBuffer* encoded) {
                                  encoder->HandleEncodedFrame(result, encoded, payload, callback, presentationTime);
                              });
    // The session is gone for good, so it is dropped and the next call builds another. This frame
    // is not submitted again.
    if (status == native::kInvalidSessionError) {
        TearDown();
    } else if (status != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "VTCompressionSessionEncodeFrameWithOutputHandler() failed with status ["
                                       << native::DescribeStatus(status) << "]");
    }
}

// Runs for each result the session delivers, possibly on the platform's output thread and while
// another frame is being submitted. It therefore leaves session_ alone and works from its
// arguments.
void AppleH264VideoEncodingStrategy::HandleEncodedFrame(int32_t status, const native::SampleBuffer* sampleBuffer,
                                                        const std::shared_ptr<pipeline::Payload>& input,
                                                        const EncodedOutputCallback& callback,
                                                        const native::Time& presentationTime) const {
    if (status != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Encode failed with status [" << native::DescribeStatus(status) << "]");
        return;
    }
    // Success without a sample buffer is how the encoder reports a frame it skipped, for example
    // to keep to the bit rate. This is normal operation, so it is logged at a limited rate and
    // does not assert.
    if (sampleBuffer == nullptr) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
            << "Encoder has likely dropped frame. Input payload [" << *input << "]";
        return;
    }
    // An exception, for instance from the caller's callback, must not unwind into the platform
    // code that called us. Units of this frame delivered before it stay delivered; the remaining
    // ones are lost.
    try {
        EmitEncodedFrame(*sampleBuffer, input, callback, presentationTime);
    } catch (const std::exception& error) {
        TAVRIN_DEBUG_ASSERT(false, "Encoded frame of input payload [" << *input << "] not delivered: " << error.what());
    } catch (...) {
        TAVRIN_DEBUG_ASSERT(false, "Encoded frame of input payload [" << *input << "] not delivered");
    }
}

// Turns one encoded sample into a series of callback calls, all with the same video info and time
// stamp. The order is SPS, PPS, then the NAL units as they lie in the sample.
void AppleH264VideoEncodingStrategy::EmitEncodedFrame(const native::SampleBuffer& sampleBuffer,
                                                      const std::shared_ptr<pipeline::Payload>& input,
                                                      const EncodedOutputCallback& callback,
                                                      const native::Time& presentationTime) const {
    bool keyFrame = false;
    const auto* attachments = sampleBuffer.GetSampleAttachmentsArray();
    if (attachments == nullptr) {
        TAVRIN_LOG(logger_, Warn) << "Sample Buffer received from encoder has no attachment array.This is not fatal, "
                                     "but means that something is probably wrong with the encoder.";
    } else if (attachments->empty()) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, std::chrono::seconds(2))
            << "Attachment array is empty. Assuming current buffer is not a key frame";
    } else {
        // The attachment marks frames that are not sync points, so its meaning is reversed: absent
        // or false means a key frame, true means an ordinary one. With no attachments at all
        // keyFrame keeps its initial false.
        const auto& notSync = attachments->front().notSync;
        keyFrame = notSync ? !*notSync : true;
    }
    const auto nalUnits = GetNalUnitsFromSampleBuffer(&sampleBuffer);
    // Without a format description the size stays 0x0 and both parameter set lookups below return
    // nothing, yet the NAL units are still sent.
    int64_t width = 0;
    int64_t height = 0;
    if (sampleBuffer.GetFormatDescription() == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferGetFormatDescription() returned null in GetSampleBufferDimensions()");
    } else {
        width = sampleBuffer.GetFormatDescription()->GetWidth();
        height = sampleBuffer.GetFormatDescription()->GetHeight();
    }
    pipeline::video::VideoPayloadInfo info;
    info.marker = keyFrame ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone;
    info.displayDimensions = {static_cast<uint64_t>(width), static_cast<uint64_t>(height)};
    info.storageDimensions = info.displayDimensions;
    info.sourceDeviceFacingMode = input->GetPayloadInfo().GetVideoInfo().sourceDeviceFacingMode;
    info.frameNumber = -1;
    info.interlacingMode = pipeline::video::InterlacingMode::kProgressive;
    // The time is the one captured at submission, so the payload does not depend on what the
    // session reports back.
    const auto timeStamp = AppleNativeFrameHelper::ToPayloadTime(presentationTime);
    // Index 0 holds the SPS and index 1 the PPS.
    const auto sps = TryGetParameterSetAtIndexFromSampleBuffer(&sampleBuffer, 0);
    const auto pps = TryGetParameterSetAtIndexFromSampleBuffer(&sampleBuffer, 1);
    // Each payload starts as a copy of the input's details, and the fields set here replace the
    // raw frame's own.
    const auto emit = [&](const std::shared_ptr<memory::Buffer>& unit, pipeline::MediaMarker marker) {
        pipeline::PayloadBuilder builder(input);
        builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(unit))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .WithMediaProtocol(pipeline::MediaProtocol::kH264)
            .WithTimeStamp(timeStamp)
            .WithMarker(marker);
        callback(builder.BuildPayloadWithMoving());
    };
    // Sent with every key frame so that a receiver can start there. The SPS must go first, because
    // the decoding strategy builds its session when the PPS arrives. If either is missing neither
    // is sent. The marker is kNone because no picture ends here.
    if (keyFrame && sps && pps) {
        emit(*sps, pipeline::MediaMarker::kNone);
        emit(*pps, pipeline::MediaMarker::kNone);
    }
    for (const auto& unit : nalUnits) {
        emit(unit, pipeline::MediaMarker::kLastPacketInFrame);
    }
}

// Walks the length-prefixed records and copies each NAL unit without its prefix. For 20 bytes
// holding two units of 6, the first record spans offsets 0 to 9, the second 10 to 19, and the loop
// ends at 20. On a bad record the units copied so far are returned.
std::vector<std::shared_ptr<memory::Buffer>> AppleH264VideoEncodingStrategy::GetNalUnitsFromSampleBuffer(
    const native::SampleBuffer* sampleBuffer) const {
    std::vector<std::shared_ptr<memory::Buffer>> nalUnits;
    const native::BlockBuffer* dataBuffer = sampleBuffer != nullptr ? sampleBuffer->GetDataBuffer() : nullptr;
    if (dataBuffer == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferGetDataBuffer() returned null");
        return nalUnits;
    }

    size_t offset = 0;
    size_t totalLength = 0;
    // The body has to run once before the condition means anything, since totalLength is filled in
    // by GetDataPointer. An empty buffer leaves through the size check below.
    do {
        size_t lengthAtOffset = 0;
        const uint8_t* data = nullptr;
        const auto status = dataBuffer->GetDataPointer(offset, &lengthAtOffset, &totalLength, &data);
        if (status != native::kNoError) {
            TAVRIN_DEBUG_ASSERT(false, "CMBlockBufferGetDataPointer failed for offset ["
                                           << offset << "], status code [" << native::DescribeStatus(status) << "]");
            return nalUnits;
        }
        // lengthAtOffset counts the contiguous bytes from the offset on. At least five are needed,
        // the prefix and one byte of data, before data[0] to data[3] may be read.
        if (lengthAtOffset <= kLengthFieldSize) {
            TAVRIN_DEBUG_ASSERT(false, "CoreMedia encoded buffer size too small for AVCC: [" << lengthAtOffset << "]");
            return nalUnits;
        }
        // Most significant byte first: 0, 0, 4, 16 gives 4 * 256 + 16 = 1040. The casts come
        // before the shifts because a large byte shifted by 24 would not fit a signed int.
        const uint32_t length = (static_cast<uint32_t>(data[0]) << 24) | (static_cast<uint32_t>(data[1]) << 16) |
                                (static_cast<uint32_t>(data[2]) << 8) | static_cast<uint32_t>(data[3]);
        // A record claiming more bytes than its region holds is dropped rather than read past it.
        const size_t available = lengthAtOffset - kLengthFieldSize;
        if (length > available) {
            TAVRIN_DEBUG_ASSERT(false, "AVCC NAL unit of [" << length << "] bytes at offset [" << offset
                                                            << "] runs past its [" << available << "] bytes");
            return nalUnits;
        }
        // A length of zero passes the check above and adds an empty unit. The offset still grows
        // by 4, so the loop cannot stall.
        nalUnits.push_back(CopyIntoNewBuffer(data + kLengthFieldSize, length));
        offset += static_cast<uint32_t>(length + kLengthFieldSize);
    } while (offset < totalLength);
    return nalUnits;
}

// Returns a copy, because the bytes belong to the format description and go away with it. None is
// returned when there is no description or the index is refused, and EmitEncodedFrame then sends
// the key frame without parameter sets.
boost::optional<std::shared_ptr<memory::Buffer>>
AppleH264VideoEncodingStrategy::TryGetParameterSetAtIndexFromSampleBuffer(const native::SampleBuffer* sampleBuffer,
                                                                          size_t index) const {
    const native::VideoFormatDescription* description =
        sampleBuffer != nullptr ? sampleBuffer->GetFormatDescription() : nullptr;
    if (description == nullptr) {
        TAVRIN_DEBUG_ASSERT(false,
                            "CMSampleBufferGetFormatDescription() returned null in "
                            "TryGetParameterSetAtIndexFromSampleBuffer()");
        return boost::none;
    }
    const uint8_t* parameterSet = nullptr;
    size_t size = 0;
    const auto status = description->GetH264ParameterSetAtIndex(index, &parameterSet, &size);
    if (status != native::kNoError) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to get Parameter Set at index [" << index << "], status ["
                                                                            << native::DescribeStatus(status) << "]");
        return boost::none;
    }
    return CopyIntoNewBuffer(parameterSet, size);
}

// Copies size bytes into a fresh buffer that shares nothing with the source, so the platform's
// sample can be released while payloads are still in use.
std::shared_ptr<memory::Buffer> AppleH264VideoEncodingStrategy::CopyIntoNewBuffer(const uint8_t* data,
                                                                                  size_t size) const {
    auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    // With nothing to copy the source may be null, and memcpy does not allow a null pointer even
    // for zero bytes.
    if (size > 0) {
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), data, size);
    }
    buffer->SetSize(size);
    return buffer;
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
