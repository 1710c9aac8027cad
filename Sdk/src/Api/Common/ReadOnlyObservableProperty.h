#pragma once

#include "Sdk/Common/Observable.h"

#include "Common/System/Checks.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// A view of a property that passes reads and subscriptions through and refuses SetValue with a warning.
template <typename T>
class ReadOnlyObservableProperty : public tavrin::common::Observable<T> {
public:
    explicit ReadOnlyObservableProperty(std::shared_ptr<tavrin::common::Observable<T>> inner)
        : inner_(std::move(inner)) {}

    std::unique_ptr<tavrin::common::Disposable> Subscribe(
        const std::function<void(const tavrin::common::ObservableChange<T>&)>& callback) override {
        return inner_->Subscribe(callback);
    }
    bool HasValue() const override { return inner_->HasValue(); }
    T GetValue() const override { return inner_->GetValue(); }
    T GetValueOrDefault() const override { return inner_->GetValueOrDefault(); }
    void SetValue(const T&) override { TAVRIN_DEBUG_ASSERT(false, "Attempting to set value on a read-only property"); }

private:
    const std::shared_ptr<tavrin::common::Observable<T>> inner_;
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
