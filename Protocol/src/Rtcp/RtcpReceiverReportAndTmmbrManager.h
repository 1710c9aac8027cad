#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IRtcpReceiverReportAndTmmbrManager.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The per-receiver store of one sent stream (media SSRC given or adopted from the first report).
// No lock: its one user, the bit-rate calculation event, calls it under its own mutex.
class RtcpReceiverReportAndTmmbrManager : public std::enable_shared_from_this<RtcpReceiverReportAndTmmbrManager>,
                                          public IRtcpReceiverReportAndTmmbrManager {
public:
    RtcpReceiverReportAndTmmbrManager(const boost::optional<rtp::parsing::RtpSsrc>& ssrc,
                                      const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                      const std::shared_ptr<logging::Logger>& logger);

    void AddReceiverReport(const ReceiverReport& report) override;
    void AddTmmbr(const TemporaryMaximumMediaStreamBitRateRequest& request) override;
    size_t Expire(const ReceiverReportsRecord::TimePoint& threshold) override;
    bool RemoveEntry(uint32_t subscriptionStreamId, uint32_t senderSsrc) override;
    const ReceiverReports& GetReports() const override { return reports_; }

private:
    boost::optional<rtp::parsing::RtpSsrc> ssrc_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    ReceiverReports reports_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
