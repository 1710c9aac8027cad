#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/StreamData.h"

#include "Sdk/Room/MemberRole.h"
#include "Sdk/Room/MemberState.h"
#include "Sdk/Room/RoomType.h"
#include "Sdk/Room/StreamType.h"
#include "Sdk/Room/TrackState.h"

#include "roomapi.pb.h"

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The room vocabulary between the SDK and the backend's roomapi messages. The enumerations have the same
// numbers on both sides; a number without a counterpart is a program error and throws TavrinException.
class RoomUtilities {
public:
    static ::roomapi::StreamType Convert(const tavrin::room::StreamType& type);
    static ::roomapi::TrackState Convert(const tavrin::room::TrackState& state);
    static ::roomapi::MemberRole Convert(const tavrin::room::MemberRole& role);
    static ::roomapi::MemberState Convert(const tavrin::room::MemberState& state);
    static ::roomapi::RoomType Convert(const tavrin::room::RoomType& type);
    static ::roomapi::Stream Convert(const api::protocol::StreamData& stream);
    static ::roomapi::Member Convert(const api::protocol::MemberData& member);

    static tavrin::room::StreamType Convert(const ::roomapi::StreamType& type);
    static tavrin::room::TrackState Convert(const ::roomapi::TrackState& state);
    static tavrin::room::MemberRole Convert(const ::roomapi::MemberRole& role);
    static tavrin::room::MemberState Convert(const ::roomapi::MemberState& state);
    static tavrin::room::RoomType Convert(const ::roomapi::RoomType& type);
    static api::protocol::MemberData Convert(const ::roomapi::Member& member);
    // The same, taking the texts out of the message instead of copying them.
    static api::protocol::MemberData Convert(::roomapi::Member&& member);

    // Milliseconds since the epoch, truncated toward zero.
    static int64_t ToMilliseconds(const api::common::SystemTimePoint& time);
    // The time that many milliseconds after the epoch; a count beyond what microseconds can hold is held at
    // the farthest time that can be.
    static api::common::SystemTimePoint FromMilliseconds(int64_t milliseconds);
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
