/*
 * Compares two states of the same room member and builds the update that turns the other state
 * into this one, or a full update that needs no comparison. Both set the session id, which
 * identifies the member. The file also prints a member with its time in two forms.
 */
#include "Api/Protocol/MemberData.h"

#include "Common/Logging/StreamableCollection.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {
namespace {

// By position: the same streams in another order differ.
bool MemberDataStreamsDiffer(const std::vector<StreamData>& left, const std::vector<StreamData>& right) {
    // Must come first, because the loop indexes both lists up to the size of the left one.
    if (left.size() != right.size()) {
        return true;
    }
    for (size_t i = 0; i < left.size(); ++i) {
        if (left[i].Type != right[i].Type || left[i].Uri != right[i].Uri || left[i].AudioState != right[i].AudioState ||
            left[i].VideoState != right[i].VideoState) {
            return true;
        }
    }
    return false;
}

}  // namespace

boost::optional<MemberUpdateData> MemberData::TryGetDifference(
    const MemberData& other, const boost::optional<api::common::SystemTimePoint>& lastUpdate) const {
    // Where the assertion does not stop the program, a mismatch returns none, which the caller
    // cannot tell from "no difference".
    if (SessionId != other.SessionId) {
        TAVRIN_DEBUG_ASSERT(false, "Attempting to get difference from member with id ["
                                       << SessionId << "] and other member with id [" << other.SessionId << "]");
        return boost::none;
    }
    const bool screenNameDiffers = ScreenName != other.ScreenName;
    const bool roleDiffers = Role != other.Role;
    const bool stateDiffers = State != other.State;
    const bool streamsDiffer = MemberDataStreamsDiffer(Streams, other.Streams);
    // An explicit time takes precedence over the member's own.
    const api::common::SystemTimePoint effective = lastUpdate ? *lastUpdate : LastUpdate;
    // A newer time alone is enough for an update: with equal fields, other at 1000 ms and
    // effective at 1500 ms gives an update, while 1000 ms for both gives none.
    if (!screenNameDiffers && !roleDiffers && !stateDiffers && !streamsDiffer && other.LastUpdate >= effective) {
        return boost::none;
    }
    MemberUpdateData update;
    update.SessionId = SessionId;
    if (screenNameDiffers) {
        update.ScreenName = ScreenName;
    }
    if (roleDiffers) {
        update.Role = Role;
    }
    update.UpdateStreams = streamsDiffer;
    // Copied even if unchanged; UpdateStreams decides whether ChatUtilities sends the list.
    update.Streams = Streams;
    if (stateDiffers) {
        update.State = State;
    }
    update.LastUpdate = effective;
    return update;
}

MemberUpdateData MemberData::GetFullUpdate(const api::common::SystemTimePoint& lastUpdate) const {
    MemberUpdateData update;
    update.SessionId = SessionId;
    update.ScreenName = ScreenName;
    update.Role = Role;
    // Set without a comparison, so even an empty list is sent as the member's streams.
    update.UpdateStreams = true;
    update.Streams = Streams;
    update.State = State;
    update.LastUpdate = lastUpdate;
    return update;
}

std::ostream& operator<<(std::ostream& stream, const MemberData& data) {
    stream << "MemberData[SessionId=" << data.SessionId << ", ScreenName=" << data.ScreenName << ", Role=" << data.Role
           << ", Streams=" << logging::MakeStreamableCollection(data.Streams) << ", State=" << data.State
           << ", LastUpdate=";
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, data.LastUpdate);
    // The cast drops fractions of a millisecond: 1500 microseconds print as 1ms.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(data.LastUpdate.time_since_epoch());
    return stream << " (=" << milliseconds.count() << "ms)]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
