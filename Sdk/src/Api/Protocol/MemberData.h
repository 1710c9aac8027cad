#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Protocol/MemberUpdateData.h"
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

// One room member as the backend describes it.
struct MemberData {
    std::string SessionId;
    std::string ScreenName;
    tavrin::room::MemberRole Role = tavrin::room::MemberRole::Participant;
    std::vector<StreamData> Streams;
    tavrin::room::MemberState State = tavrin::room::MemberState::Active;
    api::common::SystemTimePoint LastUpdate{};

    // The update that brings `other` to this record; none when nothing is to change. `lastUpdate`, when
    // given, stands in for this record's time. Records of two different members give none.
    boost::optional<MemberUpdateData> TryGetDifference(
        const MemberData& other, const boost::optional<api::common::SystemTimePoint>& lastUpdate) const;
    // An update that sets every field to this record's values, with the given time.
    MemberUpdateData GetFullUpdate(const api::common::SystemTimePoint& lastUpdate) const;
};

std::ostream& operator<<(std::ostream& stream, const MemberData& data);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
