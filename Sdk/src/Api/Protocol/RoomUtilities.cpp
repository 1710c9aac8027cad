/*
 * Translates room enumerations, streams and members between the SDK's types and the protobuf
 * messages. Enumerations pass through two range-checked casts, one per direction, and the stream
 * and member conversions are built on them. A number out of range therefore throws out of the
 * whole member conversion, and no partial result is returned. Times cross as whole milliseconds,
 * so a round trip drops the microseconds.
 */
#include "Api/Protocol/RoomUtilities.h"

#include "Common/System/Checks.h"

#include <algorithm>
#include <limits>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

namespace {

// Count is one more than the highest number accepted, so it must grow together with the
// enumeration on both sides. The message prints the value through its own printer.
template <typename To, int32_t Count, typename From>
To ConvertOutgoing(const From& value, const char* name) {
    // The unsigned cast lets one comparison cover both ends: -1 becomes 4294967295 and fails the
    // check just as Count itself does.
    const auto number = static_cast<uint32_t>(value);
    TAVRIN_CHECK(number < static_cast<uint32_t>(Count), "Unable to convert " << name << " [" << value << "]");
    return static_cast<To>(number);
}

// The same check for numbers received from the backend; here the message shows the plain number
// instead of a name.
template <typename To, int32_t Count, typename From>
To ConvertIncoming(const From& value, const char* name) {
    const auto number = static_cast<uint32_t>(value);
    TAVRIN_CHECK(number < static_cast<uint32_t>(Count),
                 "Unable to convert Protobuf " << name << " [" << static_cast<int32_t>(value) << "]");
    return static_cast<To>(number);
}

}  // namespace

::roomapi::StreamType RoomUtilities::Convert(const tavrin::room::StreamType& type) {
    return ConvertOutgoing<::roomapi::StreamType, 3>(type, "StreamType");
}

::roomapi::TrackState RoomUtilities::Convert(const tavrin::room::TrackState& state) {
    return ConvertOutgoing<::roomapi::TrackState, 3>(state, "TrackState");
}

::roomapi::MemberRole RoomUtilities::Convert(const tavrin::room::MemberRole& role) {
    return ConvertOutgoing<::roomapi::MemberRole, 4>(role, "MemberRole");
}

::roomapi::MemberState RoomUtilities::Convert(const tavrin::room::MemberState& state) {
    return ConvertOutgoing<::roomapi::MemberState, 5>(state, "MemberState");
}

::roomapi::RoomType RoomUtilities::Convert(const tavrin::room::RoomType& type) {
    return ConvertOutgoing<::roomapi::RoomType, 5>(type, "RoomType");
}

tavrin::room::StreamType RoomUtilities::Convert(const ::roomapi::StreamType& type) {
    return ConvertIncoming<tavrin::room::StreamType, 3>(type, "StreamType");
}

tavrin::room::TrackState RoomUtilities::Convert(const ::roomapi::TrackState& state) {
    return ConvertIncoming<tavrin::room::TrackState, 3>(state, "TrackState");
}

tavrin::room::MemberRole RoomUtilities::Convert(const ::roomapi::MemberRole& role) {
    return ConvertIncoming<tavrin::room::MemberRole, 4>(role, "MemberRole");
}

tavrin::room::MemberState RoomUtilities::Convert(const ::roomapi::MemberState& state) {
    return ConvertIncoming<tavrin::room::MemberState, 5>(state, "MemberState");
}

tavrin::room::RoomType RoomUtilities::Convert(const ::roomapi::RoomType& type) {
    return ConvertIncoming<tavrin::room::RoomType, 5>(type, "RoomType");
}

::roomapi::Stream RoomUtilities::Convert(const api::protocol::StreamData& stream) {
    ::roomapi::Stream message;
    message.set_type(Convert(stream.Type));
    message.set_uri(stream.Uri);
    message.set_audiostate(Convert(stream.AudioState));
    message.set_videostate(Convert(stream.VideoState));
    return message;
}

::roomapi::Member RoomUtilities::Convert(const api::protocol::MemberData& member) {
    ::roomapi::Member message;
    message.set_sessionid(member.SessionId);
    message.set_screenname(member.ScreenName);
    message.set_role(Convert(member.Role));
    // One allocation for all streams instead of growth inside the loop.
    message.mutable_streams()->Reserve(static_cast<int>(member.Streams.size()));
    for (const auto& stream : member.Streams) {
        *message.add_streams() = Convert(stream);
    }
    message.set_state(Convert(member.State));
    message.set_lastupdate(ToMilliseconds(member.LastUpdate));
    return message;
}

// The temporary copy selects the overload that moves, so the caller's message keeps its texts;
// passing member itself would call this function again without end.
api::protocol::MemberData RoomUtilities::Convert(const ::roomapi::Member& member) {
    return Convert(::roomapi::Member(member));
}

// Consumes the message: its strings are unspecified afterwards, so the caller must not read them
// again. If a later enumeration is out of range, the exception leaves a message whose earlier
// stream URIs are already taken.
api::protocol::MemberData RoomUtilities::Convert(::roomapi::Member&& member) {
    api::protocol::MemberData data;
    data.Streams.reserve(member.streams_size());
    for (auto& stream : *member.mutable_streams()) {
        api::protocol::StreamData streamData;
        streamData.Type = Convert(stream.type());
        streamData.Uri = std::move(*stream.mutable_uri());
        streamData.AudioState = Convert(stream.audiostate());
        streamData.VideoState = Convert(stream.videostate());
        data.Streams.push_back(std::move(streamData));
    }
    // Role and state are converted before the member's own texts are moved, so a throw here leaves
    // the session id and screen name in the message.
    data.Role = Convert(member.role());
    data.State = Convert(member.state());
    data.SessionId = std::move(*member.mutable_sessionid());
    data.ScreenName = std::move(*member.mutable_screenname());
    data.LastUpdate = FromMilliseconds(member.lastupdate());
    return data;
}

// The ticks are microseconds: 1500 gives 1 and -1500 gives -1, because integer division drops the
// fraction.
int64_t RoomUtilities::ToMilliseconds(const api::common::SystemTimePoint& time) {
    return time.time_since_epoch().count() / 1000;
}

api::common::SystemTimePoint RoomUtilities::FromMilliseconds(int64_t milliseconds) {
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 1000;
    // Limiting has to come before the multiplication, which would otherwise overflow a signed
    // integer. The limit is 9223372036854775 milliseconds, and a thousand times that still fits;
    // the smallest int64_t is raised to the negative limit.
    const int64_t held = std::min(std::max(milliseconds, -kLimit), kLimit);
    return api::common::SystemTimePoint(std::chrono::microseconds(held * 1000));
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
