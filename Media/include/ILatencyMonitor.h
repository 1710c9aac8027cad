#pragma once

#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {

// Sums the latest latencies that several sources report and publishes the total.
class ILatencyMonitor : public system::IPrintable {
public:
    using LatencyObservable = observable::IObservable<std::chrono::milliseconds, std::exception>;

    ~ILatencyMonitor() override = default;

    virtual void AddSource(const std::shared_ptr<LatencyObservable>& source) = 0;
    virtual std::shared_ptr<LatencyObservable> GetLatency() const = 0;
};

}  // namespace media
}  // namespace tavrin
