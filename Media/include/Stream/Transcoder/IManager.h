#pragma once

#include "Media/Stream/Transcoder/Identifier.h"

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

// Keeps the running transcoders by identifier.
class IManager {
public:
    virtual ~IManager() = default;

    // Reserves the identifier of a transcoder that is yet to be initialised.
    virtual Identifier CreateTranscoder() = 0;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
