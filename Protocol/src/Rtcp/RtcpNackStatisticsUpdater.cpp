#include "Rtcp/RtcpNackStatisticsUpdater.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpNackStatisticsUpdater::RtcpNackStatisticsUpdater(
    const rtp::StatisticsType& type, const std::shared_ptr<const IRtcpNackStatisticsLookup>& manager,
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory)
    : type_(type),
      manager_(manager),
      keyLookup_(keyLookup),
      series_(type, {"NackCount", "RetransmissionRequestCount"}, pointFactory, builderFactory) {
    holders_.max_load_factor(1.0f);
    requestCounts_.max_load_factor(1.0f);
}

void RtcpNackStatisticsUpdater::Print(std::ostream* stream) const {
    *stream << "RtcpNackStatisticsUpdater[StatisticsType=" << type_ << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey RtcpNackStatisticsUpdater::GetPayloadTypeKey() const {
    return PayloadTypeKey{parsing::RtcpPayloadType::kTransportLayerFeedback, uint64_t{1}};
}

std::shared_ptr<RtcpNackStatistics> RtcpNackStatisticsUpdater::FindHolder(const rtp::parsing::RtpSsrc& ssrc) {
    const auto found = holders_.find(ssrc.GetValue());
    if (found != holders_.end()) {
        return found->second;
    }
    const auto key = keyLookup_->TryGetKey(ssrc);
    std::shared_ptr<RtcpNackStatistics> holder;
    if (!key || !manager_->TryGetNackStatistics(type_, *key, &holder)) {
        return nullptr;
    }
    holders_.emplace(ssrc.GetValue(), holder);
    return holder;
}

void RtcpNackStatisticsUpdater::Update(const std::shared_ptr<pipeline::Payload>& /*payload*/,
                                       const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    const auto nack = std::dynamic_pointer_cast<parsing::RtcpGenericNackPacket>(packet);
    if (!nack) {
        TAVRIN_DEBUG_ASSERT(false, "Packet [" << *packet << "] is not a GenericNack packet");
        return;
    }
    uint64_t requested = 0;
    if (const auto& fci = nack->GetFeedbackControlInformationAsNack()) {
        for (const auto& entry : fci->GetContentEntries()) {
            requested += entry.GetPacketAllNackPacketIds().size();
        }
    }
    for (const rtp::parsing::RtpSsrc& ssrc : nack->GetMediaSsrcs()) {
        const auto* series = series_.GetOrCreate(ssrc);
        const auto holder = FindHolder(ssrc);
        if (series == nullptr && !holder) {
            continue;
        }
        const uint64_t total = requestCounts_[ssrc.GetValue()] += requested;
        if (holder) {
            auto record = std::make_shared<RtcpNackStatisticsRecord>();
            record->RetransmissionRequestCount = total;
            holder->SetNackStatisticsRecord(record);
        }
        if (series != nullptr) {
            series_.AddPoint(*(*series)[1], statistics::MetricKind::CUMULATIVE, total);
            series_.Count(ssrc, *(*series)[0]);
        }
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
