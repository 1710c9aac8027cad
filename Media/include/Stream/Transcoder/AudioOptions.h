#pragma once

#include "Pipeline/MediaProtocol.h"

#include <chrono>
#include <optional>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

// The output of one audio conversion: opus, MP4A-LATM or PCM.
struct AudioOptions {
    pipeline::MediaProtocol outputMediaProtocol = pipeline::MediaProtocol::kUndefined;
    // Playout delay of the output; also the delay of its forwarded sender reports.
    std::optional<std::chrono::milliseconds> playoutBuffer;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
