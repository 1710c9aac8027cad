/*
 * Supplies test cases that pair a C++ builder for a protobuf message with the text of a Python
 * constructor call for the same content. FullAndSparseMessages collects the cases: each one wraps
 * a fill function with Build and stands next to its Python text. The text is complete once the
 * list is returned, whereas a C++ message is made only when the case's build function is called.
 * Records that recur inside larger messages have shared Fill functions with matching kPython
 * texts, so both sides are composed from the same pieces. The compiler does not tie the two forms
 * together, so a value changed in a setter must also be changed in the text.
 */
#pragma once

#include "BackendMessages/BackendMessageCatalogue.h"

#include <google/protobuf/message_lite.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace backendmessages {
namespace test {

// One backend message built twice: here, and by a Python expression over the modules that protoc
// generates from the same .proto files (named mq, kovra, cluster, roomapi, chat and telemetry).
struct MessageCase {
    // Free text that labels the case, often a message name, a colon and the variation, as in "list
    // streams: length 0". Nothing rejects a repeated name, so pick a distinct one if a failure is
    // to point at a single case.
    std::string name;
    // Makes a new message on each call and hands its ownership to the caller. The result is typed
    // as MessageLite, so code that walks the list can serialize a message without knowing its
    // concrete type.
    std::function<std::unique_ptr<google::protobuf::MessageLite>()> build;
    // This is source text, not a value, so escapes are read twice: first by the C++ compiler, then
    // by Python. Written here, '\\x00' becomes \x00 in the text and one zero byte in Python.
    // Keywords need the exact spelling of the .proto field, because the Python constructor rejects
    // unknown names. C++ accessors are lower-cased instead, so set_sessionid corresponds to
    // sessionId in chat.ChatUser but to SessionId in roomapi.Member.
    std::string python;
};

// Callers must name Message explicitly, as in Build<mq::Request>. With the type given, a lambda or
// a plain function such as FillRoom converts to std::function; deducing Message from a lambda
// would not compile. Message must derive from MessageLite and be default constructible.
template <typename Message>
std::function<std::unique_ptr<google::protobuf::MessageLite>()> Build(std::function<void(Message&)> fill) {
    // Captures fill by copy, so the returned builder stays valid after the argument of Build is
    // gone. It can be called repeatedly, and changes to one result do not reach the next.
    return [fill]() -> std::unique_ptr<google::protobuf::MessageLite> {
        auto message = std::make_unique<Message>();
        // The message starts out with no field set, so what fill leaves alone stays unset. The
        // sparse cases depend on this.
        fill(*message);
        // Converts the owning pointer to its base type. Deleting through that base is correct
        // because MessageLite has a virtual destructor.
        return message;
    };
}

// Keep in step with kPythonChatUser, which lists the same four values. It is used on its own and
// for the sender inside FillChatMessage, so a change here reaches the chat message cases too.
inline void FillChatUser(chat::ChatUser& user) {
    user.set_sessionid("session-7");
    user.set_screenname("Ada");
    user.set_role(roomapi::Presenter);
    // Needs more than 32 bits: the largest unsigned 32-bit value is 4294967295. A timestamp cut to
    // 32 bits on either side would therefore come out different.
    user.set_lastupdate(1700000000123);
}

// Keep in step with PythonChatMessage. The repeated extratexts7 is left empty, so a case that
// wants it adds it afterwards. Cases may also overwrite single fields after this call, as the
// empty mime type case does.
inline void FillChatMessage(chat::ChatMessage& message) {
    message.set_messageid("m1");
    message.set_timestamp(1700000000123);
    // mutable_from creates the nested message on first use, marks it present and returns a pointer
    // that the outer message owns. The caller must not delete it.
    FillChatUser(*message.mutable_from());
    message.set_message("hello");
    // Zero is set on purpose and also appears in the Python text. Dropping the call on one side
    // only would make the field unset there, which is a different message wherever protobuf tracks
    // presence.
    message.set_deletedtimestamp(0);
    message.set_mimetype("text/plain");
}

// Enum values are written as attributes of the module that defines them, so a chat record takes
// its role from roomapi. The text has no trailing comma or bracket, which lets it be placed inside
// a longer expression.
constexpr const char* kPythonChatUser =
    "chat.ChatUser(sessionId='session-7', screenName='Ada', role=roomapi.Presenter, lastUpdate=1700000000123)";

// The sender goes through **{'from': ...} because from is a reserved word in Python and cannot be
// written as a keyword argument. Arguments are matched by name, so its place at the end does not
// matter. A fresh string is returned on each call, so a caller may edit its copy; one case uses
// that to change the message id.
inline std::string PythonChatMessage() {
    return std::string(
               "chat.ChatMessage(messageId='m1', timeStamp=1700000000123, message='hello', deletedTimeStamp=0, "
               "mimetype='text/plain', **{'from': ") +
           kPythonChatUser + "})";
}

// Keep in step with kPythonMember. This fits roomapi::Member only: chat::MemberUpdate is a
// separate type, and its cases set their fields themselves.
inline void FillMember(roomapi::Member& member) {
    member.set_sessionid("s1");
    member.set_screenname("Bob");
    member.set_role(roomapi::Moderator);
    // Appends an entry, while the scalar setters around it overwrite. Filling the same member
    // twice would leave two streams, and kPythonMember lists one, so pass a member that has no
    // streams yet.
    auto* stream = member.add_streams();
    stream->set_type(roomapi::User);
    stream->set_uri("u");
    // The audio and video states differ, so exchanging the two fields on one side would show.
    stream->set_audiostate(roomapi::TrackDisabled);
    stream->set_videostate(roomapi::TrackEnded);
    member.set_state(roomapi::HandRaised);
    member.set_lastupdate(1609459200000);
}

// The keywords start with capitals because the roomapi fields are spelled that way, unlike those
// of chat.ChatUser. The nested stream is a one-element Python list, matching the single
// add_streams call in FillMember.
constexpr const char* kPythonMember =
    "roomapi.Member(SessionId='s1', ScreenName='Bob', Role=roomapi.Moderator, "
    "Streams=[roomapi.Stream(Type=roomapi.User, "
    "Uri='u', AudioState=roomapi.TrackDisabled, VideoState=roomapi.TrackEnded)], State=roomapi.HandRaised, "
    "LastUpdate=1609459200000)";

// Keep in step with kPythonRoom, and also with the "create room" case, which spells out its own
// room text without the id.
inline void FillRoom(chat::Room& room) {
    room.set_roomid("r1");
    // The alias is set to empty rather than skipped, and the Python text says Alias='' for the
    // same reason.
    room.set_alias("");
    room.set_name("n");
    room.set_description("d");
    room.set_type(roomapi::TownHall);
    // Repeated fields keep their order, so o1 must come before o2 in both forms. As with streams,
    // a second fill of the same room would append again and give four options.
    room.add_options("o1");
    room.add_options("o2");
    room.set_bridgeid("b");
    room.set_pin("1234");
}

// PIN is in capitals here although the C++ setter is set_pin, since Python takes the field name
// unchanged. The value is quoted because the field holds text, not a number.
constexpr const char* kPythonRoom =
    "chat.Room(RoomId='r1', Alias='', Name='n', Description='d', Type=roomapi.TownHall, Options=['o1', 'o2'], "
    "BridgeId='b', PIN='1234')";

// Full and sparse messages of every type, main road first.
inline std::vector<MessageCase> FullAndSparseMessages() {
    // A new list is made on each call, and its order is the order of the add calls below. Callers
    // own the result, and its builders hold no reference to this function's locals.
    std::vector<MessageCase> cases;
    // Refers to the local list, so it must not outlive this function. Its parameters are taken by
    // value and then moved, which lets a case pass a literal or a joined string for the Python
    // text without a further copy into the list.
    auto add = [&cases](std::string name, std::function<std::unique_ptr<google::protobuf::MessageLite>()> build,
                        std::string python) {
        cases.push_back(MessageCase{std::move(name), std::move(build), std::move(python)});
    };
    // mq
    add("request: first request of a protocol object", Build<mq::Request>([](mq::Request& m) {
            // The id is the text "0", not a number, so the Python side quotes it too.
            m.set_requestid("0");
            m.set_type("kovra.Authenticate");
            // The explicit length 5 is needed because the data contains a zero byte. Built from
            // the literal alone, the string would stop there and hold 3 bytes instead of 5. The
            // escape \x01 ends before v because v is not a hexadecimal digit.
            m.set_payload(std::string("\x0a\x01v\x00\xff", 5));
        }),
        "mq.Request(requestId='0', type='kovra.Authenticate', payload=b'\\x0a\\x01v\\x00\\xff')");
    // The request id is unset here, while the payload is set to empty. With presence tracking,
    // protobuf omits the first from the output and still writes the second with length 0, so the
    // Python text names payload and leaves requestId out.
    add("request: no request id, empty payload", Build<mq::Request>([](mq::Request& m) {
            m.set_type("cluster.PingService");
            m.set_payload("");
        }),
        "mq.Request(type='cluster.PingService', payload=b'')");
    // Each field receives a different value, so two fields exchanged on one side cannot go
    // unnoticed.
    add("request: every field", Build<mq::Request>([](mq::Request& m) {
            m.set_extratext1("a");
            // The digits are those of the largest unsigned 64-bit number, 2^64 - 1, held as text.
            // Turning the id into a signed 64-bit number on the way would not preserve it.
            m.set_requestid("18446744073709551615");
            m.set_type("kovra.SetupStream");
            m.set_extratext4("b");
            m.set_payload("p");
        }),
        "mq.Request(extraText1='a', requestId='18446744073709551615', type='kovra.SetupStream', extraText4='b', "
        "payload=b'p')");
    // In contrast to the request case without an id, the id is set to the empty string here. The
    // two cases cover the unset and the empty form of an id.
    add("response: event without request id", Build<mq::Response>([](mq::Response& m) {
            m.set_requestid("");
            m.set_type("kovra.StreamEnded");
            m.set_payload("x");
        }),
        "mq.Response(requestId='', type='kovra.StreamEnded', payload=b'x')");
    add("response: every field", Build<mq::Response>([](mq::Response& m) {
            m.set_extratext1("a");
            m.set_requestid("12");
            m.set_type("mq.Error");
            m.set_extratext4("b");
            m.set_payload("p");
            m.add_extrafixed6(0);
            // Together with the 0 before it, this covers both ends of the unsigned 64-bit range.
            // The hexadecimal constant equals 18446744073709551615 in the Python list; the ull
            // suffix keeps it an unsigned 64-bit literal.
            m.add_extrafixed6(0xffffffffffffffffull);
        }),
        "mq.Response(extraText1='a', requestId='12', type='mq.Error', extraText4='b', payload=b'p', "
        "extraFixed6=[0, 18446744073709551615])");
    add("error", Build<mq::Error>([](mq::Error& m) { m.set_reason("capacity"); }), "mq.Error(reason='capacity')");

    // kovra: authentication
    add("authenticate: token mode, first time", Build<kovra::Authenticate>([](kovra::Authenticate& m) {
            m.set_clientversion("2026-12-19T10:00:00Z");
            m.set_deviceid("d-1");
            m.set_platform("ios");
            m.set_platformversion("12");
            m.set_authenticationtoken("DIGEST:token");
            m.set_apiversion(5);
            m.set_devicemodel("x86_64");
            m.set_devicemanufacturer("QEMU");
        }),
        "kovra.Authenticate(clientVersion='2026-12-19T10:00:00Z', deviceId='d-1', platform='ios', "
        "platformVersion='12', "
        "authenticationToken='DIGEST:token', apiVersion=5, deviceModel='x86_64', deviceManufacturer='QEMU')");
    // The token and the platform version are set to empty while the session and application ids
    // carry values. The device model and manufacturer are left unset, so the Python text must not
    // mention them.
    add("authenticate: application mode after a reconnection", Build<kovra::Authenticate>([](kovra::Authenticate& m) {
            m.set_clientversion("v");
            m.set_deviceid("d");
            m.set_platform("ios");
            m.set_platformversion("");
            m.set_authenticationtoken("");
            m.set_sessionid("session-1");
            m.set_applicationid("app");
            m.set_apiversion(5);
        }),
        "kovra.Authenticate(clientVersion='v', deviceId='d', platform='ios', platformVersion='', "
        "authenticationToken='', "
        "sessionId='session-1', applicationId='app', apiVersion=5)");
    // The values count from 1 to 14 in the order of the setters, so a mismatch points at the field
    // concerned: '7' belongs to the session id, for example. The API version, ninth in the row,
    // breaks the count because it is a number and takes the largest unsigned 32-bit value, 2^32 -
    // 1.
    add("authenticate: every field", Build<kovra::Authenticate>([](kovra::Authenticate& m) {
            m.set_clientversion("1");
            m.set_deviceid("2");
            m.set_platform("3");
            m.set_platformversion("4");
            m.set_authenticationtoken("5");
            m.set_extratext6("6");
            m.set_sessionid("7");
            m.set_applicationid("8");
            m.set_apiversion(4294967295u);
            m.set_extratext10("10");
            m.set_extratext11("11");
            m.set_devicemodel("12");
            m.set_devicemanufacturer("13");
            m.set_extratext14("14");
        }),
        "kovra.Authenticate(clientVersion='1', deviceId='2', platform='3', platformVersion='4', "
        "authenticationToken='5', "
        "extraText6='6', sessionId='7', applicationId='8', apiVersion=4294967295, extraText10='10', extraText11='11', "
        "deviceModel='12', deviceManufacturer='13', extraText14='14')");
    add("authenticate response: ok", Build<kovra::AuthenticateResponse>([](kovra::AuthenticateResponse& m) {
            m.set_status("ok");
            m.set_sessionid("session-1");
            m.set_extratext3("x");
            m.add_extratexts4("a");
            // An empty string still counts as an element of a repeated field. The list has two
            // entries, written ['a', ''] in Python, and dropping the second would change the
            // message.
            m.add_extratexts4("");
        }),
        "kovra.AuthenticateResponse(status='ok', sessionId='session-1', extraText3='x', extraTexts4=['a', ''])");
    // The failure form carries a status and no session id. The id is absent, not empty, and the
    // Python text leaves it out accordingly.
    add("authenticate response: failure word only",
        Build<kovra::AuthenticateResponse>([](kovra::AuthenticateResponse& m) { m.set_status("unauthorized"); }),
        "kovra.AuthenticateResponse(status='unauthorized')");

    // kovra: stream creation
    add("setup stream: local publish", Build<kovra::SetupStream>([](kovra::SetupStream& m) {
            m.set_streamtoken("DIGEST:stream");
            // The pointers create and offer refer to messages inside m, which owns them. They stay
            // usable while m is filled, so the connection type can still be set on create after
            // the offer is done.
            auto* create = m.mutable_createstream();
            create->set_sessionid("session-1");
            create->add_options("rtt[http]=12");
            create->add_tags("a");
            create->add_tags("b");
            auto* offer = create->mutable_createofferdescription();
            offer->set_streamid("");
            offer->add_options("upload");
            offer->set_apiversion(5);
            create->set_connectiontype(kovra::WiFi);
        }),
        "kovra.SetupStream(streamToken='DIGEST:stream', createStream=kovra.CreateStream(sessionId='session-1', "
        "options=['rtt[http]=12'], tags=['a', 'b'], createOfferDescription=kovra.CreateOfferDescription(streamId='', "
        "options=['upload'], apiVersion=5), connectionType=kovra.WiFi))");
    // The origin is set before the session id, although the Python text names them the other way
    // round. Setter order has no effect on the content of singular fields; only the order within a
    // repeated field counts.
    add("setup stream: subscribe with origin", Build<kovra::SetupStream>([](kovra::SetupStream& m) {
            m.set_streamtoken("t");
            auto* create = m.mutable_createstream();
            create->set_originstreamid("origin");
            create->set_sessionid("s");
            auto* offer = create->mutable_createofferdescription();
            offer->set_streamid("");
            offer->add_options("download");
            offer->set_apiversion(5);
            // An enum value named Unknown is set explicitly, and the Python text names it as well.
            // Leaving the call out would test an unset connection type instead.
            create->set_connectiontype(kovra::Unknown);
        }),
        "kovra.SetupStream(streamToken='t', createStream=kovra.CreateStream(sessionId='s', originStreamId='origin', "
        "createOfferDescription=kovra.CreateOfferDescription(streamId='', options=['download'], apiVersion=5), "
        "connectionType=kovra.Unknown))");
    // This case fills the remote and answer descriptions; the offer description is exercised by
    // the two setup stream cases above. The nested messages carry only some of their fields,
    // because each has a fuller case of its own below.
    add("create stream: publish from a URI, every field", Build<kovra::CreateStream>([](kovra::CreateStream& m) {
            m.set_sessionid("s");
            m.set_originstreamid("o");
            m.add_options("rtt[http]=45");
            m.add_options("detached");
            m.add_tags("t");
            auto* remote = m.mutable_setremotedescription();
            remote->set_streamid("x");
            // The first mutable_sessiondescription call creates the nested message and the next
            // line's call returns the same one, so type and text end up together.
            remote->mutable_sessiondescription()->set_type(kovra::answer);
            // C++ stores a real carriage return and line feed here. The Python text needs \\r\\n,
            // so that Python receives the escapes; a raw line break inside its single-quoted
            // string would be a syntax error.
            remote->mutable_sessiondescription()->set_sdp("v=0\r\n");
            auto* answer = m.mutable_createanswerdescription();
            answer->set_streamid("y");
            m.set_sourceuri("rtmp://source/1");
            m.add_remotetags("r");
            m.add_extratexts10("10");
            m.set_extratext11("11");
            m.set_extratext12("12");
            m.add_extratexts13("13");
            m.add_extratexts14("14");
            m.set_connectiontype(kovra::Cellular_5G);
            m.set_extratext16("16");
        }),
        "kovra.CreateStream(sessionId='s', originStreamId='o', options=['rtt[http]=45', 'detached'], tags=['t'], "
        "setRemoteDescription=kovra.SetRemoteDescription(streamId='x', sessionDescription=kovra.SessionDescription("
        "type=kovra.answer, sdp='v=0\\r\\n')), createAnswerDescription=kovra.CreateAnswerDescription(streamId='y'), "
        "sourceUri='rtmp://source/1', remoteTags=['r'], extraTexts10=['10'], extraText11='11', extraText12='12', "
        "extraTexts13=['13'], extraTexts14=['14'], connectionType=kovra.Cellular_5G, extraText16='16')");
    // Even the one field set is empty. With presence tracked, this differs from a message that has
    // nothing set.
    add("create stream: session id only",
        Build<kovra::CreateStream>([](kovra::CreateStream& m) { m.set_sessionid(""); }),
        "kovra.CreateStream(sessionId='')");
    add("create offer description",
        Build<kovra::CreateOfferDescription>([](kovra::CreateOfferDescription& m) { m.set_streamid(""); }),
        "kovra.CreateOfferDescription(streamId='')");
    add("create answer description", Build<kovra::CreateAnswerDescription>([](kovra::CreateAnswerDescription& m) {
            m.set_streamid("s");
            m.add_options("a");
            m.set_apiversion(5);
        }),
        "kovra.CreateAnswerDescription(streamId='s', options=['a'], apiVersion=5)");
    add("set remote description", Build<kovra::SetRemoteDescription>([](kovra::SetRemoteDescription& m) {
            m.set_streamid("stream-1");
            m.mutable_sessiondescription()->set_type(kovra::answer);
            // Two lines, each ending in a carriage return and line feed, check that line ends
            // inside the text and at its end both survive.
            m.mutable_sessiondescription()->set_sdp("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\n");
            m.set_apiversion(5);
        }),
        "kovra.SetRemoteDescription(streamId='stream-1', "
        "sessionDescription=kovra.SessionDescription(type=kovra.answer, "
        "sdp='v=0\\r\\no=- 1 1 IN IP4 0.0.0.0\\r\\n'), apiVersion=5)");
    // The type is named even though it might equal the default for the field, and the text is set
    // to empty. Both must stay in the Python call to keep the fields present there.
    add("session description: offer set explicitly", Build<kovra::SessionDescription>([](kovra::SessionDescription& m) {
            m.set_type(kovra::offer);
            m.set_sdp("");
        }),
        "kovra.SessionDescription(type=kovra.offer, sdp='')");
    add("create stream response: every field", Build<kovra::CreateStreamResponse>([](kovra::CreateStreamResponse& m) {
            m.set_status("ok");
            m.set_streamid("stream-1");
            // The three nested responses have separate statuses: remote and offer say ok, while
            // the answer below says failed. A status read from the wrong nested message would
            // show.
            m.mutable_setremotedescriptionresponse()->set_status("ok");
            auto* offer = m.mutable_createofferdescriptionresponse();
            offer->set_status("ok");
            offer->mutable_sessiondescription()->set_type(kovra::offer);
            offer->mutable_sessiondescription()->set_sdp("v=0\r\n");
            offer->add_extratexts3("x");
            m.set_extratext5("5");
            m.mutable_createanswerdescriptionresponse()->set_status("failed");
            m.add_options("o");
            m.add_streamuris("rtmp://a");
            m.add_streamuris("hls://b");
            auto* rtc = m.mutable_rtcconfiguration();
            rtc->set_extrapolicy1(kovra::RtcExtraPolicy1Third);
            rtc->set_extranumber3(3);
            // The two servers are deliberately uneven: this one has two URLs and an empty user
            // name but no credential, the next has only a credential. The Python list must keep
            // their order and must not add the parts that are unset.
            auto* server = rtc->add_iceservers();
            server->add_urls("stun:stun.example.com:3478");
            server->add_urls("turn:turn.example.com:443?transport=tcp");
            server->set_username("");
            auto* turn = rtc->add_iceservers();
            turn->set_credential("secret");
            rtc->set_icetransportpolicy(kovra::IceTransportPolicyRelay);
            rtc->set_extratext6("6");
            rtc->set_extrapolicy7(kovra::RtcExtraPolicy7Second);
            // The offset is negative, so the sign must survive in both forms.
            m.set_offsettostartofstream(-1500);
        }),
        "kovra.CreateStreamResponse(status='ok', streamId='stream-1', "
        "setRemoteDescriptionResponse=kovra.SetRemoteDescriptionResponse(status='ok'), "
        "createOfferDescriptionResponse=kovra.CreateOfferDescriptionResponse(status='ok', "
        "sessionDescription=kovra.SessionDescription(type=kovra.offer, sdp='v=0\\r\\n'), extraTexts3=['x']), "
        "extraText5='5', createAnswerDescriptionResponse=kovra.CreateAnswerDescriptionResponse(status='failed'), "
        "options=['o'], streamUris=['rtmp://a', 'hls://b'], rtcConfiguration=kovra.RtcConfiguration("
        "extraPolicy1=kovra.RtcExtraPolicy1Third, extraNumber3=3, iceServers=[kovra.IceServer(urls=["
        "'stun:stun.example.com:3478', 'turn:turn.example.com:443?transport=tcp'], username=''), "
        "kovra.IceServer(credential='secret')], iceTransportPolicy=kovra.IceTransportPolicyRelay, extraText6='6', "
        "extraPolicy7=kovra.RtcExtraPolicy7Second), offsetToStartOfStream=-1500)");
    add("create stream response: status only",
        Build<kovra::CreateStreamResponse>([](kovra::CreateStreamResponse& m) { m.set_status("ok"); }),
        "kovra.CreateStreamResponse(status='ok')");
    // The session description is absent in this case and present in the next. An accidental
    // mutable_sessiondescription call here would be enough to make it present, even with nothing
    // set in it.
    add("set remote description response: without description",
        Build<kovra::SetRemoteDescriptionResponse>([](kovra::SetRemoteDescriptionResponse& m) { m.set_status("ok"); }),
        "kovra.SetRemoteDescriptionResponse(status='ok')");
    add("set remote description response: with description",
        Build<kovra::SetRemoteDescriptionResponse>([](kovra::SetRemoteDescriptionResponse& m) {
            m.set_status("ok");
            m.mutable_sessiondescription()->set_type(kovra::answer);
            m.mutable_sessiondescription()->set_sdp("v=0");
        }),
        "kovra.SetRemoteDescriptionResponse(status='ok', "
        "sessionDescription=kovra.SessionDescription(type=kovra.answer, "
        "sdp='v=0'))");
    add("create offer description response: failure",
        Build<kovra::CreateOfferDescriptionResponse>(
            [](kovra::CreateOfferDescriptionResponse& m) { m.set_status("not-ready"); }),
        "kovra.CreateOfferDescriptionResponse(status='not-ready')");
    add("create answer description response",
        Build<kovra::CreateAnswerDescriptionResponse>([](kovra::CreateAnswerDescriptionResponse& m) {
            m.set_status("ok");
            m.add_extratexts3("a");
        }),
        "kovra.CreateAnswerDescriptionResponse(status='ok', extraTexts3=['a'])");
    // The fill function does nothing, so the message has no fields and serializes to zero bytes.
    // The Python counterpart is a constructor call without arguments.
    add("rtc configuration: empty", Build<kovra::RtcConfiguration>([](kovra::RtcConfiguration&) {}),
        "kovra.RtcConfiguration()");
    // Complements the empty case above: the values named as defaults are set by hand here. Where
    // presence is tracked, those fields are written out, so the two cases must not be merged even
    // if they read back the same values.
    add("rtc configuration: defaults set explicitly", Build<kovra::RtcConfiguration>([](kovra::RtcConfiguration& m) {
            m.set_extrapolicy1(kovra::RtcExtraPolicy1First);
            m.set_extranumber3(0);
            m.set_icetransportpolicy(kovra::IceTransportPolicyAll);
            m.set_extrapolicy7(kovra::RtcExtraPolicy7First);
        }),
        "kovra.RtcConfiguration(extraPolicy1=kovra.RtcExtraPolicy1First, extraNumber3=0, "
        "iceTransportPolicy=kovra.IceTransportPolicyAll, extraPolicy7=kovra.RtcExtraPolicy7First)");
    add("ice server: every field", Build<kovra::IceServer>([](kovra::IceServer& m) {
            m.add_urls("turn:t");
            m.set_username("user");
            m.set_credential("pass");
        }),
        "kovra.IceServer(urls=['turn:t'], username='user', credential='pass')");

    // kovra: setup, teardown and end
    add("setup stream response: nested answer and offer",
        Build<kovra::SetupStreamResponse>([](kovra::SetupStreamResponse& m) {
            // The outer status is ok while the nested stream creation failed, and an offer is
            // still attached to it. The levels are independent, so neither status may be derived
            // from the other.
            m.set_status("ok");
            auto* created = m.mutable_createstreamresponse();
            created->set_status("failed");
            created->set_streamid("");
            auto* offer = created->mutable_createofferdescriptionresponse();
            offer->set_status("ok");
            offer->mutable_sessiondescription()->set_type(kovra::offer);
            offer->mutable_sessiondescription()->set_sdp("v=0");
        }),
        "kovra.SetupStreamResponse(status='ok', createStreamResponse=kovra.CreateStreamResponse(status='failed', "
        "streamId='', createOfferDescriptionResponse=kovra.CreateOfferDescriptionResponse(status='ok', "
        "sessionDescription=kovra.SessionDescription(type=kovra.offer, sdp='v=0'))))");
    add("setup stream response: status only",
        Build<kovra::SetupStreamResponse>([](kovra::SetupStreamResponse& m) { m.set_status("capacity"); }),
        "kovra.SetupStreamResponse(status='capacity')");
    // The reason is set to empty, not left out. The Python text must keep reason='' for the same
    // content.
    add("destroy stream: stopped without a reason", Build<kovra::DestroyStream>([](kovra::DestroyStream& m) {
            m.set_streamid("stream-1");
            m.set_reason("");
        }),
        "kovra.DestroyStream(streamId='stream-1', reason='')");
    add("destroy stream: every field", Build<kovra::DestroyStream>([](kovra::DestroyStream& m) {
            m.set_streamid("s");
            m.set_reason("app-background");
            m.add_extratexts3("x");
        }),
        "kovra.DestroyStream(streamId='s', reason='app-background', extraTexts3=['x'])");
    add("destroy stream response",
        Build<kovra::DestroyStreamResponse>([](kovra::DestroyStreamResponse& m) { m.set_status("ok"); }),
        "kovra.DestroyStreamResponse(status='ok')");
    // Two of the three fields are empty strings, yet they are set on both sides. As the name of
    // the case puts it, these are the required fields, so none of the three calls should be
    // dropped as redundant.
    add("stream ended: required fields", Build<kovra::StreamEnded>([](kovra::StreamEnded& m) {
            m.set_extratext1("");
            m.set_streamid("stream-1");
            m.set_reason("");
        }),
        "kovra.StreamEnded(extraText1='', streamId='stream-1', reason='')");
    add("stream ended: every field", Build<kovra::StreamEnded>([](kovra::StreamEnded& m) {
            m.set_extratext1("1");
            m.set_streamid("s");
            m.set_reason("censored");
            m.add_extratexts4("4");
            m.set_extratext5("5");
            m.set_extratext6("6");
            // The largest signed 64-bit value, 2^63 - 1. A conversion through a double would round
            // it to 2^63, so it also catches loss of precision.
            m.set_extranumber7(9223372036854775807ll);
        }),
        "kovra.StreamEnded(extraText1='1', streamId='s', reason='censored', extraTexts4=['4'], extraText5='5', "
        "extraText6='6', extraNumber7=9223372036854775807)");

    // kovra: tokens and listing
    add("issue authentication token: no capabilities",
        Build<kovra::IssueAuthenticationToken>([](kovra::IssueAuthenticationToken& m) {
            m.set_applicationid("app");
            m.set_secret("secret");
        }),
        "kovra.IssueAuthenticationToken(applicationId='app', secret='secret')");
    // Sets nothing at all, unlike the case above, which leaves out only the capabilities and the
    // extra text.
    add("issue authentication token: empty",
        Build<kovra::IssueAuthenticationToken>([](kovra::IssueAuthenticationToken&) {}),
        "kovra.IssueAuthenticationToken()");
    add("issue authentication token: every field",
        Build<kovra::IssueAuthenticationToken>([](kovra::IssueAuthenticationToken& m) {
            m.set_applicationid("a");
            m.set_secret("s");
            m.add_capabilities("streaming");
            m.add_capabilities("hd");
            m.set_extratext4("4");
        }),
        "kovra.IssueAuthenticationToken(applicationId='a', secret='s', capabilities=['streaming', 'hd'], "
        "extraText4='4')");
    add("issue authentication token response",
        Build<kovra::IssueAuthenticationTokenResponse>([](kovra::IssueAuthenticationTokenResponse& m) {
            m.set_status("ok");
            m.set_authenticationtoken("DIGEST:a");
        }),
        "kovra.IssueAuthenticationTokenResponse(status='ok', authenticationToken='DIGEST:a')");
    add("issue stream token: with origin", Build<kovra::IssueStreamToken>([](kovra::IssueStreamToken& m) {
            m.set_applicationid("a");
            m.set_secret("s");
            m.set_sessionid("session");
            m.set_originstreamid("origin");
            m.add_capabilities("real-time");
            m.add_extratexts6("6");
            // Python spells the value True with a capital; a C++ style true in the text would be
            // an undefined name there.
            m.set_extraflag7(true);
            m.set_extratext8("8");
        }),
        "kovra.IssueStreamToken(applicationId='a', secret='s', sessionId='session', originStreamId='origin', "
        "capabilities=['real-time'], extraTexts6=['6'], extraFlag7=True, extraText8='8')");
    add("issue stream token: session only",
        Build<kovra::IssueStreamToken>([](kovra::IssueStreamToken& m) { m.set_sessionid("s"); }),
        "kovra.IssueStreamToken(sessionId='s')");
    add("issue stream token response",
        Build<kovra::IssueStreamTokenResponse>([](kovra::IssueStreamTokenResponse& m) { m.set_status("ok"); }),
        "kovra.IssueStreamTokenResponse(status='ok')");
    add("list streams: largest length", Build<kovra::ListStreams>([](kovra::ListStreams& m) {
            m.set_applicationid("a");
            m.set_secret("s");
            // The largest unsigned 32-bit value; the u suffix makes the literal unsigned. Read as
            // a signed 32-bit number it would become -1.
            m.set_length(4294967295u);
            m.add_options("global");
            m.set_start("after");
        }),
        "kovra.ListStreams(applicationId='a', secret='s', start='after', length=4294967295, options=['global'])");
    // A length of 0 is given explicitly and differs from leaving the length out. Together with the
    // largest length above, this covers both ends of the range.
    add("list streams: length 0", Build<kovra::ListStreams>([](kovra::ListStreams& m) {
            m.set_applicationid("a");
            m.set_secret("s");
            m.set_length(0);
        }),
        "kovra.ListStreams(applicationId='a', secret='s', length=0)");
    add("stream", Build<kovra::Stream>([](kovra::Stream& m) { m.set_streamid("s"); }), "kovra.Stream(streamId='s')");
    add("list streams response: failure with streams",
        Build<kovra::ListStreamsResponse>([](kovra::ListStreamsResponse& m) {
            m.set_status("failed");
            m.set_extratext2("2");
            m.set_extranumber3(3);
            // Each add_streams call appends a new entry, so these lines give three streams in this
            // order. The last has an empty id and still counts, and the streams stay in the
            // message although the status is failed.
            m.add_streams()->set_streamid("a");
            m.add_streams()->set_streamid("b");
            m.add_streams()->set_streamid("");
        }),
        "kovra.ListStreamsResponse(status='failed', extraText2='2', extraNumber3=3, "
        "streams=[kovra.Stream(streamId='a'), "
        "kovra.Stream(streamId='b'), kovra.Stream(streamId='')])");

    // cluster
    add("ping: empty service", Build<cluster::PingService>([](cluster::PingService& m) { m.set_service(""); }),
        "cluster.PingService(service='')");
    add("ping: every field", Build<cluster::PingService>([](cluster::PingService& m) {
            m.set_service("kovra");
            m.set_extratext2("2");
        }),
        "cluster.PingService(service='kovra', extraText2='2')");
    add("ping response",
        Build<cluster::PingServiceResponse>([](cluster::PingServiceResponse& m) { m.set_status("ok"); }),
        "cluster.PingServiceResponse(status='ok')");

    // chat records
    add("chat user: no session id", Build<chat::ChatUser>([](chat::ChatUser& m) {
            m.set_screenname("");
            m.set_role(roomapi::Participant);
            m.set_lastupdate(-1);
        }),
        "chat.ChatUser(screenName='', role=roomapi.Participant, lastUpdate=-1)");
    // Passes FillChatUser itself instead of a lambda. Build converts the function to
    // std::function, and the Python side reuses the constant that belongs to it.
    add("chat user: every field", Build<chat::ChatUser>(FillChatUser), kPythonChatUser);
    // Adds the repeated field that FillChatMessage leaves out, so PythonChatMessage cannot be used
    // and the text is written out. The std::string around kPythonChatUser is needed for the
    // joining, since two plain character pointers cannot be added.
    add("chat message: every field", Build<chat::ChatMessage>([](chat::ChatMessage& m) {
            FillChatMessage(m);
            m.add_extratexts7("7");
        }),
        "chat.ChatMessage(messageId='m1', timeStamp=1700000000123, message='hello', deletedTimeStamp=0, "
        "mimetype='text/plain', extraTexts7=['7'], **{'from': " +
            std::string(kPythonChatUser) + "})");
    add("chat message: empty mime type", Build<chat::ChatMessage>([](chat::ChatMessage& m) {
            FillChatMessage(m);
            // Overwrites the value from FillChatMessage with an empty one; it does not clear the
            // field. The mime type therefore stays present, and the Python text has mimetype=''
            // instead of omitting it.
            m.set_mimetype("");
        }),
        "chat.ChatMessage(messageId='m1', timeStamp=1700000000123, message='hello', deletedTimeStamp=0, mimetype='', "
        "**{'from': " +
            std::string(kPythonChatUser) + "})");

    // roomapi
    add("roomapi stream", Build<roomapi::Stream>([](roomapi::Stream& m) {
            m.set_type(roomapi::Audio);
            m.set_uri("");
            m.set_audiostate(roomapi::TrackEnabled);
            m.set_videostate(roomapi::TrackEnabled);
        }),
        "roomapi.Stream(Type=roomapi.Audio, Uri='', AudioState=roomapi.TrackEnabled, VideoState=roomapi.TrackEnabled)");
    add("roomapi member", Build<roomapi::Member>(FillMember), kPythonMember);

    // chat rooms
    add("room: every field", Build<chat::Room>(FillRoom), kPythonRoom);
    // MemberUpdate takes the same kind of stream entries as roomapi::Member and has an additional
    // flag, updatestreams. Its fields are filled by hand because FillMember accepts only the other
    // type.
    add("member update: streams", Build<chat::MemberUpdate>([](chat::MemberUpdate& m) {
            m.set_sessionid("s");
            m.set_screenname("n");
            m.set_role(roomapi::Audience);
            auto* stream = m.add_streams();
            stream->set_type(roomapi::Presentation);
            stream->set_uri("u");
            stream->set_audiostate(roomapi::TrackEnded);
            stream->set_videostate(roomapi::TrackDisabled);
            m.set_state(roomapi::Offline);
            m.set_lastupdate(1);
            m.set_updatestreams(true);
        }),
        "chat.MemberUpdate(SessionId='s', ScreenName='n', Role=roomapi.Audience, Streams=[roomapi.Stream("
        "Type=roomapi.Presentation, Uri='u', AudioState=roomapi.TrackEnded, VideoState=roomapi.TrackDisabled)], "
        "State=roomapi.Offline, LastUpdate=1, UpdateStreams=True)");
    // Zero and false are set explicitly and appear in the Python text, while name, role, streams
    // and state are absent from both sides.
    add("member update: sparse", Build<chat::MemberUpdate>([](chat::MemberUpdate& m) {
            m.set_sessionid("s");
            m.set_lastupdate(0);
            m.set_updatestreams(false);
        }),
        "chat.MemberUpdate(SessionId='s', LastUpdate=0, UpdateStreams=False)");
    add("participant count", Build<chat::ParticipantCount>([](chat::ParticipantCount& m) {
            m.set_role(roomapi::Presenter);
            m.set_count(5);
        }),
        "chat.ParticipantCount(Role=roomapi.Presenter, Count=5)");
    add("create room", Build<chat::CreateRoom>([](chat::CreateRoom& m) {
            m.set_sessionid("s");
            FillRoom(*m.mutable_room());
            // Must follow FillRoom, which has just set the id. Clearing removes the field instead
            // of emptying it, so the Python room is written out without RoomId and cannot reuse
            // kPythonRoom.
            m.mutable_room()->clear_roomid();
        }),
        "chat.CreateRoom(sessionId='s', room=chat.Room(Alias='', Name='n', Description='d', Type=roomapi.TownHall, "
        "Options=['o1', 'o2'], BridgeId='b', PIN='1234'))");
    add("create room response", Build<chat::CreateRoomResponse>([](chat::CreateRoomResponse& m) {
            m.set_status("ok");
            FillRoom(*m.mutable_room());
        }),
        std::string("chat.CreateRoomResponse(status='ok', room=") + kPythonRoom + ")");
    // The session id of the request equals the one FillMember sets, s1, and the timestamp equals
    // the member's last update. The Python text repeats these as literals outside kPythonMember,
    // so a change to the shared member does not alter them.
    add("join room", Build<chat::JoinRoom>([](chat::JoinRoom& m) {
            m.set_roomid("r1");
            m.set_alias("a");
            m.set_sessionid("s1");
            FillMember(*m.mutable_member());
            m.add_options("o");
            m.set_timestamp(1609459200000);
        }),
        std::string("chat.JoinRoom(roomId='r1', alias='a', sessionId='s1', member=") + kPythonMember +
            ", options=['o'], timestamp=1609459200000)");
    add("join room response", Build<chat::JoinRoomResponse>([](chat::JoinRoomResponse& m) {
            m.set_status("ok");
            FillRoom(*m.mutable_room());
            // The same member is added twice and set once more as self. Repeated fields keep
            // duplicates, so the Python list has two equal entries, and self is a separate copy.
            FillMember(*m.add_members());
            FillMember(*m.add_members());
            m.add_options("o");
            FillMember(*m.mutable_self());
        }),
        std::string("chat.JoinRoomResponse(status='ok', room=") + kPythonRoom + ", members=[" + kPythonMember + ", " +
            kPythonMember + "], options=['o'], self=" + kPythonMember + ")");
    add("update room", Build<chat::UpdateRoom>([](chat::UpdateRoom& m) {
            m.set_sessionid("s");
            FillRoom(*m.mutable_room());
            m.set_timestamp(2);
        }),
        std::string("chat.UpdateRoom(sessionId='s', room=") + kPythonRoom + ", timestamp=2)");
    add("update room response",
        Build<chat::UpdateRoomResponse>([](chat::UpdateRoomResponse& m) { m.set_status("ok"); }),
        "chat.UpdateRoomResponse(status='ok')");
    add("update member", Build<chat::UpdateMember>([](chat::UpdateMember& m) {
            m.set_sessionid("s");
            // Each mutable_member call returns the same nested message, so the three lines fill
            // one update. Its flag is true although no stream is added, which keeps an empty
            // stream list and a set flag in one case.
            m.mutable_member()->set_sessionid("s");
            m.mutable_member()->set_lastupdate(3);
            m.mutable_member()->set_updatestreams(true);
            m.add_options("x");
            m.set_timestamp(4);
            m.set_roomid("r");
        }),
        "chat.UpdateMember(sessionId='s', member=chat.MemberUpdate(SessionId='s', LastUpdate=3, UpdateStreams=True), "
        "options=['x'], timestamp=4, roomId='r')");
    add("update member response", Build<chat::UpdateMemberResponse>([](chat::UpdateMemberResponse& m) {
            m.set_status("ok");
            m.set_lastupdate(1609459200000);
        }),
        "chat.UpdateMemberResponse(status='ok', lastUpdate=1609459200000)");
    add("leave room", Build<chat::LeaveRoom>([](chat::LeaveRoom& m) {
            m.set_roomid("r");
            m.set_sessionid("s");
            m.set_timestamp(5);
        }),
        "chat.LeaveRoom(roomId='r', sessionId='s', timestamp=5)");
    add("leave room response", Build<chat::LeaveRoomResponse>([](chat::LeaveRoomResponse& m) { m.set_status("gone"); }),
        "chat.LeaveRoomResponse(status='gone')");
    add("destroy room", Build<chat::DestroyRoom>([](chat::DestroyRoom& m) { m.set_roomid("r1"); }),
        "chat.DestroyRoom(roomId='r1')");
    add("destroy room response",
        Build<chat::DestroyRoomResponse>([](chat::DestroyRoomResponse& m) { m.set_status("ok"); }),
        "chat.DestroyRoomResponse(status='ok')");
    // No field is set, so this serializes to zero bytes. The parameter has no name because the
    // body does not use it.
    add("get room info: empty", Build<chat::GetRoomInfo>([](chat::GetRoomInfo&) {}), "chat.GetRoomInfo()");
    add("get room info: every field", Build<chat::GetRoomInfo>([](chat::GetRoomInfo& m) {
            m.set_roomid("r");
            m.set_alias("a");
            m.set_sessionid("s");
            m.set_extratext4("4");
            m.set_extratext5("5");
            m.add_extratexts6("6");
        }),
        "chat.GetRoomInfo(roomId='r', alias='a', sessionId='s', extraText4='4', extraText5='5', extraTexts6=['6'])");
    add("get room info response", Build<chat::GetRoomInfoResponse>([](chat::GetRoomInfoResponse& m) {
            m.set_status("ok");
            FillRoom(*m.mutable_room());
            FillMember(*m.add_members());
            m.add_options("o");
        }),
        std::string("chat.GetRoomInfoResponse(status='ok', room=") + kPythonRoom + ", members=[" + kPythonMember +
            "], options=['o'])");
    add("get room participant info",
        Build<chat::GetRoomParticipantInfo>([](chat::GetRoomParticipantInfo& m) { m.set_roomid("r"); }),
        "chat.GetRoomParticipantInfo(roomId='r')");
    add("get room participant info response",
        Build<chat::GetRoomParticipantInfoResponse>([](chat::GetRoomParticipantInfoResponse& m) {
            m.set_status("ok");
            // The field name is spelled ParticipantCounts with a capital in Python although
            // status, in the same message, is not. The spelling follows the individual field, not
            // the message.
            auto* count = m.add_participantcounts();
            count->set_role(roomapi::Presenter);
            count->set_count(5);
        }),
        "chat.GetRoomParticipantInfoResponse(status='ok', "
        "ParticipantCounts=[chat.ParticipantCount(Role=roomapi.Presenter, "
        "Count=5)])");
    add("room event: every field", Build<chat::RoomEvent>([](chat::RoomEvent& m) {
            m.set_sessionid("s");
            m.set_roomid("r1");
            // Updated is an enum value of the chat module, unlike the role and room type, which
            // come from roomapi. The prefix in the Python text must match the module that defines
            // the value.
            m.set_eventtype(chat::Updated);
            FillMember(*m.add_members());
            FillRoom(*m.mutable_room());
            m.add_options("o");
            m.set_timestamp(1609459200000);
        }),
        std::string("chat.RoomEvent(SessionId='s', RoomId='r1', EventType=chat.Updated, Members=[") + kPythonMember +
            "], Room=" + kPythonRoom + ", Options=['o'], Timestamp=1609459200000)");
    add("room event: sparse", Build<chat::RoomEvent>([](chat::RoomEvent& m) {
            m.set_roomid("r");
            m.set_eventtype(chat::Ended);
            // The timestamp is zero but set. Session id, members, room and options are left out of
            // both forms.
            m.set_timestamp(0);
        }),
        "chat.RoomEvent(RoomId='r', EventType=chat.Ended, Timestamp=0)");
    add("send message to room", Build<chat::SendMessageToRoom>([](chat::SendMessageToRoom& m) {
            m.set_roomid("r1");
            FillChatMessage(*m.mutable_chatmessage());
        }),
        "chat.SendMessageToRoom(roomId='r1', chatMessage=" + PythonChatMessage() + ")");
    add("send message to room response",
        Build<chat::SendMessageToRoomResponse>([](chat::SendMessageToRoomResponse& m) { m.set_status("ok"); }),
        "chat.SendMessageToRoomResponse(status='ok')");
    add("fetch room conversation", Build<chat::FetchRoomConversation>([](chat::FetchRoomConversation& m) {
            m.set_sessionid("s");
            m.set_roomid("r");
            m.set_aftermessageid("a");
            m.set_beforemessageid("b");
            m.set_batchsize(50);
            m.add_options(chat::Subscribe);
            // The same option is added twice on purpose: a repeated enum field is a list, not a
            // set, so both entries must appear in the Python list.
            m.add_options(chat::Subscribe);
            m.add_mimetypes("text/plain");
            m.add_mimetypes("application/json");
        }),
        "chat.FetchRoomConversation(sessionId='s', roomId='r', afterMessageId='a', beforeMessageId='b', batchSize=50, "
        "options=[chat.Subscribe, chat.Subscribe], mimeTypes=['text/plain', 'application/json'])");
    add("fetch room conversation response: empty",
        Build<chat::FetchRoomConversationResponse>([](chat::FetchRoomConversationResponse& m) {
            m.set_status("ok");
            // Both flags are set to false, whereas the message list is left empty. A repeated
            // field has no presence of its own, so there is no separate way to write an empty
            // list.
            m.set_extraflag3(false);
            m.set_extraflag4(false);
        }),
        "chat.FetchRoomConversationResponse(status='ok', extraFlag3=False, extraFlag4=False)");
    add("fetch room conversation response: messages",
        Build<chat::FetchRoomConversationResponse>([](chat::FetchRoomConversationResponse& m) {
            m.set_status("ok");
            FillChatMessage(*m.add_chatmessages());
            FillChatMessage(*m.add_chatmessages());
            // Index 1 is the second message, so both add calls must come first. The Python side
            // makes the same change by replacing the four characters 'm1', quotes included, with
            // 'm2'. The search finds them at position 27, right after
            // "chat.ChatMessage(messageId=". If the id in PythonChatMessage changes, this search
            // text must change too, since replace throws std::out_of_range when the position is
            // not found.
            m.mutable_chatmessages(1)->set_messageid("m2");
            m.set_extraflag3(true);
            m.set_extraflag4(false);
        }),
        "chat.FetchRoomConversationResponse(status='ok', chatMessages=[" + PythonChatMessage() + ", " +
            PythonChatMessage().replace(PythonChatMessage().find("'m1'"), 4, "'m2'") +
            "], extraFlag3=True, extraFlag4=False)");
    add("room conversation event", Build<chat::RoomConversationEvent>([](chat::RoomConversationEvent& m) {
            m.set_sessionid("s");
            m.set_roomid("r");
            m.set_eventtype(chat::Message);
            FillChatMessage(*m.add_chatmessages());
        }),
        "chat.RoomConversationEvent(SessionId='s', RoomId='r', EventType=chat.Message, ChatMessages=[" +
            PythonChatMessage() + "])");

    // telemetry
    add("log data: every field", Build<telemetry::LogData>([](telemetry::LogData& m) {
            m.set_level(telemetry::LogDataLevelWarn);
            m.set_timestamp("2026-12-19T10:00:00.000005Z");
            m.set_channel("telemetry");
            m.set_message("Deleted [3] records");
            m.set_source("app/Linux/12");
            m.set_sessionid("s");
            m.set_extratext7("7");
            m.set_environment("wss://example.com");
            m.set_version("1");
            // 1.5 has an exact binary form, so the C++ float and the Python number agree without
            // rounding. A value such as 0.1 would differ between single and double precision; the
            // other run times and the float metric value are exact as well.
            m.set_runtime(1.5f);
            m.set_extratext11("11");
        }),
        "telemetry.LogData(level=telemetry.LogDataLevelWarn, timeStamp='2026-12-19T10:00:00.000005Z', "
        "channel='telemetry', message='Deleted [3] records', source='app/Linux/12', sessionId='s', extraText7='7', "
        "environment='wss://example.com', version='1', runTime=1.5, extraText11='11')");
    add("store log records", Build<telemetry::StoreLogRecords>([](telemetry::StoreLogRecords& m) {
            auto* record = m.add_records();
            record->set_level(telemetry::LogDataLevelDebug);
            record->set_timestamp("t");
            record->set_channel("c");
            // The text of the record is empty but set. Only four fields of the record are filled,
            // in contrast to the full log record above.
            record->set_message("");
        }),
        "telemetry.StoreLogRecords(records=[telemetry.LogData(level=telemetry.LogDataLevelDebug, timeStamp='t', "
        "channel='c', message='')])");
    add("store log records response",
        Build<telemetry::StoreLogRecordsResponse>([](telemetry::StoreLogRecordsResponse& m) {
            m.set_status("ok");
            // The largest unsigned 64-bit value; the ull suffix is needed because the number does
            // not fit a signed 64-bit literal.
            m.set_recordcount(18446744073709551615ull);
        }),
        "telemetry.StoreLogRecordsResponse(status='ok', recordCount=18446744073709551615)");
    add("metric value: every field", Build<telemetry::MetricValue>([](telemetry::MetricValue& m) {
            m.set_stringvalue("s");
            m.set_floatvalue(0.25f);
            m.set_uint64value(7);
            // The opposite sign to the unsigned value above keeps the two integer fields
            // distinguishable. Each kind of value is filled in the same message, whereas the
            // metric records below set only the unsigned one.
            m.set_int64value(-7);
            m.set_boolvalue(true);
            m.set_extratext6("6");
        }),
        "telemetry.MetricValue(stringValue='s', floatValue=0.25, uint64Value=7, int64Value=-7, boolValue=True, "
        "extraText6='6')");
    add("metric data: every field", Build<telemetry::MetricData>([](telemetry::MetricData& m) {
            m.set_timestamp("2026-12-19T10:00:00.000000Z");
            m.set_sessionid("s");
            m.set_streamid("st");
            m.set_source("so");
            m.set_resource("re");
            m.set_kind("real-time");
            m.set_metrictype(telemetry::AudioBitRate);
            m.mutable_value()->set_uint64value(64000);
            // The previous value differs from the current one, 32000 against 64000, so exchanging
            // the two nested messages would show.
            m.mutable_previousvalue()->set_uint64value(32000);
            m.set_duration(2500);
            m.set_fullqualifiedname("f");
            m.set_environment("e");
            m.set_version("v");
            m.set_tool("t");
            m.set_toolversion("tv");
            m.set_runtime(0.5f);
            m.set_identifier(42);
        }),
        "telemetry.MetricData(timeStamp='2026-12-19T10:00:00.000000Z', sessionId='s', streamId='st', source='so', "
        "resource='re', kind='real-time', metricType=telemetry.AudioBitRate, value=telemetry.MetricValue("
        "uint64Value=64000), previousValue=telemetry.MetricValue(uint64Value=32000), duration=2500, "
        "fullQualifiedName='f', environment='e', version='v', tool='t', toolVersion='tv', runTime=0.5, identifier=42)");
    add("submit metric records", Build<telemetry::SubmitMetricRecords>([](telemetry::SubmitMetricRecords& m) {
            auto* record = m.add_records();
            record->set_timestamp("t");
            record->set_metrictype(telemetry::MetricDropped);
            record->mutable_value()->set_uint64value(3);
            // Zero is set explicitly, and the Python text passes the integer 0, which a float
            // field accepts.
            record->set_runtime(0);
        }),
        "telemetry.SubmitMetricRecords(records=[telemetry.MetricData(timeStamp='t', "
        "metricType=telemetry.MetricDropped, "
        "value=telemetry.MetricValue(uint64Value=3), runTime=0)])");
    add("submit metric records response",
        Build<telemetry::SubmitMetricRecordsResponse>([](telemetry::SubmitMetricRecordsResponse& m) {
            m.set_status("ok");
            m.set_recordcount(10);
        }),
        "telemetry.SubmitMetricRecordsResponse(status='ok', recordCount=10)");
    // New cases belong above this line, beside the others of their module. Add the Python text in
    // the same step, with the same fields present and the same order inside repeated fields.
    return cases;
}

}  // namespace test
}  // namespace backendmessages
}  // namespace sdk
}  // namespace tavrin
