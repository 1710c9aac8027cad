/*
 * Encodes raw I420 or NV12 frames to VP8 or VP9 with libvpx. Control payloads only store a new
 * frame rate, bit rate or key-frame request; the next raw frame applies them. Such a frame first
 * brings the codec in line with its size and the stored rates, is then encoded, and its packets
 * are drained to the sink before the call returns. Initialize() comes first and Deinitialize()
 * before destruction, both on the thread that calls ApplyFilter().
 */
#include "VpxVideoEncoder.h"

#include "VideoEncodingUtilities.h"
#include "VpxUtilities.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_decoder.h>

#include <boost/none.hpp>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr auto kLogInterval = std::chrono::seconds(2);
// Upper limit for a requested frame rate. The rate sets the minimum distance between forced key
// frames, so the cap also keeps that distance at 60 frames or fewer.
constexpr uint64_t kMaximumFramesPerSecond = 180;

// Empty for codes that FormatErrorCode() does not name, so a message may end with empty brackets.
std::string ErrorText(vpx_codec_err_t code) {
    std::string text;
    VpxUtilities::FormatErrorCode(code, &text);
    return text;
}

uint64_t EvenCeiling(double value) {
    const double up = std::ceil(value);
    if (up <= 0) {
        return 0;
    }
    if (up >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max() - 1;
    }
    return static_cast<uint64_t>(up) & ~uint64_t{1};
}

// Rounds halves away from zero, so 2.5 gives 3, and clamps to the uint64_t range: negative values
// give 0, values from 2^64 up give the maximum.
uint64_t RoundToUnsigned(double value) {
    const double rounded = std::round(value);
    if (rounded <= 0) {
        return 0;
    }
    if (rounded >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(rounded);
}

// Rounds up, so a small non-zero rate does not become 0: 1 gives 1, 1000 gives 1 and 1001 gives 2.
uint64_t Kilobits(uint64_t bitsPerSecond) {
    return (bitsPerSecond + 999) / 1000;
}

}  // namespace

VpxVideoEncoder::VpxVideoEncoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                 const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                 const pipeline::PayloadIdentifier& payloadIdentifier,
                                 const std::shared_ptr<const IVpxVideoCodecStrategy>& codecStrategy,
                                 const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                                 bool isSpeedPrioritized, bool isMultiThreadingEnabled, system::BitsPerSecond bitRate,
                                 bool isRtpTimestampFromEncoder)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      payloadIdentifier_(payloadIdentifier),
      codecStrategy_(codecStrategy),
      aspectRatio_(aspectRatio),
      isSpeedPrioritized_(isSpeedPrioritized),
      isMultiThreadingEnabled_(isMultiThreadingEnabled),
      isRtpTimestampFromEncoder_(isRtpTimestampFromEncoder),
      logger_(std::make_shared<logging::Logger>("VP8", boost::none, false)),
      bitRate_(bitRate.GetValue()) {
    // The check can fail only when a ratio is present, which is what lets the message dereference
    // it. The codec is not opened here; that happens in Initialize().
    TAVRIN_CHECK(!aspectRatio_ || (aspectRatio_->width != 0 && aspectRatio_->height != 0),
                 "Invalid aspect ratio [" << *aspectRatio_ << "]");
}

VpxVideoEncoder::~VpxVideoEncoder() {
    if (isCodecInitialized_) {
        // The owner has to call Deinitialize() first. The destroy call below still releases the
        // codec where the assertion lets execution continue.
        TAVRIN_DEBUG_ASSERT(false, "~VpxVideoEncoder() should never be called if this class is initialized");
        vpx_codec_destroy(&codec_);
    }
}

