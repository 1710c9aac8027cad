#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace observable {
class ObservableFactory;
}  // namespace observable

namespace sdk {
namespace api {

// What a last-in-wins override strategy is made from: its disposable factory, and the observable factory of
// the behaviour subject that carries the override in force.
class OverrideStrategyFactory {
public:
    OverrideStrategyFactory(std::shared_ptr<observable::ObservableFactory> observableFactory,
                            std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
        : observableFactory_(std::move(observableFactory)), disposableFactory_(std::move(disposableFactory)) {}

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
