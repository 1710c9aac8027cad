#include "Common/Disposable/DisposableDecorator.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace disposable {

DisposableDecorator::DisposableDecorator(DecorateFunction decorate, std::unique_ptr<IDisposable> inner)
    : decorate_(std::move(decorate)), inner_(std::move(inner)) {}

DisposableDecorator::~DisposableDecorator() {
    Dispose();
}

std::unique_ptr<IDisposable> DisposableDecorator::Clone() const {
    TAVRIN_CHECK(!disposed_.load(std::memory_order_acquire) && inner_, "Cannot clone a disposed decorator");
    return std::make_unique<DisposableDecorator>(decorate_, inner_->Clone());
}

void DisposableDecorator::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    decorate_(std::move(inner_));
}

}  // namespace disposable
}  // namespace tavrin
