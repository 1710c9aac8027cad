#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IDisposeFunction.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace disposable {

// Makes disposables over a user function. Made once and shared as a pointer to const.
class DisposableFactory {
public:
    DisposableFactory();

    // The function runs once, on the first dispose of any holder.
    std::shared_ptr<IDisposeFunction> CreateFunctionThatWillBeCalledOnlyOnceAsSoonAsAnyDisposeIsCalled(
        std::function<void()>&& function) const;

    // The function runs once, when the first of the handle and its clones is disposed or destroyed.
    std::unique_ptr<IDisposable> CreateAnyDisposable(std::function<void()>&& function) const;

    // The function runs once, when the last of the handle and its clones is disposed or destroyed.
    std::unique_ptr<IDisposable> CreateAllDisposable(std::function<void()>&& function) const;
};

}  // namespace disposable
}  // namespace tavrin
