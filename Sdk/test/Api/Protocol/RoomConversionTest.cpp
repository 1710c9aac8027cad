#include "Api/Protocol/ChatUtilities.h"
#include "Api/Protocol/JoinGetInfoRoomReponseData.h"
#include "Api/Protocol/RoomUtilities.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FailureOf.h"

#include "Common/System/TavrinException.h"

#include <boost/optional/optional_io.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

namespace {

namespace room = tavrin::room;
using tavrin::sdk::api::common::SystemTimePoint;
using tavrin::sdk::api::protocol::ChatMessageData;
using tavrin::sdk::api::protocol::ChatUserData;
using tavrin::sdk::api::protocol::ChatUtilities;
using tavrin::sdk::api::protocol::JoinGetInfoRoomReponseData;
using tavrin::sdk::api::protocol::MemberData;
using tavrin::sdk::api::protocol::MemberUpdateData;
using tavrin::sdk::api::protocol::RoomConversationEventData;
using tavrin::sdk::api::protocol::RoomConversationEventType;
using tavrin::sdk::api::protocol::RoomConversationOption;
using tavrin::sdk::api::protocol::RoomData;
using tavrin::sdk::api::protocol::RoomEventData;
using tavrin::sdk::api::protocol::RoomEventType;
using tavrin::sdk::api::protocol::RoomUtilities;
using tavrin::sdk::api::protocol::StreamData;

SystemTimePoint AtMicroseconds(int64_t microseconds) {
    return SystemTimePoint(std::chrono::microseconds(microseconds));
}

using tavrin::test::FailureOf;

template <typename T>
std::string RoomConversionPrinted(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Every number of the enumeration maps to the same number both ways; the first number past it fails both
// ways with the given texts.
template <typename Sdk, typename Wire>
void ExpectOneToOne(int32_t count, const std::string& sdkFailure, const std::string& wireFailure) {
    for (int32_t number = 0; number < count; ++number) {
        EXPECT_EQ(static_cast<int32_t>(RoomUtilities::Convert(static_cast<Sdk>(number))), number) << sdkFailure;
        EXPECT_EQ(static_cast<int32_t>(RoomUtilities::Convert(static_cast<Wire>(number))), number) << wireFailure;
    }
    EXPECT_NE(FailureOf([count] { RoomUtilities::Convert(static_cast<Sdk>(count)); }).find(sdkFailure),
              std::string::npos)
        << sdkFailure;
    EXPECT_NE(FailureOf([count] { RoomUtilities::Convert(static_cast<Wire>(count)); }).find(wireFailure),
              std::string::npos)
        << wireFailure;
}

TEST(RoomUtilitiesTest, EnumerationsKeepTheirNumbersAndRefuseAnyOther) {
    tavrin::test::CapturingLogSink log;
    // The SDK's printers write nothing for a number outside their table.
    ExpectOneToOne<room::StreamType, ::roomapi::StreamType>(3, "Unable to convert StreamType []",
                                                            "Unable to convert Protobuf StreamType [3]");
    ExpectOneToOne<room::TrackState, ::roomapi::TrackState>(3, "Unable to convert TrackState []",
                                                            "Unable to convert Protobuf TrackState [3]");
    ExpectOneToOne<room::MemberRole, ::roomapi::MemberRole>(4, "Unable to convert MemberRole []",
                                                            "Unable to convert Protobuf MemberRole [4]");
    ExpectOneToOne<room::MemberState, ::roomapi::MemberState>(5, "Unable to convert MemberState []",
                                                              "Unable to convert Protobuf MemberState [5]");
    ExpectOneToOne<room::RoomType, ::roomapi::RoomType>(5, "Unable to convert RoomType []",
                                                        "Unable to convert Protobuf RoomType [5]");
    EXPECT_EQ(RoomUtilities::Convert(room::MemberRole::Audience), ::roomapi::Audience);
    EXPECT_EQ(RoomUtilities::Convert(::roomapi::Moderator), room::MemberRole::Moderator);
    EXPECT_TRUE(log.Contains("Unable to convert Protobuf RoomType [5]"));
}

MemberData TwoStreamMember() {
    MemberData member;
    member.SessionId = "session-a";
    member.ScreenName = "";
    member.Role = room::MemberRole::Presenter;
    member.Streams = {
        {room::StreamType::Presentation, "tavrin://one", room::TrackState::TrackDisabled, room::TrackState::TrackEnded},
        {room::StreamType::Audio, "", room::TrackState::TrackEnabled, room::TrackState::TrackDisabled}};
    member.State = room::MemberState::HandRaised;
    member.LastUpdate = AtMicroseconds(1234567891);
    return member;
}

TEST(RoomUtilitiesTest, MemberGoesOutWithEveryFieldAndComesBackWithWholeMilliseconds) {
    const ::roomapi::Member wire = RoomUtilities::Convert(TwoStreamMember());
    EXPECT_TRUE(wire.has_sessionid() && wire.has_screenname() && wire.has_role() && wire.has_state() &&
                wire.has_lastupdate());
    EXPECT_EQ(wire.screenname(), "");
    EXPECT_EQ(wire.role(), ::roomapi::Presenter);
    EXPECT_EQ(wire.state(), ::roomapi::HandRaised);
    EXPECT_EQ(wire.lastupdate(), 1234567);
    ASSERT_EQ(wire.streams_size(), 2);
    EXPECT_EQ(wire.streams(0).type(), ::roomapi::Presentation);
    EXPECT_EQ(wire.streams(0).uri(), "tavrin://one");
    EXPECT_EQ(wire.streams(0).audiostate(), ::roomapi::TrackDisabled);
    EXPECT_EQ(wire.streams(0).videostate(), ::roomapi::TrackEnded);
    EXPECT_TRUE(wire.streams(1).has_uri());
    EXPECT_TRUE(wire.IsInitialized());

    const MemberData back = RoomUtilities::Convert(wire);
    EXPECT_EQ(back.SessionId, "session-a");
    EXPECT_EQ(back.Role, room::MemberRole::Presenter);
    EXPECT_EQ(back.State, room::MemberState::HandRaised);
    EXPECT_EQ(back.LastUpdate, AtMicroseconds(1234567000));
    ASSERT_EQ(back.Streams.size(), 2u);
    EXPECT_EQ(back.Streams[0].Uri, "tavrin://one");
    EXPECT_EQ(back.Streams[0].VideoState, room::TrackState::TrackEnded);
    EXPECT_EQ(back.Streams[1].Type, room::StreamType::Audio);
    EXPECT_EQ(back.Streams[1].VideoState, room::TrackState::TrackDisabled);

    const MemberData empty = RoomUtilities::Convert(::roomapi::Member());
    EXPECT_EQ(empty.SessionId, "");
    EXPECT_EQ(empty.Role, room::MemberRole::Participant);
    EXPECT_EQ(empty.State, room::MemberState::Active);
    EXPECT_TRUE(empty.Streams.empty());
    EXPECT_EQ(empty.LastUpdate, AtMicroseconds(0));
}

TEST(RoomUtilitiesTest, MillisecondsTruncateOutgoingAndHoldAtTheEndsIncoming) {
    struct Case {
        int64_t microseconds;
        int64_t milliseconds;
    };
    const Case outgoing[] = {{1234567891, 1234567}, {1700000000123456, 1700000000123}, {-1500, -1}, {999, 0}};
    for (const auto& testCase : outgoing) {
        EXPECT_EQ(RoomUtilities::ToMilliseconds(AtMicroseconds(testCase.microseconds)), testCase.milliseconds);
    }
    const Case incoming[] = {{1500000, 1500}, {-1500000, -1500}, {0, 0}};
    for (const auto& testCase : incoming) {
        EXPECT_EQ(RoomUtilities::FromMilliseconds(testCase.milliseconds), AtMicroseconds(testCase.microseconds));
    }
    // A backend count that microseconds cannot hold does not wrap around.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    EXPECT_GT(RoomUtilities::FromMilliseconds(kMax), AtMicroseconds(kMax - 1000));
    EXPECT_LT(RoomUtilities::FromMilliseconds(std::numeric_limits<int64_t>::min()), AtMicroseconds(-kMax + 1000));
}

ChatMessageData Message(const boost::optional<std::string>& senderSession, const std::string& mimeType) {
    ChatUserData from;
    from.SessionId = senderSession;
    from.ScreenName = "Ann";
    from.Role = room::MemberRole::Audience;
    from.LastUpdate = AtMicroseconds(42000999);
    return ChatMessageData("m-1", AtMicroseconds(1700000000123456), AtMicroseconds(5000), std::move(from), "hello",
                           mimeType);
}

TEST(ChatUtilitiesTest, ChatMessageGoesOutWithEveryFieldAndTheSenderSessionOnlyWhenKnown) {
    struct Case {
        boost::optional<std::string> senderSession;
        std::string mimeType;
    };
    const Case cases[] = {{std::string("s-1"), "text/plain"}, {boost::none, ""}, {std::string(), "text/markdown"}};
    for (const auto& testCase : cases) {
        const ::chat::ChatMessage wire = ChatUtilities::Convert(Message(testCase.senderSession, testCase.mimeType));
        EXPECT_TRUE(wire.IsInitialized());
        EXPECT_EQ(wire.messageid(), "m-1");
        EXPECT_EQ(wire.timestamp(), 1700000000123);
        EXPECT_EQ(wire.deletedtimestamp(), 5);
        EXPECT_EQ(wire.message(), "hello");
        EXPECT_TRUE(wire.has_mimetype());
        EXPECT_EQ(wire.mimetype(), testCase.mimeType);
        EXPECT_EQ(wire.from().has_sessionid(), testCase.senderSession.has_value());
        EXPECT_EQ(wire.from().sessionid(), testCase.senderSession.value_or(""));
        EXPECT_EQ(wire.from().screenname(), "Ann");
        EXPECT_EQ(wire.from().role(), ::roomapi::Audience);
        EXPECT_EQ(wire.from().lastupdate(), 42000);
    }
}

TEST(ChatUtilitiesTest, ChatMessageComesBackWithPresenceOfTheSenderSessionAndTheDefaultMimeType) {
    ::chat::ChatMessage wire;
    wire.set_messageid("m-2");
    wire.set_timestamp(1500);
    wire.set_deletedtimestamp(0);
    wire.set_message("hi");
    wire.mutable_from()->set_screenname("Bob");
    wire.mutable_from()->set_role(::roomapi::Moderator);
    wire.mutable_from()->set_lastupdate(7);

    ChatMessageData data = ChatUtilities::Convert(wire);
    EXPECT_EQ(data.MessageId, "m-2");
    EXPECT_EQ(data.Timestamp, AtMicroseconds(1500000));
    EXPECT_EQ(data.DeletedTimestamp, AtMicroseconds(0));
    EXPECT_EQ(data.Message, "hi");
    EXPECT_EQ(data.MimeType, "text/plain");
    EXPECT_FALSE(data.From.SessionId);
    EXPECT_EQ(data.From.ScreenName, "Bob");
    EXPECT_EQ(data.From.Role, room::MemberRole::Moderator);
    EXPECT_EQ(data.From.LastUpdate, AtMicroseconds(7000));

    wire.mutable_from()->set_sessionid("");
    wire.set_mimetype("");
    data = ChatUtilities::Convert(wire);
    ASSERT_TRUE(data.From.SessionId);
    EXPECT_EQ(*data.From.SessionId, "");
    EXPECT_EQ(data.MimeType, "");
}

TEST(ChatUtilitiesTest, RoomSendsItsOptionalFieldsOnlyWhenSetAndReadsThemBackByPresence) {
    const RoomData bare(boost::none, boost::none, "", "", room::RoomType::TownHall, {}, boost::none, boost::none);
    const ::chat::Room bareWire = ChatUtilities::Convert(bare);
    EXPECT_FALSE(bareWire.has_roomid() || bareWire.has_alias() || bareWire.has_bridgeid() || bareWire.has_pin());
    EXPECT_TRUE(bareWire.has_name() && bareWire.has_description() && bareWire.has_type());
    EXPECT_EQ(bareWire.options_size(), 0);
    EXPECT_TRUE(bareWire.IsInitialized());

    const RoomData full(std::string("r-1"), std::string("lobby"), "Lobby", "Everyone", room::RoomType::Channel,
                        {"a", "b"}, std::string("bridge"), std::string("1234"));
    const ::chat::Room fullWire = ChatUtilities::Convert(full);
    EXPECT_EQ(fullWire.roomid(), "r-1");
    EXPECT_EQ(fullWire.alias(), "lobby");
    EXPECT_EQ(fullWire.type(), ::roomapi::Channel);
    ASSERT_EQ(fullWire.options_size(), 2);
    EXPECT_EQ(fullWire.options(1), "b");
    EXPECT_EQ(fullWire.bridgeid(), "bridge");
    EXPECT_EQ(fullWire.pin(), "1234");

    for (const auto* wire : {&bareWire, &fullWire}) {
        const RoomData back = ChatUtilities::Convert(*wire);
        EXPECT_EQ(back.GetRoomId().has_value(), wire->has_roomid());
        EXPECT_EQ(back.GetAlias().has_value(), wire->has_alias());
        EXPECT_EQ(back.GetBridgeId().has_value(), wire->has_bridgeid());
        EXPECT_EQ(back.GetPin().has_value(), wire->has_pin());
        EXPECT_EQ(back.GetName(), wire->name());
        EXPECT_EQ(static_cast<int>(back.GetType()), static_cast<int>(wire->type()));
        EXPECT_EQ(back.GetOptions(), std::vector<std::string>(wire->options().begin(), wire->options().end()));
    }
    ::chat::Room emptyId = bareWire;
    emptyId.set_roomid("");
    EXPECT_EQ(ChatUtilities::Convert(emptyId).GetRoomId(), std::string());
}

TEST(ChatUtilitiesTest, RoomPrinterWritesNotAvailableForAbsentFieldsAndNeverThePin) {
    const RoomData room(boost::none, boost::none, "Hall", "", room::RoomType::TownHall, {"x", "y"}, boost::none,
                        boost::none);
    EXPECT_EQ(RoomConversionPrinted(room),
              "RoomData[RoomId=N/A, Alias=N/A, Name=Hall, Description=, Type=TownHall, Options=x, y, BridgeId=N/A, "
              "PIN=N/A]");
    const RoomData locked(std::string("r"), boost::none, "Hall", "d", room::RoomType::DirectChat, {}, boost::none,
                          std::string("secret-pin-77"));
    const std::string printed = RoomConversionPrinted(locked);
    EXPECT_NE(printed.find(", PIN=***]"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("secret-pin-77"), std::string::npos) << printed;
}

TEST(ChatUtilitiesTest, MemberUpdateSendsStreamsOnlyWhenAskedAndOptionalFieldsOnlyWhenSet) {
    struct Case {
        const char* name;
        bool updateStreams;
        size_t streams;
        bool withOptionals;
        int expectedStreams;
    };
    const Case cases[] = {
        {"streams not updated", false, 2, false, 0},
        {"no streams any more", true, 0, false, 0},
        {"two streams and every field", true, 2, true, 2},
    };
    for (const auto& testCase : cases) {
        MemberUpdateData update;
        update.SessionId = "s";
        update.UpdateStreams = testCase.updateStreams;
        update.Streams.assign(testCase.streams, StreamData{room::StreamType::User, "u", room::TrackState::TrackEnabled,
                                                           room::TrackState::TrackEnabled});
        if (testCase.withOptionals) {
            update.ScreenName = std::string();
            update.Role = room::MemberRole::Audience;
            update.State = room::MemberState::Offline;
        }
        update.LastUpdate = AtMicroseconds(3000500);
        const ::chat::MemberUpdate wire = ChatUtilities::Convert(update);
        EXPECT_TRUE(wire.IsInitialized()) << testCase.name;
        EXPECT_EQ(wire.sessionid(), "s") << testCase.name;
        EXPECT_TRUE(wire.has_updatestreams()) << testCase.name;
        EXPECT_EQ(wire.updatestreams(), testCase.updateStreams) << testCase.name;
        EXPECT_EQ(wire.streams_size(), testCase.expectedStreams) << testCase.name;
        EXPECT_EQ(wire.lastupdate(), 3000) << testCase.name;
        EXPECT_EQ(wire.has_screenname(), testCase.withOptionals) << testCase.name;
        EXPECT_EQ(wire.has_role(), testCase.withOptionals) << testCase.name;
        EXPECT_EQ(wire.has_state(), testCase.withOptionals) << testCase.name;
        if (testCase.withOptionals) {
            EXPECT_EQ(wire.role(), ::roomapi::Audience);
            EXPECT_EQ(wire.state(), ::roomapi::Offline);
        }
    }
}

::roomapi::Member WireMember(const std::string& sessionId) {
    MemberData member;
    member.SessionId = sessionId;
    member.ScreenName = "name-" + sessionId;
    return RoomUtilities::Convert(member);
}

TEST(ChatUtilitiesTest, RoomEventKeepsMembersInOrderAndItsRoomOnlyWhenSent) {
    ::chat::RoomEvent event;
    event.set_roomid("r-9");
    event.set_eventtype(::chat::Ended);
    *event.add_members() = WireMember("first");
    *event.add_members() = WireMember("second");
    event.add_options("o");
    event.set_timestamp(2500);

    RoomEventData data = ChatUtilities::Convert(event);
    EXPECT_EQ(data.SessionId, "");
    EXPECT_EQ(data.RoomId, "r-9");
    EXPECT_EQ(data.EventType, RoomEventType::Ended);
    ASSERT_EQ(data.Members.size(), 2u);
    EXPECT_EQ(data.Members[0].SessionId, "first");
    EXPECT_EQ(data.Members[1].ScreenName, "name-second");
    EXPECT_FALSE(data.Room);
    EXPECT_EQ(data.Options, std::vector<std::string>{"o"});
    EXPECT_EQ(data.Timestamp, AtMicroseconds(2500000));

    event.set_sessionid("s-1");
    event.set_eventtype(::chat::MemberUpdated);
    *event.mutable_room() =
        ChatUtilities::Convert(RoomData(std::string("r-9"), boost::none, "Nine", "", room::RoomType::ModeratedChat, {},
                                        boost::none, std::string("pin")));
    data = ChatUtilities::Convert(event);
    EXPECT_EQ(data.SessionId, "s-1");
    EXPECT_EQ(data.EventType, RoomEventType::MemberUpdated);
    ASSERT_TRUE(data.Room);
    EXPECT_EQ(data.Room->GetName(), "Nine");
    const std::string printed = RoomConversionPrinted(data);
    EXPECT_EQ(printed.rfind("RoomEventData[SessionId=s-1, RoomId=r-9, EventType=MemberUpdated, Members#=2, Members="
                            "MemberData[SessionId=first, ",
                            0),
              0u)
        << printed;
    EXPECT_NE(printed.find(", Options=o, Timestamp=1970-01-01T00:00:02.500000Z]"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("pin,"), std::string::npos) << printed;
}

TEST(ChatUtilitiesTest, ConversationEventKeepsItsMessagesInOrder) {
    ::chat::RoomConversationEvent event;
    event.set_roomid("r-1");
    event.set_eventtype(::chat::Message);
    for (const char* id : {"a", "b", "c"}) {
        auto message = ChatUtilities::Convert(Message(std::string("s"), "text/plain"));
        message.set_messageid(id);
        *event.add_chatmessages() = message;
    }
    const RoomConversationEventData data = ChatUtilities::Convert(event);
    EXPECT_EQ(data.EventType, RoomConversationEventType::Message);
    EXPECT_EQ(data.RoomId, "r-1");
    EXPECT_EQ(data.SessionId, "");
    ASSERT_EQ(data.ChatMessages.size(), 3u);
    EXPECT_EQ(data.ChatMessages[0].MessageId, "a");
    EXPECT_EQ(data.ChatMessages[2].MessageId, "c");
    EXPECT_EQ(RoomConversionPrinted(data),
              "RoomConversationEventData[SessionId=, RoomId=r-1, EventType=Message, #ChatMessages=3]");
}

TEST(ChatUtilitiesTest, OnlyTheSubscribeOptionConverts) {
    tavrin::test::CapturingLogSink log;
    EXPECT_EQ(ChatUtilities::Convert(RoomConversationOption::Subscribe), ::chat::Subscribe);
    EXPECT_NE(FailureOf([] { ChatUtilities::Convert(static_cast<RoomConversationOption>(3)); })
                  .find("Unable to convert RoomConversationOption [[Unknown "
                        "tavrin::sdk::api::protocol::RoomConversationOption=3]]"),
              std::string::npos);
}

TEST(RoomRecordPrinterTest, MembersAndJoinResultsPrintTheirFieldsInOrder) {
    MemberData member;
    member.SessionId = "abc";
    member.ScreenName = "Member";
    member.Role = room::MemberRole::Audience;
    member.LastUpdate = AtMicroseconds(1500000);
    EXPECT_EQ(RoomConversionPrinted(member),
              "MemberData[SessionId=abc, ScreenName=Member, Role=Audience, Streams=, State=Active, "
              "LastUpdate=1970-01-01T00:00:01.500000Z (=1500ms)]");
    member.Role = static_cast<room::MemberRole>(4);
    member.Streams = TwoStreamMember().Streams;
    const std::string printed = RoomConversionPrinted(member);
    EXPECT_NE(printed.find("Role=, Streams=StreamData[Type=Presentation, Uri=tavrin://one, AudioState=TrackDisabled, "
                           "VideoState=TrackEnded], StreamData[Type=Audio, Uri=, AudioState=TrackEnabled, "
                           "VideoState=TrackDisabled], State=Active"),
              std::string::npos)
        << printed;

    EXPECT_EQ(RoomConversionPrinted(JoinGetInfoRoomReponseData()),
              "JoinGetInfoRoomReponseData[room=N/A, members=, self=N/A, options=]");
    MemberData self;
    self.SessionId = "me";
    const JoinGetInfoRoomReponseData joined(
        RoomData(std::string("r"), boost::none, "n", "d", room::RoomType::DirectChat, {}, boost::none, boost::none),
        {member, member}, MemberData(self), {"p", "q"});
    const std::string joinedText = RoomConversionPrinted(joined);
    EXPECT_EQ(joinedText.rfind("JoinGetInfoRoomReponseData[room=RoomData[RoomId=r, ", 0), 0u) << joinedText;
    EXPECT_NE(joinedText.find("(=1500ms)], MemberData[SessionId=abc"), std::string::npos) << joinedText;
    EXPECT_NE(joinedText.find(", self=MemberData[SessionId=me, "), std::string::npos) << joinedText;
    EXPECT_NE(joinedText.find("(=0ms)], options=p, q]"), std::string::npos) << joinedText;
}

}  // namespace
