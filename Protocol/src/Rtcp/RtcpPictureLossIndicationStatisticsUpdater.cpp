#include "Rtcp/RtcpPictureLossIndicationStatisticsUpdater.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

RtcpPictureLossIndicationStatisticsUpdater::RtcpPictureLossIndicationStatisticsUpdater(
    const rtp::StatisticsType& type, const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builderFactory)
    : series_(type, {"PictureLossIndication"}, pointFactory, builderFactory) {}

void RtcpPictureLossIndicationStatisticsUpdater::Print(std::ostream* stream) const {
    *stream << "RtcpPictureLossIndicationStatisticsUpdater[StatisticsType=" << series_.GetStatisticsType() << "]";
}

IRtcpStatisticsUpdater::PayloadTypeKey RtcpPictureLossIndicationStatisticsUpdater::GetPayloadTypeKey() const {
    return PayloadTypeKey{parsing::RtcpPayloadType::kPayloadSpecificFeedback, uint64_t{1}};
}

void RtcpPictureLossIndicationStatisticsUpdater::Update(const std::shared_ptr<pipeline::Payload>& /*payload*/,
                                                        const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    const auto typed = std::dynamic_pointer_cast<parsing::RtcpPictureLossIndicationPacket>(packet);
    if (!typed) {
        TAVRIN_DEBUG_ASSERT(false, "Packet [" << *packet << "] is not a Pli packet");
        return;
    }
    for (const auto& ssrc : typed->GetMediaSsrcs()) {
        if (const auto* series = series_.GetOrCreate(ssrc)) {
            series_.Count(ssrc, *(*series)[0]);
        }
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
