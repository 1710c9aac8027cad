#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IDisposeFunction.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace disposable {

// One holder of a shared dispose function; disposes it at most once.
class Disposable : public IDisposable {
public:
    explicit Disposable(std::shared_ptr<IDisposeFunction> function);
    ~Disposable() override;

    std::unique_ptr<IDisposable> Clone() const override;
    void Dispose() override;

private:
    const std::shared_ptr<IDisposeFunction> function_;
    std::atomic<bool> disposed_{false};
};

}  // namespace disposable
}  // namespace tavrin
