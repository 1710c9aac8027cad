#include "Media/Converter/Utilities.h"

#include "Protocol/Rtp/SdpBasedDecisions.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaFormatParameters.h"
#include "Webrtc/StreamHelper.h"

#include <cmath>

namespace tavrin {
namespace media {
namespace converter {

namespace {

using protocol::sdp::SdpMediaFormatParameterType;

constexpr uint64_t kDefaultMaximumBitRate = 758888;
constexpr uint64_t kDefaultInitialBitRate = 399999;
constexpr uint64_t kDefaultMinimumBitRate = 50000;
constexpr uint64_t kTargetBandwidthUtilizationPercentage = 80;
constexpr double kDefaultFecRedundancyRatio = 0.2;

boost::optional<system::BitsPerSecond> TryReadParameter(const protocol::sdp::SdpRtpPayloadType& payloadType,
                                                        const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                                                        SdpMediaFormatParameterType type) {
    // The conversion's payload type need not be one the negotiated section maps: then it has no parameters.
    if (protocol::sdp::SdpAccessHelper::GetPayloadTypeToMediaProtocol(media).count(payloadType) == 0) {
        return boost::none;
    }
    const auto parameters =
        protocol::sdp::SdpAccessHelper::TryGetMediaFormatParameters<protocol::sdp::SdpMediaFormatParameters>(
            media, payloadType);
    system::BitsPerSecond value(0);
    if (parameters && (*parameters)->TryReadFromKiloBitsPerSecondParameter(type, &value)) {
        return value;
    }
    return boost::none;
}

system::BitsPerSecond Scaled(const system::BitsPerSecond& value, double factor) {
    return system::BitsPerSecond(static_cast<uint64_t>(std::llround(static_cast<double>(value.GetValue()) * factor)));
}

}  // namespace

boost::optional<system::BitsPerSecond> Utilities::TryGetMaximumBitRateInBitsPerSecond(
    const protocol::sdp::SdpRtpPayloadType& payloadType, const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    const auto fmtpMaximum = TryReadParameter(payloadType, media, SdpMediaFormatParameterType::kXGoogleMaxBitrate);
    const auto bandwidth = protocol::sdp::SdpAccessHelper::TryGetBitRate(media);
    if (fmtpMaximum && bandwidth) {
        return fmtpMaximum->GetValue() <= bandwidth->GetValue() ? fmtpMaximum : bandwidth;
    }
    return fmtpMaximum ? fmtpMaximum : bandwidth;
}

protocol::bitrate::BitRateControlsType Utilities::CreateBitRateControlsType(
    const protocol::sdp::SdpRtpPayloadType& payloadType, const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    protocol::bitrate::BitRateControlsType controls;
    controls.MaximumBitRateInBps =
        TryGetMaximumBitRateInBitsPerSecond(payloadType, media).value_or(system::BitsPerSecond(kDefaultMaximumBitRate));
    controls.InitialBitRateInBps =
        TryReadParameter(payloadType, media, SdpMediaFormatParameterType::kXGoogleStartBitrate)
            .value_or(system::BitsPerSecond(kDefaultInitialBitRate));
    controls.MinimumBitRateInBps = TryReadParameter(payloadType, media, SdpMediaFormatParameterType::kXGoogleMinBitrate)
                                       .value_or(system::BitsPerSecond(kDefaultMinimumBitRate));
    controls.TargetBandwidthUtilizationPercentage = kTargetBandwidthUtilizationPercentage;
    return controls;
}

protocol::bitrate::BitRateControlsType Utilities::CreateBitRateControlsType(
    const std::shared_ptr<webrtc::IStream>& stream, const protocol::sdp::SdpRtpPayloadType& payloadType,
    const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia) {
    auto controls = CreateBitRateControlsType(payloadType, secondMedia);
    webrtc::StreamHelper::UpdateBitRateControls(stream, &controls);
    protocol::sdp::SdpRtpPayloadType fecPayloadType = 0;
    if (protocol::rtp::SdpBasedDecisions::IsFecEnabledInAllSdps({firstMedia, secondMedia}, &fecPayloadType)) {
        double ratio = kDefaultFecRedundancyRatio;
        protocol::sdp::SdpAccessHelper::TryGetGenericSingle<double>(
            secondMedia, protocol::sdp::SdpAttributeValueType::kXFecRedundancyRatio, &ratio);
        const double factor = 1.0 / (ratio + 1.0);
        controls.MaximumBitRateInBps = Scaled(*controls.MaximumBitRateInBps, factor);
        controls.InitialBitRateInBps = Scaled(*controls.InitialBitRateInBps, factor);
        controls.MinimumBitRateInBps = Scaled(*controls.MinimumBitRateInBps, factor);
    }
    return controls;
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
