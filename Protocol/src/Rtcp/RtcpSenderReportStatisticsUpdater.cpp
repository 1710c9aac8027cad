/*
 * Turns each sender report into two results: a record with its NTP and arrival time stamps, set on
 * the holder of the sender's stream, and one more point in the sender's count series. Both are
 * reached by the sender SSRC but independently, so a sender without a known stream is still
 * counted. Holders are found through the key lookup and the manager once, then served from a local
 * map.
 */
#include "Rtcp/RtcpSenderReportStatisticsUpdater.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpSenderReportStatisticsUpdater::RtcpSenderReportStatisticsUpdater(
    const rtp::StatisticsType& type, const std::shared_ptr<Manager>& manager,
    const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory)
    : type_(type),
      manager_(manager),
      keyLookup_(keyLookup),
      series_(type, {"SenderReportCount"}, pointFactory, builderFactory) {
    holders_.max_load_factor(1.0f);
}

void RtcpSenderReportStatisticsUpdater::Print(std::ostream* stream) const {
    *stream << "RtcpSenderReportStatisticsUpdater[StatisticsType=" << type_ << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey RtcpSenderReportStatisticsUpdater::GetPayloadTypeKey() const {
    return PayloadTypeKey{parsing::RtcpPayloadType::kSenderReport, boost::none};
}

std::shared_ptr<RtcpSenderReportStatistics> RtcpSenderReportStatisticsUpdater::FindHolder(
    const rtp::parsing::RtpSsrc& ssrc) {
    const auto found = holders_.find(ssrc.GetValue());
    if (found != holders_.end()) {
        return found->second;
    }
    // A failed lookup is not remembered, so a sender whose stream becomes known later gets its
    // holder with a later report. The key is tested before it is dereferenced in the manager call.
    const auto key = keyLookup_->TryGetKey(ssrc);
    std::shared_ptr<RtcpSenderReportStatistics> holder;
    if (!key || !manager_->TryGetSenderReportStatistics(type_, *key, &holder)) {
        return nullptr;
    }
    holders_.emplace(ssrc.GetValue(), holder);
    return holder;
}

void RtcpSenderReportStatisticsUpdater::Update(const std::shared_ptr<pipeline::Payload>& payload,
                                               const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    const auto senderReport = std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(packet);
    if (!senderReport) {
        TAVRIN_DEBUG_ASSERT(false, "Packet [" << *packet << "] is not a SenderReport packet");
        return;
    }
    const rtp::parsing::RtpSsrc ssrc(senderReport->GetSenderSsrc().ssrcIdentifier);
    if (const auto holder = FindHolder(ssrc)) {
        // A new record is made per report rather than changing the last one, which whoever took it
        // from the holder may still be reading.
        auto record = std::make_shared<RtcpSenderReportStatisticsRecord>();
        record->NtpTimestamp = senderReport->GetSenderInfo().ntpTimestamp;
        // The arrival time: received RTCP payloads carry no media time stamp (it is the smallest value),
        // and the delay since this report is counted from when it came.
        record->PayloadTimestamp = payload ? payload->GetLocalTimeStamp().count() : 0;
        holder->SetSenderReportStatisticsRecord(record);
    }
    // Null means the SSRC is over the series limit, and the report goes uncounted. Index 0 is the
    // one name given in the constructor.
    if (const auto* series = series_.GetOrCreate(ssrc)) {
        series_.Count(ssrc, *(*series)[0]);
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
