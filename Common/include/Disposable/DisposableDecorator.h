#pragma once

#include "Common/Disposable/IDisposable.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tavrin {
namespace disposable {

// On its first dispose, hands the inner disposable to the decorating function, which may keep it
// (and so delay the end of the registration) or drop it (ending it at once).
class DisposableDecorator : public IDisposable {
public:
    using DecorateFunction = std::function<void(std::unique_ptr<IDisposable>)>;

    DisposableDecorator(DecorateFunction decorate, std::unique_ptr<IDisposable> inner);
    ~DisposableDecorator() override;

    // Only undisposed decorators may be cloned: the inner disposable is gone after disposal.
    std::unique_ptr<IDisposable> Clone() const override;
    void Dispose() override;

private:
    const DecorateFunction decorate_;
    std::unique_ptr<IDisposable> inner_;
    std::atomic<bool> disposed_{false};
};

}  // namespace disposable
}  // namespace tavrin
