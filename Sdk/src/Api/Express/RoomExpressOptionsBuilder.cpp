#include "Api/Express/RoomExpressOptionsBuilder.h"

#include "Api/Express/RoomExpressOptions.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

RoomExpressOptionsBuilder& RoomExpressOptionsBuilder::WithKovraExpressOptions(
    const std::shared_ptr<const tavrin::express::KovraExpressOptions>& options) {
    auto own = std::dynamic_pointer_cast<const KovraExpressOptions>(options);
    if (!own) {
        TAVRIN_DEBUG_ASSERT(false, "KovraExpressOptions are of wrong type");
        return *this;
    }
    kovraExpressOptions_ = std::move(own);
    return *this;
}

std::shared_ptr<const tavrin::express::RoomExpressOptions> RoomExpressOptionsBuilder::BuildRoomExpressOptions() {
    TAVRIN_CHECK(kovraExpressOptions_, "Must set KovraExpress options when trying to build RoomExpress options");
    // The slot stays set but empty: a second build reaches the record's own check.
    return std::make_shared<const RoomExpressOptions>(std::move(*kovraExpressOptions_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
