#include "Sdk/Facade/TavrinDuration.h"

#include <cstdint>

namespace tavrin {
namespace facade {

TavrinDuration::TavrinDuration(const std::chrono::milliseconds& cppDuration)
    : seconds_(static_cast<TavrinTimeInterval>(cppDuration.count()) / 1000.0) {}

TavrinDuration::TavrinDuration(TavrinTimeInterval nsTimeInterval) : seconds_(nsTimeInterval) {}

std::chrono::milliseconds TavrinDuration::getCppMilliseconds() const {
    return std::chrono::milliseconds(static_cast<int64_t>(seconds_ * 1000.0));
}

}  // namespace facade
}  // namespace tavrin
