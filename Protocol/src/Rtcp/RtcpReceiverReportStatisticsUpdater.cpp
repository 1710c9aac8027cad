/*
 * Counts receiver reports per media SSRC. Each packet passed to Update is checked for its type,
 * and every SSRC it lists is then counted in a series that is looked up or made on demand.
 */
#include "Rtcp/RtcpReceiverReportStatisticsUpdater.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpReceiverReportStatisticsUpdater::RtcpReceiverReportStatisticsUpdater(
    const rtp::StatisticsType& type, const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory)
    : series_(type, {"ReceiverReportCount"}, pointFactory, builderFactory) {}

void RtcpReceiverReportStatisticsUpdater::Print(std::ostream* stream) const {
    *stream << "RtcpReceiverReportStatisticsUpdater[StatisticsType=" << series_.GetStatisticsType() << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey RtcpReceiverReportStatisticsUpdater::GetPayloadTypeKey() const {
    // The second part stays empty, so the payload type alone makes up the key.
    return PayloadTypeKey{parsing::RtcpPayloadType::kReceiverReport, boost::none};
}

void RtcpReceiverReportStatisticsUpdater::Update(const std::shared_ptr<pipeline::Payload>& /*payload*/,
                                                 const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    const auto typed = std::dynamic_pointer_cast<parsing::RtcpReceiverReportPacket>(packet);
    // A packet of another type trips the debug assertion; where that does not stop the program,
    // the packet is left uncounted.
    if (!typed) {
        TAVRIN_DEBUG_ASSERT(false, "Packet [" << *packet << "] is not a ReceiverReport packet");
        return;
    }
    for (const auto& ssrc : typed->GetMediaSsrcs()) {
        // An SSRC without a series is skipped while the rest are still counted. Index 0 is
        // ReceiverReportCount, the only name given to the constructor.
        if (const auto* series = series_.GetOrCreate(ssrc)) {
            series_.Count(ssrc, *(*series)[0]);
        }
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
