#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"

#include <boost/optional.hpp>

#include <exception>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Decides which of several overrides of one value is in force.
template <typename T>
class IOverrideStrategy {
public:
    virtual ~IOverrideStrategy() = default;

    // The override in force, or none; a subscriber receives the current state at once once one was published.
    virtual std::shared_ptr<observable::IObservable<boost::optional<T>, std::exception>> GetObservableOverride()
        const = 0;
    // The override lasts until the returned handle is disposed or destroyed.
    virtual std::unique_ptr<disposable::IDisposable> Override(const T& value) = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
