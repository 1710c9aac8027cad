/*
 * Holds the session Express options behind a shared pointer that is checked once, at construction,
 * which lets Print dereference it without a test.
 */
#include "Api/Express/RoomExpressOptions.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

RoomExpressOptions::RoomExpressOptions(std::shared_ptr<const KovraExpressOptions> kovraExpressOptions)
    : kovraExpressOptions_(std::move(kovraExpressOptions)) {
    // Tests the member, because the parameter is already empty after the move.
    TAVRIN_CHECK(kovraExpressOptions_, "KovraExpress options cannot be null");
}

void RoomExpressOptions::Print(std::ostream* stream) const {
    *stream << "RoomExpressOptions[KovraExpressOptions=" << *kovraExpressOptions_ << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
