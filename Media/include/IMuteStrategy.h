#pragma once

namespace tavrin {
namespace media {

// Decides what replaces the media of a muted track.
class IMuteStrategy {
public:
    virtual ~IMuteStrategy() = default;
};

}  // namespace media
}  // namespace tavrin
