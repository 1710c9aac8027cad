/*
 * Drives the room request handlers directly in memory, without sockets or a broker. A test wraps a
 * chat message in an mq request and hands it to the handlers with the connection it is said to
 * come from. It then checks the two outputs: the frame that answers the caller, and the pushes
 * meant for sessions. The state left behind is read through Inspect. Times and ids returned by one
 * call are fed into the next, so the order of calls within a test matters. Knobs, which make the
 * backend misbehave on purpose, are set midway through some tests and stay set until replaced.
 */
#include "ChatHistory.h"
#include "RoomHandlers.h"

#include "chat.pb.h"
#include "mq.pb.h"
#include "roomapi.pb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

using Connection = RoomHandlers::Connection;
using Push = RoomHandlers::Push;

// The type name doubles as the routing key: a chat::JoinRoom goes out as "chat.JoinRoom", the same
// spelling the knobs use in their type lists. The default id "7" matches the default that Parse
// expects back, so a test that changes one must change the other.
mq::Request RoomRequest(const google::protobuf::MessageLite& message, const std::string& id = "7") {
    mq::Request request;
    request.set_requestid(id);
    request.set_type(message.GetTypeName());
    // Partial: some cases leave out fields the message requires.
    request.set_payload(message.SerializePartialAsString());
    return request;
}

// The session id and the time are only what a client claims; a join overwrites both. That is why
// the tests can pass an empty session id here, or a time as old as 5, and still get a sound
// record.
roomapi::Member Member(const std::string& sessionId, const std::string& screenName,
                       roomapi::MemberRole role = roomapi::Participant, int64_t lastUpdate = 1000) {
    roomapi::Member member;
    member.set_sessionid(sessionId);
    member.set_screenname(screenName);
    member.set_role(role);
    member.set_state(roomapi::Active);
    member.set_lastupdate(lastUpdate);
    return member;
}

// The empty description is set on purpose: a required field counts as present once it is set, even
// to an empty string. The alias, by contrast, is left unset when empty, so that rooms made without
// one do not all share the alias "".
chat::Room Room(const std::string& name, const std::string& alias = "") {
    chat::Room room;
    room.set_name(name);
    room.set_description("");
    room.set_type(roomapi::MultiPartyChat);
    if (!alias.empty()) {
        room.set_alias(alias);
    }
    return room;
}

// The payloads of one type pushed to one session, in order.
template <typename Event>
std::vector<Event> Pushed(const std::vector<Push>& pushes, const std::string& sessionId) {
    // All the frames are parsed before the filter is applied, so a malformed push fails the test
    // even when it is addressed to another session or has another type.
    std::vector<Event> events;
    for (const auto& push : pushes) {
        mq::Response response;
        EXPECT_TRUE(response.ParseFromString(push.frame));
        // The type is compared by the message's full name, so room events and conversation events
        // pushed to the same session can be read separately.
        if (push.sessionId != sessionId || response.type() != Event().GetTypeName()) {
            continue;
        }
        Event event;
        EXPECT_TRUE(event.ParseFromString(response.payload()));
        events.push_back(event);
    }
    return events;
}

// GoogleTest builds a new fixture for each test, so the tests start with no rooms, no members and
// no knobs set, and may run in any order.
class RoomHandlersTest : public ::testing::Test {
protected:
    // A reply that is an answer of the given type, parsed; fails the test for anything else.
    template <typename Answer>
    static Answer Parse(const std::string& frame, const std::string& id = "7") {
        // These checks are EXPECT and not ASSERT because ASSERT returns from a void function only,
        // and this one returns a value. After a failure the caller therefore goes on with a
        // default answer, whose status is empty.
        mq::Response response;
        EXPECT_TRUE(response.ParseFromString(frame));
        EXPECT_EQ(response.requestid(), id);
        EXPECT_EQ(response.type(), Answer().GetTypeName());
        Answer answer;
        EXPECT_TRUE(answer.ParseFromString(response.payload()));
        return answer;
    }

    // The pushes of the caller's vector are replaced, not added to. A test that passes the same
    // vector to two calls sees those of the second call only.
    template <typename Answer>
    Answer Call(const Connection& connection, const google::protobuf::MessageLite& message,
                std::vector<Push>* pushes = nullptr, const FaultKnobs& knobs = FaultKnobs()) {
        const auto reply = rooms_.Handle(connection, RoomRequest(message), knobs);
        if (pushes != nullptr) {
            *pushes = reply.pushes;
        }
        return Parse<Answer>(reply.frame);
    }

    // Returns the id the backend chose, whatever id the room carried. The creator does not become
    // a member; tests that need her in the room call Join afterwards.
    std::string Create(const Connection& connection, const chat::Room& room) {
        chat::CreateRoom message;
        message.set_sessionid(connection.sessionId);
        *message.mutable_room() = room;
        const auto created = Call<chat::CreateRoomResponse>(connection, message);
        EXPECT_EQ(created.status(), "ok");
        return created.room().roomid();
    }

    // The session id comes from the connection given here, which need not be the one the message
    // is later sent over. Passing different connections to this and to Call is how the tests
    // provoke "unauthorized".
    static chat::JoinRoom JoinMessage(const Connection& connection, const std::string& roomId,
                                      const roomapi::Member& member) {
        chat::JoinRoom message;
        message.set_roomid(roomId);
        message.set_sessionid(connection.sessionId);
        *message.mutable_member() = member;
        message.set_timestamp(1000);
        return message;
    }

    // The member goes out with an empty session id, which leaves it to the backend to fill in the
    // connection's own. The whole answer is returned, since many tests need the time in its self
    // record for a later update.
    chat::JoinRoomResponse Join(const Connection& connection, const std::string& roomId, const std::string& screenName,
                                std::vector<Push>* pushes = nullptr) {
        return Call<chat::JoinRoomResponse>(connection, JoinMessage(connection, roomId, Member("", screenName)),
                                            pushes);
    }

    // The member's last update is the time of the record the client believes is stored, and
    // decides between acceptance and conflict. Screen name, role and state are left unset, so a
    // test sets just the fields it means to change, and streams stay out of the update until a
    // test turns UpdateStreams on.
    static chat::UpdateMember UpdateMessage(const Connection& connection, const std::string& roomId,
                                            int64_t lastUpdate) {
        chat::UpdateMember message;
        message.set_sessionid(connection.sessionId);
        message.set_roomid(roomId);
        message.set_timestamp(lastUpdate);
        auto* member = message.mutable_member();
        member->set_sessionid(connection.sessionId);
        member->set_lastupdate(lastUpdate);
        member->set_updatestreams(false);
        return message;
    }

