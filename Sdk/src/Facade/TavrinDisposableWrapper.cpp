/*
 * Takes sole ownership of a core disposable; the check must precede the move, which leaves the
 * parameter empty.
 */
#include "Sdk/Facade/TavrinDisposableWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

#include <utility>

namespace tavrin {
namespace facade {

TavrinDisposableWrapper::TavrinDisposableWrapper(std::unique_ptr<common::Disposable> disposable) {
    TAVRIN_FACADE_CHECK_NOT_NULL(disposable, "disposable", Warn);
    wrappedDisposable_ = std::move(disposable);
}

}  // namespace facade
}  // namespace tavrin
