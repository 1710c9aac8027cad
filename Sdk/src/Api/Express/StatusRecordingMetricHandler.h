#pragma once

#include "Api/Express/IStreamMonitorMetricHandler.h"
#include "Sdk/Common/RequestStatus.h"

#include <atomic>
#include <memory>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Notes the status of every setup failure before its handler sees it, so that a retry that cannot be
// scheduled can still be reported with the status that asked for it.
class StatusRecordingMetricHandler final : public api::express::IStreamMonitorMetricHandler {
public:
    StatusRecordingMetricHandler(std::shared_ptr<api::express::IStreamMonitorMetricHandler> inner,
                                 std::shared_ptr<std::atomic<tavrin::common::RequestStatus>> lastStatus)
        : inner_(std::move(inner)), lastStatus_(std::move(lastStatus)) {}

    void Handle(const api::express::IStreamMonitor::MetricValue& value) override {
        if (const auto* status = boost::get<tavrin::common::RequestStatus>(&value)) {
            lastStatus_->store(*status);
        }
        inner_->Handle(value);
    }

private:
    const std::shared_ptr<api::express::IStreamMonitorMetricHandler> inner_;
    const std::shared_ptr<std::atomic<tavrin::common::RequestStatus>> lastStatus_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
