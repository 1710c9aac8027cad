#pragma once

#include "Media/Stream/Transcoder/AudioOptions.h"
#include "Media/Stream/Transcoder/VideoOptions.h"

#include <variant>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

// The options of one conversion: video (first) or audio (second).
using Options = std::variant<VideoOptions, AudioOptions>;

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
