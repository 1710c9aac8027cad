#pragma once

#include "Media/ClockRateResolver.h"
#include "Media/ISenderReportInfo.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/circular_buffer.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>

namespace tavrin {
namespace media {

// The last five sender reports of one stream, as the monitor returned them, with the time each was
// taken; tells how far a new report's NTP time lies from what they predict. Guarded by the monitor.
class SenderReportMonitorContext final : public system::IPrintable {
public:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;
    static constexpr size_t kHistorySize = 5;

    SenderReportMonitorContext(const pipeline::PayloadIdentifier& ssrc,
                               const std::shared_ptr<const ClockRateResolver>& clockRateResolver,
                               const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    void AddToHistory(const std::shared_ptr<const ISenderReportInfo>& report);
    void ClearHistory() { history_.clear(); }
    bool IsHistoryEmpty() const { return history_.empty(); }
    // When the newest report was taken; the history must not be empty.
    TimePoint GetNewestTime() const { return history_.back().first; }
    // The mean over the history of (NTP time each report predicts for this one's RTP time stamp minus
    // its own NTP time), in microseconds; 0 with no history. A clock jump forward by J gives about -J.
    std::chrono::microseconds CalculateAverageNtpTimeStampDeviationFromExpected(
        const std::shared_ptr<const ISenderReportInfo>& report, const uint32_t& clockRate) const;

    const pipeline::PayloadIdentifier& GetSsrc() const { return ssrc_; }
    const std::shared_ptr<const ClockRateResolver>& GetClockRateResolver() const { return clockRateResolver_; }
    const std::shared_ptr<const environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

    void Print(std::ostream* stream) const override;

private:
    const pipeline::PayloadIdentifier ssrc_;
    const std::shared_ptr<const ClockRateResolver> clockRateResolver_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    boost::circular_buffer<std::pair<TimePoint, std::shared_ptr<const ISenderReportInfo>>> history_{kHistorySize};
};

}  // namespace media
}  // namespace tavrin
