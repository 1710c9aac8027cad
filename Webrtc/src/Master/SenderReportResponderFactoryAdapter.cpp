#include "Webrtc/Master/SenderReportResponderFactoryAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {
namespace master {

SenderReportResponderFactoryAdapter::SenderReportResponderFactoryAdapter(
    std::shared_ptr<const protocol::rtcp::ISenderReportResponderFactory> factory)
    : factory_(std::move(factory)) {
    TAVRIN_CHECK(factory_ != nullptr, "No sender report responder factory");
}

std::shared_ptr<protocol::rtcp::ISenderReportResponder>
SenderReportResponderFactoryAdapter::CreateSenderReportResponder(
    const protocol::rtcp::parsing::RtcpSenderSsrc& senderSsrc,
    const std::shared_ptr<const protocol::rtp::RtpStatisticsKeyLookup>& lookup,
    const std::shared_ptr<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>& lastRequest,
    const std::shared_ptr<logging::Logger>& logger) const {
    return factory_->CreateSenderReportResponder(senderSsrc, lookup, lastRequest, logger);
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
