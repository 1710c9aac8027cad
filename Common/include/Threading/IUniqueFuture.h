#pragma once

#include "Common/Threading/IFuture.h"
#include "Common/Threading/ISharedFuture.h"

#include <memory>

namespace tavrin {
namespace threading {

// A future with one holder: its value is taken once, by Get, or it is turned into a shared future.
template <typename T>
class IUniqueFuture : public IFuture<T> {
public:
    virtual T Get() = 0;
    virtual std::shared_ptr<ISharedFuture<T>> Share() = 0;
};

}  // namespace threading
}  // namespace tavrin
