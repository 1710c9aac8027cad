#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Room/MemberData.h"
#include "Api/Room/RoomData.h"
#include "Api/Room/RoomEventType.h"

#include <boost/optional.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// A change of a room or of its members that the backend pushes.
struct RoomEventData {
    std::string SessionId;
    std::string RoomId;
    RoomEventType EventType = RoomEventType::MemberJoined;
    std::vector<MemberData> Members;
    boost::optional<RoomData> Room;
    std::vector<std::string> Options;
    api::common::SystemTimePoint Timestamp{};
};

std::ostream& operator<<(std::ostream& stream, const RoomEventData& data);

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
