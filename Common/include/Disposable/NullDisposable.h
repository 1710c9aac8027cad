#pragma once

#include "Common/Disposable/IDisposable.h"

#include <memory>

namespace tavrin {
namespace disposable {

// Returned where an operation has nothing to register.
class NullDisposable : public IDisposable {
public:
    std::unique_ptr<IDisposable> Clone() const override { return std::make_unique<NullDisposable>(); }
    void Dispose() override {}
};

}  // namespace disposable
}  // namespace tavrin
