#include "Media/SenderReportMonitor.h"

#include "Media/NtpAdjustedSenderReportInfo.h"
#include "Media/NtpTimeStampConversions.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <utility>

namespace tavrin {
namespace media {

namespace {

constexpr int64_t kClockJumpThreshold = 50000;
constexpr int64_t kActiveStreamAge = 10000000;
constexpr int64_t kDetectionTimeout = 20000000;

int64_t Now(const environment::ITimeProvider& timeProvider) {
    return timeProvider.GetSteadyClockTimePoint().time_since_epoch().count();
}

int64_t RoundAndClamp(double value) {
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

SenderReportMonitor::PendingPotentialNtpClockJumpDetection::PendingPotentialNtpClockJumpDetection(
    std::chrono::microseconds deviation, const std::shared_ptr<const ISenderReportInfo>& pendingSenderReport,
    InvolvedContexts involved, int64_t startTime, const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : detectedNtpDeviationForPendingSenderReport(deviation),
      pendingSenderReport(pendingSenderReport),
      allContextsInvolvedInDetection(involved),
      startTime(startTime),
      timeProvider(timeProvider),
      pendingContextsSsrcs(std::move(involved)) {
    detectedNtpDeviations.reserve(allContextsInvolvedInDetection.size());
}

void SenderReportMonitor::PendingPotentialNtpClockJumpDetection::Print(std::ostream* stream) const {
    *stream << "PendingPotentialNtpClockJumpDetection[DetectedNtpDeviationForPendingSenderReport="
            << detectedNtpDeviationForPendingSenderReport.count() << "us, PendingSenderReport=" << *pendingSenderReport
            << ", AllContextsInvolvedInDetection={";
    const char* separator = "";
    for (const auto& involved : allContextsInvolvedInDetection) {
        *stream << separator << involved.first << "=" << *involved.second;
        separator = ", ";
    }
    *stream << "}, DurationInProgress=" << Now(*timeProvider) - startTime << "us, PendingContextsSsrcs={";
    separator = "";
    for (const auto& pending : pendingContextsSsrcs) {
        *stream << separator << pending.first;
        separator = ", ";
    }
    *stream << "}, DetectedNtpDeviations={";
    separator = "";
    for (const auto& deviation : detectedNtpDeviations) {
        *stream << separator << deviation.count() << "us";
        separator = ", ";
    }
    *stream << "}, HasCompleted=" << (hasCompleted ? 1 : 0) << ", ReconciledNtpDeviation=";
    if (reconciledNtpDeviation) {
        *stream << reconciledNtpDeviation->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

SenderReportMonitor::SenderReportMonitor(Contexts&& contexts,
                                         const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                         const std::shared_ptr<logging::Logger>& logger)
    : timeProvider_(timeProvider), logger_(logger), contexts_(std::move(contexts)) {}

std::shared_ptr<const ISenderReportInfo> SenderReportMonitor::Adjust(
    const std::shared_ptr<const ISenderReportInfo>& report) const {
    const int64_t offset = currentNtpOffset_.load();
    if (offset == 0) {
        return report;
    }
    return std::make_shared<const NtpAdjustedSenderReportInfo>(
        report, NtpTimeStampConversions::FromMicroseconds(
                    NtpTimeStampConversions::ToMicroseconds(report->GetNtpTimeStamp()) + offset));
}

void SenderReportMonitor::ClearInvolvedHistories() {
    for (const auto& involved : pendingDetection_->allContextsInvolvedInDetection) {
        involved.second->ClearHistory();
    }
}

boost::optional<std::shared_ptr<const ISenderReportInfo>> SenderReportMonitor::AdjustNtpIfNecessary(
    const std::shared_ptr<const ISenderReportInfo>& report, bool* wasAdjusted) {
    *wasAdjusted = false;
    const auto found = contexts_.find(report->GetSsrc());
    if (found == contexts_.end()) {
        std::ostringstream monitor;
        Print(&monitor);
        TAVRIN_DEBUG_ASSERT(false, monitor.str() << ": Received sender report [" << *report << "] with unknown SSRC");
        return boost::none;
    }
    SenderReportMonitorContextEntry& entry = *found->second;
    TAVRIN_ASSERT_SAME_THREAD_FOR(entry.threadAsserter, "handled sender reports of SSRC [" << found->first << "]");
    SenderReportMonitorContext& context = *entry.context;

    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<const ISenderReportInfo> adjusted = Adjust(report);
    const uint32_t clockRate = context.GetClockRateResolver()->GetLastResolvedOrDefault();
    const std::chrono::microseconds deviation =
        context.CalculateAverageNtpTimeStampDeviationFromExpected(adjusted, clockRate);
    const int64_t now = Now(*timeProvider_);

    bool detecting = static_cast<bool>(pendingDetection_);
    if (!detecting && std::llabs(deviation.count()) >= kClockJumpThreshold) {
        PendingPotentialNtpClockJumpDetection::InvolvedContexts involved;
        for (const auto& other : contexts_) {
            SenderReportMonitorContext* candidate = other.second->context.get();
            const bool active =
                !candidate->IsHistoryEmpty() &&
                Now(*candidate->GetTimeProvider()) - candidate->GetNewestTime().time_since_epoch().count() <=
                    kActiveStreamAge;
            if (candidate == &context || active) {
                involved.emplace(other.first, candidate);
            }
        }
        pendingDetection_.emplace(deviation, adjusted, std::move(involved), now, timeProvider_);
        detecting = true;
    }
    if (detecting) {
        PendingPotentialNtpClockJumpDetection& detection = *pendingDetection_;
        if (now - detection.startTime > kDetectionTimeout) {
            detection.hasCompleted = true;
            ClearInvolvedHistories();
            TAVRIN_LOG(logger_, Warn) << detection << ": NTP clock jump detection has taken longer than ["
                                      << kDetectionTimeout << "us]. Will complete now.";
        } else if (detection.pendingContextsSsrcs.count(found->first) == 0) {
            return boost::none;
        } else if (deviation.count() != 0 &&
                   std::llabs((deviation - detection.detectedNtpDeviationForPendingSenderReport).count()) <
                       kClockJumpThreshold) {
            detection.pendingContextsSsrcs.erase(found->first);
            detection.detectedNtpDeviations.push_back(deviation);
            if (!detection.pendingContextsSsrcs.empty()) {
                return boost::none;
            }
            detection.hasCompleted = true;
            double sum = 0;
            for (const auto& confirmed : detection.detectedNtpDeviations) {
                sum += static_cast<double>(confirmed.count());
            }
            detection.reconciledNtpDeviation = std::chrono::microseconds(
                RoundAndClamp(sum * (1.0 / static_cast<double>(detection.detectedNtpDeviations.size()))));
            ClearInvolvedHistories();
        } else {
            detection.hasCompleted = true;
            ClearInvolvedHistories();
            TAVRIN_LOG(logger_, Warn)
                << detection << ": Another SSRC's sender report [" << *adjusted << "] has deviation ["
                << deviation.count()
                << "us], which indicates that the deviation is not due to an NTP clock jump. This means there is an "
                   "issue on the publishing side that will likely result in an offset that will require a larger "
                   "playout delay to absorb.";
        }
        if (detection.reconciledNtpDeviation) {
            currentNtpOffset_.store(currentNtpOffset_.load() + detection.reconciledNtpDeviation->count());
            *wasAdjusted = true;
        }
        pendingDetection_ = boost::none;
    }
    if (*wasAdjusted) {
        adjusted = Adjust(report);
    }
    context.AddToHistory(adjusted);
    return adjusted;
}

void SenderReportMonitor::Print(std::ostream* stream) const {
    std::lock_guard<std::mutex> lock(mutex_);
    PrintUnlocked(stream);
}

void SenderReportMonitor::PrintUnlocked(std::ostream* stream) const {
    *stream << "SenderReportMonitor[Contexts={";
    const char* separator = "";
    for (const auto& entry : contexts_) {
        *stream << separator << entry.first << "=" << *entry.second;
        separator = ", ";
    }
    *stream << "}, PendingPotentialNtpClockJumpDetection=";
    if (pendingDetection_) {
        *stream << *pendingDetection_;
    } else {
        *stream << "N/A";
    }
    *stream << ", CurrentNtpOffset=" << currentNtpOffset_.load() << "us]";
}

}  // namespace media
}  // namespace tavrin
