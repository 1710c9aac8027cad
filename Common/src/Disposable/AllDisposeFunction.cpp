#include "Disposable/AllDisposeFunction.h"

#include "Disposable/AnyDisposeFunction.h"

#include <utility>

namespace tavrin {
namespace disposable {

AllDisposeFunction::AllDisposeFunction(std::shared_ptr<AnyDisposeFunction> once) : once_(std::move(once)) {}

std::shared_ptr<IDisposeFunction> AllDisposeFunction::Clone() {
    holders_.fetch_add(1, std::memory_order_relaxed);
    return shared_from_this();
}

void AllDisposeFunction::Dispose() {
    // The once-only function keeps the user's function from running twice when a late clone
    // brings the count back up and down again.
    if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        once_->Dispose();
    }
}

}  // namespace disposable
}  // namespace tavrin
