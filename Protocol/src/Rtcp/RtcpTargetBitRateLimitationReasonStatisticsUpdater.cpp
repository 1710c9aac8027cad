#include "Rtcp/RtcpTargetBitRateLimitationReasonStatisticsUpdater.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Static texts: a point keeps the pointer.
const char* ReasonText(uint8_t reason) {
    static const char* const kTexts[] = {"None", "UploadLimited", "DownloadLimited", "PublisherLimited",
                                         "NetworkLimited"};
    return kTexts[reason];
}

}  // namespace

RtcpTargetBitRateLimitationReasonStatisticsUpdater::RtcpTargetBitRateLimitationReasonStatisticsUpdater(
    const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<statistics::ITimeSeries>& series)
    : ssrc_(ssrc), pointFactory_(pointFactory), series_(series) {}

void RtcpTargetBitRateLimitationReasonStatisticsUpdater::Print(std::ostream* stream) const {
    *stream << "RtcpTargetBitRateLimitationReasonStatisticsUpdater[TimeSeries=";
    series_->Print(stream);
    *stream << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey RtcpTargetBitRateLimitationReasonStatisticsUpdater::GetPayloadTypeKey() const {
    return PayloadTypeKey{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{30}};
}

void RtcpTargetBitRateLimitationReasonStatisticsUpdater::Update(const std::shared_ptr<pipeline::Payload>& /*payload*/,
                                                                const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    const auto notification =
        std::dynamic_pointer_cast<parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket>(packet);
    if (!notification) {
        TAVRIN_DEBUG_ASSERT(false, "Packet [" << *packet << "] is not a Tavrin TMMBN packet");
        return;
    }
    for (const auto& entry : notification->GetFeedbackControlInformationAsTavrinTmmbn()->GetContentEntries()) {
        if (entry.ssrc != ssrc_.GetValue() || !series_->CanAddPoint()) {
            continue;
        }
        const uint8_t reason = entry.GetTbrLimitReason();
        if (reason > 4) {
            continue;
        }
        series_->AddPoint(pointFactory_->CreatePointBuilder()
                              .WithMetricKind(statistics::MetricKind::GAUGE)
                              .WithStringStatsValue(ReasonText(reason))
                              .BuildPoint());
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
