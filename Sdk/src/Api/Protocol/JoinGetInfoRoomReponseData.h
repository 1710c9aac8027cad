#pragma once

#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/RoomData.h"

#include <boost/optional.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The result of joining a room or asking for its information. Empty on a local failure.
struct JoinGetInfoRoomReponseData {
    JoinGetInfoRoomReponseData() = default;
    JoinGetInfoRoomReponseData(boost::optional<api::protocol::RoomData>&& room,
                               std::vector<api::protocol::MemberData>&& members,
                               boost::optional<api::protocol::MemberData>&& self, std::vector<std::string>&& options)
        : room(std::move(room)), members(std::move(members)), self(std::move(self)), options(std::move(options)) {}

    boost::optional<api::protocol::RoomData> room;
    std::vector<api::protocol::MemberData> members;
    boost::optional<api::protocol::MemberData> self;
    std::vector<std::string> options;
};

std::ostream& operator<<(std::ostream& stream, const JoinGetInfoRoomReponseData& data);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
