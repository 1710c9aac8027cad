#pragma once

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {

// Makes latency monitors.
class LatencyMonitorFactory final {
public:
    LatencyMonitorFactory(const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : observableFactory_(observableFactory), disposableFactory_(disposableFactory) {}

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
