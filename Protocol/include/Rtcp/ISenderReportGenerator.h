#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the SR of an outgoing compound message. Each generator supports one of the two forms and
// throws from the other.
class ISenderReportGenerator : public system::IPrintable {
public:
    // From the SR that came from the stream's origin.
    virtual bool TryGenerateSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                         std::shared_ptr<parsing::RtcpSenderReportPacket>* result) = 0;

    // From the time of the media being sent and its RTP time stamp (not yet cut to 32 bits).
    virtual bool TryGenerateSenderReport(const environment::ITimeProvider::SteadyClockTimePoint& timePoint,
                                         const uint64_t& rtpTimeStamp,
                                         std::shared_ptr<parsing::RtcpSenderReportPacket>* result) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
