#include "Common/Disposable/DisposableFactory.h"

#include "Disposable/AllDisposeFunction.h"
#include "Disposable/AnyDisposeFunction.h"
#include "Disposable/Disposable.h"

#include <utility>

namespace tavrin {
namespace disposable {

DisposableFactory::DisposableFactory() = default;

std::shared_ptr<IDisposeFunction> DisposableFactory::CreateFunctionThatWillBeCalledOnlyOnceAsSoonAsAnyDisposeIsCalled(
    std::function<void()>&& function) const {
    return std::make_shared<AnyDisposeFunction>(std::move(function));
}

std::unique_ptr<IDisposable> DisposableFactory::CreateAnyDisposable(std::function<void()>&& function) const {
    return std::make_unique<Disposable>(std::make_shared<AnyDisposeFunction>(std::move(function)));
}

std::unique_ptr<IDisposable> DisposableFactory::CreateAllDisposable(std::function<void()>&& function) const {
    return std::make_unique<Disposable>(
        std::make_shared<AllDisposeFunction>(std::make_shared<AnyDisposeFunction>(std::move(function))));
}

}  // namespace disposable
}  // namespace tavrin
