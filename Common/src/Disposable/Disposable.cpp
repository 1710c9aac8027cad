#include "Disposable/Disposable.h"

#include <utility>

namespace tavrin {
namespace disposable {

Disposable::Disposable(std::shared_ptr<IDisposeFunction> function) : function_(std::move(function)) {}

Disposable::~Disposable() {
    Dispose();
}

std::unique_ptr<IDisposable> Disposable::Clone() const {
    return std::make_unique<Disposable>(function_->Clone());
}

void Disposable::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    function_->Dispose();
}

}  // namespace disposable
}  // namespace tavrin
