#include "Facade/TavrinMonitorOptionsBuilderWrapper.h"

#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinMonitorOptionsWrapper.h"
#include "Sdk/Facade/TavrinDuration.h"

namespace tavrin {
namespace facade {

TavrinMonitorOptionsBuilderWrapper::TavrinMonitorOptionsBuilderWrapper(
    const std::shared_ptr<express::MonitorOptionsBuilder>& monitorOptionsBuilder)
    : wrappedMonitorOptionsBuilder_(monitorOptionsBuilder) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedMonitorOptionsBuilder_, "monitorOptionsBuilder", Error);
}

std::shared_ptr<TavrinMonitorOptionsBuilder> TavrinMonitorOptionsBuilderWrapper::withMonitorFrameRate(
    bool monitorFrameRate) {
    wrappedMonitorOptionsBuilder_->WithMonitorFrameRate(monitorFrameRate);
    return shared_from_this();
}

std::shared_ptr<TavrinMonitorOptionsBuilder> TavrinMonitorOptionsBuilderWrapper::withFrameRateThreshold(
    double frameRateThreshold) {
    wrappedMonitorOptionsBuilder_->WithFrameRateThreshold(frameRateThreshold);
    return shared_from_this();
}

std::shared_ptr<TavrinMonitorOptionsBuilder> TavrinMonitorOptionsBuilderWrapper::withMonitoringInterval(
    TavrinTimeInterval monitoringInterval) {
    wrappedMonitorOptionsBuilder_->WithMonitoringInterval(TavrinDuration(monitoringInterval).getCppMilliseconds());
    return shared_from_this();
}

std::shared_ptr<TavrinMonitorOptionsBuilder>
TavrinMonitorOptionsBuilderWrapper::withConditionCountForNotificationThreshold(uint64_t conditionCount) {
    wrappedMonitorOptionsBuilder_->WithConditionCountForNotificationThreshold(conditionCount);
    return shared_from_this();
}

std::shared_ptr<TavrinMonitorOptions> TavrinMonitorOptionsBuilderWrapper::buildMonitorOptions() {
    return std::make_shared<TavrinMonitorOptionsWrapper>(wrappedMonitorOptionsBuilder_->BuildMonitorOptions());
}

}  // namespace facade
}  // namespace tavrin
