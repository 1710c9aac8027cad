#include "Api/Protocol/ChatUtilities.h"
#include "Api/Protocol/RoomUtilities.h"

#include "SdkTest/ProtocolFixture.h"

#include "CommonTest/CapturingLogSink.h"

#include "chat.pb.h"
#include "mq.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace room = tavrin::room;
using tavrin::sdk::api::common::SystemTimePoint;
using tavrin::sdk::api::protocol::ChatMessageData;
using tavrin::sdk::api::protocol::ChatUserData;
using tavrin::sdk::api::protocol::ChatUtilities;
using tavrin::sdk::api::protocol::GetRoomParticipantInfoResponseData;
using tavrin::sdk::api::protocol::IProtocol;
using tavrin::sdk::api::protocol::JoinGetInfoRoomReponseData;
using tavrin::sdk::api::protocol::MemberData;
using tavrin::sdk::api::protocol::MemberUpdateData;
using tavrin::sdk::api::protocol::RequestStatus;
using tavrin::sdk::api::protocol::RoomConversationEventData;
using tavrin::sdk::api::protocol::RoomConversationOption;
using tavrin::sdk::api::protocol::RoomData;
using tavrin::sdk::api::protocol::RoomEventData;
using tavrin::sdk::api::protocol::RoomEventType;
using tavrin::sdk::api::protocol::RoomUtilities;
using tavrin::sdk::test::ProtocolFixture;
using tavrin::test::CapturingLogSink;

// What a room or chat callback received, its result written as text.
struct RoomOutcome {
    int calls = 0;
    RequestStatus status = RequestStatus::Ok;
    std::string text;
    std::string result;
};

template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string Describe(const std::string& text) {
    return text;
}
std::string Describe(const JoinGetInfoRoomReponseData& data) {
    std::ostringstream stream;
    stream << data;
    return stream.str();
}
std::string Describe(const boost::optional<RoomData>& room) {
    std::ostringstream stream;
    if (room) {
        stream << *room;
    } else {
        stream << "none";
    }
    return stream.str();
}
std::string Describe(const boost::optional<SystemTimePoint>& time) {
    return time ? std::to_string(time->time_since_epoch().count()) + "us" : "none";
}
std::string Describe(const std::vector<ChatMessageData>& messages) {
    std::string ids = "messages:";
    for (const auto& message : messages) {
        ids += " " + message.MessageId;
    }
    return ids;
}
std::string Describe(const GetRoomParticipantInfoResponseData& data) {
    std::vector<std::string> counts;
    for (const auto& entry : data.ParticipantCounts) {
        std::ostringstream stream;
        stream << entry.first << "=" << entry.second;
        counts.push_back(stream.str());
    }
    std::sort(counts.begin(), counts.end());
    std::string text = "counts:";
    for (const auto& count : counts) {
        text += " " + count;
    }
    return text;
}

// A callback of any of the room and chat kinds that records into the outcome.
struct Recorder {
    RoomOutcome* outcome;
    template <typename Result>
    void operator()(const RequestStatus& status, const std::string& text, const Result& result) const {
        ++outcome->calls;
        outcome->status = status;
        outcome->text = text;
        outcome->result = Describe(result);
    }
};

ChatMessageData Message(const std::string& id) {
    ChatUserData from;
    from.SessionId = std::string("session-1");
    from.ScreenName = "Ann";
    return ChatMessageData(id, SystemTimePoint(std::chrono::microseconds(1000)), SystemTimePoint(), std::move(from),
                           "hi", "text/plain");
}

RoomData Room(const char* name = "Room") {
    return RoomData(std::string("room-1"), boost::none, name, "", room::RoomType::MultiPartyChat, {}, boost::none,
                    boost::none);
}

MemberData Member(const std::string& sessionId) {
    MemberData member;
    member.SessionId = sessionId;
    member.ScreenName = "name-" + sessionId;
    member.Role = room::MemberRole::Moderator;
    return member;
}

class ProtocolRoomTest : public ProtocolFixture {
protected:
    // One operation of this family, sent with a recording callback.
    using Operation = std::function<void(IProtocol&, const Recorder&)>;

