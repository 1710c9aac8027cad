/*
 * Drives a protocol client through a fake socket, a manually advanced dispatcher and reported
 * network changes, then checks the frames it sends, the callbacks it fires, and the statuses and
 * events it publishes. The usual path is that a request goes out in an envelope with an id, the
 * test parses the last sent envelope, and a reply carrying the same id completes the stored
 * callback. Requests that depend on a session need a connect, a socket open and an accepted
 * authentication first. Delayed work such as deadlines and reconnects runs when a test advances
 * the dispatcher, so the order of raising socket events, reporting networks and advancing time is
 * part of what is tested. Tests that go through several scenarios build a fresh client and socket
 * for each, so that connection state does not leak from one to the next.
 */
#include "SdkTest/ProtocolFixture.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Random/IRandomFloatGenerator.h"

#include "cluster.pb.h"
#include "kovra.pb.h"
#include "mq.pb.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>

namespace {

using tavrin::network::NetworkConnectionType;
using tavrin::sdk::api::protocol::ConnectionStatus;
using tavrin::sdk::api::protocol::CreateStreamData;
using tavrin::sdk::api::protocol::Protocol;
using tavrin::sdk::api::protocol::ProtocolSettings;
using tavrin::sdk::api::protocol::RequestStatus;
using tavrin::sdk::api::protocol::RtcIceTransportsType;
using tavrin::sdk::api::protocol::StreamEndedData;
using tavrin::sdk::test::FakeWebSocket;
using tavrin::sdk::test::ManualDispatcherWithDelay;
using tavrin::sdk::test::Outcome;
using tavrin::sdk::test::ProtocolFixture;
using tavrin::test::CapturingLogSink;
using tavrin::test::FakeApplicationStatus;
using tavrin::test::SettableTimeProvider;

// Adds nothing to the fixture and just gives the tests their suite name; the shared client,
// socket, dispatcher and recorders come from the base class.
class ProtocolTest : public ProtocolFixture {};

TEST_F(ProtocolTest, NewObjectPrintsDisconnectedAndPublishesItFirst) {
    auto lone = Protocol::CreateProtocol(info_, backoff_, clock_, events_, disposables_, dispatcher_, notifier_,
                                         observables_, logger_);
    std::ostringstream printed;
    lone->Print(&printed);
    EXPECT_EQ(printed.str(), "Protocol[disconnected,]");
    EXPECT_EQ(statuses_, std::vector<ConnectionStatus>{ConnectionStatus::Disconnected});
    std::ostringstream unknown;
    // The value 7 matches no named status, so the printer has to fall back to the type name and
    // the number. Giving a status this value would break the expectation.
    unknown << static_cast<ConnectionStatus>(7);
    EXPECT_EQ(unknown.str(), "[Unknown tavrin::sdk::api::protocol::ConnectionStatus=7]");
}

TEST_F(ProtocolTest, AuthenticatesWhenTheSocketOpensAndGoesOnlineAfterTheCallback) {
    Outcome& outcome = NewOutcome();
    protocol_->Connect("token-1", Record(&outcome, "callback"));
    EXPECT_EQ(socket_->connects, 1);
    // Connect only starts the socket. The authentication frame has to wait for the open event, so
    // nothing may have been sent yet.
    EXPECT_TRUE(socket_->Sent().empty());
    socket_->RaiseOpen();

    const auto request = LastRequest();
    // Ids are decimal text counted from zero, and authentication takes one like any other request.
    EXPECT_EQ(request.requestid(), "0");
    EXPECT_EQ(request.type(), "kovra.Authenticate");
    EXPECT_FALSE(request.has_extratext1());
    ::kovra::Authenticate authenticate;
    ASSERT_TRUE(authenticate.ParseFromString(request.payload()));
    EXPECT_EQ(authenticate.clientversion(), "1.2.3");
    EXPECT_EQ(authenticate.deviceid(), "device-1");
    EXPECT_EQ(authenticate.platform(), "ios");
    EXPECT_EQ(authenticate.platformversion(), "12");
    EXPECT_EQ(authenticate.authenticationtoken(), "token-1");
    // A first connect has no earlier session to name, and the one-string form of Connect has no
    // application, so both fields stay unset rather than being sent empty.
    EXPECT_FALSE(authenticate.has_sessionid());
    EXPECT_FALSE(authenticate.has_applicationid());
    EXPECT_EQ(authenticate.apiversion(), 5u);
    EXPECT_EQ(authenticate.devicemodel(), "Model");
    EXPECT_EQ(authenticate.devicemanufacturer(), "Maker");

    // The reply must repeat id "0", because the client finds the waiting callback by that id.
    AnswerAuthentication("0", "ok", "session-7");
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.status, RequestStatus::Ok);
    EXPECT_EQ(outcome.text, "ok");
    EXPECT_EQ(outcome.result, "session-7");
    EXPECT_EQ(protocol_->GetSessionId(), "session-7");
    // The connect callback runs before the online event, so code in an online handler can rely on
    // the callback having finished.
    EXPECT_EQ(events_seen_, (std::vector<std::string>{"callback", "online"}));
    EXPECT_EQ(statuses_, (std::vector<ConnectionStatus>{ConnectionStatus::Disconnected, ConnectionStatus::Connecting,
                                                        ConnectionStatus::Connected}));

    // Ids keep counting across requests.
    Outcome& ping = NewOutcome();
    // The authentication used id "0", so the ping, as the second request of this client, gets "1".
    EXPECT_EQ(PingId(&ping), "1");
}

// Covers the Connect form with an application id and a secret. The secret travels in the
// authentication token field and the id in its own field, and the log may show just the id.
TEST_F(ProtocolTest, ApplicationConnectSendsTheSecretAndLogsOnlyTheApplicationId) {
    // The sink is created before Connect so that it also captures the line written when connecting
    // starts.
    CapturingLogSink sink;
    Outcome& outcome = NewOutcome();
    protocol_->Connect("app-1", "very-secret", Record(&outcome));
    socket_->RaiseOpen();
    ::kovra::Authenticate authenticate;
    ASSERT_TRUE(authenticate.ParseFromString(LastRequest().payload()));
    EXPECT_EQ(authenticate.authenticationtoken(), "very-secret");
    EXPECT_EQ(authenticate.applicationid(), "app-1");
    EXPECT_TRUE(sink.Contains("Connecting to kovra as application 'app-1'"));
    // Checks all captured lines, not just the connecting one, because the secret also passes
    // through the code that builds and sends the frame after the open.
    for (const auto& line : sink.Lines()) {
        EXPECT_EQ(line.message.find("very-secret"), std::string::npos) << line.message;
    }
}

