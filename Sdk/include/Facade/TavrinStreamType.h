#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The kind of a member's stream. Numbered like the core's; crosses only through TavrinStreamTypeConverter.
enum class TavrinStreamType : int64_t {
    User = 0,
    Presentation = 1,
    Audio = 2,
};

}  // namespace facade
}  // namespace tavrin