    static std::vector<std::pair<const char*, Operation>> SessionOperations() {
        const std::vector<std::string> none;
        return {
            {"chat.GetRoomInfo",
             [](IProtocol& p, const Recorder& r) { p.GetRoomInfo(std::string("r"), boost::none, r); }},
            {"chat.JoinRoom",
             [](IProtocol& p, const Recorder& r) { p.JoinRoom(boost::none, std::string("a"), Member("me"), {}, r); }},
            {"chat.LeaveRoom", [](IProtocol& p, const Recorder& r) { p.LeaveRoom("r", r); }},
            {"chat.CreateRoom", [](IProtocol& p, const Recorder& r) { p.CreateRoom(Room(), r); }},
            {"chat.DestroyRoom", [](IProtocol& p, const Recorder& r) { p.DestroyRoom("r", r); }},
            {"chat.UpdateRoom", [](IProtocol& p, const Recorder& r) { p.UpdateRoom(Room(), r); }},
            {"chat.UpdateMember",
             [](IProtocol& p, const Recorder& r) {
                 MemberUpdateData update;
                 update.SessionId = "me";
                 p.UpdateMember(update, std::string("r"), {}, r);
             }},
            {"chat.FetchRoomConversation",
             [](IProtocol& p, const Recorder& r) {
                 p.FetchRoomConversation("r", boost::none, boost::none, 10, {}, {}, r);
             }},
            {"chat.GetRoomParticipantInfo", [](IProtocol& p, const Recorder& r) { p.GetRoomParticipantInfo("r", r); }},
        };
    }

    template <typename Message>
    Message SentPayload(const char* typeName) {
        const auto request = LastRequest();
        EXPECT_EQ(request.type(), typeName);
        Message message;
        EXPECT_TRUE(message.ParseFromString(request.payload())) << typeName;
        return message;
    }

    // Requests still pending are failed when the protocol goes: it goes before the outcomes.
    void TearDown() override { protocol_.reset(); }

    RoomOutcome& NewRoomOutcome() { return roomOutcomes_.emplace_back(); }

    std::string Send(const Operation& operation, RoomOutcome* outcome) {
        operation(*protocol_, Recorder{outcome});
        return LastRequest().requestid();
    }

    std::deque<RoomOutcome> roomOutcomes_;
};

TEST_F(ProtocolRoomTest, WithoutASessionEveryRoomRequestIsRefusedBeforeAnyOtherCheck) {
    auto operations = SessionOperations();
    operations.emplace_back("join without room", [](IProtocol& p, const Recorder& r) {
        p.JoinRoom(boost::none, boost::none, Member("me"), {}, r);
    });
    operations.emplace_back("fetch without room", [](IProtocol& p, const Recorder& r) {
        p.FetchRoomConversation("", boost::none, boost::none, 1, {}, {}, r);
    });
    for (const auto& operation : operations) {
        RoomOutcome& outcome = NewRoomOutcome();
        operation.second(*protocol_, Recorder{&outcome});
        EXPECT_EQ(outcome.calls, 1) << operation.first;
        EXPECT_EQ(outcome.status, RequestStatus::Failed) << operation.first;
        EXPECT_EQ(outcome.text, "valid-session-required") << operation.first;
    }
    EXPECT_TRUE(socket_->Sent().empty());
}

TEST_F(ProtocolRoomTest, ArgumentRefusalsSendNothingAndUseNoRequestId) {
    ConnectAndAuthenticate();
    const size_t sentBefore = socket_->Sent().size();
    struct Case {
        const char* name;
        Operation operation;
        const char* expected;
        const char* expectedResult;
    };
    const Case cases[] = {
        {"room info without room", [](IProtocol& p, const Recorder& r) { p.GetRoomInfo(boost::none, boost::none, r); },
         "room-id-or-alias-required", "JoinGetInfoRoomReponseData[room=N/A, members=, self=N/A, options=]"},
        {"join without room",
         [](IProtocol& p, const Recorder& r) { p.JoinRoom(boost::none, boost::none, Member("me"), {}, r); },
         "room-id-or-alias-required", "JoinGetInfoRoomReponseData[room=N/A, members=, self=N/A, options=]"},
        {"participants without room", [](IProtocol& p, const Recorder& r) { p.GetRoomParticipantInfo("", r); },
         "valid-room-required", "counts:"},
        {"message without room", [](IProtocol& p, const Recorder& r) { p.SendMessageToRoom("", Message("m"), r); },
         "valid-room-required", ""},
        {"history without room",
         [](IProtocol& p, const Recorder& r) { p.FetchRoomConversation("", boost::none, boost::none, 1, {}, {}, r); },
         "valid-room-required", "messages:"},
        {"history batch beyond 32 bits",
         [](IProtocol& p, const Recorder& r) {
             p.FetchRoomConversation("r", boost::none, boost::none, 4294967296u, {}, {}, r);
         },
         "bad-request", "messages:"},
    };
    for (const auto& testCase : cases) {
        RoomOutcome& outcome = NewRoomOutcome();
        testCase.operation(*protocol_, Recorder{&outcome});
        EXPECT_EQ(outcome.calls, 1) << testCase.name;
        EXPECT_EQ(outcome.status, RequestStatus::Failed) << testCase.name;
        EXPECT_EQ(outcome.text, testCase.expected) << testCase.name;
        EXPECT_EQ(outcome.result, testCase.expectedResult) << testCase.name;
    }
    EXPECT_EQ(socket_->Sent().size(), sentBefore);
    // The authentication took id 0; the refusals took none.
    RoomOutcome& outcome = NewRoomOutcome();
    protocol_->LeaveRoom("r", Recorder{&outcome});
    EXPECT_EQ(LastRequest().requestid(), "1");
    protocol_->DestroyRoom("r", Recorder{&outcome});
    EXPECT_EQ(LastRequest().requestid(), "2");
}