// Shrinks one side so that the size fits the ratio, and leaves the other as it is. 1280 x 720 at
// 1:1 becomes 720 x 720; 640 x 480 at 16:9 becomes 640 x 360. No ratio, or one with a zero side,
// returns the size unchanged.
pipeline::video::Dimensions VpxVideoEncoder::CropToAspectRatio(
    const pipeline::video::Dimensions& size, const boost::optional<pipeline::video::Dimensions>& ratio) {
    if (!ratio || ratio->width == 0 || ratio->height == 0) {
        return size;
    }
    // Cross-multiplying compares the two ratios in integers, so an exact match is found without
    // rounding. For 640 x 480 at 16:9 this gives 9 * 640 = 5760 against 16 * 480 = 7680: too tall,
    // so the height is cut.
    const uint64_t wide = ratio->height * size.width;
    const uint64_t tall = ratio->width * size.height;
    if (wide > tall) {
        return {EvenCeiling(static_cast<double>(size.height) * static_cast<double>(ratio->width) /
                            static_cast<double>(ratio->height)),
                size.height};
    }
    if (wide < tall) {
        return {size.width, EvenCeiling(static_cast<double>(size.width) * static_cast<double>(ratio->height) /
                                        static_cast<double>(ratio->width))};
    }
    return size;
}

// Opens the codec for the current dimensions and bit rate. It starts from libvpx's defaults each
// time, so nothing set on an earlier codec survives, and it expects any earlier codec to have been
// destroyed.
void VpxVideoEncoder::InitializeCodec() {
    vpx_codec_iface_t* iface = const_cast<vpx_codec_iface_t*>(codecStrategy_->GetEncoderInterface());
    vpx_codec_err_t result = vpx_codec_enc_config_default(iface, &configuration_, 0);
    TAVRIN_CHECK(result == VPX_CODEC_OK, "Error Initializing Encoder, Error Code [" << ErrorText(result) << "]");
    // EncodePacket() crops with the same function. The two results must agree, because libvpx
    // rejects an image whose visible size differs from g_w and g_h.
    const auto encoded = CropToAspectRatio(dimensions_, aspectRatio_);
    const uint64_t kilobits = Kilobits(bitRate_);
    configuration_.g_threads = isMultiThreadingEnabled_
                                   ? VideoEncodingUtilities::GetNumberOfWorkerThreads(
                                         static_cast<uint16_t>(encoded.width), static_cast<uint16_t>(encoded.height))
                                   : 1;
    configuration_.g_w = static_cast<unsigned int>(encoded.width);
    configuration_.g_h = static_cast<unsigned int>(encoded.height);
    // The unit for the time stamps and durations that EncodePacket() passes; changing one without
    // the other would distort rate control.
    configuration_.g_timebase = codecTimeBase_;
    configuration_.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
    configuration_.g_pass = VPX_RC_ONE_PASS;
    // With no lag, libvpx does not hold frames back, so the packets drained after an encode call
    // belong to the frame just given. PassCompressedPayloadsToSink() relies on this when it copies
    // that frame's attributes.
    configuration_.g_lag_in_frames = 0;
    configuration_.rc_resize_allowed = 0;
    configuration_.rc_end_usage = VPX_CBR;
    configuration_.rc_target_bitrate = static_cast<unsigned int>(kilobits);
    configuration_.rc_min_quantizer = 2;
    configuration_.rc_max_quantizer = 56;
    configuration_.rc_undershoot_pct = 100;
    configuration_.rc_overshoot_pct = 15;
    // The buffer sizes are in milliseconds at the target bit rate: at 500 kbps, 1000 stands for
    // 500 kilobits, filled at the start to 250 and aimed at 300.
    configuration_.rc_buf_sz = 1000;
    configuration_.rc_buf_initial_sz = 500;
    configuration_.rc_buf_optimal_sz = 600;
    // libvpx places no periodic key frames in this mode. After the first frame of a newly opened
    // codec, key frames come from the force flag set in EncodePacket().
    configuration_.kf_mode = VPX_KF_DISABLED;
    configuration_.kf_min_dist = 0;
    configuration_.kf_max_dist = 0;
    configuration_.ss_number_layers = 1;
    configuration_.ts_target_bitrate[0] = static_cast<unsigned int>(kilobits);
    configuration_.ts_rate_decimator[0] = 1;
    configuration_.ts_periodicity = 1;
    configuration_.ts_layer_id[0] = 1;
    configuredFramesPerSecond_ = framesPerSecond_;

    result = vpx_codec_enc_init(&codec_, iface, &configuration_, 0);
    TAVRIN_CHECK(result == VPX_CODEC_OK,
                 "VPX Encoder Codec Initialization Error, error code is [" << ErrorText(result) << "]");
    // Set before the controls, so that if one of them fails the codec already counts as open and
    // Deinitialize() will destroy it.
    isCodecInitialized_ = true;
    ConfigureControls();
    // Catches a rate that the cast to unsigned int has cut off: the 64-bit value and the
    // configured one then differ.
    TAVRIN_CHECK(configuration_.rc_target_bitrate == kilobits, "Bit rate does not match constraint ["
                                                                   << kilobits << "] != ["
                                                                   << configuration_.rc_target_bitrate << "]");
    TAVRIN_LOG(logger_, Debug) << "Vpx BitRate[" << kilobits << "kbps], FrameRate[" << framesPerSecond_
                               << "fps], Video[" << dimensions_ << "], Threads[" << configuration_.g_threads << "]";
}

