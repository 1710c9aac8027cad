#pragma once

#include "Api/Common/SystemTimePoint.h"

#include "Sdk/Room/MemberRole.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The sender of a chat message.
struct ChatUserData {
    boost::optional<std::string> SessionId;
    std::string ScreenName;
    tavrin::room::MemberRole Role = tavrin::room::MemberRole::Participant;
    api::common::SystemTimePoint LastUpdate{};
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
