#pragma once

#include "Sdk/Facade/TavrinMonitorOptionsBuilder.h"

#include "Sdk/Express/MonitorOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace facade {

// Forwards each setting to the core's builder. Made through std::make_shared, as setters return it.
class TavrinMonitorOptionsBuilderWrapper final
    : public TavrinMonitorOptionsBuilder,
      public std::enable_shared_from_this<TavrinMonitorOptionsBuilderWrapper> {
public:
    // Throws TavrinException "monitorOptionsBuilder cannot be null" for an empty pointer.
    explicit TavrinMonitorOptionsBuilderWrapper(
        const std::shared_ptr<express::MonitorOptionsBuilder>& monitorOptionsBuilder);

    std::shared_ptr<TavrinMonitorOptionsBuilder> withMonitorFrameRate(bool monitorFrameRate) override;
    std::shared_ptr<TavrinMonitorOptionsBuilder> withFrameRateThreshold(double frameRateThreshold) override;
    std::shared_ptr<TavrinMonitorOptionsBuilder> withMonitoringInterval(TavrinTimeInterval monitoringInterval) override;
    std::shared_ptr<TavrinMonitorOptionsBuilder> withConditionCountForNotificationThreshold(
        uint64_t conditionCount) override;
    std::shared_ptr<TavrinMonitorOptions> buildMonitorOptions() override;

    const std::shared_ptr<express::MonitorOptionsBuilder>& monitorOptionsBuilder() const {
        return wrappedMonitorOptionsBuilder_;
    }

private:
    const std::shared_ptr<express::MonitorOptionsBuilder> wrappedMonitorOptionsBuilder_;
};

}  // namespace facade
}  // namespace tavrin
