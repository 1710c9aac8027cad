#pragma once

#include "Sdk/Express/JoinRoomOptions.h"
#include "Sdk/Room/MemberRole.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace room {
class Stream;
}  // namespace room
namespace express {

// Describes which room to join and as whom; serves one build.
class JoinRoomOptionsBuilder {
public:
    virtual ~JoinRoomOptionsBuilder() = default;

    virtual JoinRoomOptionsBuilder& WithCapabilities(const std::vector<std::string>& capabilities) = 0;
    virtual JoinRoomOptionsBuilder& WithRole(const room::MemberRole& role) = 0;
    virtual JoinRoomOptionsBuilder& WithScreenName(const std::string& screenName) = 0;
    // Trimmed of surrounding white space.
    virtual JoinRoomOptionsBuilder& WithRoomId(const std::string& roomId) = 0;
    virtual JoinRoomOptionsBuilder& WithRoomAlias(const std::string& roomAlias) = 0;
    virtual JoinRoomOptionsBuilder& WithStreams(const std::vector<std::shared_ptr<room::Stream>>& streams) = 0;
    virtual std::shared_ptr<const JoinRoomOptions> BuildJoinRoomOptions() = 0;
};

}  // namespace express
}  // namespace tavrin
