#include "Rtcp/RtcpTmmbrStatisticsUpdater.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpTmmbrStatisticsUpdater::RtcpTmmbrStatisticsUpdater(
    const rtp::StatisticsType& type, const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory)
    : series_(type, {"TemporaryMaximumMediaStreamBitRate", "TmmbrCount"}, pointFactory, builderFactory) {}

void RtcpTmmbrStatisticsUpdater::Print(std::ostream* stream) const {
    *stream << "RtcpTmmbrStatisticsUpdater[StatisticsType=" << series_.GetStatisticsType() << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey RtcpTmmbrStatisticsUpdater::GetPayloadTypeKey() const {
    return PayloadTypeKey{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{3}};
}

void RtcpTmmbrStatisticsUpdater::Update(const std::shared_ptr<pipeline::Payload>& /*payload*/,
                                        const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    const auto typed = std::dynamic_pointer_cast<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>(packet);
    if (!typed) {
        TAVRIN_DEBUG_ASSERT(false, "Packet [" << *packet << "] is not a Tmmbr packet");
        return;
    }
    for (const auto& entry : typed->GetFeedbackControlInformationAsTmmbr()->GetContentEntries()) {
        const rtp::parsing::RtpSsrc ssrc(entry.ssrc);
        const auto* series = series_.GetOrCreate(ssrc);
        if (series == nullptr) {
            continue;
        }
        series_.AddPoint(*(*series)[0], statistics::MetricKind::CUMULATIVE, entry.GetBitRate());
        series_.Count(ssrc, *(*series)[1]);
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