    // The message id, the time and the sender's session are filled with values the backend has to
    // replace: an empty id, the time 1 and a session nobody in these tests uses. If one of them
    // came back in a pushed message, the client's word would have been taken over.
    static chat::SendMessageToRoom Say(const std::string& roomId, const std::string& text,
                                       const std::string& mimeType = "text/plain") {
        chat::SendMessageToRoom message;
        message.set_roomid(roomId);
        auto* posted = message.mutable_chatmessage();
        posted->set_messageid("");
        posted->set_timestamp(1);
        auto* from = posted->mutable_from();
        from->set_sessionid("someone-else");
        from->set_screenname("Ann");
        from->set_role(roomapi::Participant);
        from->set_lastupdate(1);
        posted->set_message(text);
        posted->set_deletedtimestamp(0);
        posted->set_mimetype(mimeType);
        return message;
    }

    // Small limits, so that the tests reach them in a few steps: three rooms, three members in a
    // room and four messages of history in a room. Tests that fill a room or the history count on
    // these numbers.
    RoomHandlers rooms_{RoomHandlers::Settings{3, 3, 4}};
    // Three sessions are just enough to fill a room. Tests that need one more, or a connection
    // without a session, make it on the spot.
    const Connection ann_{"session-1"};
    const Connection bob_{"session-2"};
    const Connection cid_{"session-3"};
};

// Creating is idempotent by alias and by id: the second caller gets "already-exists" together with
// the room as first stored, and the name it sent is dropped.
TEST_F(RoomHandlersTest, CreateRoomGivesANewIdAndASecondCreateOfTheAliasGetsTheStoredRoom) {
    auto room = Room("Lobby", "lobby");
    room.set_pin("4711");
    // A client may name an id, but one that matches no stored room is not adopted; the room gets
    // an id of the backend's own making, starting with "room-".
    room.set_roomid("chosen-by-client");
    const auto roomId = Create(ann_, room);
    EXPECT_EQ(roomId.compare(0, 5, "room-"), 0) << roomId;

    chat::CreateRoom again;
    again.set_sessionid(bob_.sessionId);
    *again.mutable_room() = Room("Other name", "lobby");
    const auto existing = Call<chat::CreateRoomResponse>(bob_, again);
    EXPECT_EQ(existing.status(), "already-exists");
    EXPECT_EQ(existing.room().roomid(), roomId);
    EXPECT_EQ(existing.room().name(), "Lobby");
    // The PIN comes back to Bob too, although Ann created the room, so the answer holds the full
    // stored description.
    EXPECT_EQ(existing.room().pin(), "4711");

    // By its id too.
    *again.mutable_room() = Room("By id");
    // This room has no alias, so only the id can lead to the match.
    again.mutable_room()->set_roomid(roomId);
    EXPECT_EQ(Call<chat::CreateRoomResponse>(bob_, again).status(), "already-exists");
}

// Two separate refusals. The session check compares the message's session id with the
// connection's, and the capacity check counts stored rooms.
TEST_F(RoomHandlersTest, CreateRoomIsRefusedToAnotherSessionAndBeyondTheCapacity) {
    chat::CreateRoom message;
    message.set_sessionid(bob_.sessionId);
    *message.mutable_room() = Room("Room");
    EXPECT_EQ(Call<chat::CreateRoomResponse>(ann_, message).status(), "unauthorized");
    // A connection without a session matches no session id in a message, so it is refused as well.
    EXPECT_EQ(Call<chat::CreateRoomResponse>(Connection{}, message).status(), "unauthorized");
    // All three creates must succeed, which also shows that the two refused ones above took up no
    // place.
    for (int index = 0; index < 3; ++index) {
        Create(ann_, Room("Room " + std::to_string(index)));
    }
    message.set_sessionid(ann_.sessionId);
    const auto full = Call<chat::CreateRoomResponse>(ann_, message);
    EXPECT_EQ(full.status(), "capacity");
    // A refusal leaves the room out altogether instead of sending an empty one, so a client can
    // tell by the field's presence.
    EXPECT_FALSE(full.has_room());
}

// The id is looked up first, and the alias counts only when no id is given: with a good id and the
// alias "nothing" the room is still found.
TEST_F(RoomHandlersTest, GetRoomInfoFindsTheRoomByIdOrAliasWithItsMembers) {
    const auto roomId = Create(ann_, Room("Lobby", "lobby"));
    Join(ann_, roomId, "Ann");
    const struct {
        const char* name;
        const char* roomId;
        const char* alias;
        const char* status;
    } cases[] = {
        {"by id", roomId.c_str(), nullptr, "ok"},
        {"by alias", nullptr, "lobby", "ok"},
        {"id wins over alias", roomId.c_str(), "nothing", "ok"},
        {"unknown id", "room-99", nullptr, "not-found"},
        {"unknown alias", nullptr, "attic", "not-found"},
        {"neither", nullptr, nullptr, "not-found"},
    };
    for (const auto& testCase : cases) {
        chat::GetRoomInfo message;
        // A null pointer leaves the field unset, which is not the same request as an empty string
        // in it; the last case depends on neither field being present.
        if (testCase.roomId != nullptr) {
            message.set_roomid(testCase.roomId);
        }
        if (testCase.alias != nullptr) {
            message.set_alias(testCase.alias);
        }
        const auto info = Call<chat::GetRoomInfoResponse>(ann_, message);
        EXPECT_EQ(info.status(), testCase.status) << testCase.name;
        // The branch follows the status received, not the one expected. A wrong status has already
        // failed above, and the checks that fit the answer still run without reading a room that
        // is not there.
        if (info.status() == "ok") {
            EXPECT_EQ(info.room().roomid(), roomId) << testCase.name;
            ASSERT_EQ(info.members_size(), 1) << testCase.name;
            EXPECT_EQ(info.members(0).screenname(), "Ann") << testCase.name;
        } else {
            EXPECT_FALSE(info.has_room()) << testCase.name;
        }
    }
}

// Covers what a joiner may choose (role, screen name, options) and what it may not (session id and
// time), then who hears of it. The joiner learns the state from its answer and gets no event; the
// others get the event with just the new member in it.
TEST_F(RoomHandlersTest, JoinAnswersRoomMembersOptionsAndSelfAndTellsTheOtherMembers) {
    const auto roomId = Create(ann_, Room("Lobby", "lobby"));
    Join(ann_, roomId, "Ann");

    // The member claims another session and the very old time 5. Neither may survive in the self
    // record checked below.
    auto message = JoinMessage(bob_, "", Member("forged-session", "Bob", roomapi::Presenter, 5));
    // JoinMessage has set the room id, if only to an empty string, so the field must be cleared
    // for the request to be one by alias alone.
    message.clear_roomid();
    message.set_alias("lobby");
    message.add_options("first");
    message.add_options("second");
    std::vector<Push> pushes;
    const auto joined = Call<chat::JoinRoomResponse>(bob_, message, &pushes);
    ASSERT_EQ(joined.status(), "ok");
    EXPECT_EQ(joined.room().roomid(), roomId);
    ASSERT_EQ(joined.members_size(), 2);
    // Members are listed in the order they joined, and the joiner is already among them. Several
    // tests rely on this order when they read members(0) or members(1).
    EXPECT_EQ(joined.members(0).sessionid(), ann_.sessionId);
    EXPECT_EQ(joined.members(1).sessionid(), bob_.sessionId);
    EXPECT_EQ(std::vector<std::string>(joined.options().begin(), joined.options().end()),
              (std::vector<std::string>{"first", "second"}));
    // The joiner is recorded under its own session, with a time the backend sets.
    EXPECT_EQ(joined.self().sessionid(), bob_.sessionId);
    EXPECT_EQ(joined.self().role(), roomapi::Presenter);
    EXPECT_GT(joined.self().lastupdate(), 5);

    const auto toAnn = Pushed<chat::RoomEvent>(pushes, ann_.sessionId);
    ASSERT_EQ(toAnn.size(), 1u);
    EXPECT_EQ(toAnn[0].eventtype(), chat::MemberJoined);
    EXPECT_EQ(toAnn[0].roomid(), roomId);
    ASSERT_EQ(toAnn[0].members_size(), 1);
    EXPECT_EQ(toAnn[0].members(0).screenname(), "Bob");
    EXPECT_TRUE(Pushed<chat::RoomEvent>(pushes, bob_.sessionId).empty());

    // Joining again replaces the record and tells the others of the change.
    Join(bob_, roomId, "Robert", &pushes);
    const auto changed = Pushed<chat::RoomEvent>(pushes, ann_.sessionId);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].eventtype(), chat::MemberUpdated);
    // Still two: a second join of the same session is keyed to its existing record, so it cannot
    // fill up the room.
    EXPECT_EQ(rooms_.Inspect(roomId)->members_size(), 2);
}

