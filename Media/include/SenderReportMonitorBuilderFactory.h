#pragma once

#include "Media/SenderReportMonitorBuilder.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace media {

// Makes the builders of the monitors that follow a stream's RTCP sender reports.
class SenderReportMonitorBuilderFactory final {
public:
    explicit SenderReportMonitorBuilderFactory(const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : timeProvider_(timeProvider) {}

    SenderReportMonitorBuilder CreateBuilder() const { return SenderReportMonitorBuilder(timeProvider_); }

    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace media
}  // namespace tavrin
