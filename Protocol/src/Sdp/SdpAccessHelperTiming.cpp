#include "Protocol/Sdp/SdpAccessHelper.h"

#include "Protocol/Sdp/ISdpGenericIntervalAttributeValue.h"
#include "Protocol/Sdp/SdpBandwidthLineValue.h"
#include "Protocol/Sdp/SdpBool.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpXSdpOriginationAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr uint64_t kBitsPerKilobit = 1000;

// Whether any rtcp-fb line of the section announces the feedback type, whatever its payload type.
bool AnnouncesFeedback(const std::shared_ptr<SdpMedia>& media, SdpRtcpFeedbackType type) {
    bool announced = false;
    SdpAccessHelper::VisitAttributeValues<SdpRtcpFeedbackAttributeValue>(
        media, SdpAttributeValueType::kRtcpFeedback,
        [&announced, type](const std::shared_ptr<SdpRtcpFeedbackAttributeValue>& feedback) {
            if (!announced) {
                announced = feedback->GetContent().Value.GetValue() == type;
            }
        });
    return announced;
}

}  // namespace

bool SdpAccessHelper::TryGetInterval(const std::shared_ptr<ISdpHasLineValue>& holder, const SdpAttributeValueType& type,
                                     std::shared_ptr<const Interval>* interval) {
    const auto* lines = holder->FindAttributeLines(type);
    if (lines == nullptr) {
        return false;
    }
    const auto* value =
        dynamic_cast<const ISdpGenericIntervalAttributeValue*>(lines->front()->GetAttributeValue().get());
    if (value == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Invalid input: Tried to get interval from a non-interval attribute.");
        return false;
    }
    *interval = value->GetContent().GetInterval();
    return true;
}

bool SdpAccessHelper::TryGetIntervalFromMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                      const SdpAttributeValueType& type,
                                                      std::shared_ptr<const Interval>* interval) {
    if (TryGetInterval(media, type, interval)) {
        return true;
    }
    if (const std::shared_ptr<ISdpHasLineValue> sdp = media->GetParentSdp().lock()) {
        return TryGetInterval(sdp, type, interval);
    }
    TAVRIN_DEBUG_ASSERT(false, "Failed to get parent Sdp.");
    return false;
}

boost::optional<system::BitsPerSecond> SdpAccessHelper::SdpHasLineValueAccessHelper::TryGetBitRate(
    const std::shared_ptr<ISdpHasLineValue>& holder) {
    boost::optional<system::BitsPerSecond> bitRate;
    VisitValues<SdpBandwidthLineValue>(
        holder, SdpLineValueType::kBandwidthInformation,
        [&bitRate](const std::shared_ptr<SdpBandwidthLineValue>& line) {
            switch (line->GetBandwidthType().GetValue()) {
                case SdpBandwidthType::kAs:
                    if (!bitRate) {
                        bitRate = system::BitsPerSecond(line->GetBandwidth() * kBitsPerKilobit);
                    }
                    break;
                case SdpBandwidthType::kTias:
                    bitRate = system::BitsPerSecond(line->GetBandwidth());
                    break;
                default:
                    break;
            }
        });
    return bitRate;
}

boost::optional<system::BitsPerSecond> SdpAccessHelper::TryGetBitRate(const std::shared_ptr<SdpMedia>& media) {
    const std::shared_ptr<ISdpHasLineValue> sdp = media->GetParentSdp().lock();
    if (!sdp) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get parent sdp");
        return boost::none;
    }
    if (auto bitRate = SdpHasLineValueAccessHelper::TryGetBitRate(media)) {
        return bitRate;
    }
    return SdpHasLineValueAccessHelper::TryGetBitRate(sdp);
}

bool SdpAccessHelper::CanSsrcReceivePli(const SdpMediaSsrc& ssrc, const std::shared_ptr<SdpMedia>& media) {
    const auto* lines = media->FindAttributeLines(SdpAttributeValueType::kSsrc);
    if (lines == nullptr || media->GetMediaLineValue()->GetMediaType() != SdpMediaValueType::kVideo) {
        return false;
    }
    for (const auto& line : *lines) {
        const auto* value = dynamic_cast<const SdpSsrcAttributeValue*>(line->GetAttributeValue().get());
        if (value != nullptr && value->GetSsrc() == ssrc) {
            return true;
        }
    }
    return false;
}

bool SdpAccessHelper::ShouldSendInitialPli(const std::shared_ptr<SdpMedia>& media) {
    SdpBool enabled;
    if (!TryGetGenericSingle<SdpBool>(media, SdpAttributeValueType::kXEnableInitialPli, &enabled)) {
        return true;
    }
    return enabled.GetValue();
}

bool SdpAccessHelper::CanReceiveNack(const std::shared_ptr<SdpMedia>& media) {
    return AnnouncesFeedback(media, SdpRtcpFeedbackType::kNack);
}

bool SdpAccessHelper::CanReceiveTavrinTmmbn(const std::shared_ptr<SdpMedia>& media) {
    return AnnouncesFeedback(media, SdpRtcpFeedbackType::kTavrinTmmbn);
}

bool SdpAccessHelper::EndsInSocket(const std::shared_ptr<SdpMedia>& media) {
    std::shared_ptr<SdpXSdpOriginationAttributeValue> origination;
    if (!TryGetAttributeValueFromMediaOrParent(media, SdpAttributeValueType::kXSdpOrigination, &origination) ||
        origination->GetContent().GetValue() != XSdpOriginationValueType::kMasterSlave) {
        return true;
    }
    if (media->ContainsAttributeLines(SdpAttributeValueType::kIceUfrag)) {
        return true;
    }
    const auto sdp = media->GetParentSdp().lock();
    return sdp && sdp->ContainsAttributeLines(SdpAttributeValueType::kIceUfrag);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
