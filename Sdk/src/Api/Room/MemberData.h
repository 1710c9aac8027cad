#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Room/StreamData.h"

#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/MemberState.h"

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// One room member as the backend describes it.
struct MemberData {
    std::string SessionId;
    std::string ScreenName;
    tavrin::room::MemberRole Role = tavrin::room::MemberRole::Participant;
    std::vector<StreamData> Streams;
    tavrin::room::MemberState State = tavrin::room::MemberState::Active;
    api::common::SystemTimePoint LastUpdate{};
};

std::ostream& operator<<(std::ostream& stream, const MemberData& data);

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