TEST_F(ProtocolRoomTest, RoomRequestsCarryTheirFields) {
    ConnectAndAuthenticate();
    clock_->Advance(std::chrono::microseconds(999));  // 1600000000000999 us: sent as 1600000000000 ms
    RoomOutcome& outcome = NewRoomOutcome();
    const Recorder record{&outcome};

    protocol_->GetRoomInfo(std::string("room-1"), std::string("alias-1"), record);
    auto both = SentPayload<::chat::GetRoomInfo>("chat.GetRoomInfo");
    EXPECT_EQ(both.roomid(), "room-1");
    EXPECT_EQ(both.alias(), "alias-1");
    EXPECT_EQ(both.sessionid(), "session-1");
    protocol_->GetRoomInfo(boost::none, std::string("alias-1"), record);
    auto aliasOnly = SentPayload<::chat::GetRoomInfo>("chat.GetRoomInfo");
    EXPECT_FALSE(aliasOnly.has_roomid());
    EXPECT_TRUE(aliasOnly.has_alias() && aliasOnly.has_sessionid());
    EXPECT_FALSE(aliasOnly.has_extratext4() || aliasOnly.has_extratext5() || aliasOnly.extratexts6_size() > 0);

    protocol_->JoinRoom(std::string("room-1"), boost::none, Member("session-1"), {"first", "second"}, record);
    auto join = SentPayload<::chat::JoinRoom>("chat.JoinRoom");
    EXPECT_EQ(join.roomid(), "room-1");
    EXPECT_FALSE(join.has_alias());
    EXPECT_EQ(join.sessionid(), "session-1");
    EXPECT_EQ(join.member().screenname(), "name-session-1");
    EXPECT_EQ(join.member().role(), ::roomapi::Moderator);
    ASSERT_EQ(join.options_size(), 2);
    EXPECT_EQ(join.options(0), "first");
    EXPECT_EQ(join.options(1), "second");
    EXPECT_EQ(join.timestamp(), 1600000000000);

    protocol_->LeaveRoom("", record);
    auto leave = SentPayload<::chat::LeaveRoom>("chat.LeaveRoom");
    EXPECT_TRUE(leave.has_roomid());
    EXPECT_EQ(leave.roomid(), "");
    EXPECT_EQ(leave.sessionid(), "session-1");
    EXPECT_EQ(leave.timestamp(), 1600000000000);

    protocol_->CreateRoom(Room("New"), record);
    auto create = SentPayload<::chat::CreateRoom>("chat.CreateRoom");
    EXPECT_EQ(create.sessionid(), "session-1");
    EXPECT_EQ(create.room().name(), "New");
    EXPECT_EQ(create.room().type(), ::roomapi::MultiPartyChat);

    protocol_->DestroyRoom("room-1", record);
    EXPECT_EQ(LastRequest().type(), "chat.DestroyRoom");
    ::chat::DestroyRoom expectedDestroy;
    expectedDestroy.set_roomid("room-1");
    EXPECT_EQ(LastRequest().payload(), expectedDestroy.SerializeAsString());

    protocol_->UpdateRoom(Room("Renamed"), record);
    auto update = SentPayload<::chat::UpdateRoom>("chat.UpdateRoom");
    EXPECT_EQ(update.room().name(), "Renamed");
    EXPECT_EQ(update.timestamp(), 1600000000000);

    MemberUpdateData member;
    member.SessionId = "session-1";
    member.State = room::MemberState::Passive;
    protocol_->UpdateMember(member, boost::none, {"o"}, record);
    auto updateMember = SentPayload<::chat::UpdateMember>("chat.UpdateMember");
    EXPECT_FALSE(updateMember.has_roomid());
    EXPECT_TRUE(updateMember.has_sessionid() && updateMember.has_member() && updateMember.has_timestamp());
    EXPECT_EQ(updateMember.member().state(), ::roomapi::Passive);
    EXPECT_EQ(updateMember.options(0), "o");
    protocol_->UpdateMember(member, std::string("room-1"), {}, record);
    EXPECT_EQ(SentPayload<::chat::UpdateMember>("chat.UpdateMember").roomid(), "room-1");

    protocol_->GetRoomParticipantInfo("room-1", record);
    auto participants = SentPayload<::chat::GetRoomParticipantInfo>("chat.GetRoomParticipantInfo");
    EXPECT_EQ(participants.sessionid(), "session-1");
    EXPECT_EQ(participants.roomid(), "room-1");
    EXPECT_EQ(outcome.calls, 0);

    // Ids count up by one in decimal.
    const auto ids = socket_->Sent().size();
    EXPECT_EQ(SentRequest(ids - 1).requestid(), std::to_string(std::stoi(SentRequest(ids - 2).requestid()) + 1));
}

