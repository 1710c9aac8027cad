#include "Rtcp/RtcpTargetBitRateStatisticsUpdater.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
RtcpTargetBitRateStatisticsUpdater::RtcpTargetBitRateStatisticsUpdater(
    const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<statistics::ITimeSeries>& series)
    : ssrc_(ssrc), pointFactory_(pointFactory), series_(series) {}

void RtcpTargetBitRateStatisticsUpdater::Print(std::ostream* stream) const {
    *stream << "RtcpTargetBitRateStatisticsUpdater[TimeSeries=";
    series_->Print(stream);
    *stream << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey RtcpTargetBitRateStatisticsUpdater::GetPayloadTypeKey() const {
    return PayloadTypeKey{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{30}};
}

void RtcpTargetBitRateStatisticsUpdater::Update(const std::shared_ptr<pipeline::Payload>& /*payload*/,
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
        series_->AddPoint(pointFactory_->CreatePointBuilder()
                              .WithMetricKind(statistics::MetricKind::GAUGE)
                              .WithUnsignedIntegerStatsValue(entry.GetBitRate())
                              .BuildPoint());
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
