#pragma once

#include "Media/SenderReportMonitor.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace media {

// Collects one monitor context per stream for a sender report monitor.
class SenderReportMonitorBuilder final {
public:
    explicit SenderReportMonitorBuilder(const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
        : timeProvider_(timeProvider) {}

    // A repeated SSRC keeps its first context.
    SenderReportMonitorBuilder& AddSsrcAndClockRateResolver(const pipeline::PayloadIdentifier& ssrc,
                                                            const std::shared_ptr<const ClockRateResolver>& resolver) {
        contexts_.emplace(ssrc, std::make_unique<SenderReportMonitor::SenderReportMonitorContextEntry>(
                                    std::make_shared<SenderReportMonitorContext>(ssrc, resolver, timeProvider_)));
        return *this;
    }

    SenderReportMonitor::Contexts&& TakeContexts() { return std::move(contexts_); }
    const std::shared_ptr<const environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    SenderReportMonitor::Contexts contexts_;
};

}  // namespace media
}  // namespace tavrin