TEST_F(ProtocolRoomTest, ChatRequestsCarryTheirFields) {
    RoomOutcome& outcome = NewRoomOutcome();
    const Recorder record{&outcome};
    // A chat message names its sender itself, so it goes out without a session.
    protocol_->SendMessageToRoom("room-1", Message("m-1"), record);
    auto send = SentPayload<::chat::SendMessageToRoom>("chat.SendMessageToRoom");
    EXPECT_EQ(send.roomid(), "room-1");
    EXPECT_EQ(send.chatmessage().messageid(), "m-1");
    EXPECT_EQ(send.chatmessage().timestamp(), 1);
    EXPECT_EQ(outcome.calls, 0);

    ConnectAndAuthenticate();
    struct Case {
        boost::optional<std::string> after;
        boost::optional<std::string> before;
        uint64_t batchSize;
        std::vector<std::string> mimeTypes;
        std::vector<RoomConversationOption> options;
    };
    const Case cases[] = {
        {boost::none, boost::none, 4294967295u, {}, {}},
        {boost::none, std::string("m-9"), 0, {"text/plain", "image/png"}, {}},
        {std::string("m-1"),
         std::string("m-9"),
         50,
         {},
         {RoomConversationOption::Subscribe, RoomConversationOption::Subscribe}},
    };
    for (const auto& testCase : cases) {
        protocol_->FetchRoomConversation("room-1", testCase.after, testCase.before, testCase.batchSize,
                                         testCase.mimeTypes, testCase.options, record);
        auto fetch = SentPayload<::chat::FetchRoomConversation>("chat.FetchRoomConversation");
        EXPECT_EQ(fetch.sessionid(), "session-1");
        EXPECT_EQ(fetch.roomid(), "room-1");
        EXPECT_EQ(fetch.has_aftermessageid(), testCase.after.has_value());
        EXPECT_EQ(fetch.aftermessageid(), testCase.after.value_or(""));
        EXPECT_EQ(fetch.has_beforemessageid(), testCase.before.has_value());
        EXPECT_EQ(fetch.beforemessageid(), testCase.before.value_or(""));
        EXPECT_TRUE(fetch.has_batchsize());
        EXPECT_EQ(fetch.batchsize(), testCase.batchSize);
        EXPECT_EQ(std::vector<std::string>(fetch.mimetypes().begin(), fetch.mimetypes().end()), testCase.mimeTypes);
        ASSERT_EQ(fetch.options_size(), static_cast<int>(testCase.options.size()));
        for (int index = 0; index < fetch.options_size(); ++index) {
            EXPECT_EQ(fetch.options(index), ::chat::Subscribe);
        }
    }
    EXPECT_EQ(outcome.calls, 0);
}

