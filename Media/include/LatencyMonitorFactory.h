#pragma once

#include "Media/NullLatencyMonitor.h"

#include "Common/Observable/ObservableFactory.h"

#include <memory>

namespace tavrin {
namespace media {

// Makes latency monitors.
class LatencyMonitorFactory final {
public:
    LatencyMonitorFactory(const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : observableFactory_(observableFactory), disposableFactory_(disposableFactory) {}

    std::shared_ptr<ILatencyMonitor> CreateNullLatencyMonitor() const {
        return std::make_shared<NullLatencyMonitor>(
            observableFactory_->CreateSubject<std::chrono::milliseconds, std::exception>());
    }

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace media
}  // namespace tavrin
