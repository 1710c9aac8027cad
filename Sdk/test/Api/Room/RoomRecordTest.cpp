/*
 * Checks the plain protocol records: the difference between two member records, the full update
 * made from one, and the text their printers write. The records are built by hand and compared
 * directly, with no model objects, service or timers. Differences decide what an update carries
 * and when there is none, so the table of cases pairs field changes with times. The printer tests
 * fix the exact text, including values without a name, times before the epoch, masked tokens and
 * shortened member lists.
 */
#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/MemberUpdateData.h"
#include "Api/Protocol/RoomEventData.h"
#include "Api/Protocol/StreamData.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

using tavrin::room::MemberRole;
using tavrin::room::MemberState;
using tavrin::room::StreamType;
using tavrin::room::TrackState;
using Time = api::common::SystemTimePoint;

// Counts from 1970-01-01 UTC, as the printed times below show.
Time AtMilliseconds(int64_t milliseconds) {
    return Time(std::chrono::milliseconds(milliseconds));
}

// Session id, role, state and streams are fixed, so two of these records differ in nothing but the
// arguments unless a test changes more.
api::protocol::MemberData Record(const std::string& screenName, int64_t lastUpdate) {
    api::protocol::MemberData data;
    data.SessionId = "abc";
    data.ScreenName = screenName;
    data.Role = MemberRole::Audience;
    data.Streams = {
        {StreamType::User, "kovra://example.com/one", TrackState::TrackEnabled, TrackState::TrackEnabled},
        {StreamType::Audio, "kovra://example.com/two", TrackState::TrackEnabled, TrackState::TrackDisabled}};
    data.State = MemberState::Active;
    data.LastUpdate = AtMilliseconds(lastUpdate);
    return data;
}

