#pragma once

#include "Sdk/Common/Observable.h"

#include "Common/System/Checks.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {
namespace internal {

// A property that never has a value: subscribing registers nothing and returns an empty handle; reading or
// setting the value fails the throwing check.
template <typename T>
class NullObservableProperty : public tavrin::common::Observable<T> {
public:
    std::unique_ptr<tavrin::common::Disposable> Subscribe(
        const std::function<void(const tavrin::common::ObservableChange<T>&)>&) override {
        return nullptr;
    }
    bool HasValue() const override { return false; }
    T GetValue() const override { TAVRIN_FAIL("Null observable has no value"); }
    T GetValueOrDefault() const override { return T(); }
    void SetValue(const T&) override { TAVRIN_FAIL("Cannot set value on null observable"); }
};

}  // namespace internal
}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
