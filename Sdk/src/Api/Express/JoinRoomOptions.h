/*
 * Holds the choice of room, the member's role and name, the streams and the capabilities for one
 * join. The fields are public and not const; they stay fixed because the builder gives the object
 * out through a pointer to const.
 */
#pragma once

#include "Sdk/Express/JoinRoomOptions.h"
#include "Sdk/Room/MemberRole.h"

#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace room {
// Declared only, since the stream list stores pointers.
class Stream;
}  // namespace room
namespace sdk {
namespace api {
namespace express {

// Which room to join and as whom; immutable once built.
class JoinRoomOptions final : public tavrin::express::JoinRoomOptions, public system::IPrintable {
public:
    using StreamList = std::vector<std::shared_ptr<tavrin::room::Stream>>;

    // Takes its arguments by value and moves them in, so a caller that moves, as the builder does,
    // copies no list. It accepts a room id and an alias together, or neither.
    JoinRoomOptions(boost::optional<tavrin::room::MemberRole> memberRole, boost::optional<std::string> screenName,
                    boost::optional<std::string> roomId, boost::optional<std::string> roomAlias,
                    boost::optional<StreamList> streams, std::vector<std::string> capabilities)
        : MemberRole(std::move(memberRole)),
          ScreenName(std::move(screenName)),
          RoomId(std::move(roomId)),
          RoomAlias(std::move(roomAlias)),
          Streams(std::move(streams)),
          Capabilities(std::move(capabilities)) {}

    void Print(std::ostream* stream) const override;

    boost::optional<tavrin::room::MemberRole> MemberRole;
    boost::optional<std::string> ScreenName;
    boost::optional<std::string> RoomId;
    boost::optional<std::string> RoomAlias;
    // Absent and empty are different values here, although Print shows nothing for either.
    boost::optional<StreamList> Streams;
    std::vector<std::string> Capabilities;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
