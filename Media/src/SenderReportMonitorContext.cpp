#include "Media/SenderReportMonitorContext.h"

#include "Media/NtpTimeStampConversions.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace media {

namespace {

int64_t SenderReportMonitorContextRoundAndClamp(double value) {
    const double rounded = std::round(value);
    if (rounded >= 9223372036854775807.0) {
        return std::numeric_limits<int64_t>::max();
    }
    if (rounded <= -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

}  // namespace

SenderReportMonitorContext::SenderReportMonitorContext(
    const pipeline::PayloadIdentifier& ssrc, const std::shared_ptr<const ClockRateResolver>& clockRateResolver,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : ssrc_(ssrc), clockRateResolver_(clockRateResolver), timeProvider_(timeProvider) {}

void SenderReportMonitorContext::AddToHistory(const std::shared_ptr<const ISenderReportInfo>& report) {
    history_.push_back({timeProvider_->GetSteadyClockTimePoint(), report});
}

std::chrono::microseconds SenderReportMonitorContext::CalculateAverageNtpTimeStampDeviationFromExpected(
    const std::shared_ptr<const ISenderReportInfo>& report, const uint32_t& clockRate) const {
    if (history_.empty()) {
        return std::chrono::microseconds(0);
    }
    const uint64_t rtp = report->GetRtpTimeStamp();
    const int64_t ntp = NtpTimeStampConversions::ToMicroseconds(report->GetNtpTimeStamp());
    double sum = 0;
    for (const auto& entry : history_) {
        const uint64_t earlier = entry.second->GetRtpTimeStamp();
        const uint64_t magnitude = rtp >= earlier ? rtp - earlier : earlier - rtp;
        int64_t rtpDelta = SenderReportMonitorContextRoundAndClamp(static_cast<double>(magnitude) * 1000000.0 /
                                                                   static_cast<double>(clockRate));
        if (rtp < earlier) {
            rtpDelta = -rtpDelta;
        }
        const int64_t expected = NtpTimeStampConversions::ToMicroseconds(NtpTimeStampConversions::FromMicroseconds(
            NtpTimeStampConversions::ToMicroseconds(entry.second->GetNtpTimeStamp()) + rtpDelta));
        sum += static_cast<double>(expected - ntp);
    }
    return std::chrono::microseconds(
        SenderReportMonitorContextRoundAndClamp(sum * (1.0 / static_cast<double>(history_.size()))));
}

void SenderReportMonitorContext::Print(std::ostream* stream) const {
    *stream << "SenderReportMonitorContext[SSRC=" << ssrc_ << ", RtpClockRateResolver=" << *clockRateResolver_
            << ", SenderReportHistorySize=" << history_.size() << "]";
}

}  // namespace media
}  // namespace tavrin
