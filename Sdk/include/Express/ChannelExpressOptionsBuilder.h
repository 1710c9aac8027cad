#pragma once

#include "Sdk/Express/ChannelExpressOptions.h"
#include "Sdk/Express/RoomExpressOptions.h"

#include <memory>

namespace tavrin {
namespace express {

// Serves one build.
class ChannelExpressOptionsBuilder {
public:
    virtual ~ChannelExpressOptionsBuilder() = default;

    // Options that are not the SDK's own are refused with a warning, leaving an earlier value in place.
    virtual ChannelExpressOptionsBuilder& WithRoomExpressOptions(
        const std::shared_ptr<const RoomExpressOptions>& options) = 0;
    // Throws TavrinException without Room Express options, and on a second build.
    virtual std::shared_ptr<const ChannelExpressOptions> BuildChannelExpressOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