TEST_F(ProtocolRoomTest, RepliesReachTheCallbackOfTheirRequest) {
    ConnectAndAuthenticate();
    ::roomapi::Member first = RoomUtilities::Convert(Member("first"));
    ::roomapi::Member second = RoomUtilities::Convert(Member("second"));
    ::chat::Room room = ChatUtilities::Convert(Room("Reply"));
    std::ostringstream roomText;
    roomText << ChatUtilities::Convert(room);

    struct Case {
        const char* name;
        Operation operation;
        std::function<void(std::string*)> reply;  // writes the payload; the type is the case's
        std::string type;
        RequestStatus status;
        std::string text;
        std::string result;
        const char* failureLine;
    };
    auto payload = [](auto message) { return [message](std::string* out) { *out = message.SerializeAsString(); }; };
    ::chat::CreateRoomResponse exists;
    exists.set_status("already-exists");
    *exists.mutable_room() = room;
    ::chat::CreateRoomResponse existsInOtherCase = exists;
    existsInOtherCase.set_status("Already-exists");
    ::chat::CreateRoomResponse createdWithoutRoom;
    createdWithoutRoom.set_status("ok");
    ::chat::CreateRoomResponse upperOk = createdWithoutRoom;
    upperOk.set_status("OK");
    ::chat::JoinRoomResponse joinRefused;
    joinRefused.set_status("not-found");
    *joinRefused.add_members() = first;
    *joinRefused.add_members() = second;
    *joinRefused.mutable_self() = first;
    ::chat::GetRoomInfoResponse info;
    info.set_status("ok");
    *info.mutable_room() = room;
    *info.add_members() = second;
    info.add_options("opt");
    ::chat::UpdateMemberResponse updated;
    updated.set_status("ok");
    updated.set_lastupdate(1609459200123);  // 2021-01-01T00:00:00.123Z
    ::chat::UpdateMemberResponse updatedWithoutTime;
    updatedWithoutTime.set_status("ok");
    ::chat::FetchRoomConversationResponse history;
    history.set_status("ok");
    history.set_extraflag3(false);
    history.set_extraflag4(true);
    for (const char* id : {"a", "b"}) {
        *history.add_chatmessages() = ChatUtilities::Convert(Message(id));
    }
    ::chat::FetchRoomConversationResponse historyRefused = history;
    historyRefused.set_status("unauthorized");
    *historyRefused.add_chatmessages() = ChatUtilities::Convert(Message("c"));
    ::chat::GetRoomParticipantInfoResponse counts;
    counts.set_status("ok");
    for (const auto& entry : {std::make_pair(::roomapi::Presenter, 5), std::make_pair(::roomapi::Presenter, 7),
                              std::make_pair(::roomapi::Audience, -3)}) {
        auto* count = counts.add_participantcounts();
        count->set_role(entry.first);
        count->set_count(entry.second);
    }
    ::chat::GetRoomParticipantInfoResponse countsRefused = counts;
    countsRefused.set_status("failed");
    ::chat::LeaveRoomResponse left;
    left.set_status("ok");
    ::chat::DestroyRoomResponse destroyRefused;
    destroyRefused.set_status("not-found");
    ::chat::UpdateRoomResponse updateRefused;
    updateRefused.set_status("conflict");
    ::chat::SendMessageToRoomResponse sendRefused;
    sendRefused.set_status("rate-limited");

    const auto create = [](IProtocol& p, const Recorder& r) { p.CreateRoom(Room(), r); };
    const auto fetch = [](IProtocol& p, const Recorder& r) {
        p.FetchRoomConversation("r", boost::none, boost::none, 10, {}, {}, r);
    };
    const auto participants = [](IProtocol& p, const Recorder& r) { p.GetRoomParticipantInfo("r", r); };
    const auto updateMember = [](IProtocol& p, const Recorder& r) {
        MemberUpdateData update;
        update.SessionId = "s";
        p.UpdateMember(update, boost::none, {}, r);
    };
    const std::string joinedRecord =
        "JoinGetInfoRoomReponseData[room=N/A, members=" + Printed(RoomUtilities::Convert(first)) + ", " +
        Printed(RoomUtilities::Convert(second)) + ", self=" + Printed(RoomUtilities::Convert(first)) + ", options=]";
    const Case cases[] = {
        {"created room that exists", create, payload(exists), "chat.CreateRoomResponse", RequestStatus::Ok,
         "already-exists", roomText.str(), nullptr},
        {"exists in other letter case", create, payload(existsInOtherCase), "chat.CreateRoomResponse",
         RequestStatus::Failed, "Already-exists", roomText.str(), "Failed to create room with status [Already-exists]"},
        {"created without room", create, payload(createdWithoutRoom), "chat.CreateRoomResponse", RequestStatus::Ok,
         "ok", "none", nullptr},
        {"upper-case ok", create, payload(upperOk), "chat.CreateRoomResponse", RequestStatus::Failed, "OK", "none",
         "Failed to create room with status [OK]"},
        {"join refused keeps its members",
         [](IProtocol& p, const Recorder& r) { p.JoinRoom(std::string("r"), boost::none, Member("me"), {}, r); },
         payload(joinRefused), "chat.JoinRoomResponse", RequestStatus::Failed, "not-found", joinedRecord,
         "Failed to join room with status [not-found]"},
        {"room info", [](IProtocol& p, const Recorder& r) { p.GetRoomInfo(std::string("r"), boost::none, r); },
         payload(info), "chat.GetRoomInfoResponse", RequestStatus::Ok, "ok",
         "JoinGetInfoRoomReponseData[room=" + roomText.str() + ", members=" + Printed(RoomUtilities::Convert(second)) +
             ", self=N/A, options=opt]",
         nullptr},
        {"member updated", updateMember, payload(updated), "chat.UpdateMemberResponse", RequestStatus::Ok, "ok",
         "1609459200123000us", nullptr},
        {"member updated without time", updateMember, payload(updatedWithoutTime), "chat.UpdateMemberResponse",
         RequestStatus::Ok, "ok", "none", nullptr},
        {"history", fetch, payload(history), "chat.FetchRoomConversationResponse", RequestStatus::Ok, "ok",
         "messages: a b", nullptr},
        {"history refused is empty", fetch, payload(historyRefused), "chat.FetchRoomConversationResponse",
         RequestStatus::Failed, "unauthorized",
         "messages:", "Failed to fetch room conversation with status [unauthorized]"},
        {"participants, the last count of a role wins", participants, payload(counts),
         "chat.GetRoomParticipantInfoResponse", RequestStatus::Ok, "ok", "counts: Audience=0 Presenter=7", nullptr},
        {"participants refused are empty", participants, payload(countsRefused), "chat.GetRoomParticipantInfoResponse",
         RequestStatus::Failed, "failed", "counts:", "Failed to get room participant info with status [failed]"},
        {"left", [](IProtocol& p, const Recorder& r) { p.LeaveRoom("r", r); }, payload(left), "chat.LeaveRoomResponse",
         RequestStatus::Ok, "ok", "ok", nullptr},
        {"destroy refused", [](IProtocol& p, const Recorder& r) { p.DestroyRoom("r", r); }, payload(destroyRefused),
         "chat.DestroyRoomResponse", RequestStatus::Failed, "not-found", "not-found",
         "Failed to destroy room with status [not-found]"},
        {"update refused", [](IProtocol& p, const Recorder& r) { p.UpdateRoom(Room(), r); }, payload(updateRefused),
         "chat.UpdateRoomResponse", RequestStatus::Failed, "conflict", "conflict",
         "Failed to update room with status [conflict]"},
        {"message refused", [](IProtocol& p, const Recorder& r) { p.SendMessageToRoom("r", Message("m"), r); },
         payload(sendRefused), "chat.SendMessageToRoomResponse", RequestStatus::Failed, "rate-limited", "rate-limited",
         "Failed to send message to room with status [rate-limited]"},
    };
    for (const auto& testCase : cases) {
        CapturingLogSink log;
        RoomOutcome& outcome = NewRoomOutcome();
        const std::string requestId = Send(testCase.operation, &outcome);
        std::string bytes;
        testCase.reply(&bytes);
        Reply(requestId, testCase.type, bytes);
        EXPECT_EQ(outcome.calls, 1) << testCase.name;
        EXPECT_EQ(outcome.status, testCase.status) << testCase.name;
        EXPECT_EQ(outcome.text, testCase.text) << testCase.name;
        EXPECT_EQ(outcome.result, testCase.result) << testCase.name;
        bool failureLogged = false;
        for (const auto& line : log.Lines()) {
            failureLogged = failureLogged || line.message.find("Failed to") != std::string::npos;
            if (testCase.failureLine != nullptr && line.message == testCase.failureLine) {
                EXPECT_EQ(line.level, static_cast<int>(tavrin::logging::LogLevel::Warn)) << testCase.name;
            }
        }
        EXPECT_EQ(failureLogged, testCase.failureLine != nullptr) << testCase.name;
        if (testCase.failureLine != nullptr) {
            EXPECT_TRUE(log.Contains(testCase.failureLine)) << testCase.name;
        }
    }
}

