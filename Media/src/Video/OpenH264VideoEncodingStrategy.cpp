/*
 * Encodes raw 4:2:0 frames to H.264 with OpenH264. Initialize works out the size cut to the aspect
 * ratio and sets up the encoder; EncodeFrame then points the encoder at the centred part of each
 * frame and hands the resulting NAL units one by one to the utilities, which get the callback. The
 * current settings live in one options object, which the setters change along with the running
 * encoder. A new aspect ratio changes the picture size and so replaces the encoder. A key frame
 * request is only a flag, taken up by the next frame that reaches the encoder.
 */
#include "Media/Video/OpenH264VideoEncodingStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Media/Video/IOpenH264Logger.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <wels/codec_api.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

void OpenH264VideoEncodingStrategyReportAsAssertion(const std::string& text) {
    TAVRIN_DEBUG_ASSERT(false, text);
}

std::string Failed(const std::string& call, long code) {
    return call + " failed with code [" + std::to_string(code) + "]";
}

// Rounds up to a whole number, then clears the lowest bit: 101.5 gives 102, but 100.2 gives 101
// and then 100, so the result can lie below the value. Chroma is halved in both directions, hence
// the even sizes.
uint64_t EvenCeiling(double value) {
    const double raised = std::ceil(value);
    if (raised <= 0) {
        return 0;
    }
    // This is 2 to the power of 64, past what the cast can hold, so the largest even value is
    // returned.
    if (raised >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max() - 1;
    }
    return static_cast<uint64_t>(raised) & ~uint64_t(1);
}

// Leaves room for peaks: a target of 1000000 gives a maximum of 1500000. InitializeInternal uses
// the same factor, and the two must stay equal.
int MaximumBitRate(uint64_t bitRate) {
    return static_cast<int>(static_cast<double>(bitRate) * 1.5);
}

}  // namespace

OpenH264VideoEncodingStrategy::OpenH264VideoEncodingStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const H264VideoEncodingUtilities>& utilities, const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<const IOpenH264Logger>& openH264Logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      utilities_(utilities),
      logger_(logger),
      openH264Logger_(openH264Logger),
      errorCallback_(&OpenH264VideoEncodingStrategyReportAsAssertion) {}

// The encoder holds the bare address of the OpenH264 logger. Destroying it in the body comes
// before the members are released, so it can still trace while it shuts down.
OpenH264VideoEncodingStrategy::~OpenH264VideoEncodingStrategy() {
    DestroyEncoder();
}

// Does nothing without an encoder, so it may be called repeatedly. Clearing the pointer is what
// marks the strategy as uninitialized.
void OpenH264VideoEncodingStrategy::DestroyEncoder() {
    if (encoder_ != nullptr) {
        encoder_->Uninitialize();
        WelsDestroySVCEncoder(encoder_);
        encoder_ = nullptr;
    }
}

// Shrinks one side to reach the ratio and never enlarges. A ratio with a zero side means no cut.
Dimensions OpenH264VideoEncodingStrategy::CutToAspectRatio(const Dimensions& dimensions,
                                                           const Dimensions& aspectRatio) {
    const uint64_t w = dimensions.width;
    const uint64_t h = dimensions.height;
    const uint64_t aw = aspectRatio.width;
    const uint64_t ah = aspectRatio.height;
    if (aw == 0 || ah == 0) {
        return dimensions;
    }
    // Cross products compare the ratios without division. For 1920x1080 and 4:3, 5760 is above
    // 4320, so the frame is too wide and the width becomes 1440. For 640x480 and 16:9, 5760 is
    // below 7680, so the height becomes 360.
    if (ah * w > aw * h) {
        return {EvenCeiling(static_cast<double>(h) * static_cast<double>(aw) / static_cast<double>(ah)), h};
    }
    if (ah * w < aw * h) {
        return {w, EvenCeiling(static_cast<double>(w) * static_cast<double>(ah) / static_cast<double>(aw))};
    }
    return dimensions;
}