// The three refusals have different causes: no such room, a message naming another session than
// its connection, and no free place.
TEST_F(RoomHandlersTest, JoinIsRefusedForAnUnknownRoomAnotherSessionAndAFullRoom) {
    const auto roomId = Create(ann_, Room("Lobby"));
    EXPECT_EQ(Join(ann_, "room-99", "Ann").status(), "not-found");
    // Ann's connection carries a message made for Bob. The room exists and has space, so the
    // mismatch of sessions is the only reason left for a refusal.
    EXPECT_EQ(Call<chat::JoinRoomResponse>(ann_, JoinMessage(bob_, roomId, Member("", "Bob"))).status(),
              "unauthorized");
    Join(ann_, roomId, "Ann");
    Join(bob_, roomId, "Bob");
    Join(cid_, roomId, "Cid");
    // A fourth session in a room limited to three. The session must be new, since a member joining
    // again would replace its own record instead of needing a place.
    const auto full = Join(Connection{"session-4"}, roomId, "Dee");
    EXPECT_EQ(full.status(), "capacity");
    // The refused joiner is told nothing about who is in the room.
    EXPECT_EQ(full.members_size(), 0);
    EXPECT_EQ(rooms_.Inspect(roomId)->members_size(), 3);
}

// A member can go in two ways: by its own request, which names one room, or by the end of its
// session, which is handled through Leave and takes it out of the rooms it is still in. The
// remaining members get the same MemberLeft event either way.
TEST_F(RoomHandlersTest, LeavingAndAClosedSessionTellTheRemainingMembers) {
    const auto first = Create(ann_, Room("First"));
    const auto second = Create(ann_, Room("Second"));
    for (const auto& roomId : {first, second}) {
        Join(ann_, roomId, "Ann");
        Join(bob_, roomId, "Bob");
    }
    chat::LeaveRoom leave;
    leave.set_roomid(first);
    leave.set_sessionid(bob_.sessionId);
    leave.set_timestamp(1);
    std::vector<Push> pushes;
    EXPECT_EQ(Call<chat::LeaveRoomResponse>(bob_, leave, &pushes).status(), "ok");
    auto toAnn = Pushed<chat::RoomEvent>(pushes, ann_.sessionId);
    ASSERT_EQ(toAnn.size(), 1u);
    EXPECT_EQ(toAnn[0].eventtype(), chat::MemberLeft);
    EXPECT_EQ(toAnn[0].members(0).sessionid(), bob_.sessionId);
    // Leaving is not idempotent: the room still exists, but Bob's record in it is gone, so the
    // second request finds nothing to remove.
    EXPECT_EQ(Call<chat::LeaveRoomResponse>(bob_, leave).status(), "not-found");

    // A closed session leaves every room it is still in.
    pushes = rooms_.Leave(ann_.sessionId);
    const auto toBob = Pushed<chat::RoomEvent>(pushes, bob_.sessionId);
    // Ann leaves two rooms here, yet Bob gets one event, because he left the first room above and
    // only members who remain are told.
    ASSERT_EQ(toBob.size(), 1u);
    EXPECT_EQ(toBob[0].roomid(), second);
    EXPECT_EQ(toBob[0].eventtype(), chat::MemberLeft);
    // The first room is empty now but can still be inspected: losing its last member does not
    // destroy a room.
    EXPECT_EQ(rooms_.Inspect(first)->members_size(), 0);
    EXPECT_EQ(rooms_.Inspect(second)->members_size(), 1);
}

// Unlike a join, an update and a destroy are pushed to the caller as well, if she is a member. The
// test also follows the alias, which must move along with the room's description and must not be
// taken from another room.
TEST_F(RoomHandlersTest, DestroyPushesEndedToEveryMemberAndUpdatePushesTheNewDescription) {
    const auto roomId = Create(ann_, Room("Lobby", "lobby"));
    const auto other = Create(ann_, Room("Attic", "attic"));
    Join(ann_, roomId, "Ann");
    Join(bob_, roomId, "Bob");

    chat::UpdateRoom update;
    update.set_sessionid(ann_.sessionId);
    *update.mutable_room() = Room("Big lobby", "hall");
    // The update finds its room by this id. The alias cannot serve, since it is one of the things
    // being changed.
    update.mutable_room()->set_roomid(roomId);
    update.set_timestamp(1);
    std::vector<Push> pushes;
    EXPECT_EQ(Call<chat::UpdateRoomResponse>(ann_, update, &pushes).status(), "ok");
    for (const auto* session : {&ann_, &bob_}) {
        const auto events = Pushed<chat::RoomEvent>(pushes, session->sessionId);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].eventtype(), chat::Updated);
        EXPECT_EQ(events[0].room().name(), "Big lobby");
    }
    // The new alias must lead to the room and the old one must not. If an update changed only the
    // description and not the lookup by alias, one of these two requests would fail.
    chat::GetRoomInfo byAlias;
    byAlias.set_alias("hall");
    EXPECT_EQ(Call<chat::GetRoomInfoResponse>(ann_, byAlias).room().roomid(), roomId);
    byAlias.set_alias("lobby");
    EXPECT_EQ(Call<chat::GetRoomInfoResponse>(ann_, byAlias).status(), "not-found");
    // Another room's alias is not taken over.
    update.mutable_room()->set_alias("attic");
    EXPECT_EQ(Call<chat::UpdateRoomResponse>(ann_, update).status(), "already-exists");
    // The refused update changed nothing: the alias is still the one from the accepted update.
    EXPECT_EQ(rooms_.Inspect(roomId)->room().alias(), "hall");
    // The message still asks for the taken alias "attic", yet the answer is "not-found", so the
    // room is looked up before the alias is checked.
    update.mutable_room()->set_roomid("room-99");
    EXPECT_EQ(Call<chat::UpdateRoomResponse>(ann_, update).status(), "not-found");

    // No session id is set, and it is Bob who sends it although Ann created the room: destroying
    // is not tied to the creator.
    chat::DestroyRoom destroy;
    destroy.set_roomid(roomId);
    EXPECT_EQ(Call<chat::DestroyRoomResponse>(bob_, destroy, &pushes).status(), "ok");
    for (const auto* session : {&ann_, &bob_}) {
        const auto events = Pushed<chat::RoomEvent>(pushes, session->sessionId);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].eventtype(), chat::Ended);
        EXPECT_EQ(events[0].roomid(), roomId);
    }
    // Inspect gives an empty optional for a room that is gone, and the other room is checked as
    // well, so that a destroy which cleared too much would show.
    EXPECT_FALSE(rooms_.Inspect(roomId));
    EXPECT_TRUE(rooms_.Inspect(other));
    EXPECT_EQ(Call<chat::DestroyRoomResponse>(bob_, destroy).status(), "not-found");
}

