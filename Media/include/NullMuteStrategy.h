#pragma once

#include "Media/IMuteStrategy.h"

namespace tavrin {
namespace media {

// Leaves the media of a muted track as it is.
class NullMuteStrategy final : public IMuteStrategy {
public:
    std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& payload) const override {
        return payload;
    }
};

}  // namespace media
}  // namespace tavrin
