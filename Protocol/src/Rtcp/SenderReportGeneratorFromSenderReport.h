#pragma once

#include "Protocol/Rtcp/ISenderReportGenerator.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

// Passes the origin's SR on as a fresh packet: its sender SSRC, sender information and report blocks.
class SenderReportGeneratorFromSenderReport final : public ISenderReportGenerator {
public:
    void Print(std::ostream* stream) const override;

    bool TryGenerateSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                 std::shared_ptr<parsing::RtcpSenderReportPacket>* result) override;
    // Not supported: throws.
    bool TryGenerateSenderReport(const environment::ITimeProvider::SteadyClockTimePoint& timePoint,
                                 const uint64_t& rtpTimeStamp,
                                 std::shared_ptr<parsing::RtcpSenderReportPacket>* result) override;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
