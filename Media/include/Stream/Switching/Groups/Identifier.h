#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

// A group of a switching stream; a lower identifier means a higher priority.
using Identifier = uint32_t;

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