// Optimistic locking: an update names the time of the record it was made on, and one older than
// the stored time is refused with the stored time in the answer. The client can then retry with
// that time, as this test does.
TEST_F(RoomHandlersTest, AnUpdateMadeOnAnOlderRecordConflictsAndIsAcceptedWithTheNewerTime) {
    const auto roomId = Create(ann_, Room("Lobby"));
    const auto joined = Join(ann_, roomId, "Ann");
    Join(bob_, roomId, "Bob");
    // Bob's join in between does not touch Ann's record, so the time from her own join answer is
    // still the stored one. Times are kept per member, not per room.
    const int64_t stored = joined.self().lastupdate();

    // One less than the stored time is the closest value that must conflict; the stored time
    // itself is accepted further down.
    auto message = UpdateMessage(ann_, roomId, stored - 1);
    message.mutable_member()->set_screenname("Annie");
    const auto conflict = Call<chat::UpdateMemberResponse>(ann_, message);
    EXPECT_EQ(conflict.status(), "conflict");
    EXPECT_EQ(conflict.lastupdate(), stored);
    EXPECT_EQ(rooms_.Inspect(roomId)->members(0).screenname(), "Ann");

    message.mutable_member()->set_lastupdate(conflict.lastupdate());
    std::vector<Push> pushes;
    const auto accepted = Call<chat::UpdateMemberResponse>(ann_, message, &pushes);
    EXPECT_EQ(accepted.status(), "ok");
    // Strictly greater, even if both steps fall within the same millisecond. Were the new time
    // allowed to equal the old one, a second update made on the old record would pass unnoticed.
    EXPECT_GT(accepted.lastupdate(), stored);
    // The member is copied, not bound by reference, so it does not depend on how long the result
    // of Inspect lives.
    const auto member = rooms_.Inspect(roomId)->members(0);
    EXPECT_EQ(member.screenname(), "Annie");
    EXPECT_EQ(member.lastupdate(), accepted.lastupdate());
    // Ann made the change and still gets the event, just as Bob does.
    for (const auto* session : {&ann_, &bob_}) {
        const auto events = Pushed<chat::RoomEvent>(pushes, session->sessionId);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].eventtype(), chat::MemberUpdated);
        EXPECT_EQ(events[0].members(0).screenname(), "Annie");
    }
    // The same time again is older than the one the accepted update stored.
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(ann_, message).status(), "conflict");
}

// The streams in a member are ignored while UpdateStreams is false and replace the stored list as
// a whole when it is true. The flag is what lets an empty list mean "no streams" instead of
// "nothing said about streams".
TEST_F(RoomHandlersTest, StreamsChangeOnlyWithUpdateStreamsAndKeepTheirUrisAsGiven) {
    const auto roomId = Create(ann_, Room("Lobby"));
    auto lastUpdate = Join(ann_, roomId, "Ann").self().lastupdate();
    // The URI holds a query with several parameters and a colon inside a value, so any parsing,
    // escaping or shortening on the way would change it.
    const std::string uri = "kovra://example.com/stream-7?streamToken=DIGEST:abc&capabilities=hd";

    auto message = UpdateMessage(ann_, roomId, lastUpdate);
    auto* stream = message.mutable_member()->add_streams();
    stream->set_type(roomapi::Presentation);
    stream->set_uri(uri);
    stream->set_audiostate(roomapi::TrackDisabled);
    stream->set_videostate(roomapi::TrackEnabled);
    message.mutable_member()->set_role(roomapi::Presenter);
    lastUpdate = Call<chat::UpdateMemberResponse>(ann_, message).lastupdate();
    // Not part of the update: the role is, the stream is not.
    EXPECT_EQ(rooms_.Inspect(roomId)->members(0).streams_size(), 0);
    // The role went through in the same update whose stream was left out, so the update was
    // accepted and not dropped as a whole.
    EXPECT_EQ(rooms_.Inspect(roomId)->members(0).role(), roomapi::Presenter);

    message.mutable_member()->set_updatestreams(true);
    // Each accepted update stores a newer time, so the next one has to carry the time from the
    // last answer or it would end in a conflict.
    message.mutable_member()->set_lastupdate(lastUpdate);
    lastUpdate = Call<chat::UpdateMemberResponse>(ann_, message).lastupdate();
    auto member = rooms_.Inspect(roomId)->members(0);
    ASSERT_EQ(member.streams_size(), 1);
    EXPECT_EQ(member.streams(0).uri(), uri);
    EXPECT_EQ(member.streams(0).type(), roomapi::Presentation);
    EXPECT_EQ(member.streams(0).audiostate(), roomapi::TrackDisabled);

    // An empty list with UpdateStreams says the member has no streams.
    message.mutable_member()->clear_streams();
    message.mutable_member()->set_lastupdate(lastUpdate);
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(ann_, message).status(), "ok");
    EXPECT_EQ(rooms_.Inspect(roomId)->members(0).streams_size(), 0);
}

// Without a room id one request changes the member in all its rooms. The refusals that follow each
// break one condition and keep the others met.
TEST_F(RoomHandlersTest, UpdateMemberWithoutARoomIdUpdatesEveryRoomOfTheMemberAndIsRefusedOtherwise) {
    const auto first = Create(ann_, Room("First"));
    const auto second = Create(ann_, Room("Second"));
    Join(ann_, first, "Ann");
    // The time comes from the later of the two joins, so it is not older than the record in either
    // room, and one value passes the conflict check in both.
    const auto lastUpdate = Join(ann_, second, "Ann").self().lastupdate();
    auto message = UpdateMessage(ann_, "", lastUpdate);
    // UpdateMessage has set the room id to an empty string; clearing the field makes it absent,
    // which is what asks for all the rooms.
    message.clear_roomid();
    message.mutable_member()->set_state(roomapi::HandRaised);
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(ann_, message).status(), "ok");
    EXPECT_EQ(rooms_.Inspect(first)->members(0).state(), roomapi::HandRaised);
    EXPECT_EQ(rooms_.Inspect(second)->members(0).state(), roomapi::HandRaised);

    // Another session's member, a room the member is not in, a session in no room.
    auto other = UpdateMessage(ann_, first, lastUpdate + 10000);
    // The message's own session is still Ann's and matches the connection; only the member inside
    // is Bob's. The time was put 10000 ahead so that a conflict cannot be the cause of the
    // refusal.
    other.mutable_member()->set_sessionid(bob_.sessionId);
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(ann_, other).status(), "unauthorized");
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(bob_, UpdateMessage(bob_, first, lastUpdate)).status(), "not-found");
    auto nowhere = UpdateMessage(bob_, "", lastUpdate);
    nowhere.clear_roomid();
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(bob_, nowhere).status(), "not-found");
}