void OpenH264VideoEncodingStrategy::Initialize(const Dimensions& dimensions,
                                               const boost::optional<Dimensions>& aspectRatio,
                                               const pipeline::FramesPerSecond& framesPerSecond,
                                               const system::BitsPerSecond& bitRate) {
    TAVRIN_LOG(logger_, Debug) << "Initializing OpenH264VideoEncodingStrategy";
    if (encoder_ != nullptr) {
        errorCallback_("Encoder is already initialized");
        return;
    }
    H264EncodingStrategyOptions options;
    options.dimensions = dimensions;
    // Without a ratio, the one already stored is kept, so SetAspectRatio also works before
    // Initialize.
    options.aspectRatio = aspectRatio ? *aspectRatio : options_.aspectRatio;
    options.dimensionsWithAspectRatio = CutToAspectRatio(options.dimensions, options.aspectRatio);
    options.targetBitRate = bitRate;
    options.framesPerSecond = framesPerSecond.value();
    options.videoFormat = options_.videoFormat;
    // Stored only on success: a failed start leaves the former settings as they were.
    if (InitializeInternal(options)) {
        options_ = options;
    }
}

// Expects no encoder to be held, since the pointer is overwritten. It does not touch the options,
// so the caller decides whether to store them.
bool OpenH264VideoEncodingStrategy::InitializeInternal(const H264EncodingStrategyOptions& options) {
    ISVCEncoder* encoder = nullptr;
    const int created = WelsCreateSVCEncoder(&encoder);
    if (created != 0 || encoder == nullptr) {
        errorCallback_(Failed("WelsCreateSVCEncoder", created));
        return false;
    }
    // Set before the setup is complete so that the failure path below can destroy the encoder
    // through the common method.
    encoder_ = encoder;
    const auto fail = [this] {
        DestroyEncoder();
        return false;
    };
    if (!openH264Logger_->SetOpenH264EncoderLogCallbackOption(encoder_)) {
        return fail();
    }
    SEncParamExt parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    // Fills the whole structure, so the settings below must come after it.
    const int defaults = encoder_->GetDefaultParams(&parameters);
    if (defaults != 0) {
        errorCallback_(Failed("GetDefaultParams", defaults));
        return fail();
    }
    const auto width = static_cast<int>(options.dimensionsWithAspectRatio.width);
    const auto height = static_cast<int>(options.dimensionsWithAspectRatio.height);
    const auto target = static_cast<int>(options.targetBitRate.GetValue());
    const int maximum = static_cast<int>(static_cast<double>(target) * 1.5);
    parameters.iUsageType = CAMERA_VIDEO_REAL_TIME;
    parameters.iPicWidth = width;
    parameters.iPicHeight = height;
    parameters.iTargetBitrate = target;
    parameters.iRCMode = RC_BITRATE_MODE;
    parameters.fMaxFrameRate = static_cast<float>(options.framesPerSecond);
    parameters.iSpatialLayerNum = 1;
    // With a single spatial layer, the layer repeats the size, rate and bit rates of the whole
    // picture, and the two sets must agree.
    auto& layer = parameters.sSpatialLayers[0];
    layer.iVideoWidth = width;
    layer.iVideoHeight = height;
    layer.fFrameRate = static_cast<float>(options.framesPerSecond);
    layer.iSpatialBitrate = target;
    layer.iMaxSpatialBitrate = maximum;
    layer.uiProfileIdc = PRO_BASELINE;
    layer.uiLevelIdc = LEVEL_4_2;
    layer.iDLayerQp = 0;
    // The largest period in effect turns regular key frames off; after the first one they come by
    // request.
    parameters.uiIntraPeriod = std::numeric_limits<uint32_t>::max();
    parameters.eSpsPpsIdStrategy = CONSTANT_ID;
    parameters.bEnableFrameSkip = false;
    parameters.iMaxBitrate = maximum;
    parameters.bEnableAdaptiveQuant = true;
    const int initialized = encoder_->InitializeExt(&parameters);
    if (initialized != 0) {
        errorCallback_(Failed("Initialize", initialized));
        return fail();
    }
    // The format is a separate option, set after initialization. It is taken from the options so
    // that a replaced encoder reads the format EncodeFrame last chose.
    int videoFormat = options.videoFormat;
    const int format = encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &videoFormat);
    if (format != 0) {
        errorCallback_(Failed("SetOption ENCODER_OPTION_DATAFORMAT", format));
        return fail();
    }
    // These follow the new encoder: its maximum is what SetTargetBitRate compares with, and its
    // time stamps start again from 0.
    maximumBitRate_ = maximum;
    lastTimeStampMilliseconds_ = -1;
    hasTimeBase_ = false;
    TAVRIN_LOG(logger_, Info) << "Initialized OpenH264 Encoder with TargetBitrate [" << parameters.iTargetBitrate
                              << "] MaxBitrate [" << parameters.iMaxBitrate << "] MaxFrameRate ["
                              << parameters.fMaxFrameRate << "] PicWidth [" << parameters.iPicWidth << "] PicHeight ["
                              << parameters.iPicHeight << "] NumThreads [" << parameters.iMultipleThreadIdc << "]";
    return true;
}

