#include "Disposable/AnyDisposeFunction.h"

#include <utility>

namespace tavrin {
namespace disposable {

AnyDisposeFunction::AnyDisposeFunction(std::function<void()>&& function) : function_(std::move(function)) {}

std::shared_ptr<IDisposeFunction> AnyDisposeFunction::Clone() {
    return shared_from_this();
}

void AnyDisposeFunction::Dispose() {
    // The flag is set before the call: a dispose arriving during the call does nothing.
    if (called_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    function_();
}

}  // namespace disposable
}  // namespace tavrin
