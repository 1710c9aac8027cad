#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// The kind of a render device's failure.
enum class RenderDeviceFailureType : int32_t {
    Transient = 0,
    Permanent = 1,
};

// The value's name; "[Unknown tavrin::media::RenderDeviceFailureType=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const RenderDeviceFailureType& value);

}  // namespace media
}  // namespace tavrin
