#pragma once

#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/ObservableChange.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace common {

// A value that changes over time, as the SDK's objects expose it.
template <typename T>
class Observable {
public:
    virtual ~Observable() = default;

    virtual std::unique_ptr<Disposable> Subscribe(const std::function<void(const ObservableChange<T>&)>& callback) = 0;
    virtual bool HasValue() const = 0;
    virtual T GetValue() const = 0;
    virtual T GetValueOrDefault() const = 0;
    virtual void SetValue(const T& value) = 0;
};

}  // namespace common
}  // namespace tavrin
