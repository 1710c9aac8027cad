/*
 * These tests pin down the one-line records that are made of requests and pushes. A message is
 * filled in, wrapped in its mq envelope and described, and the resulting text is compared in full,
 * so a field that slips into a record fails the test just as a lost one does. What must stay out
 * is given recognisable values: a PIN, a stream token and a chat text.
 */
#include "RequestDescriber.h"

#include "chat.pb.h"
#include "mq.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace testbackend {
namespace {

// The envelope's type is the message's full protobuf name, such as "chat.CreateRoom", by which the
// payload can be told apart. Partial serialization skips the check for required fields, so a test
// may fill in just the fields it cares about.
mq::Request RoomDescribedRequest(const google::protobuf::MessageLite& message) {
    mq::Request request;
    request.set_requestid("4");
    request.set_type(message.GetTypeName());
    request.set_payload(message.SerializePartialAsString());
    return request;
}

TEST(RoomRequestDescriberTest, RecordsRoomRequestsWithPinsTokensAndChatTextsLeftOut) {
    chat::CreateRoom create;
    create.set_sessionid("session-1");
    create.mutable_room()->set_alias("lobby");
    create.mutable_room()->set_name("Lobby");
    create.mutable_room()->set_description("");
    create.mutable_room()->set_type(roomapi::TownHall);
    create.mutable_room()->set_pin("4711");
    auto record = RequestDescriber::Describe(RoomDescribedRequest(create));
    EXPECT_EQ(record.type, "chat.CreateRoom");
    EXPECT_EQ(record.requestId, "4");
    // The PIN shows up as *** so that its presence can still be seen, while the room's name and
    // description are not mentioned at all. The type is written as its enum number.
    EXPECT_EQ(record.fields, "sessionId=session-1 alias=lobby type=3 pin=***");

    chat::JoinRoom join;
    join.set_roomid("room-1");
    join.set_sessionid("session-1");
    auto* member = join.mutable_member();
    member->set_sessionid("session-1");
    member->set_screenname("Ann");
    member->set_role(roomapi::Presenter);
    member->set_state(roomapi::Active);
    member->set_lastupdate(5);
    auto* stream = member->add_streams();
    stream->set_type(roomapi::User);
    // The record keeps this URI up to the question mark, which cuts off the token in its query.
    stream->set_uri("kovra://example.com/stream-1?streamToken=DIGEST:secret-token");
    stream->set_audiostate(roomapi::TrackEnabled);
    stream->set_videostate(roomapi::TrackEnabled);
    join.set_timestamp(1);
    record = RequestDescriber::Describe(RoomDescribedRequest(join));
    EXPECT_EQ(record.fields,
              "roomId=room-1 sessionId=session-1 member=session-1 role=2 streams=kovra://example.com/stream-1");

    chat::SendMessageToRoom send;
    send.set_roomid("room-1");
    send.mutable_chatmessage()->set_message("a private text");
    send.mutable_chatmessage()->set_mimetype("text/plain");
    record = RequestDescriber::Describe(RoomDescribedRequest(send));
    // "a private text" is 14 bytes long, and that length is what the record tells of it.
    EXPECT_EQ(record.fields, "roomId=room-1 mimeType=text/plain bytes=14");

    mq::Request broken;
    broken.set_type("chat.UpdateRoom");
    // The length is passed explicitly so that the string holds exactly these two bytes. The
    // payload breaks off inside a field, and a payload that does not parse still yields a record.
    broken.set_payload(std::string("\x0a\xff", 2));
    EXPECT_EQ(RequestDescriber::Describe(broken).fields, "malformed");
}

TEST(RoomRequestDescriberTest, RecordsPushesByTheirPayload) {
    chat::RoomEvent event;
    event.set_roomid("room-1");
    event.set_eventtype(chat::MemberLeft);
    event.add_members()->set_sessionid("session-2");
    event.set_timestamp(1);
    mq::Response response;
    response.set_requestid("");
    response.set_type("chat.RoomEvent");
    response.set_payload(event.SerializePartialAsString());
    // A push is described from its serialized envelope plus the session it goes to, which becomes
    // the leading "to=" part. MemberLeft appears as event=1.
    auto record = RequestDescriber::DescribePush("session-1", response.SerializeAsString());
    EXPECT_EQ(record.type, "chat.RoomEvent");
    EXPECT_EQ(record.fields, "to=session-1 event=1 room=room-1 members=session-2");

    // The same envelope is refilled as the answer to request 9. The id then appears both in the
    // record and in its fields, unlike for the event above.
    chat::UpdateMemberResponse answer;
    answer.set_status("conflict");
    response.set_requestid("9");
    response.set_type("chat.UpdateMemberResponse");
    response.set_payload(answer.SerializeAsString());
    record = RequestDescriber::DescribePush("session-1", response.SerializeAsString());
    EXPECT_EQ(record.requestId, "9");
    EXPECT_EQ(record.fields, "to=session-1 requestId=9 status=conflict");
    // Bytes that are no envelope at all have no type to report, so a fixed text takes its place.
    EXPECT_EQ(RequestDescriber::DescribePush("session-1", "not an envelope").type, "(no envelope)");
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