void OpenH264VideoEncodingStrategy::Deinitialize() {
    if (encoder_ == nullptr) {
        errorCallback_("Encoder is already deinitialized");
        return;
    }
    DestroyEncoder();
}

void OpenH264VideoEncodingStrategy::EncodeFrame(const std::shared_ptr<pipeline::Payload>& payload,
                                                const EncodedOutputCallback& callback) {
    if (encoder_ == nullptr) {
        errorCallback_("Encoder is not initialized");
        return;
    }
    const auto protocol = payload->GetMediaProtocol();
    int format = 0;
    switch (protocol) {
        case pipeline::MediaProtocol::kI420:
            format = videoFormatI420;
            break;
        case pipeline::MediaProtocol::kNv12:
            format = videoFormatNV12;
            break;
        case pipeline::MediaProtocol::kYv12:
            format = videoFormatYV12;
            break;
        case pipeline::MediaProtocol::kNv21:
            TAVRIN_CHECK(false, "NV21 is not supported for now");
            break;
        default:
            TAVRIN_CHECK(false, "Wrong media protocol: [" << protocol << "]");
    }
    // The stored format mirrors what the encoder was told, so the option is set only on a change
    // and is stored only when accepted.
    if (format != options_.videoFormat) {
        const int result = encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
        if (result != 0) {
            errorCallback_(Failed("SetOption ENCODER_OPTION_DATAFORMAT", result));
            return;
        }
        options_.videoFormat = format;
    }
    const auto& inputInfo = payload->GetPayloadInfo().GetVideoInfo();
    const auto layout = YuvFrame::CalculateYuv420PlaneDimensions(protocol, inputInfo.storageDimensions.width,
                                                                 inputInfo.storageDimensions.height);
    const auto& data = payload->GetMediaData();
    // The picture below points into this memory, so it must stay alive until EncodeFrame of the
    // encoder has returned.
    const auto frame = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, data->GetSize());
    // A frame shorter than its layout would be read past its end by the encoder.
    TAVRIN_CHECK(frame->GetLength() >= layout.totalSize,
                 "Video payload of [" << frame->GetLength() << "] bytes is shorter than its frame layout of ["
                                      << layout.totalSize << "] bytes");
    const auto& cut = options_.dimensionsWithAspectRatio;
    // Centres the cut: 1920x1080 cut to 1440x1080 starts at x 240 and y 0. The sizes are those
    // given to Initialize, not those of the payload. The cut is never larger, so the differences
    // do not wrap.
    const size_t x = static_cast<size_t>((options_.dimensions.width - cut.width) / 2);
    const size_t y = static_cast<size_t>((options_.dimensions.height - cut.height) / 2);
    SSourcePicture picture;
    std::memset(&picture, 0, sizeof(picture));
    picture.iColorFormat = options_.videoFormat;
    const size_t planes = YuvFrame::GetNumberOfPlanes(protocol);
    for (size_t plane = 0; plane < planes; ++plane) {
        // The stride stays that of the full stored frame, so the encoder steps over the parts left
        // out at both sides without a copy.
        picture.iStride[plane] = static_cast<int>(YuvFrame::GetPlaneRowStride(plane, layout));
        picture.pData[plane] = static_cast<unsigned char*>(
            const_cast<void*>(YuvFrame::GetPlaneAddressWithOffset(plane, frame->GetPointer(), layout, x, y)));
    }
    picture.iPicWidth = static_cast<int>(cut.width);
    picture.iPicHeight = static_cast<int>(cut.height);
    picture.uiTimeStamp = TimeStampMilliseconds(*payload);
    // Reads and clears the flag in one step, so a request made at the same moment is either used
    // now or kept for the next frame. Returns above this point leave it set.
    if (keyFrameRequested_.exchange(false)) {
        encoder_->ForceIntraFrame(true, -1);
    }
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    const int result = encoder_->EncodeFrame(&picture, &info);
    if (result != 0) {
        errorCallback_(Failed("EncodeFrame", result));
        return;
    }
    // A skipped frame has no data, so the callback is not reached.
    if (info.eFrameType == videoFrameTypeSkip) {
        TAVRIN_LOG(logger_, Debug) << "Frame type is videoFrameTypeSkip";
        return;
    }
    pipeline::video::VideoPayloadInfo outputInfo;
    // Only an IDR picture is marked, as decoding can start there. All NAL units of the frame share
    // this information.
    outputInfo.marker = info.eFrameType == videoFrameTypeIDR ? pipeline::video::VideoMediaMarker::kKeyFrame
                                                             : pipeline::video::VideoMediaMarker::kNone;
    outputInfo.displayDimensions = cut;
    outputInfo.storageDimensions = cut;
    outputInfo.sourceDeviceFacingMode = inputInfo.sourceDeviceFacingMode;
    outputInfo.frameNumber = -1;
    for (int i = 0; i < info.iLayerNum; ++i) {
        const auto& layer = info.sLayerInfo[i];
        // The NAL units of a layer lie back to back. Lengths of 15, 8 and 4000 put their starts at
        // 0, 15 and 23, so each length must be added before the next turn.
        const uint8_t* start = layer.pBsBuf;
        for (int n = 0; n < layer.iNalCount; ++n) {
            const auto length = static_cast<size_t>(layer.pNalLengthInByte[n]);
            const auto nalUnit = utilities_->TryCreateNalUnit(start, length);
            // Ends the whole frame, not just this unit; units already handed over stay delivered.
            if (!nalUnit) {
                return;
            }
            // Runs before the unit is processed, so parameter sets ahead of a picture are at hand
            // for it. They are members and last beyond this frame.
            utilities_->MaybeFillSpsOrPpsBuffer(*nalUnit, &sequenceParameterSet_, &pictureParameterSet_);
            utilities_->ProcessEncodedFrame(payload, outputInfo, *nalUnit, sequenceParameterSet_, pictureParameterSet_,
                                            callback);
            start += length;
        }
    }
}

