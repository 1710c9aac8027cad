#pragma once

#include "Sdk/Express/KovraExpressOptions.h"
#include "Sdk/Express/RoomExpressOptions.h"

#include <memory>

namespace tavrin {
namespace express {

// Serves one build.
class RoomExpressOptionsBuilder {
public:
    virtual ~RoomExpressOptionsBuilder() = default;

    // Options that are not the SDK's own are refused with a warning, leaving an earlier value in place.
    virtual RoomExpressOptionsBuilder& WithKovraExpressOptions(
        const std::shared_ptr<const KovraExpressOptions>& options) = 0;
    // Throws TavrinException without session Express options, and on a second build.
    virtual std::shared_ptr<const RoomExpressOptions> BuildRoomExpressOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
