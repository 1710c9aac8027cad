#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/RoomData.h"
#include "Api/Protocol/RoomEventType.h"

#include <boost/optional.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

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

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
