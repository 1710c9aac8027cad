#pragma once

#include "Media/ISenderReportInfo.h"
#include "Media/SenderReportMonitorContext.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace media {

// Watches whether the NTP times of a publisher's sender reports still agree with their RTP times.
// A deviation of 50 ms or more that every other active stream confirms is an NTP clock jump: it
// goes into an offset applied to every later report, so the RTP-to-wall-clock mapping of all
// streams stays continuous. A stream that disagrees marks a publisher-side fault; nothing changes.
class SenderReportMonitor final : public system::IPrintable {
public:
    // The context of one stream, with the check that the stream is always handled on one thread.
    class SenderReportMonitorContextEntry final : public system::IPrintable {
    public:
        explicit SenderReportMonitorContextEntry(std::shared_ptr<SenderReportMonitorContext> context)
            : context(std::move(context)) {}
        void Print(std::ostream* stream) const override {
            *stream << "SenderReportMonitorContextEntry[Context=" << *context << "]";
        }

        tavrin::threading::ThreadAsserter threadAsserter;
        const std::shared_ptr<SenderReportMonitorContext> context;
    };
    using Contexts = std::unordered_map<pipeline::PayloadIdentifier, std::unique_ptr<SenderReportMonitorContextEntry>>;

    // A possible clock jump, waiting for the other involved streams to confirm it.
    class PendingPotentialNtpClockJumpDetection final : public system::IPrintable {
    public:
        using InvolvedContexts = std::unordered_map<pipeline::PayloadIdentifier, SenderReportMonitorContext*>;

        PendingPotentialNtpClockJumpDetection(std::chrono::microseconds deviation,
                                              const std::shared_ptr<const ISenderReportInfo>& pendingSenderReport,
                                              InvolvedContexts involved, int64_t startTime,
                                              const std::shared_ptr<const environment::ITimeProvider>& timeProvider);
        void Print(std::ostream* stream) const override;

        std::chrono::microseconds detectedNtpDeviationForPendingSenderReport;
        std::shared_ptr<const ISenderReportInfo> pendingSenderReport;
        InvolvedContexts allContextsInvolvedInDetection;
        int64_t startTime;
        std::shared_ptr<const environment::ITimeProvider> timeProvider;
        InvolvedContexts pendingContextsSsrcs;
        std::vector<std::chrono::microseconds> detectedNtpDeviations;
        bool hasCompleted = false;
        boost::optional<std::chrono::microseconds> reconciledNtpDeviation;
    };

    SenderReportMonitor(Contexts&& contexts, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                        const std::shared_ptr<logging::Logger>& logger);

    // The report to use from now on (adjusted by the NTP offset), or none when it is to be
    // discarded. *wasAdjusted: whether this call changed the offset.
    boost::optional<std::shared_ptr<const ISenderReportInfo>> AdjustNtpIfNecessary(
        const std::shared_ptr<const ISenderReportInfo>& report, bool* wasAdjusted);

    std::chrono::microseconds GetCurrentNtpOffset() const {
        return std::chrono::microseconds(currentNtpOffset_.load());
    }

    void Print(std::ostream* stream) const override;

private:
    std::shared_ptr<const ISenderReportInfo> Adjust(const std::shared_ptr<const ISenderReportInfo>& report) const;
    void ClearInvolvedHistories();
    void PrintUnlocked(std::ostream* stream) const;

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const Contexts contexts_;
    mutable std::mutex mutex_;
    boost::optional<PendingPotentialNtpClockJumpDetection> pendingDetection_;
    std::atomic<int64_t> currentNtpOffset_{0};
};

}  // namespace media
}  // namespace tavrin
