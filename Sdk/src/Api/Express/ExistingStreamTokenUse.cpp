/*
 * Writes the token-use choice as readable text, falling back to its number.
 */
#include "Api/Express/ExistingStreamTokenUse.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::ostream& operator<<(std::ostream& stream, const ExistingStreamTokenUse& use) {
    // Without a default case, compilers can warn when a new enumerator has no name here.
    switch (use) {
        case ExistingStreamTokenUse::UseIfProvided:
            return stream << "UseIfProvided";
        case ExistingStreamTokenUse::DoNotUse:
            return stream << "DoNotUse";
    }
    // The cast is needed because a scoped enum does not convert to a number by itself.
    return stream << "[Unknown tavrin::sdk::api::express::ExistingStreamTokenUse=" << static_cast<int32_t>(use) << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
