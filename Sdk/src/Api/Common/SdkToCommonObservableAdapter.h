#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/IObservable.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// One of the SDK's observable properties as an observable: each subscription listens to the property and
// passes on the value of every change it reports. It never completes and never fails; disposing the
// subscription releases the listener.
template <typename T>
class SdkToCommonObservableAdapter : public observable::IObservable<T, tavrin::common::RequestStatus> {
public:
    using SubscriberType = observable::Subscriber<T, tavrin::common::RequestStatus>;

    SdkToCommonObservableAdapter(std::shared_ptr<tavrin::common::Observable<T>> property,
                                 std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                 std::shared_ptr<const observable::ObservableUtilities> utilities)
        : property_(std::move(property)),
          disposableFactory_(std::move(disposableFactory)),
          utilities_(std::move(utilities)) {}

    std::unique_ptr<disposable::IDisposable> Subscribe(SubscriberType&& subscriber) override {
        auto onNext = std::move(subscriber.onNext);
        std::shared_ptr<tavrin::common::Disposable> listener(property_->Subscribe(
            [onNext = std::move(onNext)](const tavrin::common::ObservableChange<T>& change) { onNext(change.value); }));
        return disposableFactory_->CreateAllDisposable(
            [listener = std::move(listener)]() mutable { listener.reset(); });
    }

    const std::shared_ptr<const observable::ObservableUtilities>& GetUtilities() const override { return utilities_; }

private:
    const std::shared_ptr<tavrin::common::Observable<T>> property_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableUtilities> utilities_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
