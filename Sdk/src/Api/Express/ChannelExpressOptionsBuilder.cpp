#include "Api/Express/ChannelExpressOptionsBuilder.h"

#include "Api/Express/ChannelExpressOptions.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

ChannelExpressOptionsBuilder& ChannelExpressOptionsBuilder::WithRoomExpressOptions(
    const std::shared_ptr<const tavrin::express::RoomExpressOptions>& options) {
    auto own = std::dynamic_pointer_cast<const RoomExpressOptions>(options);
    if (!own) {
        TAVRIN_DEBUG_ASSERT(false, "RoomExpressOptions are of wrong type");
        return *this;
    }
    roomExpressOptions_ = std::move(own);
    return *this;
}

std::shared_ptr<const tavrin::express::ChannelExpressOptions>
ChannelExpressOptionsBuilder::BuildChannelExpressOptions() {
    TAVRIN_CHECK(roomExpressOptions_, "Must set RoomExpress options when trying to build ChannelExpress options");
    // The slot stays set but empty: a second build reaches the record's own check.
    return std::make_shared<const ChannelExpressOptions>(std::move(*roomExpressOptions_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