TEST_F(ProtocolTest, ConnectRefusals) {
    // One refusal scenario: withSocket and alreadyConnecting set up the client, token is the
    // argument of the call under test, and expected is the text handed to its callback.
    struct Case {
        const char* name;
        bool withSocket;
        std::string token;
        bool alreadyConnecting;
        const char* expected;
    };
    const Case cases[] = {
        {"no socket", false, "token", false, "web-socket-required"},
        {"empty token", true, "", false, "authentication-token-required-argument"},
        {"already connecting", true, "token", true, "already-connected"},
    };
    for (const auto& testCase : cases) {
        // A new socket and client for each case keep the connect counter and the connection state
        // of one row out of the next.
        auto socket = std::make_shared<FakeWebSocket>(events_);
        auto protocol = Protocol::CreateProtocol(info_, backoff_, clock_, events_, disposables_, dispatcher_, notifier_,
                                                 observables_, logger_);
        if (testCase.withSocket) {
            protocol->SetWebSocket(socket);
        }
        if (testCase.alreadyConnecting) {
            // Leaves the client waiting for an open that never comes, which is enough for the next
            // Connect to be refused. It also shows that a null callback is accepted.
            protocol->Connect("first", nullptr);
        }
        Outcome& outcome = NewOutcome();
        protocol->Connect(testCase.token, Record(&outcome));
        EXPECT_EQ(outcome.calls, 1) << testCase.name;
        EXPECT_EQ(outcome.status, RequestStatus::Failed) << testCase.name;
        EXPECT_EQ(outcome.text, testCase.expected) << testCase.name;
        // A refused Connect must not touch the socket, so the one connect in the last row comes
        // from the preparatory call.
        EXPECT_EQ(socket->connects, testCase.alreadyConnecting ? 1 : 0) << testCase.name;
    }
}

TEST_F(ProtocolTest, RefusedAuthenticationGoesOfflineDisconnectsAndIsNotRetried) {
    Outcome& outcome = NewOutcome();
    protocol_->Connect("token-1", Record(&outcome, "callback"));
    socket_->RaiseOpen();
    // A status other than "ok" refuses the authentication. No session id is given, so the client
    // must end up with an empty one.
    AnswerAuthentication(LastRequest().requestid(), "unauthorized");
    EXPECT_EQ(outcome.status, RequestStatus::Failed);
    EXPECT_EQ(outcome.text, "unauthorized");
    EXPECT_EQ(protocol_->GetSessionId(), "");
    // As with success, the callback comes first and the event second; here the event is offline.
    EXPECT_EQ(events_seen_, (std::vector<std::string>{"callback", "offline"}));
    EXPECT_EQ(statuses_.back(), ConnectionStatus::Disconnected);
    EXPECT_EQ(socket_->disconnects, 1);

    // Neither the socket's close nor a change of network brings the refused token back.
    socket_->RaiseClosed();
    notifier_->Report(NetworkConnectionType::WiFi);
    notifier_->Report(NetworkConnectionType::Cellular_4G);
    // 40 seconds is well past the longest reconnect delay, 16 seconds, so a reconnect scheduled by
    // the close or by the move from WiFi to cellular would have fired by now.
    dispatcher_->Advance(std::chrono::seconds(40));
    EXPECT_EQ(socket_->connects, 1);
    EXPECT_EQ(socket_->Sent().size(), 1u);
}

TEST_F(ProtocolTest, ReauthenticatesAfterALossWithTheSessionIdAndWithoutTheCallback) {
    ConnectAndAuthenticate();
    // The close comes from the socket and not from a call to Disconnect, so the client treats it
    // as a loss and plans a reconnect.
    socket_->RaiseClosed();
    EXPECT_EQ(events_seen_, std::vector<std::string>{"offline"});
    EXPECT_EQ(statuses_.back(), ConnectionStatus::Reconnecting);
    EXPECT_EQ(ReconnectDelays(), std::vector<int64_t>{500});
    // Runs what is already queued without using up any of the 500 ms, which is why the next two
    // steps can still find the exact moment of the reconnect.
    dispatcher_->RunQueued();
    EXPECT_EQ(socket_->disconnects, 1);
    // 499 ms must not reconnect and one more millisecond must, which pins the delay to exactly 500
    // ms.
    dispatcher_->Advance(std::chrono::milliseconds(499));
    EXPECT_EQ(socket_->connects, 1);
    dispatcher_->Advance(std::chrono::milliseconds(1));
    EXPECT_EQ(socket_->connects, 2);

    socket_->RaiseOpen();
    ::kovra::Authenticate authenticate;
    ASSERT_TRUE(authenticate.ParseFromString(LastRequest().payload()));
    // The id from the first authentication is sent next to the original token, so the client has
    // to keep both across the loss.
    EXPECT_EQ(authenticate.sessionid(), "session-1");
    EXPECT_EQ(authenticate.authenticationtoken(), "token-1");
    // The reply brings a new id, which must replace the old one. The connect callback was used up
    // by the first authentication, so just the online event follows.
    AnswerAuthentication(LastRequest().requestid(), "ok", "session-2");
    EXPECT_EQ(events_seen_, (std::vector<std::string>{"offline", "online"}));
    EXPECT_EQ(protocol_->GetSessionId(), "session-2");

    // The successful authentication started the count afresh: the next loss waits as the first did.
    socket_->RaiseClosed();
    // Without the fresh start this would be the second delay of the series, 1000 ms instead of 500
    // ms.
    EXPECT_EQ(dispatcher_->PendingDelays().back(), std::chrono::milliseconds(500));
}