void VpxVideoEncoder::ConfigureControls() {
    ConfigureImageOptimization();
    ConfigureKeyFrameOptimization();
    ConfigureQualityVsSpeedBalance();
    // Runs after g_threads is set, as the partition count is derived from it. For VP9 the call
    // does nothing.
    if (isMultiThreadingEnabled_) {
        codecStrategy_->ConfigureTokenPartitions(configuration_.g_threads, &codec_);
    }
}

void VpxVideoEncoder::ConfigureImageOptimization() {
    const vpx_codec_err_t result = vpx_codec_control(&codec_, VP8E_SET_STATIC_THRESHOLD, 1);
    TAVRIN_CHECK(result == VPX_CODEC_OK,
                 "Unable to set VPX static threshold to [1], error code is[" << ErrorText(result) << "]");
}

void VpxVideoEncoder::ConfigureKeyFrameOptimization() {
    // Limits a key frame's target size to ten times the average frame. At 500 kbps and 25 frames
    // per second the average is 20 kilobits, so the limit is 200.
    const vpx_codec_err_t result = vpx_codec_control(&codec_, VP8E_SET_MAX_INTRA_BITRATE_PCT, 1000);
    TAVRIN_CHECK(result == VPX_CODEC_OK, "Unable to set VPX max intra bit rate percentage to [1000], error code is ["
                                             << ErrorText(result) << "]");
}

void VpxVideoEncoder::ConfigureQualityVsSpeedBalance() {
    if (!isSpeedPrioritized_) {
        return;
    }
    // Higher values trade quality for encoding speed. Without speed priority the control is not
    // called and libvpx keeps its own default.
    const vpx_codec_err_t result = vpx_codec_control(&codec_, VP8E_SET_CPUUSED, 4);
    TAVRIN_CHECK(result == VPX_CODEC_OK,
                 "Unable to set VPX CPU-used to [4], error code is [" << ErrorText(result) << "]");
}

// Clears the plane pointers too, so nothing refers to an earlier frame's memory. The image owns no
// pixels; EncodePacket() points it at each frame. Twelve bits per pixel are 8 for luma and 2 for
// each quarter-size chroma plane.
void VpxVideoEncoder::ResetImage() {
    image_ = vpx_image_t{};
    image_.d_w = static_cast<unsigned int>(dimensions_.width);
    image_.d_h = static_cast<unsigned int>(dimensions_.height);
    image_.bps = 12;
    image_.x_chroma_shift = 1;
    image_.y_chroma_shift = 1;
}

void VpxVideoEncoder::Initialize() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (isCodecInitialized_) {
        TAVRIN_DEBUG_ASSERT(false, "Initialize() should never be called if this class is initialized");
        vpx_codec_destroy(&codec_);
        isCodecInitialized_ = false;
    }
    TAVRIN_LOG(logger_, Debug) << "Initializing VpxVideoEncoder with " << codecStrategy_->GetMediaProtocol()
                               << " VideoEncodingStrategy";
    // A pending request is dropped because a newly opened codec starts with a key frame anyway.
    isKeyFrameRequested_ = false;
    InitializeCodec();
    ResetImage();
    isInitialized_ = true;
}

void VpxVideoEncoder::Deinitialize() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    // isInitialized_ is not cleared here. A second call in a row therefore asserts, while a call
    // on an encoder that was never initialized does nothing.
    if (isCodecInitialized_) {
        vpx_codec_destroy(&codec_);
        isCodecInitialized_ = false;
    } else if (isInitialized_) {
        TAVRIN_DEBUG_ASSERT(false, "Deinitialize() should never be called if this class is not initialized");
    }
}

