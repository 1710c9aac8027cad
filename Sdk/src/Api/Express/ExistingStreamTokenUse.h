#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Whether a retried job may use the stream token that came with the application's options.
enum class ExistingStreamTokenUse : int32_t {
    UseIfProvided = 0,
    DoNotUse = 1,
};

// The value's name, or "[Unknown tavrin::sdk::api::express::ExistingStreamTokenUse=<n>]".
std::ostream& operator<<(std::ostream& stream, const ExistingStreamTokenUse& use);

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