void OpenH264VideoEncodingStrategy::RequestKeyFrame() {
    TAVRIN_LOG(logger_, Debug) << "Requesting keyframe...";
    keyFrameRequested_.store(true);
}

// An absent or unchanged ratio does nothing, which spares a needless restart of the encoder.
void OpenH264VideoEncodingStrategy::SetAspectRatio(const boost::optional<Dimensions>& aspectRatio) {
    if (!aspectRatio || *aspectRatio == options_.aspectRatio) {
        return;
    }
    H264EncodingStrategyOptions options = options_;
    options.aspectRatio = *aspectRatio;
    options.dimensionsWithAspectRatio = CutToAspectRatio(options.dimensions, options.aspectRatio);
    if (encoder_ == nullptr) {
        options_ = options;
        return;
    }
    // The old encoder must go first, as InitializeInternal overwrites the pointer. If the new
    // settings fail, the stored ones, still untouched, bring back an encoder of the former size; a
    // failure there too trips the check.
    DestroyEncoder();
    if (InitializeInternal(options)) {
        options_ = options;
        return;
    }
    errorCallback_("ReinitializeInternal failed");
    TAVRIN_CHECK(InitializeInternal(options_), "Encoder was destroyed");
}

int64_t OpenH264VideoEncodingStrategy::TimeStampMilliseconds(const pipeline::Payload& payload) {
    // Milliseconds since the first frame: the rate control takes the steps between time stamps for the frame
    // rate, from 0 on. A frame without a time stamp follows the last one by a frame duration.
    const int64_t step = 1000 / static_cast<int64_t>(std::max<uint64_t>(1, options_.framesPerSecond));
    // At 30 frames per second the step is 33, so frames without time stamps get 0, 33, 66. The -1
    // set at initialization makes the first one 0.
    const int64_t next = lastTimeStampMilliseconds_ >= 0 ? lastTimeStampMilliseconds_ + step : 0;
    int64_t stamp = next;
    const auto timeStamp = payload.GetTimeStamp();
    if (timeStamp != pipeline::Payload::kTimeStampNotSet) {
        const int64_t milliseconds = timeStamp.count() / 1000;
        if (!hasTimeBase_) {
            hasTimeBase_ = true;
            // Chosen so that the first stamped frame lands on the next expected value. After an
            // unstamped frame at 66, next is 99; a time of 5000 gives a base of 4901 and a stamp
            // of 99, so the timeline has no jump.
            timeBaseMilliseconds_ = milliseconds - next;
        }
        // A frame from before the base would turn negative and is held at 0.
        stamp = std::max<int64_t>(0, milliseconds - timeBaseMilliseconds_);
    }
    lastTimeStampMilliseconds_ = stamp;
    return stamp;
}

