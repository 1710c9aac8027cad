#pragma once

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {

// A decorator that exposes the object it wraps.
template <typename Decorated, template <typename> class Pointer = std::shared_ptr>
class ITransparentDecorator {
public:
    virtual ~ITransparentDecorator() = default;

    virtual Pointer<Decorated> GetInner() const = 0;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
