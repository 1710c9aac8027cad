#pragma once

#include "Common/Disposable/IDisposeFunction.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {

class AnyDisposeFunction;

// Counts holders: each clone adds one, each dispose removes one; the last one runs the function.
class AllDisposeFunction : public IDisposeFunction, public std::enable_shared_from_this<AllDisposeFunction> {
public:
    explicit AllDisposeFunction(std::shared_ptr<AnyDisposeFunction> once);

    std::shared_ptr<IDisposeFunction> Clone() override;
    void Dispose() override;

private:
    const std::shared_ptr<AnyDisposeFunction> once_;
    std::atomic<int32_t> holders_{1};
};

}  // namespace disposable
}  // namespace tavrin
