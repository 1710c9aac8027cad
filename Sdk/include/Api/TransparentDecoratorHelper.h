#pragma once

#include "Sdk/Api/ITransparentDecorator.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {

// Reaches the object beneath any number of transparent decorators.
class TransparentDecoratorHelper {
public:
    // Null stays null; an object that is no transparent decorator of T comes back unchanged.
    template <typename T>
    static std::shared_ptr<T> Unwrap(const std::shared_ptr<T>& object) {
        std::shared_ptr<T> current = object;
        while (current) {
            const auto* decorator = dynamic_cast<const ITransparentDecorator<T, std::shared_ptr>*>(current.get());
            if (decorator == nullptr) {
                break;
            }
            current = decorator->GetInner();
        }
        return current;
    }

    // The innermost object, valid as long as the outermost lives (each decorator holds what it wraps).
    template <typename T>
    static const T& Unwrap(const T& object) {
        const T* current = &object;
        for (;;) {
            const auto* decorator = dynamic_cast<const ITransparentDecorator<T, std::shared_ptr>*>(current);
            if (decorator == nullptr) {
                return *current;
            }
            const std::shared_ptr<T> inner = decorator->GetInner();
            if (!inner) {
                return *current;
            }
            current = inner.get();
        }
    }

    // Removes only layers of the one decorator class Decorator, which must offer GetInner.
    template <typename Decorator, typename T>
    static std::shared_ptr<T> UnwrapDecorator(const std::shared_ptr<T>& object) {
        std::shared_ptr<T> current = object;
        while (current) {
            const auto* decorator = dynamic_cast<const Decorator*>(current.get());
            if (decorator == nullptr) {
                break;
            }
            current = decorator->GetInner();
        }
        return current;
    }
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