// Ann is the one presenter and Bob and Cid are the audience, so two entries are expected, with the
// counts 1 and 2. Roles nobody holds are left out instead of being listed with a zero.
TEST_F(RoomHandlersTest, ParticipantInfoCountsTheMembersByRole) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Call<chat::JoinRoomResponse>(ann_, JoinMessage(ann_, roomId, Member("", "Ann", roomapi::Presenter)));
    Call<chat::JoinRoomResponse>(bob_, JoinMessage(bob_, roomId, Member("", "Bob", roomapi::Audience)));
    Call<chat::JoinRoomResponse>(cid_, JoinMessage(cid_, roomId, Member("", "Cid", roomapi::Audience)));
    chat::GetRoomParticipantInfo message;
    message.set_roomid(roomId);
    const auto info = Call<chat::GetRoomParticipantInfoResponse>(ann_, message);
    ASSERT_EQ(info.status(), "ok");
    ASSERT_EQ(info.participantcounts_size(), 2);
    EXPECT_EQ(info.participantcounts(0).role(), roomapi::Presenter);
    EXPECT_EQ(info.participantcounts(0).count(), 1);
    EXPECT_EQ(info.participantcounts(1).role(), roomapi::Audience);
    EXPECT_EQ(info.participantcounts(1).count(), 2);
    message.set_roomid("room-99");
    EXPECT_EQ(Call<chat::GetRoomParticipantInfoResponse>(ann_, message).status(), "not-found");
}

// Each case lacks something a valid request needs, and the answer must be an mq::Error instead of
// the usual answer type. Nothing may be pushed or stored on the way, so the room's bytes are
// compared before and after.
TEST_F(RoomHandlersTest, AMalformedRequestAnswersUnsupportedAndLeavesEveryTableAsItWas) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Join(ann_, roomId, "Ann");
    // The serialized room is kept so that a change in any of its members or fields shows, without
    // naming them one by one.
    const auto before = rooms_.Inspect(roomId)->SerializeAsString();
    chat::JoinRoom withoutMember;
    withoutMember.set_roomid(roomId);
    withoutMember.set_sessionid(bob_.sessionId);
    withoutMember.set_timestamp(1);
    chat::CreateRoom withoutName;
    withoutName.set_sessionid(ann_.sessionId);
    withoutName.mutable_room()->set_description("");
    withoutName.mutable_room()->set_type(roomapi::TownHall);
    chat::UpdateMember withoutLastUpdate = UpdateMessage(ann_, roomId, 1);
    withoutLastUpdate.mutable_member()->clear_lastupdate();
    // Left as constructed: the missing room id is the whole fault. It must not be taken as an
    // empty id, which would give "not-found" instead.
    chat::DestroyRoom destroyWithoutId;
    chat::SendMessageToRoom withoutSender = Say(roomId, "hi");
    withoutSender.mutable_chatmessage()->mutable_from()->clear_screenname();
    chat::FetchRoomConversation withoutBatch;
    withoutBatch.set_sessionid(ann_.sessionId);
    withoutBatch.set_roomid(roomId);
    const struct {
        const char* name;
        mq::Request request;
    } cases[] = {
        {"join without member", RoomRequest(withoutMember)},
        {"create without name", RoomRequest(withoutName)},
        {"update without last update", RoomRequest(withoutLastUpdate)},
        {"destroy without room id", RoomRequest(destroyWithoutId)},
        {"message without screen name", RoomRequest(withoutSender)},
        {"fetch without batch size", RoomRequest(withoutBatch)},
        {"bytes that are no message",
         [] {
             // Built by hand, since no message serializes to such bytes. In the protobuf wire
             // format a set high bit means that the number goes on in the next byte, so three
             // bytes of 0xFF end in the middle of a field's tag. The length is given explicitly.
             mq::Request request;
             request.set_requestid("7");
             request.set_type("chat.LeaveRoom");
             request.set_payload(std::string("\xff\xff\xff", 3));
             return request;
         }()},
        {"unknown chat type",
         [] {
             // The empty payload is no fault in itself, so it is the type name alone that leads to
             // the refusal.
             mq::Request request;
             request.set_requestid("7");
             request.set_type("chat.KickEveryone");
             request.set_payload("");
             return request;
         }()},
    };
    // Bob sends them all, even those that name Ann's session. The answer is still "unsupported"
    // and not "unauthorized", so completeness is checked before the session.
    for (const auto& testCase : cases) {
        const auto reply = rooms_.Handle(bob_, testCase.request, FaultKnobs());
        // Parse also checks the request id, so an error must carry the id of the request it
        // answers even when the payload could not be read.
        const auto error = Parse<mq::Error>(reply.frame);
        EXPECT_EQ(error.reason(), "unsupported") << testCase.name;
        EXPECT_TRUE(reply.pushes.empty()) << testCase.name;
    }
    EXPECT_EQ(rooms_.Inspect(roomId)->SerializeAsString(), before);
    EXPECT_FALSE(rooms_.Inspect("room-2").has_value());
}

// The knob forces conflicts on updates that would otherwise be accepted, so that a client's retry
// can be tried out. It is bound to one room and counts down with each forced conflict.
TEST_F(RoomHandlersTest, ConflictKnobAnswersConflictTheGivenNumberOfTimesInItsRoomOnly) {
    const auto roomId = Create(ann_, Room("Lobby"));
    const auto other = Create(ann_, Room("Attic"));
    const auto lastUpdate = Join(ann_, roomId, "Ann").self().lastupdate();
    const auto otherUpdate = Join(ann_, other, "Ann").self().lastupdate();
    RoomKnobs knobs;
    knobs.roomId = roomId;
    knobs.conflicts = 2;
    rooms_.SetKnobs(knobs);
    const auto message = UpdateMessage(ann_, roomId, lastUpdate);
    // Sent first, while both forced conflicts are still to come: an update in another room must
    // neither be refused nor use one up.
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(ann_, UpdateMessage(ann_, other, otherUpdate)).status(), "ok");
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto conflict = Call<chat::UpdateMemberResponse>(ann_, message);
        EXPECT_EQ(conflict.status(), "conflict") << attempt;
        // The time in the answer is the true stored one, unchanged by the refusal, so a client
        // that retries with it sends a valid update.
        EXPECT_EQ(conflict.lastupdate(), lastUpdate) << attempt;
    }
    // The very same message passes once the two conflicts are used up, which shows that the
    // earlier refusals came from the knob.
    EXPECT_EQ(Call<chat::UpdateMemberResponse>(ann_, message).status(), "ok");
}

