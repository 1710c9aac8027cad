#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Audio or video. Numbered like the core's; crosses only through TavrinMediaTypeConverter.
enum class TavrinMediaType : int64_t {
    Audio = 0,
    Video = 1,
};

}  // namespace facade
}  // namespace tavrin
