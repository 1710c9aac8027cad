#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Threading/IFutureContinuation.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace threading {

// Runs its function once; keeps what the function returned until the continuation is destroyed.
class FutureContinuation : public IFutureContinuation {
public:
    using FunctionType = std::function<std::unique_ptr<disposable::IDisposable>()>;

    explicit FutureContinuation(FunctionType function);

    void Invoke() override;

private:
    // Declared in this order so that the result is destroyed (disposed) before the function.
    const FunctionType function_;
    std::unique_ptr<disposable::IDisposable> result_;
};

}  // namespace threading
}  // namespace tavrin