// Three ways to spoil an answer. Silence and delay still carry out the request and only affect the
// reply, while a status word takes the place of the handling.
TEST_F(RoomHandlersTest, ReplyKnobsSilenceDelayOrReplaceTheAnswerOfTheirSession) {
    const auto roomId = Create(ann_, Room("Lobby", "lobby"));
    RoomKnobs knobs;
    knobs.sessionId = bob_.sessionId;
    knobs.silentTypes = {"chat.JoinRoom"};
    knobs.delayedTypes = {"chat.GetRoomInfo"};
    // The delay is only recorded in the push for whoever sends it; Handle does not wait, so the
    // test does not take eleven seconds.
    knobs.replyDelay = std::chrono::milliseconds(11000);
    rooms_.SetKnobs(knobs);

    // Silent: handled, but not answered.
    const auto silent = rooms_.Handle(bob_, RoomRequest(JoinMessage(bob_, roomId, Member("", "Bob"))), FaultKnobs());
    EXPECT_TRUE(silent.frame.empty());
    // One member although Ann never joined here: Bob's join was carried out, and he just was not
    // told.
    EXPECT_EQ(rooms_.Inspect(roomId)->members_size(), 1);
    // Delayed: the answer goes to the session's own connection later.
    chat::GetRoomInfo info;
    info.set_roomid(roomId);
    const auto delayed = rooms_.Handle(bob_, RoomRequest(info), FaultKnobs());
    EXPECT_TRUE(delayed.frame.empty());
    ASSERT_EQ(delayed.pushes.size(), 1u);
    EXPECT_EQ(delayed.pushes[0].sessionId, bob_.sessionId);
    EXPECT_EQ(delayed.pushes[0].delay, std::chrono::milliseconds(11000));
    EXPECT_EQ(Parse<chat::GetRoomInfoResponse>(delayed.pushes[0].frame).status(), "ok");
    // Another session is answered at once.
    EXPECT_EQ(Call<chat::GetRoomInfoResponse>(ann_, info).status(), "ok");

    // The local knobs are reset first, or the silent and delayed lists for Bob would be set again
    // along with the status word.
    knobs = RoomKnobs();
    knobs.statusWord = "rate-limited";
    knobs.statusType = "chat.JoinRoom";
    knobs.roomId = roomId;
    rooms_.SetKnobs(knobs);
    EXPECT_EQ(Join(cid_, roomId, "Cid").status(), "rate-limited");
    // Still only Bob: a join answered with a forced status is not carried out, unlike the silent
    // one above.
    EXPECT_EQ(rooms_.Inspect(roomId)->members_size(), 1);
    EXPECT_EQ(Call<chat::GetRoomInfoResponse>(cid_, info).status(), "ok");

    // The backend's own status word knob plays on the room requests too.
    rooms_.SetKnobs(RoomKnobs());
    // These knobs are passed along with the single call and not stored in the handlers, so there
    // is nothing to reset afterwards.
    FaultKnobs faults;
    faults.statusWord = "capacity";
    EXPECT_EQ(Call<chat::GetRoomInfoResponse>(cid_, info, nullptr, faults).status(), "capacity");
}

// An answer of "ok" that lacks a part clients may count on. Each pass leaves out one part and
// checks that the other is still there.
TEST_F(RoomHandlersTest, JoinKnobsLeaveOutTheRoomOrTheSelf) {
    const auto roomId = Create(ann_, Room("Lobby"));
    for (const bool withoutRoom : {true, false}) {
        RoomKnobs knobs;
        knobs.joinWithoutRoom = withoutRoom;
        knobs.joinWithoutSelf = !withoutRoom;
        rooms_.SetKnobs(knobs);
        // The second pass joins Ann again under the same session, which replaces her record; that
        // is why the member count stays 1 in both passes.
        const auto joined = Join(ann_, roomId, "Ann");
        EXPECT_EQ(joined.status(), "ok");
        EXPECT_EQ(joined.has_room(), !withoutRoom);
        EXPECT_EQ(joined.has_self(), withoutRoom);
        EXPECT_EQ(joined.members_size(), 1);
    }
}

// The three event knobs are set together for Ann alone, so Bob's events in the same room show the
// normal course for comparison.
TEST_F(RoomHandlersTest, EventKnobsDelayRepeatAndPrecedeEventsWithOnesForAnUnknownRoom) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Join(ann_, roomId, "Ann");
    RoomKnobs knobs;
    knobs.sessionId = ann_.sessionId;
    knobs.eventDelay = std::chrono::milliseconds(300);
    knobs.repeatEvents = true;
    knobs.unknownRoomEvents = true;
    rooms_.SetKnobs(knobs);
    // Both joins below write to this vector and the second replaces the first, so the counts are
    // those of Cid's join only: for Ann 1 event for the unknown room plus 2 copies of the real
    // one, 3 in all.
    std::vector<Push> pushes;
    Join(bob_, roomId, "Bob", &pushes);
    Join(cid_, roomId, "Cid", &pushes);
    // Ann: the unknown room's event, then the event twice; Bob plainly once.
    const auto toAnn = Pushed<chat::RoomEvent>(pushes, ann_.sessionId);
    ASSERT_EQ(toAnn.size(), 3u);
    EXPECT_EQ(toAnn[0].roomid(), "room-unknown");
    EXPECT_EQ(toAnn[1].roomid(), roomId);
    // The repeat must match byte for byte, so that a client can only recognize it by its content.
    EXPECT_EQ(toAnn[2].SerializeAsString(), toAnn[1].SerializeAsString());
    EXPECT_EQ(Pushed<chat::RoomEvent>(pushes, bob_.sessionId).size(), 1u);
    // The delay applies to all of Ann's pushes, the made-up event included, and to nobody else's.
    for (const auto& push : pushes) {
        EXPECT_EQ(push.delay,
                  push.sessionId == ann_.sessionId ? std::chrono::milliseconds(300) : std::chrono::milliseconds(0));
    }
}

