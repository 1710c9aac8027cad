/*
 * Keeps one shared Room Express options object, checked when the record is built so that Print can
 * dereference it without a test.
 */
#include "Api/Express/ChannelExpressOptions.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

ChannelExpressOptions::ChannelExpressOptions(std::shared_ptr<const RoomExpressOptions> roomExpressOptions)
    : roomExpressOptions_(std::move(roomExpressOptions)) {
    // Tests the member, because the parameter has been moved from and is empty here.
    TAVRIN_CHECK(roomExpressOptions_, "RoomExpress options cannot be null");
}

void ChannelExpressOptions::Print(std::ostream* stream) const {
    *stream << "ChannelExpressOptions[RoomExpressOptions=" << *roomExpressOptions_ << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