TEST_F(ProtocolRoomTest, AFailedMemberUpdateIsLoggedAtInfoWithItsTime) {
    ConnectAndAuthenticate();
    CapturingLogSink log;
    RoomOutcome& outcome = NewRoomOutcome();
    MemberUpdateData update;
    update.SessionId = "s";
    protocol_->UpdateMember(update, boost::none, {}, Recorder{&outcome});
    ::chat::UpdateMemberResponse refused;
    refused.set_status("conflict");
    refused.set_lastupdate(1500);
    Reply(LastRequest().requestid(), refused);
    EXPECT_EQ(outcome.status, RequestStatus::Failed);
    EXPECT_EQ(outcome.result, "1500000us");
    const auto lines = log.Lines();
    const auto line = std::find_if(lines.begin(), lines.end(), [](const CapturingLogSink::Line& candidate) {
        return candidate.message == "Failed to update member with status [conflict]";
    });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(line->level, static_cast<int>(tavrin::logging::LogLevel::Info));
}

TEST_F(ProtocolRoomTest, ErrorsAndUndecodableRepliesFailEveryRoomCallback) {
    ConnectAndAuthenticate();
    // A history reply without its two required flags, and a join reply whose member lacks its role.
    ::chat::FetchRoomConversationResponse incompleteHistory;
    incompleteHistory.set_status("ok");
    ::chat::JoinRoomResponse incompleteJoin;
    incompleteJoin.set_status("ok");
    incompleteJoin.add_members()->set_sessionid("s");
    const std::pair<std::string, std::string> incomplete[] = {
        {"chat.FetchRoomConversationResponse", incompleteHistory.SerializePartialAsString()},
        {"chat.JoinRoomResponse", incompleteJoin.SerializePartialAsString()},
    };
    for (const auto& operation : SessionOperations()) {
        for (const bool asError : {true, false}) {
            RoomOutcome& outcome = NewRoomOutcome();
            const std::string requestId = Send(operation.second, &outcome);
            if (asError) {
                ::mq::Error error;
                error.set_reason("internal-error");
                Reply(requestId, error);
            } else {
                const std::string type = std::string(operation.first) + "Response";
                const auto known = std::find_if(std::begin(incomplete), std::end(incomplete),
                                                [&type](const auto& entry) { return entry.first == type; });
                Reply(requestId, type, known != std::end(incomplete) ? known->second : std::string("\xff\x01", 2));
            }
            EXPECT_EQ(outcome.calls, 1) << operation.first << asError;
            EXPECT_EQ(outcome.status, RequestStatus::Failed) << operation.first;
            EXPECT_EQ(outcome.text, asError ? "internal-error" : "unsupported") << operation.first;
        }
    }
}

