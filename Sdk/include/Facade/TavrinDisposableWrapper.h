#pragma once

#include "Sdk/Facade/TavrinDisposable.h"

#include "Sdk/Common/Disposable.h"

#include <memory>

namespace tavrin {
namespace facade {

// Holds the core's disposable: destroying the wrapper ends the subscription or registration.
class TavrinDisposableWrapper final : public TavrinDisposable {
public:
    // Throws TavrinException "disposable cannot be null" for an empty pointer.
    explicit TavrinDisposableWrapper(std::unique_ptr<common::Disposable> disposable);

private:
    std::unique_ptr<common::Disposable> wrappedDisposable_;
};

}  // namespace facade
}  // namespace tavrin
