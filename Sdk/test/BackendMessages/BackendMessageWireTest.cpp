/*
 * These tests hold the backend messages to exact bytes, written as hex, in both directions: built
 * messages are serialized and compared, and given bytes are parsed and their fields checked. Small
 * helpers convert between hex and raw strings, so a mismatch shows up as readable hex. Much turns
 * on presence: a field that was set is written even when empty or zero, and ParseFromString fails
 * when a required one is missing, while the partial calls skip that check. Values that do not fit
 * a field are kept as unknown fields and written back. The catalogue supplies one factory for each
 * message type, which lets the malformed inputs be tried on every type.
 */
#include "BackendMessages/BackendMessageCatalogue.h"

#include "CommonTest/HexBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using google::protobuf::MessageLite;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using tavrin::sdk::backendmessages::BackendMessageCatalogue;

// Built from the byte range and not from a C string, because the data contains zero bytes that
// would end it early.
std::string Bytes(const std::string& hex) {
    const auto bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

std::string Hex(const std::string& bytes) {
    return ToHex(bytes);
}

// The same conversion as Hex, used to keep readable text inside expected bytes: Text("upload")
// gives 75706c6f6164.
std::string Text(const std::string& text) {
    return ToHex(text);
}

// A message that lacks a required field fails the test here under its type name. Messages that are
// incomplete on purpose need SerializePartialAsString instead.
std::string Serialized(const MessageLite& message) {
    std::string bytes;
    EXPECT_TRUE(message.SerializeToString(&bytes)) << message.GetTypeName();
    return bytes;
}

// A varint holds seven bits a byte, lowest first, and a set high bit means that more follow, so 2e
// is the last of these six bytes.
constexpr const char* kLastUpdate2021 = "80e0f9d9eb2e";  // 1609459200000 ms: 2021-01-01T00:00:00Z

TEST(BackendMessageWireTest, WritesTheBytesGivenForTheProtocol) {
    // Each case builds its message only when write is called, in the loop below, and hex is the
    // complete expected output.
    struct Case {
        const char* name;
        std::function<std::string()> write;
        std::string hex;
    };
    const std::vector<Case> cases = {
        {"first request of a protocol object",
         [] {
             // A tag is the field number times 8 plus the wire type: 12 is field 2 with a length,
             // followed by length 01 and "0" as 30. The type is 18 characters long, hence 1a12.
             // Fields come out by number, whatever the order of the setters.
             mq::Request request;
             request.set_requestid("0");
             request.set_type("kovra.Authenticate");
             request.set_payload("ab");
             return Serialized(request);
         },
         "120130"
         "1a12" +
             Text("kovra.Authenticate") + "2a026162"},
        {"offer request always carries an empty stream id",
         [] {
             // Calling the setter makes the field present even with an empty string, so 0a00 is
             // written. Without the call these two bytes would be gone.
             kovra::CreateOfferDescription offer;
             offer.set_streamid("");
             offer.add_options("upload");
             offer.set_apiversion(5);
             return Serialized(offer);
         },
         "0a00"
         "1206" +
             Text("upload") + "1805"},
        {"the client's answer has type 1",
         [] {
             kovra::SetRemoteDescription answer;
             answer.set_streamid("s");
             // mutable_sessiondescription creates the nested message on first use and returns the
             // same one after that. Its content, 0801 and 120176, is five bytes, which gives the
             // prefix 1205.
             answer.mutable_sessiondescription()->set_type(kovra::answer);
             answer.mutable_sessiondescription()->set_sdp("v");
             answer.set_apiversion(5);
             return Serialized(answer);
         },
         "0a0173"
         "1205"
         "0801"
         "120176"
         "1805"},
        {"a publisher stopped without a reason sends an empty reason",
         [] {
             kovra::DestroyStream destroy;
             destroy.set_streamid("s");
             destroy.set_reason("");
             return Serialized(destroy);
         },
         "0a0173"
         "1200"},
        {"list length 4294967295 is a five-byte varint, length 0 is still written",
         [] {
             // Thirty-two one-bits fill four groups of seven, each ff, and leave four bits for the
             // last byte, 0f. The second message is a copy, so the two differ in length only.
             kovra::ListStreams list;
             list.set_applicationid("a");
             list.set_secret("s");
             list.set_length(4294967295u);
             kovra::ListStreams empty = list;
             empty.set_length(0);
             return Serialized(list) + Serialized(empty);
         },
         "0a0161"
         "120173"
         "20ffffffff0f"
         "0a0161"
         "120173"
         "2000"},
        {"a ping with an empty service still sends it",
         [] {
             cluster::PingService ping;
             ping.set_service("");
             return Serialized(ping);
         },
         "0a00"},
        {"a negative int64 takes ten bytes; an absent session id is not written",
         [] {
             // A negative int64 is written as its 64-bit two's complement. Nine groups of seven
             // cover 63 bits, so a tenth byte, 01, carries the last one. Field 1 was never set,
             // and the output starts at field 2.
             chat::ChatUser user;
             user.set_screenname("");
             user.set_role(roomapi::Participant);
             user.set_lastupdate(-1);
             return Serialized(user);
         },
         "1200"
         "1800"
         "20ffffffffffffffffff01"},
        {"a chat message with an empty mime type writes it",
         [] {
             // The nested sender takes 3 + 2 + 2 = 7 bytes, hence 1a07. An unset mime type reads
             // as "text/plain", so the empty one must be sent as 3200 or the reader would see the
             // default.
             chat::ChatMessage message;
             message.set_messageid("m");
             message.set_timestamp(0);
             message.mutable_from()->set_screenname("a");
             message.mutable_from()->set_role(roomapi::Participant);
             message.mutable_from()->set_lastupdate(0);
             message.set_message("");
             message.set_deletedtimestamp(0);
             message.set_mimetype("");
             return Serialized(message);
         },
         "0a016d"
         "1000"
         "1a07"
         "120161"
         "1800"
         "2000"
         "2200"
         "2800"
         "3200"},
        {"destroy room r1",
         [] {
             chat::DestroyRoom destroy;
             destroy.set_roomid("r1");
             return Serialized(destroy);
         },
         "0a027231"},
        {"a room with an empty description and type 0, then the same with room id r1",
         [] {
             // The copy is taken before the id is set, so the first message has none. In the
             // second the id is set last but still comes first, being field 1.
             chat::Room room;
             room.set_name("n");
             room.set_description("");
             room.set_type(roomapi::DirectChat);
             chat::Room withId = room;
             withId.set_roomid("r1");
             return Serialized(room) + Serialized(withId);
         },
         "1a016e"
         "2200"
         "2800"
         "0a027231"
         "1a016e"
         "2200"
         "2800"},
        {"an alias that was given is written even when empty",
         [] {
             // Compare the case before, where the alias was never set and no 1200 appears.
             chat::Room room;
             room.set_alias("");
             room.set_name("n");
             room.set_description("");
             room.set_type(roomapi::DirectChat);
             return Serialized(room);
         },
         "1200"
         "1a016e"
         "2200"
         "2800"},
        {"participant counts",
         [] {
             // The returned pointer refers to an element owned by the response; filling it in
             // place is enough, and it must not be deleted.
             chat::GetRoomParticipantInfoResponse response;
             response.set_status("ok");
             auto* count = response.add_participantcounts();
             count->set_role(roomapi::Presenter);
             count->set_count(5);
             return Serialized(response);
         },
         "0a026f6b"
         "1204"
         "0802"
         "1005"},
        {"member update response with a last update at 2021-01-01T00:00:00Z",
         [] {
             // The expected text begins as a std::string because two plain C strings, the literal
             // and kLastUpdate2021, cannot be joined with +.
             chat::UpdateMemberResponse response;
             response.set_status("ok");
             response.set_lastupdate(1609459200000);
             return Serialized(response);
         },
         std::string("0a026f6b"
                     "10") +
             kLastUpdate2021},
        {"a stream of type 0",
         [] {
             // User has the number 0 and is still written, as 0800, because it was set.
             roomapi::Stream stream;
             stream.set_type(roomapi::User);
             stream.set_uri("u");
             stream.set_audiostate(roomapi::TrackDisabled);
             stream.set_videostate(roomapi::TrackEnded);
             return Serialized(stream);
         },
         "0800"
         "120175"
         "1801"
         "2002"},
        {"a member without streams writes no field 4",
         [] {
             // An empty repeated field has no bytes at all, so the tags go from field 3 (18)
             // straight to field 5 (28). A reader cannot tell it from a list that was never
             // touched.
             roomapi::Member member;
             member.set_sessionid("s");
             member.set_screenname("n");
             member.set_role(roomapi::Participant);
             member.set_state(roomapi::Active);
             member.set_lastupdate(1609459200000);
             return Serialized(member);
         },
         std::string("0a0173"
                     "12016e"
                     "1800"
                     "2800"
                     "30") +
             kLastUpdate2021},
        {"a member update with UpdateStreams false",
         [] {
             // False is written as 3800 once set, which lets a reader tell it from a field that
             // was left out. Fields 2 to 5 are unset and leave no trace.
             chat::MemberUpdate update;
             update.set_sessionid("s");
             update.set_lastupdate(1);
             update.set_updatestreams(false);
             return Serialized(update);
         },
         "0a0173"
         "3001"
         "3800"},
        {"history options are written one tag each; batch size 50",
         [] {
             // Subscribe is 0, and adding it twice gives 3000 twice: repeated values are neither
             // merged nor packed into one length-prefixed block.
             chat::FetchRoomConversation fetch;
             fetch.set_sessionid("s");
             fetch.set_roomid("r");
             fetch.set_batchsize(50);
             fetch.add_options(chat::Subscribe);
             fetch.add_options(chat::Subscribe);
             return Serialized(fetch);
         },
         "0a0173"
         "120172"
         "2832"
         "3000"
         "3000"},
        {"send message to room r1 begins with the room id, then the message",
         [] {
             // The message inside is 3 + 2 + 9 + 2 + 2 + 2 = 20 bytes, hence 1214. A length covers
             // everything nested below it, so a change to the sender changes both prefixes.
             chat::SendMessageToRoom send;
             send.set_roomid("r1");
             auto* message = send.mutable_chatmessage();
             message->set_messageid("m");
             message->set_timestamp(0);
             message->mutable_from()->set_screenname("a");
             message->mutable_from()->set_role(roomapi::Participant);
             message->mutable_from()->set_lastupdate(0);
             message->set_message("");
             message->set_deletedtimestamp(0);
             message->set_mimetype("");
             return Serialized(send);
         },
         "0a027231"
         "1214"
         "0a016d"
         "1000"
         "1a07"
         "120161"
         "1800"
         "2000"
         "2200"
         "2800"
         "3200"},
    };
    // The comparison is not fatal and carries the case name, so one run reports every case that
    // differs.
    for (const auto& testCase : cases) {
        EXPECT_EQ(Hex(testCase.write()), testCase.hex) << testCase.name;
    }
}

TEST(BackendMessageWireTest, ReadsTheBytesGivenForTheProtocol) {
    chat::FetchRoomConversation fetch;
    const std::string head =
        "0a0173"
        "120172"
        "2832";
    // The same two options as single tags (30), as one packed block (32, length 02), and as one of
    // each. A reader must take all of these forms, also mixed in one message.
    for (const std::string options : {"30003000", "32020000", "3000320100"}) {
        ASSERT_TRUE(fetch.ParseFromString(Bytes(head + options))) << options;
        EXPECT_EQ(fetch.options_size(), 2) << options;
        EXPECT_EQ(Hex(Serialized(fetch)), head + "30003000") << "written back unpacked: " << options;
    }
    // An option 1, in either form, is not added and is written back as an unknown field 6.
    for (const std::string options : {"3001", "320101"}) {
        // The object still holds what the last loop parsed; ParseFromString clears it first, which
        // is why the option count can be 0 afterwards.
        ASSERT_TRUE(fetch.ParseFromString(Bytes(head + options))) << options;
        EXPECT_EQ(fetch.options_size(), 0);
        EXPECT_EQ(Hex(Serialized(fetch)), head + "3001") << options;
    }
    // The batch size keeps the low 32 bits of a longer varint.
    ASSERT_TRUE(
        fetch.ParseFromString(Bytes("0a0173"
                                    "120172"
                                    "28b280808010")));
    // The first byte gives 0x32 = 50 and the fifth, 10, is shifted by 28 bits to 2^32. The number
    // on the wire is 4294967346, and cutting it to 32 bits leaves 50.
    EXPECT_EQ(fetch.batchsize(), 50u);

    chat::RoomEvent event;
    EXPECT_TRUE(
        event.ParseFromString(Bytes("120172"
                                    "1804"
                                    "3800")));
    // Only one byte differs from the input above: 4 is a value of the enumeration in field 3 and 5
    // is not, so the field counts as missing and the parse fails.
    EXPECT_FALSE(
        event.ParseFromString(Bytes("120172"
                                    "1805"
                                    "3800")));

    chat::FetchRoomConversationResponse history;
    EXPECT_TRUE(
        history.ParseFromString(Bytes("0a026f6b"
                                      "1800"
                                      "2000")));
    // The bytes are well formed, but fields 3 and 4 of the accepted input are gone. Being readable
    // is not enough; the required fields must be there.
    EXPECT_FALSE(history.ParseFromString(Bytes("0a026f6b")));
    // One chat message whose sender's role reads 4 spoils the whole answer.
    const std::string message =
        "0a016d"
        "1000"
        "1a07"
        "120161"
        "1804"
        "2000"
        "2200"
        "2800"
        "3200";
    EXPECT_FALSE(
        history.ParseFromString(Bytes("0a026f6b"
                                      "1214" +
                                      message +
                                      "1800"
                                      "2000")));
    // The same bytes pass once the check for required fields is skipped, so the sender's role was
    // the only thing wrong with them.
    EXPECT_TRUE(
        history.ParsePartialFromString(Bytes("0a026f6b"
                                             "1214" +
                                             message +
                                             "1800"
                                             "2000")));
    // The 4 was not stored as a role. Code that parses partially has to ask has_role, since the
    // getter would return a default.
    EXPECT_FALSE(history.chatmessages(0).from().has_role());

    roomapi::Member member;
    const std::string memberBytes = std::string(
                                        "0a0173"
                                        "12016e"
                                        "1800"
                                        "2800"
                                        "30") +
                                    kLastUpdate2021;
    // The added 4a017a is field 9 with the one byte "z". It has to survive reading and writing
    // unchanged, after the known fields.
    ASSERT_TRUE(member.ParseFromString(Bytes(memberBytes + "4a017a")));
    EXPECT_EQ(member.lastupdate(), 1609459200000);
    EXPECT_EQ(Hex(Serialized(member)), memberBytes + "4a017a");
    EXPECT_FALSE(
        member.ParseFromString(Bytes("0a0173"
                                     "1800"
                                     "2800"
                                     "3000")))
        << "no screen name";

    roomapi::Stream stream;
    EXPECT_FALSE(
        stream.ParseFromString(Bytes("0800"
                                     "120175"
                                     "1801"
                                     "2007")));
    // The video state 7 is outside its enumeration, so the full parse above fails and only the
    // partial one succeeds.
    ASSERT_TRUE(
        stream.ParsePartialFromString(Bytes("0800"
                                            "120175"
                                            "1801"
                                            "2007")));
    EXPECT_FALSE(stream.has_videostate());
    // A partial write is needed here because a required field is missing. The 2007 at the end
    // comes from the unknown fields and not from the video state.
    EXPECT_EQ(Hex(stream.SerializePartialAsString()),
              "0800"
              "120175"
              "1801"
              "2007");

    chat::Room room;
    EXPECT_FALSE(
        room.ParseFromString(Bytes("1a016e"
                                   "2200"
                                   "2805")))
        << "room type 5";
    chat::GetRoomInfo info;
    // No bytes at all form a complete message when nothing is required, unlike the next type, for
    // which field 1 alone does not suffice.
    EXPECT_TRUE(info.ParseFromString(""));
    chat::GetRoomParticipantInfo participants;
    EXPECT_FALSE(participants.ParseFromString(Bytes("0a0173")));
}

TEST(BackendMessageWireTest, EnvelopeAndStreamMessagesRefuseWhatIsIncomplete) {
    mq::Response response;
    EXPECT_FALSE(
        response.ParseFromString(Bytes("1a0178"
                                       "2a00")))
        << "no request id";
    ASSERT_TRUE(
        response.ParseFromString(Bytes("1200"
                                       "1a0178"
                                       "2a00")));
    // A present but empty id satisfies the requirement. The parse refused above differs from this
    // one only by the missing 1200.
    EXPECT_TRUE(response.has_requestid());
    EXPECT_EQ(response.requestid(), "");
    // Field 6 packed reads like field 6 unpacked.
    ASSERT_TRUE(
        response.ParseFromString(Bytes("1200"
                                       "1a0178"
                                       "2a00"
                                       "3210"
                                       "0100000000000000"
                                       "ffffffffffffffff")));
    ASSERT_EQ(response.extrafixed6_size(), 2);
    EXPECT_EQ(response.extrafixed6(1), 0xffffffffffffffffull);
    // Read packed, written unpacked: the block of 16 bytes (10) holds two eight-byte numbers, and
    // each gets its own tag 31 on output. The bytes are little-endian, so the first number is 1.
    EXPECT_EQ(Hex(Serialized(response)),
              "1200"
              "1a0178"
              "2a00"
              "310100000000000000"
              "31ffffffffffffffff");

    mq::Request request;
    request.set_type("t");
    request.set_payload("");
    // IsInitialized runs the same check for required fields without any bytes involved. An empty
    // payload passes, since presence counts and not content; clear_payload takes the presence
    // away.
    EXPECT_TRUE(request.IsInitialized()) << "the request id is optional";
    request.clear_payload();
    EXPECT_FALSE(request.IsInitialized());

    kovra::StreamEnded ended;
    EXPECT_FALSE(
        ended.ParseFromString(Bytes("120173"
                                    "1a00")))
        << "field 1 is required";
    ASSERT_TRUE(
        ended.ParseFromString(Bytes("0a00"
                                    "120173"
                                    "1a00"
                                    "2201"
                                    "78"
                                    "2a00"
                                    "3200"
                                    "38ff01")));
    // Field 1 is present but empty, which is enough. The stream id comes from field 2 and the
    // reason from field 3.
    EXPECT_EQ(ended.streamid(), "s");
    EXPECT_EQ(ended.reason(), "");
    // The bytes ff01 are 0x7f plus 1 shifted by seven bits, 127 + 128 = 255.
    EXPECT_EQ(ended.extranumber7(), 255);

    kovra::SetupStreamResponse setup;
    EXPECT_FALSE(
        setup.ParseFromString(Bytes("1202"
                                    "0a00")))
        << "no status";
    EXPECT_FALSE(
        setup.ParseFromString(Bytes("0a026f6b"
                                    "1200")))
        << "nested answer without status";
    // The check for required fields goes down into nested messages: the answer inside needs its
    // own status, but not a stream id.
    ASSERT_TRUE(
        setup.ParseFromString(Bytes("0a026f6b"
                                    "1204"
                                    "0a026f6b")));
    EXPECT_FALSE(setup.createstreamresponse().has_streamid());

    // A description answer without its description is complete and reads as an empty description.
    kovra::CreateStreamResponse created;
    ASSERT_TRUE(
        created.ParseFromString(Bytes("0a026f6b"
                                      "1a04"
                                      "0a026f6b"
                                      "2204"
                                      "0a026f6b")));
    EXPECT_FALSE(created.setremotedescriptionresponse().has_sessiondescription());
    // The description is absent, and reading through it is still fine: the getter of an unset
    // nested message returns a default instance, whose text is empty. Only has_sessiondescription
    // shows the difference.
    EXPECT_EQ(created.createofferdescriptionresponse().sessiondescription().sdp(), "");
    // A description whose type is neither offer nor answer lacks its type.
    EXPECT_FALSE(
        created.ParseFromString(Bytes("0a026f6b"
                                      "2209"
                                      "0a026f6b"
                                      "1203"
                                      "0802"
                                      "1200")));

    kovra::ListStreamsResponse list;
    // The length 00 adds a stream with no content, and one incomplete element makes the whole list
    // incomplete.
    EXPECT_FALSE(
        list.ParseFromString(Bytes("0a026f6b"
                                   "2200")))
        << "a stream without its id";
    kovra::DestroyStreamResponse destroyed;
    EXPECT_FALSE(destroyed.ParseFromString(""));
    kovra::AuthenticateResponse authenticated;
    EXPECT_FALSE(
        authenticated.ParseFromString(Bytes("1201"
                                            "73")));
}

TEST(BackendMessageWireTest, OutOfRangeEnumerationsStayUnknownAndNeverReachTheirField) {
    kovra::CreateStream create;
    ASSERT_TRUE(
        create.ParseFromString(Bytes("0a0173"
                                     "7809")));
    EXPECT_FALSE(create.has_connectiontype());
    // The getter falls back to the default, so Unknown alone does not tell whether the value was
    // missing or not understood. The 7809 written back below still holds the original 9.
    EXPECT_EQ(create.connectiontype(), kovra::Unknown);
    EXPECT_EQ(Hex(Serialized(create)),
              "0a0173"
              "7809");
    ASSERT_TRUE(
        create.ParseFromString(Bytes("0a0173"
                                     "7808")));
    // 8 is a value of the enumeration and 9 is not, so these two inputs mark its upper edge.
    EXPECT_EQ(create.connectiontype(), kovra::Cellular_5G);

    kovra::RtcConfiguration configuration;
    ASSERT_TRUE(
        configuration.ParseFromString(Bytes("2804"
                                            "0804"
                                            "3803")));
    EXPECT_FALSE(configuration.has_icetransportpolicy());
    // None of the three values given (4, 4 and 3) belongs to its enumeration, and each getter
    // returns its default. The parse succeeds nevertheless, because none of these fields is
    // required.
    EXPECT_EQ(configuration.icetransportpolicy(), kovra::IceTransportPolicyAll);
    EXPECT_EQ(configuration.extrapolicy1(), kovra::RtcExtraPolicy1First);
    EXPECT_EQ(configuration.extrapolicy7(), kovra::RtcExtraPolicy7First);
    ASSERT_TRUE(configuration.ParseFromString(Bytes("2803")));
    EXPECT_EQ(configuration.icetransportpolicy(), kovra::IceTransportPolicyRelay);

    telemetry::MetricData metric;
    ASSERT_TRUE(
        metric.ParsePartialFromString(Bytes("0a0174"
                                            "381e"
                                            "850100000000")));
    // Field 7 carries 1e, or 30, which is no metric type, so the field stays unset. The tag 8501
    // takes two bytes: 5 + 128 = 133 is field 16 with a fixed 32-bit value.
    EXPECT_FALSE(metric.has_metrictype());
    EXPECT_FALSE(metric.IsInitialized());
}

TEST(BackendMessageWireTest, RefusesMalformedInput) {
    struct Case {
        const char* name;
        std::string hex;
    };
    // The low three bits of a tag are the wire type: 0b and 0c start and end a group for field 1,
    // while 1e and 1f have types 6 and 7, which do not exist. 00 and 02 both carry field number 0,
    // which is not allowed. A 64-bit varint needs at most ten bytes, so an eleventh is an error
    // even if its value would be small.
    const Case cases[] = {
        {"zero tag", "00"},
        {"zero tag after a field",
         "0a026f6b"
         "00"},
        {"end-group tag",
         "0a026f6b"
         "0c"},
        {"start-group never ended",
         "0a026f6b"
         "0b"},
        {"length beyond the end",
         "0a05"
         "6f6b"},
        {"truncated varint",
         "0a026f6b"
         "10ff"},
        {"eleven-byte varint",
         "0a026f6b"
         "10ffffffffffffffffffff01"},
        {"truncated fixed32",
         "0a026f6b"
         "1d0102"},
        {"truncated fixed64",
         "0a026f6b"
         "19010203"},
        {"wire type 6",
         "0a026f6b"
         "1e00"},
        {"wire type 7",
         "0a026f6b"
         "1f00"},
        {"field number 0 with length", "02026f6b"},
    };
    for (const auto& testCase : cases) {
        // Every type gets every input, in a new message each time, so nothing is left over from
        // the case before.
        for (const auto& entry : BackendMessageCatalogue::Entries()) {
            const auto message = entry.create();
            EXPECT_FALSE(message->ParseFromString(Bytes(testCase.hex))) << testCase.name << " as " << entry.typeName;
        }
    }
}

TEST(BackendMessageWireTest, KeepsUnknownFieldsOfEveryWireTypeAfterTheKnownOnes) {
    // Field 9 (varint), 10 (fixed64), 11 (length-delimited), 12 (fixed32), field 1 as a varint, and a
    // known field given twice, all in a status answer.
    kovra::DestroyStreamResponse response;
    // The last pair, 0805, has the number of the status field but the wire type of a varint. It
    // cannot be read as a string, so it is treated like an unknown field.
    const std::string unknown =
        "4801"
        "510102030405060708"
        "5a0178"
        "6501020304"
        "0805";
    ASSERT_TRUE(response.ParseFromString(Bytes(unknown + "0a026f6b")));
    EXPECT_EQ(response.status(), "ok");
    // The input had the unknown fields first. On output the known status leads, and the unknown
    // ones follow in the order they came in.
    EXPECT_EQ(Hex(Serialized(response)), "0a026f6b" + unknown);

    // A group of an unknown field is kept whole.
    kovra::Stream stream;
    ASSERT_TRUE(
        stream.ParseFromString(Bytes("0a0173"
                                     "6b"
                                     "0801"
                                     "6c")));
    // 6b and 6c open and close a group for field 13. The 0801 between them belongs to the group
    // and must not be taken for field 1 of the stream.
    EXPECT_EQ(Hex(Serialized(stream)),
              "0a0173"
              "6b08016c");

    // Copies and merges carry unknown fields.
    kovra::Stream copy(stream);
    EXPECT_EQ(Hex(Serialized(copy)),
              "0a0173"
              "6b08016c");
    kovra::Stream merged;
    merged.set_streamid("t");
    merged.MergeFrom(stream);
    // The source has the id set, so it replaces "t". The unknown group comes along although the
    // target never parsed any bytes.
    EXPECT_EQ(merged.streamid(), "s");
    EXPECT_EQ(Hex(Serialized(merged)),
              "0a0173"
              "6b08016c");
}

TEST(BackendMessageWireTest, DefaultsPresenceClearAndMerge) {
    chat::ChatMessage message;
    EXPECT_EQ(message.mimetype(), "text/plain");
    message.set_mimetype("");
    // An empty value that was set is not the same as no value: the first reads as empty, the
    // second as "text/plain". Clear below goes back to the second.
    EXPECT_TRUE(message.has_mimetype());
    EXPECT_EQ(message.mimetype(), "");
    message.Clear();
    EXPECT_FALSE(message.has_mimetype());
    EXPECT_EQ(message.mimetype(), "text/plain");

    kovra::RtcConfiguration configuration;
    configuration.set_icetransportpolicy(kovra::IceTransportPolicyRelay);
    configuration.set_extrapolicy1(kovra::RtcExtraPolicy1Third);
    configuration.set_extrapolicy7(kovra::RtcExtraPolicy7Second);
    configuration.set_extranumber3(9);
    configuration.Clear();
    EXPECT_EQ(configuration.icetransportpolicy(), kovra::IceTransportPolicyAll);
    EXPECT_EQ(configuration.extrapolicy1(), kovra::RtcExtraPolicy1First);
    EXPECT_EQ(configuration.extrapolicy7(), kovra::RtcExtraPolicy7First);
    EXPECT_EQ(configuration.extranumber3(), 0u);
    // After Clear the getters return defaults, but no field is present, so nothing is written.
    EXPECT_EQ(Serialized(configuration), "");

    kovra::SessionDescription description;
    // The default type is offer even though none was given, so code that must tell the two apart
    // has to ask has_type.
    EXPECT_EQ(description.type(), kovra::offer);
    EXPECT_FALSE(description.has_type());

    // Singular fields of the source replace, repeated ones append, nested messages merge.
    kovra::CreateStreamResponse target;
    target.set_status("failed");
    target.set_streamid("a");
    target.add_options("1");
    target.mutable_rtcconfiguration()->add_iceservers()->add_urls("stun:a");
    target.mutable_rtcconfiguration()->set_extratext6("kept");
    kovra::CreateStreamResponse source;
    source.set_status("ok");
    source.add_options("2");
    source.mutable_rtcconfiguration()->add_iceservers()->add_urls("turn:b");
    source.mutable_rtcconfiguration()->set_icetransportpolicy(kovra::IceTransportPolicyRelay);
    target.MergeFrom(source);
    EXPECT_EQ(target.status(), "ok");
    // The source never set a stream id, and an absent field does not overwrite the one in the
    // target.
    EXPECT_EQ(target.streamid(), "a");
    ASSERT_EQ(target.options_size(), 2);
    EXPECT_EQ(target.options(1), "2");
    EXPECT_EQ(target.rtcconfiguration().iceservers_size(), 2);
    // The nested configuration is merged field by field and not replaced: this text exists only in
    // the target, the transport policy below only in the source, and the servers add up to 1 + 1 =
    // 2.
    EXPECT_EQ(target.rtcconfiguration().extratext6(), "kept");
    EXPECT_EQ(target.rtcconfiguration().icetransportpolicy(), kovra::IceTransportPolicyRelay);
    // CheckTypeAndMergeFrom does the same through the base class.
    kovra::CreateStreamResponse again;
    static_cast<MessageLite&>(again).CheckTypeAndMergeFrom(source);
    // Merging into an empty message leaves the same content as the source, so the bytes must be
    // equal.
    EXPECT_EQ(Serialized(again), Serialized(source));
}

TEST(BackendMessageWireTest, TheCatalogueNamesEveryTypeOnceByItsTypeName) {
    std::set<std::string> names;
    for (const auto& entry : BackendMessageCatalogue::Entries()) {
        // The second part of the insert result is false when the name is already in the set, which
        // exposes a type listed twice.
        EXPECT_TRUE(names.insert(entry.typeName).second) << entry.typeName;
        EXPECT_EQ(entry.create()->GetTypeName(), entry.typeName);
        // The name in the entry, the name the message reports and the name used for the lookup
        // must all agree. A null result would be dereferenced here, so a failed lookup ends the
        // run instead of failing one check.
        EXPECT_EQ(BackendMessageCatalogue::Create(entry.typeName)->GetTypeName(), entry.typeName);
    }
    // Has to be changed whenever a message type is added or removed.
    EXPECT_EQ(names.size(), 66u);
    // A name without an entry gives null and not an exception, so callers have to test the result.
    // The next line shows that upper and lower case matter.
    EXPECT_EQ(BackendMessageCatalogue::Create("kovra.Unknown"), nullptr);
    EXPECT_EQ(BackendMessageCatalogue::Create("Kovra.Stream"), nullptr);
    // One name from each package, so a package that dropped out of the catalogue is reported by
    // name and not only through the total.
    for (const char* name : {"mq.Request", "kovra.SetupStream", "chat.RoomEvent", "cluster.PingService",
                             "roomapi.Member", "telemetry.LogData"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
}

}  // namespace
