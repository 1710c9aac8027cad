#pragma once

#include "Common/Disposable/IDisposeFunction.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tavrin {
namespace disposable {

// Runs its function on the first Dispose; clones are the same object.
class AnyDisposeFunction : public IDisposeFunction, public std::enable_shared_from_this<AnyDisposeFunction> {
public:
    explicit AnyDisposeFunction(std::function<void()>&& function);

    std::shared_ptr<IDisposeFunction> Clone() override;
    void Dispose() override;

private:
    std::function<void()> function_;
    std::atomic<bool> called_{false};
};

}  // namespace disposable
}  // namespace tavrin
