#pragma once

#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Api/Common/ObservablePropertyFailureReporter.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"

#include "Common/Observable/IObservable.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// A property without a value: subscribers receive what an internal observable emits after they
// subscribed. The observable is made on the first subscription and lives while subscriptions last.
// A callback that throws is logged, and the observable goes on delivering to the others.
template <typename T>
class ColdObservableProperty : public tavrin::common::Observable<T>,
                               public std::enable_shared_from_this<ColdObservableProperty<T>> {
public:
    using InternalObservable = observable::IObservable<T, tavrin::common::RequestStatus>;
    using ObservableFactory = std::function<std::shared_ptr<InternalObservable>()>;
    using Callback = std::function<void(const tavrin::common::ObservableChange<T>&)>;

    explicit ColdObservableProperty(ObservableFactory observableFactory)
        : observableFactory_(std::move(observableFactory)) {}

    std::unique_ptr<tavrin::common::Disposable> Subscribe(const Callback& callback) override {
        std::shared_ptr<InternalObservable> observable;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            observable = cached_.lock();
            if (!observable) {
                observable = observableFactory_();
                cached_ = observable;
            }
        }
        // The subscription keeps the observable alive; the property keeps only a weak reference.
        auto next = [callback, observable](const T& value) {
            try {
                callback(tavrin::common::ObservableChange<T>{value});
            } catch (const std::exception& exception) {
                ObservablePropertyFailureReporter::ReportFailedSubscriber(exception.what());
            } catch (...) {
                ObservablePropertyFailureReporter::ReportFailedSubscriber("unknown exception");
            }
        };
        observable::Subscriber<T, tavrin::common::RequestStatus> subscriber(
            next, [] {}, [](const tavrin::common::RequestStatus&) {});
        return std::unique_ptr<tavrin::common::Disposable>(
            new CommonToSdkDisposableAdapter(observable->Subscribe(std::move(subscriber))));
    }

    bool HasValue() const override { return false; }

    T GetValue() const override { TAVRIN_FAIL("ColdObservableProperty does not support synchronous GetValue()"); }

    T GetValueOrDefault() const override { return T(); }

    void SetValue(const T&) override { TAVRIN_FAIL("ColdObservableProperty does not support synchronous SetValue()"); }

private:
    const ObservableFactory observableFactory_;
    std::mutex mutex_;
    std::weak_ptr<InternalObservable> cached_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