TEST_F(ProtocolTest, RepliesReachTheirCallbackByRequestId) {
    ConnectAndAuthenticate();
    // One reply to a ping: type and payload go into the envelope, while status, text and result
    // are what the callback must receive.
    struct Case {
        const char* name;
        std::string type;
        std::string payload;
        RequestStatus status;
        const char* text;
        const char* result;
    };
    ::mq::Error error;
    error.set_reason("not-found");
    ::cluster::PingServiceResponse ok;
    ok.set_status("ok");
    ::cluster::PingServiceResponse capacity;
    capacity.set_status("capacity");
    // The rows separate three kinds of failure. A decoded status other than "ok" is passed on as
    // both text and result, an error reply passes its reason with an empty result, and anything
    // the client cannot decode becomes "unsupported". Type names are compared with case, and an
    // empty payload counts as undecodable because the status is missing.
    const Case cases[] = {
        {"ok", "cluster.PingServiceResponse", ok.SerializeAsString(), RequestStatus::Ok, "ok", "ok"},
        {"failed status", "cluster.PingServiceResponse", capacity.SerializeAsString(), RequestStatus::Failed,
         "capacity", "capacity"},
        {"error reply", "mq.Error", error.SerializeAsString(), RequestStatus::Failed, "not-found", ""},
        {"unknown type", "kovra.Nothing", ok.SerializeAsString(), RequestStatus::Failed, "unsupported", ""},
        {"type in other case", "cluster.pingserviceresponse", ok.SerializeAsString(), RequestStatus::Failed,
         "unsupported", ""},
        {"undecodable payload", "cluster.PingServiceResponse", std::string("\x0a\x05", 2), RequestStatus::Failed,
         "unsupported", ""},
        {"status missing", "cluster.PingServiceResponse", "", RequestStatus::Failed, "unsupported", ""},
    };
    for (const auto& testCase : cases) {
        Outcome& outcome = NewOutcome();
        // Sends a real ping first, so that the reply has a pending request to match. The request
        // id differs from row to row.
        const auto id = PingId(&outcome);
        // The type is passed separately from the payload, which lets a row pair a valid payload
        // with a wrong type name.
        Reply(id, testCase.type, testCase.payload);
        EXPECT_EQ(outcome.calls, 1) << testCase.name;
        EXPECT_EQ(outcome.status, testCase.status) << testCase.name;
        EXPECT_EQ(outcome.text, testCase.text) << testCase.name;
        EXPECT_EQ(outcome.result, testCase.result) << testCase.name;
        // The request is no longer pending: a second reply finds nobody.
        Reply(id, "cluster.PingServiceResponse", ok.SerializeAsString());
        EXPECT_EQ(outcome.calls, 1) << testCase.name;
    }
}

// Replies that carry no usable response must still end requests whose callbacks take other
// arguments than a ping's, such as stream data or a list of ids.
TEST_F(ProtocolTest, ErrorAndUndecodableRepliesFailWhicheverCallbackTheRequestHolds) {
    ConnectAndAuthenticate();
    ::mq::Error error;
    error.set_reason("capacity");

    int created = 0;
    std::string createdText;
    Outcome& offer = NewOutcome();
    protocol_->CreateDownloader(
        "stream-token", NetworkConnectionType::WiFi, boost::none,
        [&](const RequestStatus& status, const std::string& text, const CreateStreamData& data) {
            ++created;
            createdText = text;
            EXPECT_EQ(status, RequestStatus::Failed);
            EXPECT_FALSE(data.streamId);
        },
        Record(&offer), tavrin::kovra::SubscribeOptions());
    // The error type is not tied to a kind of request, so the request id alone decides which
    // callback hears of it.
    Reply(LastRequest().requestid(), error);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(createdText, "capacity");
    // A failed setup is told once, through the stream callback; the offer callback stays silent
    // instead of reporting the same failure again.
    EXPECT_EQ(offer.calls, 0);

    // Starts with a stale entry so that an empty list at the end proves the callback ran and
    // delivered an empty list.
    std::vector<std::string> listed{"stale"};
    std::string listedText;
    protocol_->ListStreams(
        "app", "secret", 10, {},
        [&](const RequestStatus& status, const std::string& text, const std::vector<std::string>& ids) {
            listedText = text;
            listed = ids;
        },
        "");
    // The type is the right one for the request but the payload does not parse, so the failure
    // arises while decoding and not from an unknown type.
    Reply(LastRequest().requestid(), "kovra.ListStreamsResponse", std::string("\xff\xff", 2));
    EXPECT_EQ(listedText, "unsupported");
    EXPECT_TRUE(listed.empty());
}