// Hands the edited configuration to the running codec. The caller passes a copy taken before its
// edits, and on refusal that copy is restored, so configuration_ keeps matching what libvpx really
// uses.
void VpxVideoEncoder::SetConfiguration(const vpx_codec_enc_cfg_t& previous, const char* what, uint64_t value) {
    const vpx_codec_err_t result = vpx_codec_enc_config_set(&codec_, &configuration_);
    if (result != VPX_CODEC_OK) {
        configuration_ = previous;
        TAVRIN_FAIL("Unable to set " << what << " [" << value << "], error code is [" << ErrorText(result) << "]");
    }
}

void VpxVideoEncoder::ReconfigureBasedOnPayloadAttributes(pipeline::SharedPayloadFlow frame) {
    const auto& display = frame->GetPayloadInfo().GetVideoInfo().displayDimensions;
    // A new display size closes and reopens the codec instead of resizing it, so the next packet
    // is a key frame. Storage size alone does not count, since it affects only where the planes
    // lie.
    if (display != dimensions_) {
        const pipeline::video::Dimensions size{static_cast<uint16_t>(display.width),
                                               static_cast<uint16_t>(display.height)};
        TAVRIN_LOG(logger_, Info) << "Resizing input from [" << dimensions_ << "] to [" << size
                                  << "] with aspect ratio ["
                                  << (aspectRatio_ ? (std::ostringstream() << *aspectRatio_).str() : "N/A") << "]";
        dimensions_ = size;
        Deinitialize();
        InitializeCodec();
        ResetImage();
        if (isMultiThreadingEnabled_) {
            // This count comes from the full input size, while InitializeCodec() used the cropped
            // one, so the two may differ when a ratio is set. The controls are applied again
            // because token partitions follow the thread count.
            const vpx_codec_enc_cfg_t previous = configuration_;
            configuration_.g_threads = VideoEncodingUtilities::GetNumberOfWorkerThreads(
                static_cast<uint16_t>(size.width), static_cast<uint16_t>(size.height));
            SetConfiguration(previous, "number of worker threads to", configuration_.g_threads);
            TAVRIN_LOG(logger_, Debug) << "ConfigureMultiThreading: Threads[" << configuration_.g_threads << "]";
            ConfigureControls();
        }
    }
    const uint64_t kilobits = Kilobits(bitRate_);
    // Compared in whole kilobits, so small changes do not reach libvpx: 499001 and 500000 bits per
    // second both give 500.
    if (configuration_.rc_target_bitrate != kilobits) {
        const vpx_codec_enc_cfg_t previous = configuration_;
        configuration_.rc_target_bitrate = static_cast<unsigned int>(kilobits);
        configuration_.ts_target_bitrate[0] = static_cast<unsigned int>(kilobits);
        SetConfiguration(previous, "target bit rate to", kilobits);
    }
    // libvpx 1.12 has no frame-rate member: the rate reaches it through the frames' durations.
    configuredFramesPerSecond_ = framesPerSecond_;
}

void VpxVideoEncoder::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!isCodecInitialized_) {
        TAVRIN_DEBUG_ASSERT(false, "ApplyFilter() should never be called if this class is not initialized");
        Initialize();
    }
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        const auto& control = payload->GetPayloadInfo().GetControlInfo();
        switch (control.GetControlPayloadType()) {
            case pipeline::control::ControlPayloadType::kSetFramesPerSecond: {
                const uint64_t requested = control.GetUint64Value();
                // A request for 240 is stored as 180. The payload is passed on unchanged, so later
                // filters still see 240.
                const uint64_t safe = requested < kMaximumFramesPerSecond ? requested : kMaximumFramesPerSecond;
                framesPerSecond_ = safe;
                TAVRIN_LOG(logger_, Info)
                    << "Received request to set fps to [" << requested << "], selected safe value [" << safe << "].";
                sink(payload);
                return;
            }
            case pipeline::control::ControlPayloadType::kLimitBitRate:
                // Stored for the next raw frame. Unlike a frame-rate request, this payload ends
                // here and is not passed to the sink, as is a key-frame request.
                bitRate_ = control.GetUint64Value();
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                    << "Received request to limit bitRate to [" << static_cast<double>(bitRate_.load()) / 1000
                    << "kbps]";
                return;
            case pipeline::control::ControlPayloadType::kRequestKeyFrame:
                isKeyFrameRequested_ = true;
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval) << "[" << *this << "] Key frame requested";
                return;
            default:
                sink(payload);
                return;
        }
    }
    if (payload->GetMediaProtocol() == pipeline::MediaProtocol::kI420 ||
        payload->GetMediaProtocol() == pipeline::MediaProtocol::kNv12) {
        // The order matters: the codec must have the frame's size before it encodes, and the
        // packets must be drained before the next encode call reuses libvpx's output memory.
        ReconfigureBasedOnPayloadAttributes(payload);
        EncodePacket(payload);
        PassCompressedPayloadsToSink(payload, sink);
        return;
    }
    sink(payload);
}

