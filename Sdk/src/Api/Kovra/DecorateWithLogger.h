#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace sdk {
namespace api {
namespace kovra {

// The object wrapped in a logging decorator of the given class; an empty pointer stays empty.
template <typename Decorator, typename T>
std::shared_ptr<T> DecorateWithLogger(const std::shared_ptr<T>& object,
                                      const std::shared_ptr<logging::Logger>& logger) {
    if (!object) {
        return nullptr;
    }
    return std::make_shared<Decorator>(object, logger);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