// A scripted member is put into a room by the test side, with no connection behind it. The first
// call with a session id adds the member and a later one changes it; real members hear of both as
// they would of anyone else.
TEST_F(RoomHandlersTest, ScriptedMembersJoinChangeAndLeaveWithoutASession) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Join(ann_, roomId, "Ann");
    std::vector<Push> pushes;
    auto scripted = Member("scripted-1", "Presenter One", roomapi::Presenter, 2000);
    auto* stream = scripted.add_streams();
    stream->set_type(roomapi::User);
    stream->set_uri("kovra://example.com/stream-9?streamToken=DIGEST:xyz");
    stream->set_audiostate(roomapi::TrackEnabled);
    stream->set_videostate(roomapi::TrackEnabled);
    ASSERT_TRUE(rooms_.TrySetScriptedMember(roomId, scripted, &pushes));
    auto events = Pushed<chat::RoomEvent>(pushes, ann_.sessionId);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventtype(), chat::MemberJoined);
    EXPECT_EQ(events[0].members(0).streams(0).uri(), stream->uri());
    // The total is checked too, since Pushed only looks at Ann: an event addressed to the scripted
    // member would reach no connection.
    EXPECT_EQ(pushes.size(), 1u) << "the scripted member itself hears nothing";

    scripted.mutable_streams(0)->set_videostate(roomapi::TrackDisabled);
    // Emptied so that the events read next can only come from the second call.
    pushes.clear();
    ASSERT_TRUE(rooms_.TrySetScriptedMember(roomId, scripted, &pushes));
    events = Pushed<chat::RoomEvent>(pushes, ann_.sessionId);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventtype(), chat::MemberUpdated);
    // Join and info see it as any member.
    EXPECT_EQ(Join(bob_, roomId, "Bob").members_size(), 3);

    pushes.clear();
    // Bob is in the room by now, but through a real join. Removing him here must fail, because his
    // membership belongs to his session.
    EXPECT_FALSE(rooms_.TryRemoveScriptedMember(roomId, bob_.sessionId, &pushes)) << "not scripted";
    ASSERT_TRUE(rooms_.TryRemoveScriptedMember(roomId, "scripted-1", &pushes));
    EXPECT_EQ(Pushed<chat::RoomEvent>(pushes, ann_.sessionId)[0].eventtype(), chat::MemberLeft);
    EXPECT_EQ(Pushed<chat::RoomEvent>(pushes, bob_.sessionId).size(), 1u);
    // Neither an unknown room nor a member without a required field is taken; both are reported by
    // the return value instead of an answer frame.
    EXPECT_FALSE(rooms_.TrySetScriptedMember("room-99", scripted, &pushes));
    scripted.clear_screenname();
    EXPECT_FALSE(rooms_.TrySetScriptedMember(roomId, scripted, &pushes)) << "incomplete member";
}

// A publication can name a room in its connect attributes, and its publisher then becomes a member
// with that stream without sending a join. The second half checks the knob that reports such
// streams as not ready for a number of setups.
TEST_F(RoomHandlersTest, ARemotePublicationNamingARoomAddsItsMemberAndStreamSetupsCanBeNotReady) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Join(ann_, roomId, "Ann");
    std::vector<Push> pushes;
    // The attributes are "key=value" strings. The first has nothing to do with rooms and must be
    // passed over without upsetting the others.
    rooms_.AddPublishedStream(bob_.sessionId,
                              {"rtt[http]=12", "room-id=" + roomId, "member-role=Presenter",
                               "member-stream-type=Presentation", "screen-name=Camera"},
                              "stream-5", &pushes);
    // The result is kept in a variable because the member below is a reference into it; it must
    // not be assigned anew while that reference is in use.
    auto info = rooms_.Inspect(roomId);
    ASSERT_EQ(info->members_size(), 2);
    const auto& member = info->members(1);
    EXPECT_EQ(member.sessionid(), bob_.sessionId);
    EXPECT_EQ(member.screenname(), "Camera");
    EXPECT_EQ(member.role(), roomapi::Presenter);
    ASSERT_EQ(member.streams_size(), 1);
    // The stored URI is built from the stream's name by the same function clients' URIs are
    // compared with here, so the test does not fix its exact form.
    EXPECT_EQ(member.streams(0).uri(), RoomHandlers::StreamUri("stream-5"));
    EXPECT_EQ(member.streams(0).type(), roomapi::Presentation);
    const auto events = Pushed<chat::RoomEvent>(pushes, ann_.sessionId);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventtype(), chat::MemberJoined);

    // Without a room, or with an unknown one, nothing changes.
    pushes.clear();
    rooms_.AddPublishedStream(cid_.sessionId, {"screen-name=Nobody"}, "stream-6", &pushes);
    rooms_.AddPublishedStream(cid_.sessionId, {"room-id=room-99"}, "stream-7", &pushes);
    EXPECT_TRUE(pushes.empty());
    EXPECT_EQ(rooms_.Inspect(roomId)->members_size(), 2);

    RoomKnobs knobs;
    // Two setups are to be reported as not ready. Only streams that belong to a member count, so
    // the question about stream-6, whose publisher never got into a room, uses up none of them.
    knobs.notReadySetups = 2;
    rooms_.SetKnobs(knobs);
    EXPECT_FALSE(rooms_.TakeNotReady("stream-6")) << "no member's stream";
    EXPECT_TRUE(rooms_.TakeNotReady("stream-5"));
    EXPECT_TRUE(rooms_.TakeNotReady("stream-5"));
    // The count is used up, so from the third setup on the stream is ready.
    EXPECT_FALSE(rooms_.TakeNotReady("stream-5"));
}

// Sending requires membership, and the sender gets the message back as an event like the others.
// That event is where she learns the id and time the backend gave it, since the answer is only
// checked for its status.
TEST_F(RoomHandlersTest, AMessageIsStoredWithTheBackendsIdAndTimeAndPushedToEveryMember) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Join(ann_, roomId, "Ann");
    Join(bob_, roomId, "Bob");
    std::vector<Push> pushes;
    // Taken from the wall clock in milliseconds before sending, as a lower bound: the client's own
    // time of 1 would fall far below it.
    const auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_EQ(Call<chat::SendMessageToRoomResponse>(ann_, Say(roomId, "hello"), &pushes).status(), "ok");
    for (const auto* session : {&ann_, &bob_}) {
        const auto events = Pushed<chat::RoomConversationEvent>(pushes, session->sessionId);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].roomid(), roomId);
        EXPECT_EQ(events[0].eventtype(), chat::Message);
        ASSERT_EQ(events[0].chatmessages_size(), 1);
        const auto& posted = events[0].chatmessages(0);
        // The first message stored gets number 1. The client's empty id must not get through.
        EXPECT_EQ(posted.messageid(), ChatHistory::MessageId(1));
        EXPECT_GE(posted.timestamp(), before);
        EXPECT_EQ(posted.from().sessionid(), ann_.sessionId) << "the sender is the connection's session";
        EXPECT_EQ(posted.message(), "hello");
    }
    // Cid exists as a session but never joined this room, whereas the next request names a room
    // that does not exist. The two refusals have different words, so a client can tell them apart.
    EXPECT_EQ(Call<chat::SendMessageToRoomResponse>(cid_, Say(roomId, "let me in")).status(), "not-a-member");
    EXPECT_EQ(Call<chat::SendMessageToRoomResponse>(ann_, Say("room-99", "anyone?")).status(), "not-found");

    RoomKnobs knobs;
    // One forced refusal for Bob, who is in fact a member. Ann's message in between goes through
    // and does not use it up, and Bob's next one is accepted.
    knobs.notAMember = 1;
    knobs.sessionId = bob_.sessionId;
    rooms_.SetKnobs(knobs);
    EXPECT_EQ(Call<chat::SendMessageToRoomResponse>(bob_, Say(roomId, "one")).status(), "not-a-member");
    EXPECT_EQ(Call<chat::SendMessageToRoomResponse>(ann_, Say(roomId, "two")).status(), "ok");
    EXPECT_EQ(Call<chat::SendMessageToRoomResponse>(bob_, Say(roomId, "three")).status(), "ok");
}