bool OpenH264VideoEncodingStrategy::SetBitRateInternal(int bitRate) {
    SBitrateInfo info;
    std::memset(&info, 0, sizeof(info));
    info.iLayer = SPATIAL_LAYER_0;
    info.iBitrate = bitRate;
    const int result = encoder_->SetOption(ENCODER_OPTION_BITRATE, &info);
    if (result != 0) {
        errorCallback_(Failed("SetOption ENCODER_OPTION_BITRATE", result));
        return false;
    }
    return true;
}

bool OpenH264VideoEncodingStrategy::SetMaxBitRateInternal(int maximum) {
    SBitrateInfo info;
    std::memset(&info, 0, sizeof(info));
    info.iLayer = SPATIAL_LAYER_0;
    info.iBitrate = maximum;
    const int result = encoder_->SetOption(ENCODER_OPTION_MAX_BITRATE, &info);
    if (result != 0) {
        errorCallback_(Failed("SetOption ENCODER_OPTION_MAX_BITRATE", result));
        return false;
    }
    // Changed only when the encoder accepts it, so the member holds the maximum really in force.
    maximumBitRate_ = maximum;
    return true;
}

void OpenH264VideoEncodingStrategy::SetTargetBitRate(const system::BitsPerSecond& bitRate) {
    if (bitRate == options_.targetBitRate) {
        return;
    }
    if (encoder_ != nullptr) {
        // The encoder refuses a target above the maximum it holds: a higher maximum goes first, a lower one
        // after the target, and a target the maximum could not be raised for is held at the maximum.
        const int maximum = MaximumBitRate(bitRate.GetValue());
        if (maximum > maximumBitRate_) {
            // From a target of 1000000 to 2000000, the maximum goes from 1500000 to 3000000 first.
            // If that is refused, the member still says 1500000 and the target is limited to it.
            SetMaxBitRateInternal(maximum);
            SetBitRateInternal(std::min(static_cast<int>(bitRate.GetValue()), maximumBitRate_));
        } else if (SetBitRateInternal(static_cast<int>(bitRate.GetValue()))) {
            SetMaxBitRateInternal(maximum);
        }
    }
    // Kept for a later replacement of the encoder by SetAspectRatio; Initialize takes its own bit
    // rate instead.
    options_.targetBitRate = bitRate;
}

// When the encoder refuses the rate, the old value stays. It also sets the step for frames without
// a time stamp, so both change together.
void OpenH264VideoEncodingStrategy::SetFramesPerSecond(const pipeline::FramesPerSecond& framesPerSecond) {
    const uint64_t value = framesPerSecond.value();
    if (value == options_.framesPerSecond) {
        return;
    }
    if (encoder_ != nullptr) {
        float rate = static_cast<float>(value);
        const int result = encoder_->SetOption(ENCODER_OPTION_FRAME_RATE, &rate);
        if (result != 0) {
            errorCallback_(Failed("SetOption ENCODER_OPTION_FRAME_RATE", result));
            return;
        }
    }
    options_.framesPerSecond = value;
}

// An absent callback keeps the present handler, which reports as an assertion until another is
// set.
void OpenH264VideoEncodingStrategy::SetErrorCallback(const boost::optional<ErrorCallback>& callback) {
    if (callback) {
        errorCallback_ = *callback;
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