void VpxVideoEncoder::EncodePacket(pipeline::SharedPayloadFlow frame) {
    // Length of one codec tick in microseconds. As an integer divisor it must not be zero, so the
    // time base cannot be finer than a microsecond. With a base of 1/1000 a tick is 1000, and a
    // frame of 33333 microseconds lasts 33 ticks.
    const int64_t tickMicroseconds =
        static_cast<int64_t>(codecTimeBase_.num) * 1000000 / static_cast<int64_t>(codecTimeBase_.den);
    const auto duration = static_cast<uint32_t>(frame->GetDuration().count() / tickMicroseconds);
    // libvpx rejects an image with no duration, and a frame shorter than one tick is cut down to
    // zero above.
    TAVRIN_CHECK(duration != 0, "Media duration must not be zero");
    const int64_t timeStamp = frame->GetTimeStamp().count();
    // Codec time starts at 0 with the first frame. The origin is kept when the codec is reopened
    // for a new size, so time stamps go on from where they were.
    if (!firstTimestamp_) {
        firstTimestamp_ = timeStamp;
    }
    const uint64_t sinceFirst = static_cast<uint64_t>(timeStamp - *firstTimestamp_);
    const auto pts = static_cast<vpx_codec_pts_t>(
        std::min<uint64_t>(RoundToUnsigned(static_cast<double>(codecTimeBase_.den) / codecTimeBase_.num *
                                           static_cast<double>(sinceFirst) / 1000000.0),
                           static_cast<uint64_t>(std::numeric_limits<int64_t>::max())));

    // The planes lie back to back: Y of W x H, then for I420 U and V of ceil(W/2) x ceil(H/2), for
    // NV12 one interleaved plane of 2 ceil(W/2) x ceil(H/2). Odd sizes round the chroma up, so no
    // plane reaches past the frame data.
    const auto& info = frame->GetPayloadInfo().GetVideoInfo();
    const size_t width = info.storageDimensions.width;
    const size_t height = info.storageDimensions.height;
    const size_t chromaWidth = (width + 1) / 2;
    const size_t chromaHeight = (height + 1) / 2;
    const bool nv12 = frame->GetMediaProtocol() == pipeline::MediaProtocol::kNv12;
    const size_t lumaSize = width * height;
    // For 5 x 3 pixels: luma 15 bytes, chroma 3 x 2 = 6 bytes per component, total 27. Extra bytes
    // after that are accepted and ignored.
    const size_t total = lumaSize + 2 * chromaWidth * chromaHeight;
    const auto& data = frame->GetMediaData();
    TAVRIN_CHECK(data->GetSize() >= total, "Payload size must be at least the size of the imageY");
    // Must stay alive until vpx_codec_encode() returns, because the image's planes point into this
    // memory.
    const auto pointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, total);
    uint8_t* bytes = pointer->GetPointer();

    const size_t displayWidth = info.displayDimensions.width;
    const size_t displayHeight = info.displayDimensions.height;
    TAVRIN_CHECK(displayWidth <= width && displayHeight <= height && displayWidth > 0 && displayHeight > 0,
                 "Failed to set image rectangle [" << -1 << "]");
    pipeline::video::Dimensions rectangle{displayWidth, displayHeight};
    size_t x = 0;
    size_t y = 0;
    const auto cropped = CropToAspectRatio(rectangle, aspectRatio_);
    if (cropped != rectangle) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "Cropping image from [" << rectangle << "] to [" << cropped << "]";
        // EvenCeiling() can return 0 for a very narrow result, which would leave nothing to
        // encode.
        TAVRIN_CHECK(cropped.width > 0 && cropped.height > 0, "Failed to enforce aspect ratio [" << -1 << "]");
        // Centres the cut: 1280 x 720 cropped to 720 x 720 gives x = 280 and y = 0.
        x = (rectangle.width - cropped.width) / 2;
        y = (rectangle.height - cropped.height) / 2;
        rectangle = cropped;
    }
    image_.fmt = nv12 ? VPX_IMG_FMT_NV12 : VPX_IMG_FMT_I420;
    image_.w = static_cast<unsigned int>((width + 1) & ~size_t{1});
    image_.h = static_cast<unsigned int>((height + 1) & ~size_t{1});
    image_.x_chroma_shift = 1;
    image_.y_chroma_shift = 1;
    image_.bps = 12;
    image_.img_data = bytes;
    image_.d_w = static_cast<unsigned int>(rectangle.width);
    image_.d_h = static_cast<unsigned int>(rectangle.height);
    // Strides follow the stored width, not the even image_.w, since they must match the spacing of
    // the rows in memory.
    image_.stride[VPX_PLANE_Y] = static_cast<int>(width);
    image_.stride[VPX_PLANE_ALPHA] = static_cast<int>(width);
    image_.planes[VPX_PLANE_Y] = bytes + y * width + x;
    uint8_t* chroma = bytes + lumaSize;
    if (nv12) {
        // Each row holds interleaved U and V bytes, so an odd width makes it longer than a luma
        // row: 6 bytes for a width of 5.
        const size_t stride = 2 * chromaWidth;
        image_.stride[VPX_PLANE_U] = image_.stride[VPX_PLANE_V] = static_cast<int>(stride);
        // Halving and doubling x lands on a U byte: 281 becomes 280. Using x directly would swap U
        // and V for odd offsets.
        image_.planes[VPX_PLANE_U] = chroma + (y / 2) * stride + (x / 2) * 2;
        image_.planes[VPX_PLANE_V] = image_.planes[VPX_PLANE_U] + 1;
    } else {
        image_.stride[VPX_PLANE_U] = image_.stride[VPX_PLANE_V] = static_cast<int>(chromaWidth);
        // Offsets are halved because the chroma planes have half the resolution: x = 280 starts
        // 140 bytes into a chroma row.
        image_.planes[VPX_PLANE_U] = chroma + (y / 2) * chromaWidth + x / 2;
        image_.planes[VPX_PLANE_V] = chroma + chromaWidth * chromaHeight + (y / 2) * chromaWidth + x / 2;
    }
    image_.planes[VPX_PLANE_ALPHA] = nullptr;

    vpx_enc_frame_flags_t flags = 0;
    // Forced key frames are kept about a third of a second apart. At 30 frames per second, after
    // one at sequence number 100, the next can come at 111. The distance is tested first, so a
    // request that comes too early is not cleared by the exchange and is served later.
    if (lastKeyFrameSequenceNumber_ + configuredFramesPerSecond_ / 3 < frame->GetSequenceNumber() &&
        isKeyFrameRequested_.exchange(false)) {
        flags = VPX_EFLAG_FORCE_KF;
        lastKeyFrameSequenceNumber_ = frame->GetSequenceNumber();
    }
    const vpx_codec_err_t result = vpx_codec_encode(&codec_, &image_, pts, duration, flags, VPX_DL_REALTIME);
    if (result != VPX_CODEC_OK) {
        const std::string text = ErrorText(result);
        // Logged before failing, so the record holds the image and configuration that libvpx
        // refused.
        VpxUtilities::PrintVpxImageConfig(image_, logger_);
        VpxUtilities::PrintVpxConfig(configuration_, logger_);
        TAVRIN_FAIL("Vpx Encode Error: [" << text << "]");
    }
}