TEST_F(ProtocolTest, AFrameThatIsNoEnvelopeIsLoggedBySizeAndPrefixAndChangesNothing) {
    ConnectAndAuthenticate();
    Outcome& outcome = NewOutcome();
    const auto id = PingId(&outcome);
    CapturingLogSink sink;
    // 40 bytes is longer than the part that gets logged, so the shortening can be seen in the
    // message.
    const std::string garbage(40, '\xAB');
    socket_->RaiseMessage(garbage);
    std::string hex;
    // The log shows the first 16 bytes as 32 hex digits, then dots, next to the full size of 40.
    for (int i = 0; i < 16; ++i) {
        hex += "ab";
    }
    EXPECT_TRUE(sink.Contains("Failed to decode response of 40 bytes: " + hex + "..."));
    for (const auto& line : sink.Lines()) {
        // The raw bytes must not reach the log, as they could hold payload data or unprintable
        // characters.
        EXPECT_EQ(line.message.find(garbage), std::string::npos);
    }
    // An envelope without its request id does not decode either.
    ::mq::Response noId;
    noId.set_type("cluster.PingServiceResponse");
    noId.set_payload("");
    // The partial form is needed because the request id is a required field, and the normal
    // serializer insists on required fields being set.
    socket_->RaiseMessage(noId.SerializePartialAsString());
    EXPECT_EQ(outcome.calls, 0);

    ::cluster::PingServiceResponse ok;
    ok.set_status("ok");
    Reply(id, ok);
    // The ping sent before the two bad frames is still pending and completes normally, so a bad
    // frame neither drops nor fails other requests.
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(ProtocolTest, AnOkReplyForNobodyIsReportedAndDropped) {
    ConnectAndAuthenticate();
    CapturingLogSink sink;
    ::cluster::PingServiceResponse ok;
    ok.set_status("ok");
    // Two ways of matching nobody: an empty id, and an id that was never handed out. Neither may
    // crash or disturb the client.
    Reply("", ok);
    Reply("12345", ok);
    EXPECT_TRUE(sink.Contains("Missing ping callback"));
    ok.set_status("capacity");
    Reply("", ok);
    // With a failed status and no callback, the log names the status, so the failure is not hidden
    // behind the missing callback.
    EXPECT_TRUE(sink.Contains("Failed to ping with status [capacity]"));
}

TEST_F(ProtocolTest, SetsUpADownloadStreamAndHandsOverTheOfferAfterTheStream) {
    ConnectAndAuthenticate();
    // Both callbacks append to this list, which makes their relative order testable and not just
    // the fact that they ran.
    std::vector<std::string> order;
    CreateStreamData data;
    Outcome& offer = NewOutcome();
    protocol_->CreateDownloader(
        "stream-token", NetworkConnectionType::Cellular_5G, std::chrono::microseconds(1999),
        [&](const RequestStatus& status, const std::string& text, const CreateStreamData& received) {
            EXPECT_EQ(status, RequestStatus::Ok);
            EXPECT_EQ(text, "ok");
            data = received;
            order.push_back("stream");
        },
        [&](const RequestStatus& status, const std::string& text, const std::string& sdp) {
            order.push_back("offer");
            offer.status = status;
            offer.result = sdp;
        },
        tavrin::kovra::SubscribeOptions{"origin-1"});

    const auto request = LastRequest();
    EXPECT_EQ(request.type(), "kovra.SetupStream");
    ::kovra::SetupStream setup;
    ASSERT_TRUE(setup.ParseFromString(request.payload()));
    EXPECT_EQ(setup.streamtoken(), "stream-token");
    const auto& create = setup.createstream();
    EXPECT_EQ(create.sessionid(), "session-1");
    EXPECT_EQ(create.originstreamid(), "origin-1");
    ASSERT_EQ(create.options_size(), 1);
    // The 1999 microseconds are cut to whole milliseconds, not rounded: 1999 / 1000 gives 1.
    EXPECT_EQ(create.options(0), "rtt[http]=1");
    // The connection type goes out as a plain number, and Cellular_5G is 8. Renumbering the
    // enumeration would change what is sent.
    EXPECT_EQ(create.connectiontype(), 8);
    EXPECT_EQ(create.tags_size(), 0);
    ASSERT_TRUE(create.has_createofferdescription());
    // The stream has no id until the server replies, so the offer request nested in the same
    // message leaves it empty.
    EXPECT_EQ(create.createofferdescription().streamid(), "");
    ASSERT_EQ(create.createofferdescription().options_size(), 1);
    EXPECT_EQ(create.createofferdescription().options(0), "download");
    EXPECT_EQ(create.createofferdescription().apiversion(), 5u);
    EXPECT_FALSE(create.has_setremotedescription());

    ::kovra::SetupStreamResponse response;
    response.set_status("ok");
    // A single response carries the stream, its configuration and the offer, each part with its
    // own status.
    auto* created = response.mutable_createstreamresponse();
    created->set_status("ok");
    created->set_streamid("stream-1");
    created->add_streamuris("uri-1");
    created->add_options("option-1");
    created->set_offsettostartofstream(42);
    // The credential is left unset on purpose, to see that a missing value stays missing in the
    // converted configuration.
    auto* server = created->mutable_rtcconfiguration()->add_iceservers();
    server->add_urls("turn:turn.example:3478");
    server->set_username("user");
    created->mutable_rtcconfiguration()->set_icetransportpolicy(::kovra::IceTransportPolicyRelay);
    auto* offerReply = created->mutable_createofferdescriptionresponse();
    offerReply->set_status("ok");
    offerReply->mutable_sessiondescription()->set_type(::kovra::offer);
    offerReply->mutable_sessiondescription()->set_sdp("v=0\r\n");
    // This one reply triggers both callbacks. The stream comes first, so its id and configuration
    // are known when the offer arrives.
    Reply(request.requestid(), response);

    EXPECT_EQ(order, (std::vector<std::string>{"stream", "offer"}));
    ASSERT_TRUE(data.streamId);
    EXPECT_EQ(*data.streamId, "stream-1");
    EXPECT_EQ(data.streamUris, std::vector<std::string>{"uri-1"});
    EXPECT_EQ(data.options, std::vector<std::string>{"option-1"});
    EXPECT_EQ(data.offsetToStartOfStream, 42);
    ASSERT_TRUE(data.rtcConfiguration);
    EXPECT_EQ(data.rtcConfiguration->iceTransports, RtcIceTransportsType::Relay);
    ASSERT_EQ(data.rtcConfiguration->iceServers.size(), 1u);
    EXPECT_EQ(*data.rtcConfiguration->iceServers[0].username, "user");
    // An unset field becomes an empty optional and not an empty string, so callers can tell the
    // two apart.
    EXPECT_FALSE(data.rtcConfiguration->iceServers[0].credential);
    EXPECT_EQ(offer.result, "v=0\r\n");
}

TEST_F(ProtocolTest, AFailedSetupSkipsTheOffer) {
    ConnectAndAuthenticate();
    std::string text;
    Outcome& offer = NewOutcome();
    protocol_->CreateUploader(
        "stream-token", NetworkConnectionType::WiFi, boost::none,
        [&](const RequestStatus& status, const std::string& received, const CreateStreamData& data) {
            EXPECT_EQ(status, RequestStatus::Failed);
            // On failure the callback still gets a data object, but without a configuration, so
            // callers must check the status before using it.
            EXPECT_FALSE(data.rtcConfiguration);
            text = received;
        },
        Record(&offer), {"tag-1"});
    ::kovra::SetupStream setup;
    ASSERT_TRUE(setup.ParseFromString(LastRequest().payload()));
    EXPECT_EQ(setup.createstream().createofferdescription().options(0), "upload");
    EXPECT_EQ(setup.createstream().tags(0), "tag-1");

    ::kovra::SetupStreamResponse response;
    response.set_status("OK");  // only the exact "ok" succeeds
    auto* offerReply = response.mutable_createstreamresponse()->mutable_createofferdescriptionresponse();
    // The nested statuses are "ok" and a complete offer is present, so the outer status alone has
    // to make the setup fail.
    response.mutable_createstreamresponse()->set_status("ok");
    offerReply->set_status("ok");
    offerReply->mutable_sessiondescription()->set_type(::kovra::offer);
    offerReply->mutable_sessiondescription()->set_sdp("v=0\r\n");
    Reply(LastRequest().requestid(), response);
    EXPECT_EQ(text, "OK");
    // The offer in the reply was valid, yet it must not be handed over once the setup as a whole
    // has failed.
    EXPECT_EQ(offer.calls, 0);
}

TEST_F(ProtocolTest, StreamRequestsCarryTheirFields) {
    ConnectAndAuthenticate();
    // Publishing from a URI: the latency option first, then the caller's options; no offer is asked for.
    protocol_->CreateUploader("stream-token", "rtmp://source", NetworkConnectionType::Wired,
                              std::chrono::microseconds(2000), nullptr, {"remote-tag"}, {"detached"});
    ::kovra::SetupStream fromUri;
    ASSERT_TRUE(fromUri.ParseFromString(LastRequest().payload()));
    EXPECT_EQ(fromUri.createstream().sourceuri(), "rtmp://source");
    EXPECT_EQ(fromUri.createstream().remotetags(0), "remote-tag");
    ASSERT_EQ(fromUri.createstream().options_size(), 2);
    // 2000 microseconds give exactly 2, and the generated option stands ahead of "detached", which
    // the caller passed.
    EXPECT_EQ(fromUri.createstream().options(0), "rtt[http]=2");
    EXPECT_EQ(fromUri.createstream().options(1), "detached");
    EXPECT_FALSE(fromUri.createstream().has_createofferdescription());

    // The cut goes towards zero: 1999 gives 1, -1500 gives -1 and not -2, and 999 gives 0, which
    // is still sent and not left out.
    const std::pair<int64_t, std::string> latencies[] = {
        {1999, "rtt[http]=1"}, {-1500, "rtt[http]=-1"}, {999, "rtt[http]=0"}};
    for (const auto& latency : latencies) {
        protocol_->CreateDownloader("t", NetworkConnectionType::WiFi, std::chrono::microseconds(latency.first), nullptr,
                                    nullptr, tavrin::kovra::SubscribeOptions());
        ::kovra::SetupStream setup;
        ASSERT_TRUE(setup.ParseFromString(LastRequest().payload()));
        EXPECT_EQ(setup.createstream().options(0), latency.second);
        // Default subscribe options name no origin, so the field is absent instead of empty.
        EXPECT_FALSE(setup.createstream().has_originstreamid());
    }

    Outcome& answer = NewOutcome();
    protocol_->SetAnswerDescription("stream-1", "v=0 answer", Record(&answer));
    EXPECT_EQ(LastRequest().type(), "kovra.SetRemoteDescription");
    ::kovra::SetRemoteDescription remote;
    ASSERT_TRUE(remote.ParseFromString(LastRequest().payload()));
    EXPECT_EQ(remote.streamid(), "stream-1");
    // The description is marked as an answer by the client itself; the caller passes just the
    // text.
    EXPECT_EQ(remote.sessiondescription().type(), ::kovra::answer);
    EXPECT_EQ(remote.sessiondescription().sdp(), "v=0 answer");
    ::kovra::SetRemoteDescriptionResponse remoteReply;
    remoteReply.set_status("ok");
    Reply(LastRequest().requestid(), remoteReply);
    EXPECT_EQ(answer.status, RequestStatus::Ok);

    Outcome& destroyed = NewOutcome();
    protocol_->DestroyStream("stream-1", "", Record(&destroyed));
    ::kovra::DestroyStream destroy;
    ASSERT_TRUE(destroy.ParseFromString(LastRequest().payload()));
    EXPECT_EQ(destroy.streamid(), "stream-1");
    // The empty reason is still written to the message, unlike the empty origin above, which is
    // left out.
    EXPECT_TRUE(destroy.has_reason());
    ::kovra::DestroyStreamResponse destroyReply;
    destroyReply.set_status("ok");
    Reply(LastRequest().requestid(), destroyReply);
    EXPECT_EQ(destroyed.status, RequestStatus::Ok);
}

TEST_F(ProtocolTest, LocalRefusalsCallBackAtOnce) {
    struct Case {
        const char* name;
        // Takes the callback as a parameter so that methods with different arguments fit into one
        // table and are checked by the same loop.
        std::function<void(const tavrin::sdk::api::protocol::StatusCallback&)> call;
        const char* expected;
    };
    // The cases run on an object without socket or session.
    auto unconnected = Protocol::CreateProtocol(info_, backoff_, clock_, events_, disposables_, dispatcher_, notifier_,
                                                observables_, logger_);
    // The lambdas in the table refer to this object, so it has to stay alive until the loop has
    // finished.
    auto& protocol = *unconnected;
    // A row supplies the arguments its earlier checks need, so that just one thing is missing: the
    // origin row, for example, passes session "x" to get past the session check. Ping is not
    // stopped by the missing session and fails when it tries to send.
    const Case cases[] = {
        {"answer without session", [&](auto cb) { protocol.SetAnswerDescription("", "sdp", cb); },
         "valid-session-required"},
        {"destroy without session", [&](auto cb) { protocol.DestroyStream("", "", cb); }, "valid-session-required"},
        {"token without application", [&](auto cb) { protocol.IssueAuthenticationToken("", "s", {}, cb); },
         "application-id-required-argument"},
        {"token without secret", [&](auto cb) { protocol.IssueAuthenticationToken("a", "", {}, cb); },
         "secret-required-argument"},
        {"stream token without session", [&](auto cb) { protocol.IssueStreamToken("a", "s", "", "", {}, cb); },
         "session-id-required-argument"},
        {"stream token without origin", [&](auto cb) { protocol.IssueStreamToken("a", "s", "x", "", {}, cb); },
         "origin-stream-id-required-argument"},
        {"ping without socket", [&](auto cb) { protocol.Ping("service", 0, cb); }, "send-failed"},
    };
    for (const auto& testCase : cases) {
        Outcome& outcome = NewOutcome();
        testCase.call(Record(&outcome));
        // The dispatcher is not advanced here, so the callback must have run before the method
        // returned.
        EXPECT_EQ(outcome.calls, 1) << testCase.name;
        EXPECT_EQ(outcome.status, RequestStatus::Failed) << testCase.name;
        EXPECT_EQ(outcome.text, testCase.expected) << testCase.name;
    }
}

TEST_F(ProtocolTest, StreamSetupWithoutSessionIsRefusedBeforeTheTokenIsChecked) {
    std::string text;
    // Session and token are both missing, and the session is the one reported, which fixes the
    // order of the two checks.
    protocol_->CreateUploader(
        "", NetworkConnectionType::WiFi, boost::none,
        [&](const RequestStatus&, const std::string& received, const CreateStreamData&) { text = received; }, nullptr,
        {});
    EXPECT_EQ(text, "valid-session-required");
    // With a session in place, the same call gets past the first check and stops at the empty
    // token.
    ConnectAndAuthenticate();
    protocol_->CreateUploader(
        "", NetworkConnectionType::WiFi, boost::none,
        [&](const RequestStatus&, const std::string& received, const CreateStreamData&) { text = received; }, nullptr,
        {});
    EXPECT_EQ(text, "stream-token-required-argument");
}

TEST_F(ProtocolTest, AdministrativeRequestsAndTheirReplies) {
    ConnectAndAuthenticate();
    Outcome& token = NewOutcome();
    protocol_->IssueAuthenticationToken("app", "secret", {}, Record(&token));
    ::kovra::IssueAuthenticationToken issue;
    ASSERT_TRUE(issue.ParseFromString(LastRequest().payload()));
    // An empty capability list is sent as no entries, and the request still goes out.
    EXPECT_EQ(issue.capabilities_size(), 0);
    ::kovra::IssueAuthenticationTokenResponse issued;
    issued.set_status("ok");
    Reply(LastRequest().requestid(), issued);
    EXPECT_EQ(token.status, RequestStatus::Ok);
    // The reply is "ok" but holds no token. The client reports success with an empty result, so
    // callers cannot take Ok to mean that a token is present.
    EXPECT_EQ(token.result, "");

    Outcome& streamToken = NewOutcome();
    protocol_->IssueStreamToken("app", "secret", "other-session", "origin", {"streaming"}, Record(&streamToken));
    ::kovra::IssueStreamToken issueStream;
    ASSERT_TRUE(issueStream.ParseFromString(LastRequest().payload()));
    // The session is the one given by the caller, not this client's own, which lets a token be
    // issued for somebody else's session.
    EXPECT_EQ(issueStream.sessionid(), "other-session");
    EXPECT_EQ(issueStream.originstreamid(), "origin");
    ::kovra::IssueStreamTokenResponse streamIssued;
    streamIssued.set_status("ok");
    streamIssued.set_streamtoken("DIGEST:abc");
    Reply(LastRequest().requestid(), streamIssued);
    EXPECT_EQ(streamToken.result, "DIGEST:abc");

    std::vector<std::string> ids;
    // Starts as Ok so that the later check for Failed can pass only if the callback really ran.
    RequestStatus listStatus = RequestStatus::Ok;
    protocol_->ListStreams(
        "app", "secret", 0, {"global"},
        [&](const RequestStatus& status, const std::string&, const std::vector<std::string>& received) {
            listStatus = status;
            ids = received;
        },
        "");
    ::kovra::ListStreams list;
    ASSERT_TRUE(list.ParseFromString(LastRequest().payload()));
    // A length of 0 is sent explicitly, whereas the empty start value is left out of the message.
    EXPECT_TRUE(list.has_length());
    EXPECT_EQ(list.length(), 0u);
    EXPECT_FALSE(list.has_start());
    ::kovra::ListStreamsResponse listed;
    listed.set_status("capacity");
    for (const char* id : {"a", "b", "c"}) {
        listed.add_streams()->set_streamid(id);
    }
    Reply(LastRequest().requestid(), listed);
    EXPECT_EQ(listStatus, RequestStatus::Failed);
    // The ids are delivered although the status failed, in contrast to an undecodable reply, which
    // gives an empty list.
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ProtocolTest, PushedStreamEndedReachesEveryListener) {
    ConnectAndAuthenticate();
    std::vector<std::pair<std::string, std::string>> ended;
    auto registration = protocol_->RegisterStreamEndedEventHandler(
        [&](const tavrin::sdk::api::protocol::IProtocol&, const std::string& id, const StreamEndedData& data) {
            ended.emplace_back(id, data.reason);
            return true;
        });
    ::kovra::StreamEnded event;
    // This field is not handed to the listener, but the event does not decode without it, as the
    // incomplete event further down shows.
    event.set_extratext1("x");
    event.set_streamid("s1");
    event.set_reason("ended");
    // The empty request id marks the message as pushed by the server, so it is routed by its type
    // to the listeners instead of to a pending request.
    Reply("", event);
    EXPECT_EQ(ended, (std::vector<std::pair<std::string, std::string>>{{"s1", "ended"}}));

    ::kovra::StreamEnded incomplete;
    incomplete.set_streamid("s2");
    incomplete.set_reason("ended");
    Reply("", "kovra.StreamEnded", incomplete.SerializePartialAsString());
    // The incomplete event is dropped before it reaches the listener, so the count stays at one.
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(ProtocolTest, EveryPendingRequestEndsWithOneCallback) {
    ConnectAndAuthenticate();
    // Deadline: a request left without reply fails with "timeout", and a late reply finds nobody.
    Outcome& late = NewOutcome();
    const auto lateId = PingId(&late);
    // After 29 seconds the request must still be pending, and after 29 + 31 = 60 it must have
    // failed. The deadline may lie anywhere between the two.
    dispatcher_->Advance(std::chrono::seconds(29));
    EXPECT_EQ(late.calls, 0);
    dispatcher_->Advance(std::chrono::seconds(31));
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(late.text, "timeout");
    ::cluster::PingServiceResponse ok;
    ok.set_status("ok");
    Reply(lateId, ok);
    EXPECT_EQ(late.calls, 1);

    // A frame the socket refuses: told at once, not kept.
    socket_->sendSucceeds = false;
    Outcome& refused = NewOutcome();
    const auto refusedId = PingId(&refused);
    EXPECT_EQ(refused.text, "send-failed");
    socket_->sendSucceeds = true;
    Reply(refusedId, ok);
    // The refused request was told "send-failed" once and then forgotten, so a reply with its id
    // does not call back again.
    EXPECT_EQ(refused.calls, 1);

    // Disconnect and destruction fail what is still pending.
    Outcome& atDisconnect = NewOutcome();
    PingId(&atDisconnect);
    protocol_->Disconnect();
    EXPECT_EQ(atDisconnect.calls, 1);
    // Requests ended by the client itself get the text "failed", which sets them apart from
    // "timeout" and "send-failed".
    EXPECT_EQ(atDisconnect.text, "failed");

    Outcome& atDestruction = NewOutcome();
    // Connecting again after Disconnect must work on the same client and socket, and it is needed
    // here to have a pending request at destruction.
    protocol_->Connect("token-1", nullptr);
    socket_->RaiseOpen();
    AnswerAuthentication(LastRequest().requestid(), "ok");
    PingId(&atDestruction);
    // Dropping the client has to run the pending callback before it is gone; otherwise a caller
    // waiting for the ping would never hear back.
    protocol_.reset();
    EXPECT_EQ(atDestruction.calls, 1);
    EXPECT_EQ(atDestruction.text, "failed");
}

TEST_F(ProtocolTest, AConnectWhoseSocketNeverOpensTimesOut) {
    Outcome& outcome = NewOutcome();
    protocol_->Connect("token-1", Record(&outcome));
    // 61 seconds lies past the request deadline. The connect attempt is covered by it even though
    // no authentication frame was ever sent.
    dispatcher_->Advance(std::chrono::seconds(61));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.text, "timeout");
    // An open after the deadline authenticates without calling back again.
    socket_->RaiseOpen();
    AnswerAuthentication(LastRequest().requestid(), "ok");
    // The late authentication goes through, but the callback was already used for the timeout and
    // must not run twice.
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(ProtocolTest, ReconnectionGivesUpAfterSixAttempts) {
    // Reconnection starts in two ways, from the loss of an authenticated connection and from a
    // first connect that fails. Both must follow the same delays and the same limit.
    for (const bool authenticated : {true, false}) {
        SCOPED_TRACE(authenticated);
        auto socket = std::make_shared<FakeWebSocket>(events_);
        auto protocol = Protocol::CreateProtocol(info_, backoff_, clock_, events_, disposables_, dispatcher_, notifier_,
                                                 observables_, logger_);
        protocol->SetWebSocket(socket);
        int offline = 0;
        auto registration = protocol->RegisterOfflineEventHandler([&](const auto&) {
            ++offline;
            return true;
        });
        protocol->Connect("token-1", nullptr);
        if (authenticated) {
            socket->RaiseOpen();
            ::kovra::AuthenticateResponse response;
            response.set_status("ok");
            response.set_sessionid("s");
            ::mq::Request sent;
            // The answer is built by hand because this client has its own socket, and the request
            // id is read from the frame it has just sent.
            sent.ParseFromString(socket->Sent().back());
            ::mq::Response envelope;
            envelope.set_requestid(sent.requestid());
            envelope.set_type(response.GetTypeName());
            envelope.set_payload(response.SerializeAsString());
            socket->RaiseMessage(envelope.SerializeAsString());
            socket->RaiseClosed();
            EXPECT_EQ(offline, 1);
        } else {
            socket->RaiseError(1001, "connection failed");
        }
        std::vector<int64_t> delays;
        // Each round notes the delay that is waiting, lets it pass so that the client connects,
        // and fails that attempt, which schedules the next delay.
        for (int attempt = 1; attempt < 6; ++attempt) {
            delays.push_back(dispatcher_->PendingDelays().back().count());
            // 40 seconds covers even the longest delay, so one step is enough in every round.
            dispatcher_->Advance(std::chrono::seconds(40));
            socket->RaiseError(1001, "connection failed");
        }
        // The loop records five delays. The sixth is read here, before its attempt is made,
        // because no further delay follows it.
        delays.push_back(dispatcher_->PendingDelays().back().count());
        // The delay doubles from 500 ms: the fourth is 500 * 2 * 2 * 2 = 4000 and the sixth is
        // 16000.
        EXPECT_EQ(delays, (std::vector<int64_t>{500, 1000, 2000, 4000, 8000, 16000}));
        // Created just before the last failure, so the message about giving up must come from that
        // failure and not from an earlier round.
        CapturingLogSink sink;
        dispatcher_->Advance(std::chrono::seconds(40));
        socket->RaiseError(1001, "connection failed");
        EXPECT_TRUE(sink.Contains("Connection to kovra closed after [6] retries."));
        EXPECT_EQ(offline, authenticated ? 1 : 1);
        // The first connect and six retries make 7. Another 40 seconds must not add to that.
        EXPECT_EQ(socket->connects, 7);
        dispatcher_->Advance(std::chrono::seconds(40));
        EXPECT_EQ(socket->connects, 7);
    }
}

TEST_F(ProtocolTest, NetworkChangesDecideOnReconnection) {
    // A change of network type and whether it should bring about one new connect. Unknown as
    // previous stands for a client that has had no report yet.
    struct Case {
        NetworkConnectionType previous;
        NetworkConnectionType next;
        bool reconnects;
    };
    using T = NetworkConnectionType;
    // Moving between WiFi and cellular reconnects in both directions, and so does regaining a
    // network after having none. A first report, a change within cellular, a repeat of the same
    // type and the move from cellular to wired leave the connection alone.
    const Case cases[] = {
        {T::Unknown, T::WiFi, false},
        {T::WiFi, T::Cellular_4G, true},
        {T::NotConnected, T::Cellular_4G, true},
        {T::Cellular_4G, T::WiFi, true},
        {T::Cellular_4G, T::Cellular_5G, false},
        {T::Cellular_4G, T::Wired, false},
        {T::WiFi, T::WiFi, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.previous << " -> " << testCase.next);
        auto notifier = std::make_shared<FakeApplicationStatus>(observables_);
        auto socket = std::make_shared<FakeWebSocket>(events_);
        auto protocol = Protocol::CreateProtocol(info_, backoff_, clock_, events_, disposables_, dispatcher_, notifier,
                                                 observables_, logger_);
        protocol->SetWebSocket(socket);
        protocol->Connect("token-1", nullptr);
        socket->RaiseOpen();
        // Unknown is the state before the first report, so it is reached by reporting nothing.
        if (testCase.previous != T::Unknown) {
            notifier->Report(testCase.previous);
        }
        // Lets work caused by the first report finish, so that the count taken next is a clean
        // baseline for the second report.
        dispatcher_->Advance(std::chrono::seconds(5));
        const int connects = socket->connects;
        notifier->Report(testCase.next);
        dispatcher_->Advance(std::chrono::seconds(5));
        EXPECT_EQ(socket->connects - connects, testCase.reconnects ? 1 : 0);
    }
}

TEST_F(ProtocolTest, NetworkLossDefersAndAFlappingNetworkReconnectsOnce) {
    ConnectAndAuthenticate();
    notifier_->Report(NetworkConnectionType::WiFi);
    notifier_->Report(NetworkConnectionType::NotConnected);
    dispatcher_->RunQueued();
    // Losing the network makes the client close the socket itself, without waiting for the socket
    // to notice.
    EXPECT_EQ(socket_->disconnects, 1);
    socket_->RaiseClosed();
    EXPECT_EQ(statuses_.back(), ConnectionStatus::Disconnected);
    // With no network there is nothing to reconnect over, so the status is Disconnected and no
    // delay is pending, unlike a close while the network is up.
    EXPECT_TRUE(ReconnectDelays().empty());

    // The reports come every 300 ms for 5 * 600 = 3000 ms. None of them may lead to a connect
    // while the network keeps changing.
    for (int flap = 0; flap < 5; ++flap) {
        notifier_->Report(NetworkConnectionType::Cellular_4G);
        dispatcher_->Advance(std::chrono::milliseconds(300));
        notifier_->Report(NetworkConnectionType::WiFi);
        dispatcher_->Advance(std::chrono::milliseconds(300));
    }
    EXPECT_EQ(socket_->connects, 1);
    // Once the reports stop, the quiet time allows exactly one connect for all ten of them.
    dispatcher_->Advance(std::chrono::seconds(5));
    EXPECT_EQ(socket_->connects, 2);
}

TEST_F(ProtocolTest, NoReconnectionAfterDisconnect) {
    ConnectAndAuthenticate();
    notifier_->Report(NetworkConnectionType::WiFi);
    socket_->RaiseClosed();
    // Confirms that a reconnect is really pending, so the rest of the test shows Disconnect
    // cancelling it and not merely the lack of one.
    EXPECT_FALSE(ReconnectDelays().empty());
    protocol_->Disconnect();
    // WiFi to cellular would normally cause a reconnect, so this checks that Disconnect also
    // switches off the reaction to network changes.
    notifier_->Report(NetworkConnectionType::Cellular_4G);
    dispatcher_->Advance(std::chrono::seconds(40));
    EXPECT_EQ(socket_->connects, 1);
    EXPECT_EQ(statuses_.back(), ConnectionStatus::Disconnected);
}

TEST_F(ProtocolTest, ARefusedTaskLeavesAConsistentStatusAndThrowsNothing) {
    ConnectAndAuthenticate();
    // From here on the dispatcher accepts no tasks, so the reconnect that a close normally
    // schedules cannot be queued.
    dispatcher_->refuses = true;
    // The close is raised from the socket's side, so an exception leaving the handler would end up
    // in the socket's code.
    EXPECT_NO_THROW(socket_->RaiseClosed());
    // The status must not stay at Reconnecting, because no attempt is pending that could ever
    // change it.
    EXPECT_EQ(statuses_.back(), ConnectionStatus::Disconnected);
    EXPECT_EQ(socket_->disconnects, 1);
    // Lets the dispatcher accept tasks again before the fixture is torn down.
    dispatcher_->refuses = false;
}

}  // namespace

namespace {

TEST(CreateStreamDataTest, PrintsEverythingButTheIceCredential) {
    tavrin::sdk::api::protocol::RtcConfiguration configuration;
    // The first server has all fields and the second lacks user name and credential, so both forms
    // of printing appear in one result.
    configuration.iceServers.push_back({{"turn:a:3478", "turns:b:443"}, std::string("user"), std::string("s3cr3t")});
    configuration.iceServers.push_back({{"stun:c"}, boost::none, boost::none});
    CreateStreamData data;
    data.streamId = "stream-1";
    data.rtcConfiguration = std::make_shared<tavrin::sdk::api::protocol::RtcConfiguration>(configuration);
    data.streamUris = {"u1", "u2"};
    // A negative offset must keep its sign and still get the unit, printed as -5ms.
    data.offsetToStartOfStream = -5;
    std::ostringstream printed;
    printed << data;
    // A credential that is set prints as *** and a missing one as N/A, so the text shows whether
    // there is one without revealing it. The empty options list prints nothing after its equals
    // sign, and the transport policy, not set above, prints its default, all.
    EXPECT_EQ(printed.str(),
              "CreateStreamData[streamId=stream-1, rtcConfiguration=RtcConfiguration[iceServers=RtcIceServer[urls="
              "turn:a:3478, turns:b:443, username=user, credential=***], RtcIceServer[urls=stun:c, username=N/A, "
              "credential=N/A], iceTransports=all], streamUris=u1, u2, options=, offsetToStartOfStream=-5ms]");
}

}  // namespace
