#include "Rtcp/SenderReportGeneratorFromSenderReport.h"

#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

void SenderReportGeneratorFromSenderReport::Print(std::ostream* stream) const {
    *stream << "SenderReportGeneratorFromSenderReport[]";
}

bool SenderReportGeneratorFromSenderReport::TryGenerateSenderReport(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
    std::shared_ptr<parsing::RtcpSenderReportPacket>* result) {
    parsing::RtcpSenderReportPacketBuilder builder;
    builder.WithSenderSsrc(senderReport->GetSenderSsrc()).WithSenderInfo(senderReport->GetSenderInfo());
    for (const auto& block : senderReport->GetReportBlocks()) {
        builder.AddReportBlock(block);
    }
    *result = builder.Build();
    return true;
}

bool SenderReportGeneratorFromSenderReport::TryGenerateSenderReport(
    const environment::ITimeProvider::SteadyClockTimePoint&, const uint64_t&,
    std::shared_ptr<parsing::RtcpSenderReportPacket>*) {
    TAVRIN_FAIL("This TryGenerateSenderReport overload isn't supported in SenderReportGeneratorFromSenderReport");
    return false;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
