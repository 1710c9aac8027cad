#pragma once

#include "Common/Threading/IFuture.h"

#include <type_traits>

namespace tavrin {
namespace threading {

// A future that many holders may read, any number of times.
template <typename T>
class ISharedFuture : public IFuture<T> {
public:
    using GetResultType = std::conditional_t<std::is_void<T>::value, void, std::add_lvalue_reference_t<const T>>;

    virtual GetResultType Get() const = 0;
};

}  // namespace threading
}  // namespace tavrin