void VpxVideoEncoder::PassCompressedPayloadsToSink(pipeline::SharedPayloadFlow frame,
                                                   const pipeline::SharedPayloadSinkHandler& sink) {
    // A null iterator starts the enumeration. Packets point into memory owned by libvpx, so their
    // bytes are copied before the sink sees them, and the sink must not feed another raw frame to
    // this encoder during the loop.
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec_, &iterator)) {
        if (packet->kind != VPX_CODEC_CX_FRAME_PKT) {
            TAVRIN_DEBUG_ASSERT(packet->kind > VPX_CODEC_PSNR_PKT && packet->kind != VPX_CODEC_CUSTOM_PKT,
                                "Unexpected compress packet type");
            continue;
        }
        const auto* bytes = static_cast<const uint8_t*>(packet->data.frame.buf);
        const size_t size = packet->data.frame.sz;
        vpx_codec_stream_info_t streamInfo{};
        // libvpx checks this size and refuses the peek when it is not set.
        streamInfo.sz = sizeof(streamInfo);
        const vpx_codec_err_t peek =
            vpx_codec_peek_stream_info(const_cast<vpx_codec_iface_t*>(codecStrategy_->GetDecoderInterface()), bytes,
                                       static_cast<unsigned int>(size), &streamInfo);
        // libvpx's VP8 peek reports an inter frame as an unsupported bitstream, so that result is
        // expected here. VP9 peeks answer differently for inter frames, so its packets are
        // accepted whatever the result.
        const bool accepted = (peek == VPX_CODEC_OK && streamInfo.is_kf != 0) || peek == VPX_CODEC_UNSUP_BITSTREAM ||
                              codecStrategy_->GetMediaProtocol() == pipeline::MediaProtocol::kVp9;
        TAVRIN_CHECK(accepted, "Packet must be either a key frame or not have the header ["
                                   << sequenceNumber_ << "]: Result=[" << static_cast<int>(peek) << "]");
        // Converts ticks to microseconds and then to RTP units, counted from the first frame. With
        // bases of 1/1000 and 1/90000, a time stamp of 33 gives 33000 microseconds and 2970 RTP
        // units.
        const double microseconds = std::round(static_cast<double>(codecTimeBase_.num) * 1000000.0 *
                                               static_cast<double>(packet->data.frame.pts) / codecTimeBase_.den);
        const uint64_t rtpTimeStamp = RoundToUnsigned(static_cast<double>(rtpTimeBase_.den) / rtpTimeBase_.num *
                                                      static_cast<double>(RoundToUnsigned(microseconds)) / 1000000.0);
        auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
        buffer->CopyDataToBuffer(0, bytes, size);
        TAVRIN_DEBUG_ASSERT(configuration_.g_lag_in_frames == 0,
                            "Lag in frames must be zero if the time stamp is not updated");

        pipeline::video::VideoPayloadInfo info;
        // VpxVideoDecoder looks for this marker before it starts decoding, so a key frame sent
        // without it would be dropped there.
        const bool keyFrame = peek == VPX_CODEC_OK && streamInfo.is_kf != 0;
        info.marker =
            keyFrame ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone;
        // The size is read from the packet's header, so for a key frame it is the cropped size.
        // When the peek fails, as for VP8 inter frames, the dimensions keep their defaults.
        if (peek == VPX_CODEC_OK) {
            info.displayDimensions = {static_cast<uint16_t>(streamInfo.w), static_cast<uint16_t>(streamInfo.h)};
            info.storageDimensions = info.displayDimensions;
        }
        info.sourceDeviceFacingMode = frame->GetPayloadInfo().GetVideoInfo().sourceDeviceFacingMode;
        info.frameNumber = -1;
        // Packets get their own sequence numbers, so a raw frame for which libvpx returns no
        // packet leaves no gap.
        pipeline::PayloadBuilder builder(frame);
        builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
            .WithMediaProtocol(codecStrategy_->GetMediaProtocol())
            .WithSequenceNumber(sequenceNumber_++)
            .WithMarker(pipeline::MediaMarker::kNone)
            .WithPayloadInfo(pipeline::PayloadInfo(info));
        if (isRtpTimestampFromEncoder_) {
            builder.WithRtpTimeStamp(rtpTimeStamp);
        }
        sink(builder.BuildPayloadWithMoving());
    }
}

void VpxVideoEncoder::Print(std::ostream* stream) const {
    *stream << "VpxVideoEncoder[Ssrc=" << payloadIdentifier_.GetValue() << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
