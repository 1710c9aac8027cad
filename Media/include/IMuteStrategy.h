#pragma once

#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace media {

// Decides what replaces the media of a muted track.
class IMuteStrategy {
public:
    virtual ~IMuteStrategy() = default;

    // The payload to send in place of the given one.
    virtual std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& payload) const = 0;
};

}  // namespace media
}  // namespace tavrin