TEST_F(ProtocolRoomTest, SendFailureAndTimeoutReachTheRoomCallbacks) {
    ConnectAndAuthenticate();
    CapturingLogSink log;
    socket_->sendSucceeds = false;
    for (const auto& operation : SessionOperations()) {
        RoomOutcome& outcome = NewRoomOutcome();
        operation.second(*protocol_, Recorder{&outcome});
        EXPECT_EQ(outcome.calls, 1) << operation.first;
        EXPECT_EQ(outcome.text, "send-failed") << operation.first;
        EXPECT_TRUE(log.Contains(std::string("Failed to send ") + operation.first)) << operation.first;
    }
    socket_->sendSucceeds = true;
    RoomOutcome& late = NewRoomOutcome();
    const std::string requestId = Send(SessionOperations()[0].second, &late);
    dispatcher_->Advance(std::chrono::seconds(61));
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(late.text, "timeout");
    // A reply that comes after the deadline finds nobody.
    ::chat::GetRoomInfoResponse info;
    info.set_status("ok");
    Reply(requestId, info);
    EXPECT_EQ(late.calls, 1);
    EXPECT_TRUE(log.Contains("Missing get room info callback"));
}

TEST_F(ProtocolRoomTest, PushedRoomEventsReachTheListenersThatStillWantThem) {
    ConnectAndAuthenticate();
    std::vector<RoomEventData> kept;
    int goneCalls = 0;
    auto keep = protocol_->RegisterRoomEventHandler([&](const IProtocol& source, const RoomEventData& data) {
        EXPECT_EQ(&source, protocol_.get());
        kept.push_back(data);
        return true;
    });
    auto gone = protocol_->RegisterRoomEventHandler([&](const IProtocol&, const RoomEventData&) {
        ++goneCalls;
        return false;
    });
    ::chat::RoomEvent event;
    event.set_roomid("room-1");
    event.set_eventtype(::chat::MemberJoined);
    *event.add_members() = RoomUtilities::Convert(Member("joiner"));
    event.set_timestamp(10);
    Reply("", event);
    Reply("", event);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].EventType, RoomEventType::MemberJoined);
    EXPECT_EQ(kept[0].Members.at(0).SessionId, "joiner");
    EXPECT_EQ(goneCalls, 1);

    // An event type the backend does not define leaves the required field absent: the event is dropped.
    ::chat::RoomEvent unknownType = event;
    unknownType.clear_eventtype();
    std::string bytes = unknownType.SerializePartialAsString();
    bytes += std::string("\x18\x09", 2);
    Reply("", "chat.RoomEvent", bytes);
    EXPECT_EQ(kept.size(), 2u);

    std::vector<RoomConversationEventData> conversations;
    auto chat =
        protocol_->RegisterRoomConversationEventHandler([&](const IProtocol&, const RoomConversationEventData& data) {
            conversations.push_back(data);
            return true;
        });
    ::chat::RoomConversationEvent conversation;
    conversation.set_roomid("room-1");
    conversation.set_eventtype(::chat::Message);
    *conversation.add_chatmessages() = ChatUtilities::Convert(Message("m-1"));
    Reply("", conversation);
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations[0].ChatMessages.at(0).MessageId, "m-1");
    // A pushed event answers no pending request, even one with its id: the request stays pending for its reply.
    RoomOutcome& pending = NewRoomOutcome();
    const std::string requestId = Send(SessionOperations()[0].second, &pending);
    Reply(requestId, conversation);
    Reply(requestId, event);
    EXPECT_EQ(conversations.size(), 2u);
    EXPECT_EQ(pending.calls, 0);
    ::chat::GetRoomInfoResponse info;
    info.set_status("ok");
    Reply(requestId, info);
    EXPECT_EQ(pending.calls, 1);
    EXPECT_EQ(pending.status, RequestStatus::Ok);
}

