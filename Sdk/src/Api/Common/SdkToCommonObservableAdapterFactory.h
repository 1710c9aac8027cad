#pragma once

#include "Api/Common/SdkToCommonObservableAdapter.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// Turns the SDK's observable properties into observables with request-status errors, whose operators are
// built with the factory's utilities and disposable factory.
class SdkToCommonObservableAdapterFactory {
public:
    SdkToCommonObservableAdapterFactory(std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                        std::shared_ptr<const observable::ObservableUtilities> observableUtilities)
        : disposableFactory_(std::move(disposableFactory)), observableUtilities_(std::move(observableUtilities)) {}

    template <typename T>
    std::shared_ptr<observable::IObservable<T, tavrin::common::RequestStatus>> CreateAdapter(
        const std::shared_ptr<tavrin::common::Observable<T>>& property) const {
        return std::make_shared<SdkToCommonObservableAdapter<T>>(property, disposableFactory_, observableUtilities_);
    }

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const observable::ObservableUtilities>& GetObservableUtilities() const {
        return observableUtilities_;
    }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableUtilities> observableUtilities_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
