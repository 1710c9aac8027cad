#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Protocol/StreamData.h"

#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/MemberState.h"

#include <boost/optional.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// A change to one member: an absent field stays as it is; Streams counts only when UpdateStreams is set.
struct MemberUpdateData {
    std::string SessionId;
    boost::optional<std::string> ScreenName;
    boost::optional<tavrin::room::MemberRole> Role;
    bool UpdateStreams = false;
    std::vector<StreamData> Streams;
    boost::optional<tavrin::room::MemberState> State;
    api::common::SystemTimePoint LastUpdate{};
};

std::ostream& operator<<(std::ostream& stream, const MemberUpdateData& data);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
