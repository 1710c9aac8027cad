/*
 * Translates the multi bit rate parameters of a session description into transcoder options and
 * hands them, with the stream, to the general factory. The output format decides between audio and
 * video options; audio needs just the format and the playout buffer. For video, the bit rates are
 * lowered to leave room for FEC, while the requested values are kept beside them.
 */
#include "Media/Stream/Transcoder/WebrtcFactory.h"

#include "Common/Environment/OverrideUtilities.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "Protocol/Sdp/SdpXMultiBitRateParameters.h"
#include "Webrtc/IStreamOrigin.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;

constexpr char kPlayoutBufferOverride[] = "TAVRIN_PLAYOUT_BUFFER_OVERRIDE";
// A third of a second, which allows about three key frame requests per second.
constexpr std::chrono::microseconds kKeyFrameRequestThrottlingInterval(333000);

// The start and end values are markers around each range and not formats, so both comparisons are
// strict.
bool IsVideoProtocol(MediaProtocol protocol) {
    return (protocol > MediaProtocol::kCompressedVideoStart && protocol < MediaProtocol::kCompressedVideoEnd) ||
           (protocol > MediaProtocol::kUncompressedVideoStart && protocol < MediaProtocol::kUncompressedVideoEnd);
}

// value / divisor, rounded half away from zero, within 0 and the largest 64-bit value.
uint64_t Divided(uint64_t value, double divisor) {
    const double quotient = std::round(static_cast<double>(value) / divisor);
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(quotient > 0.0)) {
        return 0;
    }
    // The limit is 2 to the power of 64, one above the largest value; converting a double that big
    // to 64 bits would be undefined.
    if (quotient >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(quotient);
}

template <typename T>
std::optional<T> ToStd(const boost::optional<T>& value) {
    return value ? std::optional<T>(*value) : std::nullopt;
}

// An upsampling target when "framesPerSecond" is given, else a downsampling ratio when "resample"
// divides by more than 1.
boost::optional<video::FrameRateResampling> FrameRateResamplingOf(
    const protocol::sdp::SdpXMultiBitRateParameters& parameters) {
    video::FrameRateResampling resampling;
    // A frame rate takes precedence: when both parameters are present, the ratio is ignored.
    if (parameters.GetFramesPerSecond()) {
        resampling.desiredFrameRate = *parameters.GetFramesPerSecond();
        return resampling;
    }
    const auto& resample = parameters.GetResample();
    // 30/15 passes and is kept unreduced as 30 to 15; 15/15 and 15/30 would not lower the rate, so
    // they yield none.
    if (!resample || resample->numerator <= resample->denominator) {
        return boost::none;
    }
    resampling.desiredIoFrameRatesRatio =
        std::make_pair(static_cast<uint64_t>(resample->numerator), static_cast<uint64_t>(resample->denominator));
    resampling.downsamplingMode = video::FrameRateResampleMode::downsample;
    return resampling;
}

}  // namespace

std::shared_ptr<webrtc::IStreamOrigin> WebrtcFactory::ConvertStream(
    const std::shared_ptr<webrtc::IStream>& stream, const protocol::sdp::SdpXMultiBitRateParameters& parameters,
    const std::shared_ptr<protocol::sdp::SdpMedia>& media) const {
    return factory_->ConvertStream(stream, CreateOptions(parameters, media));
}

Options WebrtcFactory::CreateOptions(const protocol::sdp::SdpXMultiBitRateParameters& parameters,
                                     const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia) const {
    MediaProtocol outputProtocol = kDefaultOutputMediaProtocol;
    // An absent protocol and an explicit kUndefined are treated alike: both leave the default in
    // place.
    if (parameters.GetMediaProtocol() && parameters.GetMediaProtocol()->GetValue() != MediaProtocol::kUndefined) {
        outputProtocol = parameters.GetMediaProtocol()->GetValue();
    }
    // The parameter's value is the fallback for the override. With neither the result can stay
    // empty, and then no playout buffer is added.
    const auto playoutBuffer = environment::OverrideUtilities::GetOverrideOrDefault<std::chrono::milliseconds>(
        kPlayoutBufferOverride, ToStd(parameters.GetPlayoutBuffer()), logger_);

    if (!IsVideoProtocol(outputProtocol)) {
        AudioOptions audio;
        audio.outputMediaProtocol = outputProtocol;
        audio.playoutBuffer = playoutBuffer;
        return audio;
    }

    const uint64_t bitrate = parameters.GetBitrate() ? parameters.GetBitrate()->GetValue() : kDefaultBitrate;
    const uint64_t minBitrate = parameters.GetMinBitrate() ? parameters.GetMinBitrate()->GetValue() : 0;
    // Without a remote section there is nothing to protect against.
    const auto fecOptions = remoteMedia ? protocol::rtp::fec::FecOptions::CreateFecOptions(remoteMedia) : boost::none;
    uint64_t encoderBitrate = bitrate;
    uint64_t encoderMinBitrate = minBitrate;
    if (fecOptions) {
        // The requested rate covers media plus redundancy, so the encoder gets total / (1 +
        // ratio). For 1500000 and a ratio of 0.5 that is 1500000 / 1.5 = 1000000, leaving 500000
        // for FEC. The minimum is divided in the same way, which keeps the range in proportion.
        const double divisor = fecOptions->redundancyRatio ? 1.0 + *fecOptions->redundancyRatio : kDefaultFecDivisor;
        encoderBitrate = Divided(bitrate, divisor);
        encoderMinBitrate = Divided(minBitrate, divisor);
    }

    VideoOptions video;
    video.outputMediaProtocol = outputProtocol;
    auto& encoder = video.encoderOptions;
    encoder.bitRate = system::BitsPerSecond(encoderBitrate);
    encoder.resolution = parameters.GetResolution();
    encoder.encoderType = video::EncoderType::none;
    // A preference other than these two leaves the type at none.
    if (const auto& preferred = parameters.GetPreferredVideoEncoder()) {
        if (preferred->GetValue() == protocol::sdp::SdpEncoderType::kX264) {
            encoder.encoderType = video::EncoderType::x264;
        } else if (preferred->GetValue() == protocol::sdp::SdpEncoderType::kOpenH264) {
            encoder.encoderType = video::EncoderType::OpenH264;
        }
    }
    encoder.frameRateResampling = FrameRateResamplingOf(parameters);
    encoder.optimizeForSpeed = true;
    encoder.multiThreaded = true;
    encoder.generateRtpTimeStamps = false;
    encoder.enableTranscoderDiagnostics = true;

    video.decoderOptions.hardwareAcceleratedDecodingMode = static_cast<HardwareAcceleratedDecodingMode>(0);
    video.decoderOptions.keyFrameRequestThrottlingInterval = kKeyFrameRequestThrottlingInterval;
    video.decoderOptions.handleApplicationBackgrounding = true;

    if (parameters.GetKeyFramePeriod()) {
        video.keyFramePeriod = std::chrono::duration_cast<std::chrono::microseconds>(*parameters.GetKeyFramePeriod());
    }
    // Needs the parameter to be present and true; a missing one means a fixed bit rate.
    video.variableBitrate = parameters.GetVariableBitrate() && parameters.GetVariableBitrate()->GetValue();
    video.minBitrate = system::BitsPerSecond(encoderMinBitrate);
    // These two hold the rates before the FEC share was taken off, unlike minBitrate and the
    // encoder's bitRate.
    video.requestedMinBitrate = minBitrate;
    video.requestedBitrate = bitrate;
    video.playoutBuffer = playoutBuffer;
    video.fecOptions = ToStd(fecOptions);
    return video;
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
