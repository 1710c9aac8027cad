#pragma once

namespace tavrin {
namespace media {
namespace playoutdelay {

// Makes the controllers that move a stream's playout delay by an offset.
class IPlayoutDelayOffsetControllerFactory {
public:
    virtual ~IPlayoutDelayOffsetControllerFactory() = default;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