// The limits are exclusive: neither the message named by "after" nor the one named by "before" is
// returned. With "after" the batch is filled from the oldest match on, otherwise with the newest
// matches, and either way the result runs from old to new.
TEST_F(RoomHandlersTest, HistoryIsCappedPerRoomAndFetchedByBatchIdsAndMimeTypes) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Join(ann_, roomId, "Ann");
    // Capacity 4: the first message goes.
    for (const char* mimeType : {"text/plain", "text/plain", "application/json", "text/plain", "application/json"}) {
        // The numbers follow the loop: 1, 2 and 4 are plain text, 3 and 5 are JSON. With room for
        // four, number 1 is dropped when 5 arrives, and the others keep their numbers.
        Call<chat::SendMessageToRoomResponse>(ann_, Say(roomId, "text", mimeType));
    }
    // Messages by number (ChatHistory::MessageId); 0 gives no id.
    const struct {
        // With 2 to 5 stored and a batch of two, "after 2" gives 3 and 4, the nearest that follow,
        // and "before 5" also gives 3 and 4, the nearest that precede. Without limits the batch is
        // 4 and 5. An id that is not stored, dropped or never given, is an error and not an empty
        // result.
        const char* name;
        int after;
        int before;
        uint32_t batchSize;
        std::vector<std::string> mimeTypes;
        const char* status;
        std::vector<int> ids;
    } cases[] = {
        {"newest two", 0, 0, 2, {}, "ok", {4, 5}},
        {"all that are left", 0, 0, 50, {}, "ok", {2, 3, 4, 5}},
        {"none", 0, 0, 0, {}, "ok", {}},
        {"first after", 2, 0, 2, {}, "ok", {3, 4}},
        {"last before", 0, 5, 2, {}, "ok", {3, 4}},
        {"between", 2, 5, 5, {}, "ok", {3, 4}},
        {"plain text only", 0, 0, 5, {"text/plain"}, "ok", {2, 4}},
        {"json after", 3, 0, 5, {"application/json"}, "ok", {5}},
        {"after a message that went", 1, 0, 5, {}, "not-found", {}},
        {"before an unknown message", 0, 9, 5, {}, "not-found", {}},
    };
    for (const auto& testCase : cases) {
        chat::FetchRoomConversation message;
        message.set_sessionid(ann_.sessionId);
        message.set_roomid(roomId);
        message.set_batchsize(testCase.batchSize);
        // Zero can stand for "not given" because the numbering starts at 1.
        if (testCase.after != 0) {
            message.set_aftermessageid(ChatHistory::MessageId(testCase.after));
        }
        if (testCase.before != 0) {
            message.set_beforemessageid(ChatHistory::MessageId(testCase.before));
        }
        for (const auto& mimeType : testCase.mimeTypes) {
            message.add_mimetypes(mimeType);
        }
        const auto history = Call<chat::FetchRoomConversationResponse>(ann_, message);
        EXPECT_EQ(history.status(), testCase.status) << testCase.name;
        std::vector<std::string> ids;
        for (const auto& posted : history.chatmessages()) {
            ids.push_back(posted.messageid());
        }
        std::vector<std::string> expected;
        for (const int number : testCase.ids) {
            expected.push_back(ChatHistory::MessageId(number));
        }
        // The lists are compared whole, so a wrong order fails as well as a wrong choice. For the
        // refused cases both are empty.
        EXPECT_EQ(ids, expected) << testCase.name;
    }
}

// Tested on the history alone, without rooms. Ids have to compare as plain strings in the order of
// storing, so that whoever holds two ids can tell the older message without knowing how an id is
// built.
TEST(ChatHistoryTest, IdsSortAsByteStringsInTheOrderOfStoring) {
    // The capacity is above the twelve messages added, so none is dropped during the test.
    ChatHistory history(20);
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(history.Add(chat::ChatMessage(), i).messageid());
    }
    // Past the ninth message a plain count would sort "10" before "9".
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << ids[8] << " " << ids[9];
    // A sorted range may hold equal neighbours, so uniqueness needs its own check: duplicates
    // would make the set smaller than the list.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    // The index starts at 0 and the numbers at 1, so the tenth message is at index 9. It is the
    // first with two digits, where the order would break.
    EXPECT_EQ(ids[9], ChatHistory::MessageId(10));
}

// Two troubles for a client loading history: a fetch that fails once and then works, and a live
// message that overtakes the answer to the fetch.
TEST_F(RoomHandlersTest, FetchKnobsFailSomeFetchesAndSendAnEventBeforeTheHistory) {
    const auto roomId = Create(ann_, Room("Lobby"));
    Join(ann_, roomId, "Ann");
    Call<chat::SendMessageToRoomResponse>(ann_, Say(roomId, "first"));
    Call<chat::SendMessageToRoomResponse>(ann_, Say(roomId, "second"));
    chat::FetchRoomConversation message;
    message.set_sessionid(ann_.sessionId);
    message.set_roomid(roomId);
    message.set_batchsize(10);

    RoomKnobs knobs;
    knobs.failedFetches = 1;
    knobs.failedFetchStatus = "timeout";
    knobs.eventsBeforeHistory = true;
    rooms_.SetKnobs(knobs);
    // The failure comes first and as a normal answer in the frame; the event is not sent ahead of
    // it, and the next fetch finds the failure used up.
    const auto failed = Call<chat::FetchRoomConversationResponse>(ann_, message);
    EXPECT_EQ(failed.status(), "timeout");
    EXPECT_EQ(failed.chatmessages_size(), 0);

    // Handle is called directly, since Call would try to parse the frame, which is empty here: the
    // answer travels as a push so that the event can go before it on the same connection.
    const auto reply = rooms_.Handle(ann_, RoomRequest(message), FaultKnobs());
    EXPECT_TRUE(reply.frame.empty());
    ASSERT_EQ(reply.pushes.size(), 2u);
    const auto events = Pushed<chat::RoomConversationEvent>(reply.pushes, ann_.sessionId);
    ASSERT_EQ(events.size(), 1u);
    // The event repeats the newest message, number 2, which is also in the history that follows. A
    // client thus gets it twice and has to recognize it by its id.
    EXPECT_EQ(events[0].chatmessages(0).messageid(), ChatHistory::MessageId(2));
    // The history is the second push, which leaves the first place to the event; the order of the
    // pushes is the point of this knob.
    const auto history = Parse<chat::FetchRoomConversationResponse>(reply.pushes[1].frame);
    EXPECT_EQ(history.status(), "ok");
    EXPECT_EQ(history.chatmessages_size(), 2);
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