// Each listener owns the event it receives: one that takes the members away leaves the others theirs, and
// a listener registered from inside a delivery first hears the next event.
TEST_F(ProtocolRoomTest, EveryRoomEventListenerReceivesTheWholeEventOfItsOwn) {
    ConnectAndAuthenticate();
    ::chat::RoomEvent event;
    event.set_roomid("room-1");
    event.set_eventtype(::chat::MemberUpdated);
    *event.add_members() = RoomUtilities::Convert(Member("first"));
    *event.add_members() = RoomUtilities::Convert(Member("second"));
    event.set_timestamp(10);
    for (const int listeners : {1, 2, 3}) {
        SCOPED_TRACE(listeners);
        std::vector<std::vector<std::string>> received(listeners);
        std::vector<std::unique_ptr<tavrin::disposable::IDisposable>> registrations;
        std::unique_ptr<tavrin::disposable::IDisposable> late;
        int lateCalls = 0;
        for (int index = 0; index < listeners; ++index) {
            registrations.push_back(
                protocol_->RegisterRoomEventHandler([&, index](const IProtocol&, RoomEventData data) {
                    const std::vector<MemberData> taken = std::move(data.Members);
                    for (const auto& member : taken) {
                        received[index].push_back(member.SessionId);
                    }
                    if (index == 0 && !late) {
                        late = protocol_->RegisterRoomEventHandler([&](const IProtocol&, const RoomEventData&) {
                            ++lateCalls;
                            return true;
                        });
                    }
                    return true;
                }));
        }
        Reply("", event);
        for (const auto& members : received) {
            EXPECT_EQ(members, (std::vector<std::string>{"first", "second"}));
        }
        EXPECT_EQ(lateCalls, 0);
        Reply("", event);
        EXPECT_EQ(lateCalls, 1);
        EXPECT_EQ(received[0].size(), 4u);
    }
}

}  // namespace
