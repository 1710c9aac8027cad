#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace dvr {

// The kind of a replay: a recording that still grows, or a finished one.
enum class DvrType : int32_t {
    live = 0,
    vod = 1,
};

// "live" or "vod"; "[Unknown tavrin::media::dvr::DvrType=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, DvrType type);

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