template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// A changed field yields an update whatever the times are, even from an older record: at 500
// against 1000 the new name is still reported. Rejecting old records is thus up to the caller.
// With equal fields it takes a later time, either the record's own or the one passed in; an equal
// or earlier one gives no update.
TEST(RoomRecordTest, DifferenceFollowsFieldsAndTimes) {
    struct Case {
        const char* name;
        api::protocol::MemberData self;
        api::protocol::MemberData other;
        // The time passed to TryGetDifference, in milliseconds; none lets the record's own time
        // stand.
        boost::optional<int64_t> lastUpdate;
        bool expectUpdate;
        bool screenName;
        bool role;
        bool streams;
        // Not read when no update is expected, so those cases put 0.
        int64_t expectedLastUpdate;
    };
    api::protocol::MemberData renamed = Record("Renamed", 1000);
    api::protocol::MemberData otherRole = Record("Member", 1000);
    otherRole.Role = MemberRole::Presenter;
    api::protocol::MemberData swapped = Record("Member", 1000);
    // The streams are the same but their order counts, so this must come out as a stream change.
    std::swap(swapped.Streams[0], swapped.Streams[1]);
    api::protocol::MemberData videoOff = Record("Member", 1000);
    videoOff.Streams[0].VideoState = TrackState::TrackDisabled;
    const std::vector<Case> cases = {
        {"equal, no time", Record("Member", 1000), Record("Member", 1000), boost::none, false, false, false, false, 0},
        {"equal, later time given", Record("Member", 1000), Record("Member", 1000), 2000, true, false, false, false,
         2000},
        {"equal, same time given", Record("Member", 1000), Record("Member", 1000), 1000, false, false, false, false, 0},
        {"equal, earlier time given", Record("Member", 1000), Record("Member", 1000), 500, false, false, false, false,
         0},
        {"newer record only", Record("Member", 2000), Record("Member", 1000), boost::none, true, false, false, false,
         2000},
        {"older record with a new name", Record("Renamed", 500), Record("Member", 1000), boost::none, true, true, false,
         false, 500},
        {"role only", otherRole, Record("Member", 1000), boost::none, true, false, true, false, 1000},
        {"streams swapped", swapped, Record("Member", 1000), boost::none, true, false, false, true, 1000},
        {"video state only", videoOff, Record("Member", 1000), boost::none, true, false, false, true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Converted only when the case gives a time, since passing none and passing a time are
        // different calls.
        boost::optional<Time> lastUpdate;
        if (c.lastUpdate) {
            lastUpdate = AtMilliseconds(*c.lastUpdate);
        }
        const auto update = c.self.TryGetDifference(c.other, lastUpdate);
        ASSERT_EQ(static_cast<bool>(update), c.expectUpdate);
        if (!update) {
            continue;
        }
        EXPECT_EQ(update->SessionId, "abc");
        EXPECT_EQ(static_cast<bool>(update->ScreenName), c.screenName);
        EXPECT_EQ(static_cast<bool>(update->Role), c.role);
        // State is the same in all the cases, so it must stay unset in the update.
        EXPECT_FALSE(update->State);
        // This flag, not the length of the list, tells a receiver whether the streams changed,
        // because the list is filled either way.
        EXPECT_EQ(update->UpdateStreams, c.streams);
        // The streams travel whether or not they changed.
        EXPECT_EQ(update->Streams.size(), c.self.Streams.size());
        EXPECT_EQ(update->LastUpdate, AtMilliseconds(c.expectedLastUpdate));
    }
}

TEST(RoomRecordTest, DifferenceOfTwoMembersIsNoneWithOneWarning) {
    // Must be in place before the call, since the mismatch is reported through a debug assertion
    // that this object collects and counts.
    tavrin::test::ExpectedDebugAssertions expected;
    api::protocol::MemberData other = Record("Member", 1000);
    other.SessionId = "xyz";
    // The time 2000 is later than 1000 and would give an update if the ids matched, so the missing
    // update is due to the ids alone.
    EXPECT_FALSE(Record("Member", 2000).TryGetDifference(other, boost::none));
    EXPECT_EQ(expected.CountContaining("Attempting to get difference from member with id [abc] and other member with "
                                       "id [xyz]"),
              1u);
}

TEST(RoomRecordTest, FullUpdateSetsEveryFieldWithTheGivenTime) {
    // The given time replaces the record's own, even though 7 is earlier than 1000.
    const auto update = Record("Member", 1000).GetFullUpdate(AtMilliseconds(7));
    EXPECT_EQ(update.ScreenName, std::string("Member"));
    EXPECT_EQ(update.Role, MemberRole::Audience);
    EXPECT_EQ(update.State, MemberState::Active);
    EXPECT_TRUE(update.UpdateStreams);
    EXPECT_EQ(update.Streams.size(), 2u);
    EXPECT_EQ(update.LastUpdate, AtMilliseconds(7));
}

TEST(RoomRecordTest, PrintersWriteTheRecordsOnOneLine) {
    api::protocol::MemberData member;
    member.SessionId = "abc";
    member.ScreenName = "Member";
    member.Role = MemberRole::Audience;
    // 1500 ms prints as one and a half seconds with six decimals, followed by the plain
    // millisecond count. The state is not set here, so the Active in the text is the record's
    // default.
    member.LastUpdate = AtMilliseconds(1500);
    EXPECT_EQ(Printed(member),
              "MemberData[SessionId=abc, ScreenName=Member, Role=Audience, Streams=, State=Active, "
              "LastUpdate=1970-01-01T00:00:01.500000Z (=1500ms)]");

    api::protocol::MemberData twoStreams = Record("Member", 0);
    // The value 4 has no printable name, and the printer leaves the text empty instead of failing.
    twoStreams.Role = static_cast<MemberRole>(4);
    EXPECT_NE(Printed(twoStreams)
                  .find("Role=, Streams=StreamData[Type=User, Uri=kovra://example.com/one, "
                        "AudioState=TrackEnabled, VideoState=TrackEnabled], StreamData[Type=Audio"),
              std::string::npos);

    api::protocol::MemberUpdateData update;
    update.SessionId = "abc";
    // A time before the epoch: -1500 microseconds is 1.5 ms before midnight, hence
    // 23:59:59.998500. The millisecond count drops the fraction towards zero and shows -1, not -2.
    update.LastUpdate = Time(std::chrono::microseconds(-1500));
    EXPECT_EQ(Printed(update),
              "MemberUpdateData[SessionId=abc, ScreenName=N/A, Role=N/A, UpdateStreams=0, Streams=, State=N/A, "
              "LastUpdate=1969-12-31T23:59:59.998500Z (=-1ms)]");
    update.UpdateStreams = true;
    EXPECT_NE(Printed(update).find(", UpdateStreams=1, "), std::string::npos);
}

// The value after a key that contains "token" is masked, whatever its case and whether it stands
// in the query or the fragment. Masking stops at the next "&", so "b=2" stays readable, and a key
// such as "tokenish" is masked too.
TEST(RoomRecordTest, StreamPrinterMasksTokenValues) {
    struct Case {
        const char* uri;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"kovra://example.com/one", "kovra://example.com/one"},
        {"kovra://example.com/one?streamToken=DIGEST:secret", "kovra://example.com/one?streamToken=***"},
        {"kovra://example.com/one?a=1&STREAMTOKEN=secret&b=2", "kovra://example.com/one?a=1&STREAMTOKEN=***&b=2"},
        {"kovra://example.com/one#token=secret", "kovra://example.com/one#token=***"},
        {"kovra://example.com/one?tokenish=secret", "kovra://example.com/one?tokenish=***"},
    };
    for (const auto& c : cases) {
        const api::protocol::StreamData stream{StreamType::Presentation, c.uri, TrackState::TrackEnabled,
                                               TrackState::TrackEnded};
        EXPECT_EQ(Printed(stream), std::string("StreamData[Type=Presentation, Uri=") + c.printed +
                                       ", AudioState=TrackEnabled, VideoState=TrackEnded]");
    }
    // As with roles, a type without a name prints as empty text.
    EXPECT_EQ(Printed(api::protocol::StreamData{static_cast<StreamType>(7), "", TrackState::TrackEnabled,
                                                TrackState::TrackEnabled}),
              "StreamData[Type=, Uri=, AudioState=TrackEnabled, VideoState=TrackEnabled]");
}

// The count gives the full number, 25, while the list stops after ten members, m0 to m9. This
// keeps the line for a large room short without hiding its size.
TEST(RoomRecordTest, EventPrinterCountsEveryMemberAndListsTen) {
    api::protocol::RoomEventData event;
    event.RoomId = "room";
    for (int i = 0; i < 25; ++i) {
        api::protocol::MemberData member = Record("Member", 0);
        member.SessionId = "m" + std::to_string(i);
        event.Members.push_back(member);
    }
    const std::string printed = Printed(event);
    EXPECT_NE(printed.find("Members#=25, Members=MemberData[SessionId=m0,"), std::string::npos);
    EXPECT_NE(printed.find("SessionId=m9,"), std::string::npos);
    // The comma ends the id, so the search matches exactly m10, the first member left out.
    EXPECT_EQ(printed.find("SessionId=m10,"), std::string::npos);
}

}  // namespace
}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
