#pragma once

#include "Media/Stream/Switching/SwitchingStreamIdentifier.h"

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// Keeps the switching streams that callers set up, by identifier.
class ISwitchingStreamOriginManager {
public:
    virtual ~ISwitchingStreamOriginManager() = default;

    // The identifier of a new switching stream, whose input data are yet to be set.
    virtual SwitchingStreamIdentifier Create() = 0;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
