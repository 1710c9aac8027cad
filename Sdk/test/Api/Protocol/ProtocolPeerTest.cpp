/*
 * Drives the protocol client over real secure WebSocket connections and checks both ends: what the
 * callbacks receive, and what the server says it was sent. A common fixture stacks a Protocol on a
 * ManagedWebSocket and counts online and offline events, while two derived fixtures start a server
 * and hand its address and certificate file to StartClient. A test connects first, then sends its
 * requests one after another and waits for each Answer, because the expected request ids and event
 * lists depend on that order. Replies and events arrive on other threads, so they are kept under a
 * mutex or in atomics and polled for. Deadlines and reconnection delays pass only when a test
 * advances the dispatcher.
 */
#include "Api/Networking/ManagedWebSocket.h"
#include "Api/Networking/SslWebSocket.h"
#include "Api/Protocol/Protocol.h"
#include "Api/Protocol/RoomUtilities.h"

#include "CommonTest/FakeApplicationStatus.h"
#include "SdkTest/BackendPeer.h"
#include "SdkTest/ManualDispatcherWithDelay.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Random/IRandomFloatGenerator.h"

#include "TestBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <sstream>

namespace {

using tavrin::network::NetworkConnectionType;
using tavrin::sdk::api::networking::IWebSocket;
using tavrin::sdk::api::networking::ManagedWebSocket;
using tavrin::sdk::api::networking::SslWebSocket;
using tavrin::sdk::api::protocol::ConnectionStatus;
using tavrin::sdk::api::protocol::CreateStreamData;
using tavrin::sdk::api::protocol::IProtocol;
using tavrin::sdk::api::protocol::Protocol;
using tavrin::sdk::api::protocol::RequestStatus;
using tavrin::sdk::api::protocol::StreamEndedData;
using tavrin::sdk::test::BackendPeer;
using tavrin::sdk::test::TestCertificates;
using tavrin::test::ExternalProcess;
using tavrin::test::WaitUntil;

// Pins the random part of the backoff to the middle of its range, so reconnection delays are the
// same on every run. The test of the abrupt close looks for a delay of exactly 500 ms, which a
// varying number would miss.
class HalfRandom : public tavrin::random::IRandomFloatGenerator {
public:
    float GenerateRandomNumber() override { return 0.5f; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }
};

// One reply as the callback saw it, on the socket's thread.
struct Answer {
    // Guards the four fields below. The callback writes them in one locked step, so once Wait has
    // seen done set, the tests can read status, text and result without taking the lock.
    std::mutex mutex;
    bool done = false;
    // Starts as Ok, so a check of the status says something only after Wait has returned true.
    RequestStatus status = RequestStatus::Ok;
    std::string text;
    std::string result;

    // The callback keeps a plain pointer to this Answer, so the Answer has to stay alive, at the
    // same address, until the reply has come.
    tavrin::sdk::api::protocol::StatusCallback Callback() {
        return [this](const RequestStatus& received, const std::string& statusText, const std::string& value) {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            status = received;
            text = statusText;
            result = value;
        };
    }
    // A callback of any result type; describe turns the result into the text kept.
    template <typename Describe>
    auto Recording(Describe describe) {
        // The generic value parameter lets one lambda serve requests with different result types.
        // describe runs inside the callback, under the lock and whatever the status is; that is
        // how a failed member update can still hand over the time the server named.
        return [this, describe](const RequestStatus& received, const std::string& statusText, const auto& value) {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            status = received;
            text = statusText;
            result = describe(value);
        };
    }
    // The lock is taken anew for each poll. Holding it over the whole wait would keep the callback
    // from ever storing the reply.
    bool Wait() {
        return WaitUntil([this] {
            std::lock_guard<std::mutex> lock(mutex);
            return done;
        });
    }
};

// The whole client, real sockets included, against a server that a subclass starts. Reconnection and
// deadlines run on a fake clock.
class ProtocolClientFixture : public ::testing::Test {
protected:
    // Everything the server has to say about what it received, for failure messages.
    virtual std::string ServerOutput() = 0;

    // A subclass calls this once its server is up and its address known. The event handlers are
    // registered here, before any test calls Connect, so the first online event is counted too.
    void StartClient(const std::string& uri, const std::string& trustedCertificatesFile) {
        SslWebSocket::Settings settings;
        settings.trustedCertificatesFile = trustedCertificatesFile;
        // The managed socket gets a factory, not a socket, so it can make a fresh SslWebSocket to
        // the same address after a drop. The address and settings are captured by copy because the
        // factory outlives this call; the rest is reached through the fixture.
        managed_ = std::make_shared<ManagedWebSocket>(
            [this, uri, settings] {
                return std::make_shared<SslWebSocket>(uri, boost::none, nullptr, services_.eventHandlerFactory,
                                                      realClock_, services_.threadFactory, logger_, settings);
            },
            services_.disposableFactory, services_.eventHandlerFactory, services_.threadFactory, logger_);
        protocol_ =
            Protocol::CreateProtocol(info_, backoff_, clock_, services_.eventHandlerFactory,
                                     services_.disposableFactory, dispatcher_, notifier_, observables_, logger_);
        protocol_->SetWebSocket(managed_);
        // A handler that returns true is called again for later events: the reconnection test
        // relies on this counter reaching 2.
        online_ = protocol_->RegisterOnlineEventHandler([this](const IProtocol&) {
            ++onlineCount_;
            return true;
        });
        offline_ = protocol_->RegisterOfflineEventHandler([this](const IProtocol&) {
            ++offlineCount_;
            return true;
        });
    }

    // Members of a derived fixture are destroyed before those of its base, so without these resets
    // the server would go while the client was still running. After a skipped SetUp both pointers
    // are null and the resets do nothing.
    void TearDown() override {
        protocol_.reset();
        managed_.reset();
        // The real sockets go on threads of their own; let them finish before the peer goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Waits for the reply but leaves its status to the caller, since one test expects a refusal.
    // The answer comes back through a pointer because ASSERT_TRUE can only be used in a function
    // that returns void.
    void ConnectAs(const std::string& token, Answer* answer) {
        protocol_->Connect(token, answer->Callback());
        ASSERT_TRUE(answer->Wait()) << ServerOutput();
    }

    // Members are initialised in the order of their declaration, and several initialisers use
    // earlier ones: observables_ needs services_, dispatcher_ needs clock_, and notifier_ needs
    // observables_. Keep that order when adding or moving members.
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::observable::ObservableFactory> observables_ =
        std::make_shared<tavrin::observable::ObservableFactory>(
            std::make_shared<tavrin::observable::ObservableUtilities>(services_.disposableFactory),
            services_.disposableFactory);
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    // A separate clock for the sockets. The dispatcher is built on clock_, so advancing it to
    // reach a deadline does not move the time the sockets see.
    std::shared_ptr<tavrin::test::SettableTimeProvider> realClock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::sdk::test::ManualDispatcherWithDelay> dispatcher_ =
        std::make_shared<tavrin::sdk::test::ManualDispatcherWithDelay>(clock_);
    std::shared_ptr<tavrin::test::FakeApplicationStatus> notifier_ =
        std::make_shared<tavrin::test::FakeApplicationStatus>(observables_);
    std::shared_ptr<tavrin::network::BackoffDelayCalculator> backoff_ =
        std::make_shared<tavrin::network::BackoffDelayCalculator>(std::make_shared<HalfRandom>(),
                                                                  std::chrono::milliseconds(60000));
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("ProtocolPeerTest", boost::none, false);
    // Several of these values come back in the expected Authenticate request, such as 1.2.3 as
    // clientVersion, device-1 as deviceId and 5 as apiVersion. A change here needs the same change
    // in the expected texts.
    tavrin::sdk::api::protocol::KovraInfo info_{
        tavrin::buildinfo::BuildInfo("1.2.3", "1.2", "abcdef", "cmake"),
        tavrin::environment::RunTimeInfo("ios", "12", "device-1", "Maker", "Model"), 5};
    std::shared_ptr<ManagedWebSocket> managed_;
    std::shared_ptr<Protocol> protocol_;
    // Atomic because the handlers count on the client's threads while the tests poll these without
    // a lock.
    std::atomic<int> onlineCount_{0};
    std::atomic<int> offlineCount_{0};
    std::unique_ptr<tavrin::disposable::IDisposable> online_;
    std::unique_ptr<tavrin::disposable::IDisposable> offline_;
};

// The client against backend_peer.py, which decodes every envelope with python3-protobuf.
class ProtocolPeerTest : public ProtocolClientFixture {
protected:
    void SetUp() override {
        // A trial import of both modules: a missing interpreter or module shows up as a skipped
        // test here, not as a peer that fails to start later.
        if (ExternalProcess::Run({"/usr/bin/python3", "-c", "import websockets, google.protobuf"}).exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-websockets and python3-protobuf are needed");
        }
        certificates_ = TestCertificates::Generate(scratch_.GetPath());
        if (certificates_.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("openssl could not make the test certificates");
        }
        peer_ = std::make_unique<BackendPeer>("backend", certificates_, scratch_.GetPath());
        // A port of 0 means the peer did not come up, and its output is then the only hint at the
        // reason.
        ASSERT_NE(peer_->GetPort(), 0) << peer_->Output();
        // The certificates are made for this run, so the client has to be told to trust their
        // ca.pem; no certificate store on the host would know it.
        StartClient("wss://localhost:" + std::to_string(peer_->GetPort()) + "/ws", certificates_ + "/ca.pem");
    }

    std::string ServerOutput() override { return peer_ ? peer_->Output() : std::string(); }

    // Declared before peer_, so it is destroyed after it: the directory holding the certificates
    // outlasts the peer that uses them.
    tavrin::test::ScratchDirectory scratch_{"sdk-protocol-peer"};
    std::string certificates_;
    std::unique_ptr<BackendPeer> peer_;
};

// The request ids in the expected texts count up over the connection: Authenticate is 0, the two
// stream setups are 1 and 2, and the answer description is 3. A request added in between shifts
// the later ones.
TEST_F(ProtocolPeerTest, AuthenticatesSetsUpAnswersAndDestroysStreams) {
    Answer connected;
    ConnectAs("token-1", &connected);
    EXPECT_EQ(connected.status, RequestStatus::Ok);
    EXPECT_EQ(connected.result, "session-1");
    // Polled, because the online event may arrive later than the reply to Connect.
    EXPECT_TRUE(WaitUntil([this] { return onlineCount_ == 1; }));
    // The token is followed directly by apiVersion, which shows that a first connection sends no
    // session id. Compare the reconnection test, where sessionId stands between the two.
    EXPECT_TRUE(
        peer_->WaitFor("REQUEST kovra.Authenticate id=0 clientVersion=1.2.3 deviceId=device-1 platform=ios "
                       "platformVersion=12 authenticationToken=token-1 apiVersion=5 deviceModel=Model "
                       "deviceManufacturer=Maker\n"))
        << peer_->Output();

    // Both directions run the same checks but differ in their optional arguments: the downloader
    // passes a round-trip time and an origin stream, the uploader passes no time and a tag.
    for (const std::string direction : {"download", "upload"}) {
        std::mutex mutex;
        CreateStreamData created;
        bool createdDone = false;
        Answer offer;
        // Creating a stream reports twice: here with the stream's id and ICE servers, and through
        // offer with the session description. This lambda refers to locals of the loop body, so
        // both reports have to be in before the iteration ends.
        auto onCreated = [&](const RequestStatus& status, const std::string&, const CreateStreamData& data) {
            std::lock_guard<std::mutex> lock(mutex);
            EXPECT_EQ(status, RequestStatus::Ok);
            created = data;
            createdDone = true;
        };
        if (direction == "download") {
            protocol_->CreateDownloader("stream-token", NetworkConnectionType::WiFi, std::chrono::microseconds(25000),
                                        onCreated, offer.Callback(), tavrin::kovra::SubscribeOptions{"origin-9"});
        } else {
            protocol_->CreateUploader("stream-token", NetworkConnectionType::Cellular_4G, boost::none, onCreated,
                                      offer.Callback(), {"tag-1"});
        }
        ASSERT_TRUE(offer.Wait()) << peer_->Output();
        // The peer puts the direction into its offer, so an offer delivered to the wrong request
        // would be noticed.
        EXPECT_EQ(offer.result, "v=0 offer for " + direction);
        std::lock_guard<std::mutex> lock(mutex);
        // Checked without waiting: the offer has already arrived, and the stream data is required
        // to be reported before it.
        ASSERT_TRUE(createdDone);
        // The optionals are asserted, not just expected, since the lines after them dereference
        // the configuration.
        ASSERT_TRUE(created.streamId);
        ASSERT_TRUE(created.rtcConfiguration);
        ASSERT_EQ(created.rtcConfiguration->iceServers.size(), 1u);
        EXPECT_EQ(*created.rtcConfiguration->iceServers[0].credential, "pass");
    }
    // The 25000 microseconds given to CreateDownloader reach the peer as 25, that is, in
    // milliseconds.
    EXPECT_TRUE(
        peer_->WaitFor("REQUEST kovra.SetupStream id=1 streamToken=stream-token sessionId=session-1 "
                       "originStreamId=origin-9 options=rtt[http]=25"))
        << peer_->Output();
    EXPECT_TRUE(peer_->WaitFor("connectionType=6 offer=download"));
    EXPECT_TRUE(peer_->WaitFor("tags=tag-1 createOfferDescription"));
    EXPECT_TRUE(peer_->WaitFor("connectionType=5 offer=upload"));

    Answer answered;
    protocol_->SetAnswerDescription("stream-1", "v=0 answer", answered.Callback());
    ASSERT_TRUE(answered.Wait());
    EXPECT_EQ(answered.status, RequestStatus::Ok);
    EXPECT_TRUE(peer_->WaitFor("REQUEST kovra.SetRemoteDescription id=3 streamId=stream-1"));

    std::mutex endedMutex;
    std::vector<std::string> ended;
    // Registered before the stream is destroyed, so the event the peer pushes cannot slip by
    // unheard.
    auto registration = protocol_->RegisterStreamEndedEventHandler(
        [&](const IProtocol&, const std::string& streamId, const StreamEndedData& data) {
            std::lock_guard<std::mutex> lock(endedMutex);
            ended.push_back(streamId + " " + data.reason);
            return true;
        });
    Answer destroyed;
    protocol_->DestroyStream("stream-1", "done", destroyed.Callback());
    ASSERT_TRUE(destroyed.Wait());
    EXPECT_EQ(destroyed.status, RequestStatus::Ok);
    // The end of the stream is an event of its own, apart from the reply to DestroyStream, so it
    // is polled for. Its reason, "ended", is the peer's, not the "done" the client sent. Comparing
    // the whole list means a repeated event would not match.
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(endedMutex);
        return ended == std::vector<std::string>{"stream-1 ended"};
    }));
}

// The name given to Ping selects how the peer misbehaves: an error reply, an unreadable frame, no
// reply, or a dropped connection. All four run on one client, so each step also shows that it got
// over the one before.
TEST_F(ProtocolPeerTest, SurvivesErrorsBadFramesSilenceAndAnAbruptClose) {
    Answer connected;
    ConnectAs("token-1", &connected);
    ASSERT_EQ(connected.status, RequestStatus::Ok);

    Answer error;
    protocol_->Ping("error", 1, error.Callback());
    ASSERT_TRUE(error.Wait());
    EXPECT_EQ(error.status, RequestStatus::Failed);
    EXPECT_EQ(error.text, "not-found");

    // Set up before the ping, so that the log line about the unreadable frame is captured.
    tavrin::test::CapturingLogSink sink;
    Answer afterGarbage;
    protocol_->Ping("garbage", 2, afterGarbage.Callback());
    ASSERT_TRUE(afterGarbage.Wait());
    // The bad frame is logged and dropped without failing the request or the connection; the
    // proper reply to the same ping still gets through.
    EXPECT_EQ(afterGarbage.status, RequestStatus::Ok);
    // The log gives the full length but only the first bytes: the 32 hex digits are 16 of the 17
    // bytes, and the dots stand for the rest.
    EXPECT_TRUE(sink.Contains("Failed to decode response of 17 bytes: 00ff6e6f7420616e20656e76656c6f70..."));

    Answer silence;
    protocol_->Ping("silent", 3, silence.Callback());
    // The clock is moved only after the peer has seen the request, so the timeout is that of a
    // request really sent and left unanswered.
    ASSERT_TRUE(peer_->WaitFor("REQUEST cluster.PingService id=3 service=silent"));
    // Takes the request past its deadline without any real waiting.
    dispatcher_->Advance(std::chrono::seconds(61));
    ASSERT_TRUE(silence.Wait());
    EXPECT_EQ(silence.text, "timeout");

    // An abrupt close: offline, then a reconnection that authenticates with the session it had.
    Answer dropped;
    protocol_->Ping("close", 4, dropped.Callback());
    ASSERT_TRUE(WaitUntil([this] { return offlineCount_ == 1; })) << peer_->Output();
    // The reconnection is scheduled after the offline event, on the socket's thread.
    ASSERT_TRUE(WaitUntil([this] {
        // Other work may be pending too, such as the deadline of the dropped ping, so the list is
        // searched for the 500 ms delay and not compared as a whole. Advancing before the delay is
        // scheduled would leave the reconnection waiting for a later advance.
        const auto delays = dispatcher_->PendingDelays();
        return std::find(delays.begin(), delays.end(), std::chrono::milliseconds(500)) != delays.end();
    }));
    // Two seconds cover the 500 ms delay but stay short of the dropped ping's deadline, which is
    // checked separately below.
    dispatcher_->Advance(std::chrono::seconds(2));
    ASSERT_TRUE(WaitUntil([this] { return onlineCount_ == 2; })) << peer_->Output();
    EXPECT_TRUE(peer_->WaitFor("authenticationToken=token-1 sessionId=session-1 apiVersion=5")) << peer_->Output();
    // The client offers its old session when it reconnects but has to adopt the one the server
    // returns.
    EXPECT_EQ(protocol_->GetSessionId(), "session-2");

    // The request the close cut off is failed at its deadline, not forgotten.
    dispatcher_->Advance(std::chrono::seconds(61));
    ASSERT_TRUE(dropped.Wait());
    EXPECT_EQ(dropped.text, "timeout");
}

// Turns a value into the text its stream operator gives, so enums can be compared by name, as in
// "Audience" or "MemberJoined".
template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Each step checks three things where they apply: the decoded reply, the request as the peer read
// it, and the events pushed back. Request ids again follow the order of calls, from 1 for JoinRoom
// to 7 for LeaveRoom.
TEST_F(ProtocolPeerTest, JoinsARoomChatsAndHearsItsEvents) {
    namespace room = tavrin::room;
    using tavrin::sdk::api::common::SystemTimePoint;
    using tavrin::sdk::api::protocol::ChatMessageData;
    Answer connected;
    ConnectAs("token-1", &connected);
    ASSERT_EQ(connected.status, RequestStatus::Ok);

    // Room and chat events share one list and one mutex, so their order relative to each other is
    // checked as well.
    std::mutex eventMutex;
    std::vector<std::string> events;
    auto roomEvents = protocol_->RegisterRoomEventHandler(
        [&](const IProtocol&, const tavrin::sdk::api::protocol::RoomEventData& data) {
            std::lock_guard<std::mutex> lock(eventMutex);
            events.push_back(Printed(data.EventType) + " " + data.RoomId + " " + data.Members.at(0).ScreenName);
            return true;
        });
    auto chatEvents = protocol_->RegisterRoomConversationEventHandler(
        [&](const IProtocol&, const tavrin::sdk::api::protocol::RoomConversationEventData& data) {
            std::lock_guard<std::mutex> lock(eventMutex);
            events.push_back("chat " + data.RoomId + " " + data.ChatMessages.at(0).Message);
            return true;
        });
    // The list is never cleared, so each call has to name everything received so far, in order.
    // Any extra event makes the comparison fail.
    const auto hasEvents = [&](const std::vector<std::string>& expected) {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(eventMutex);
            return events == expected;
        });
    };

    tavrin::sdk::api::protocol::MemberData self;
    self.SessionId = "session-1";
    self.ScreenName = "Ann";
    self.Role = room::MemberRole::Presenter;
    self.Streams = {
        {room::StreamType::User, "tavrin://ann", room::TrackState::TrackEnabled, room::TrackState::TrackDisabled}};
    // Times are sent in whole milliseconds, and the remainder is cut off, not rounded: 1234567891
    // microseconds must arrive as 1234567, where rounding would give 1234568.
    self.LastUpdate = SystemTimePoint(std::chrono::microseconds(1234567891));
    Answer joined;
    // The reply is flattened into one string: room id, number of members, name and role of the
    // second member, the client's own name, and the first option. This gives "room-7 2 Bob
    // Audience Ann joined".
    protocol_->JoinRoom(std::string("room-7"), boost::none, self, {"opt-a", "opt-b"},
                        joined.Recording([](const tavrin::sdk::api::protocol::JoinGetInfoRoomReponseData& data) {
                            return *data.room->GetRoomId() + " " + std::to_string(data.members.size()) + " " +
                                   data.members.at(1).ScreenName + " " + Printed(data.members.at(1).Role) + " " +
                                   data.self->ScreenName + " " + data.options.at(0);
                        }));
    ASSERT_TRUE(joined.Wait()) << peer_->Output();
    EXPECT_EQ(joined.status, RequestStatus::Ok);
    EXPECT_EQ(joined.result, "room-7 2 Bob Audience Ann joined");
    // The enabled audio track arrives as state 0 and the disabled video track as state 1. The text
    // ends without a line break, so whatever follows 1600 in the timestamp is not checked.
    EXPECT_TRUE(peer_->WaitFor(
        "REQUEST chat.JoinRoom id=1 roomId=room-7 sessionId=session-1 member.SessionId=session-1 member.ScreenName=Ann "
        "member.Role=2 member.Streams[0].Type=0 member.Streams[0].Uri=tavrin://ann member.Streams[0].AudioState=0 "
        "member.Streams[0].VideoState=1 member.State=0 member.LastUpdate=1234567 options=opt-a,opt-b timestamp=1600"))
        << peer_->Output();
    EXPECT_TRUE(hasEvents({"MemberJoined room-7 Ann"}));

    tavrin::sdk::api::protocol::ChatUserData from;
    from.ScreenName = "Ann";
    from.Role = room::MemberRole::Presenter;
    // 2500999 microseconds are sent as 2500. The default deletion time and the sender's unset
    // update time both go out as 0, and the sender's session id, not set here, does not appear in
    // the request at all. from is moved away and must not be used afterwards.
    const ChatMessageData message("m-1", SystemTimePoint(std::chrono::microseconds(2500999)), SystemTimePoint(),
                                  std::move(from), "hello room", "text/plain");
    Answer sent;
    protocol_->SendMessageToRoom("room-7", message, sent.Recording([](const std::string& text) { return text; }));
    ASSERT_TRUE(sent.Wait()) << peer_->Output();
    EXPECT_EQ(sent.result, "ok");
    EXPECT_TRUE(
        peer_->WaitFor("REQUEST chat.SendMessageToRoom id=2 roomId=room-7 chatMessage.messageId=m-1 "
                       "chatMessage.timeStamp=2500 chatMessage.from.screenName=Ann chatMessage.from.role=2 "
                       "chatMessage.from.lastUpdate=0 chatMessage.message=hello room "
                       "chatMessage.deletedTimeStamp=0 chatMessage.mimetype=text/plain\n"))
        << peer_->Output();
    EXPECT_TRUE(hasEvents({"MemberJoined room-7 Ann", "chat room-7 hello room"}));

    Answer history;
    protocol_->FetchRoomConversation(
        "room-7", boost::none, std::string("m-9"), 2, {"text/plain"},
        {tavrin::sdk::api::protocol::RoomConversationOption::Subscribe},
        history.Recording([](const std::vector<ChatMessageData>& messages) {
            std::string text;
            for (const auto& each : messages) {
                // Times are printed in microseconds, so "h1@1001000" is 1001 milliseconds. The
                // sign at the end tells whether the sender has a session id: the expected "-"
                // means that its absence survives decoding instead of becoming an empty id.
                text += each.MessageId + "@" + std::to_string(each.Timestamp.time_since_epoch().count()) + " " +
                        each.From.ScreenName + " " + Printed(each.From.Role) + (each.From.SessionId ? "+" : "-") + ";";
            }
            return text;
        }));
    ASSERT_TRUE(history.Wait()) << peer_->Output();
    EXPECT_EQ(history.result, "h0@1000000 Bot Moderator-;h1@1001000 Bot Moderator-;");
    EXPECT_TRUE(
        peer_->WaitFor("REQUEST chat.FetchRoomConversation id=3 sessionId=session-1 roomId=room-7 "
                       "beforeMessageId=m-9 batchSize=2 options=0 mimeTypes=text/plain\n"))
        << peer_->Output();

    Answer created;
    const tavrin::sdk::api::protocol::RoomData newRoom(boost::none, std::string("stage"), "Stage", "A stage",
                                                       room::RoomType::Channel, {"public"}, boost::none,
                                                       std::string("4321"));
    protocol_->CreateRoom(newRoom,
                          created.Recording([](const boost::optional<tavrin::sdk::api::protocol::RoomData>& r) {
                              return r ? Printed(*r) : std::string("none");
                          }));
    ASSERT_TRUE(created.Wait()) << peer_->Output();
    // An alias already taken is not a failure: the status is Ok, the text says "already-exists",
    // and a room is still returned.
    EXPECT_EQ(created.status, RequestStatus::Ok);
    EXPECT_EQ(created.text, "already-exists");
    // The PIN is masked when a room is printed, although the request below carries it as 4321. A
    // missing BridgeId prints as N/A.
    EXPECT_EQ(created.result,
              "RoomData[RoomId=room-created, Alias=stage, Name=Stage, Description=A stage, Type=Channel, "
              "Options=public, BridgeId=N/A, PIN=***]");
    EXPECT_TRUE(
        peer_->WaitFor("REQUEST chat.CreateRoom id=4 sessionId=session-1 room.Alias=stage room.Name=Stage "
                       "room.Description=A stage room.Type=4 room.Options=public room.PIN=4321\n"))
        << peer_->Output();

    Answer counted;
    protocol_->GetRoomParticipantInfo(
        "room-7", counted.Recording([](const tavrin::sdk::api::protocol::GetRoomParticipantInfoResponseData& data) {
            return std::to_string(data.ParticipantCounts.at(room::MemberRole::Audience)) + " " +
                   std::to_string(data.ParticipantCounts.at(room::MemberRole::Presenter));
        }));
    ASSERT_TRUE(counted.Wait()) << peer_->Output();
    // Audience first, then presenters, in the order the lambda reads them.
    EXPECT_EQ(counted.result, "12 1");

    tavrin::sdk::api::protocol::MemberUpdateData update;
    update.SessionId = "session-1";
    update.State = room::MemberState::HandRaised;
    update.UpdateStreams = true;
    // Makes the round trip through both conversions: 9000000 microseconds go out as 9000 and come
    // back as "9000000".
    update.LastUpdate = SystemTimePoint(std::chrono::microseconds(9000000));
    Answer updated;
    protocol_->UpdateMember(update, std::string("room-7"), {},
                            updated.Recording([](const boost::optional<SystemTimePoint>& time) {
                                return time ? std::to_string(time->time_since_epoch().count()) : std::string("none");
                            }));
    ASSERT_TRUE(updated.Wait()) << peer_->Output();
    EXPECT_EQ(updated.result, "9000000");
    EXPECT_TRUE(
        peer_->WaitFor("REQUEST chat.UpdateMember id=6 sessionId=session-1 member.SessionId=session-1 "
                       "member.State=2 member.LastUpdate=9000 member.UpdateStreams=True timestamp=1600"))
        << peer_->Output();

    Answer left;
    protocol_->LeaveRoom("room-7", left.Callback());
    ASSERT_TRUE(left.Wait()) << peer_->Output();
    EXPECT_EQ(left.status, RequestStatus::Ok);
    EXPECT_TRUE(peer_->WaitFor("REQUEST chat.LeaveRoom id=7 roomId=room-7 sessionId=session-1 timestamp=1600"));
}

// A refusal is final: the client reports the failure, closes the connection itself and does not
// try the same token again.
TEST_F(ProtocolPeerTest, ARefusedTokenEndsTheConnection) {
    Answer refused;
    ConnectAs("refused", &refused);
    EXPECT_EQ(refused.status, RequestStatus::Failed);
    EXPECT_EQ(refused.text, "unauthorized");
    EXPECT_TRUE(peer_->WaitFor("CLOSE 1001 byebye")) << peer_->Output();
    EXPECT_TRUE(WaitUntil([this] { return offlineCount_ == 1; }));
    // Well beyond the 500 ms of a first reconnection delay, so a scheduled attempt would have come
    // due. The peer must still have seen a single connection.
    dispatcher_->Advance(std::chrono::seconds(5));
    EXPECT_EQ(peer_->Count("OPEN"), 1u);
}

// The client against the embedded test backend, which keeps rooms for every session and pushes their
// events: the room and chat flow above, with the backend's own answers.
class ProtocolBackendTest : public ProtocolClientFixture {
protected:
    void SetUp() override {
        backend_ = std::make_unique<tavrin::testbackend::TestBackend>();
        StartClient(backend_->GetWebSocketUri(), backend_->GetCaBundle());
    }

    std::string ServerOutput() override {
        std::string text;
        for (const auto& request : backend_->GetRequests()) {
            text += request.type + " " + request.fields + "\n";
        }
        return text;
    }

    // The expiry is counted in milliseconds from the system clock, not from the fixture's fake
    // clock, which has no tie to real time.
    std::string AuthenticationToken() const {
        tavrin::testbackend::TokenClaims claims;
        claims.type = "auth";
        claims.expires = std::chrono::duration_cast<std::chrono::milliseconds>(
                             (std::chrono::system_clock::now() + std::chrono::minutes(5)).time_since_epoch())
                             .count();
        return backend_->MintToken(claims);
    }

    std::unique_ptr<tavrin::testbackend::TestBackend> backend_;
};

// Session and room ids are chosen by the backend here, so they are taken from its replies and the
// expected texts are built from them.
TEST_F(ProtocolBackendTest, JoinsARoomChatsAndHearsItsEvents) {
    namespace room = tavrin::room;
    using tavrin::sdk::api::common::SystemTimePoint;
    using tavrin::sdk::api::protocol::ChatMessageData;
    using tavrin::sdk::api::protocol::RoomData;
    Answer connected;
    ConnectAs(AuthenticationToken(), &connected);
    ASSERT_EQ(connected.status, RequestStatus::Ok) << connected.text;
    const std::string sessionId = connected.result;
    ASSERT_FALSE(sessionId.empty());

    std::mutex eventMutex;
    std::vector<std::string> events;
    auto roomEvents = protocol_->RegisterRoomEventHandler(
        [&](const IProtocol&, const tavrin::sdk::api::protocol::RoomEventData& data) {
            std::lock_guard<std::mutex> lock(eventMutex);
            events.push_back(Printed(data.EventType) + " " + data.RoomId + " " + data.Members.at(0).ScreenName);
            return true;
        });
    auto chatEvents = protocol_->RegisterRoomConversationEventHandler(
        [&](const IProtocol&, const tavrin::sdk::api::protocol::RoomConversationEventData& data) {
            std::lock_guard<std::mutex> lock(eventMutex);
            events.push_back("chat " + data.RoomId + " " + data.ChatMessages.at(0).Message);
            return true;
        });
    const auto hasEvents = [&](const std::vector<std::string>& expected) {
        return WaitUntil([&] {
            std::lock_guard<std::mutex> lock(eventMutex);
            return events == expected;
        });
    };

    // A new room, then the same alias again: the stored room comes back.
    const RoomData newRoom(boost::none, std::string("stage"), "Stage", "A stage", room::RoomType::Channel, {"public"},
                           boost::none, std::string("4321"));
    std::string roomId;
    // On the first pass roomId is empty and whatever id comes back is accepted; on the second the
    // id must be the same one, with "already-exists" as the text.
    for (const char* expectedText : {"ok", "already-exists"}) {
        Answer created;
        protocol_->CreateRoom(newRoom, created.Recording([](const boost::optional<RoomData>& r) {
            return r ? Printed(*r) : std::string("none");
        }));
        ASSERT_TRUE(created.Wait()) << ServerOutput();
        EXPECT_EQ(created.status, RequestStatus::Ok) << expectedText;
        EXPECT_EQ(created.text, expectedText);
        const auto idStart = created.result.find("RoomId=");
        ASSERT_NE(idStart, std::string::npos) << created.result;
        // Cuts the id out of the printed room: skip the 7 characters of "RoomId=" and stop before
        // the comma. In "RoomData[RoomId=abc, Alias=..." idStart is 9 and the comma is at 19, so
        // 19 - 9 - 7 = 3 characters are taken from position 16.
        const auto id = created.result.substr(idStart + 7, created.result.find(',', idStart) - idStart - 7);
        EXPECT_TRUE(roomId.empty() || id == roomId) << created.result;
        roomId = id;
        EXPECT_NE(created.result.find("Alias=stage, Name=Stage, Description=A stage, Type=Channel, Options=public"),
                  std::string::npos)
            << created.result;
        // The PIN the room was created with must not show up in its printed form.
        EXPECT_EQ(created.result.find("4321"), std::string::npos) << created.result;
    }

    tavrin::sdk::api::protocol::MemberData self;
    self.SessionId = sessionId;
    self.ScreenName = "Ann";
    self.Role = room::MemberRole::Presenter;
    self.Streams = {
        {room::StreamType::User, "tavrin://ann", room::TrackState::TrackEnabled, room::TrackState::TrackDisabled}};
    self.LastUpdate = SystemTimePoint(std::chrono::microseconds(1234567891));
    Answer joined;
    protocol_->JoinRoom(roomId, boost::none, self, {"opt-a", "opt-b"},
                        joined.Recording([](const tavrin::sdk::api::protocol::JoinGetInfoRoomReponseData& data) {
                            return *data.room->GetRoomId() + " " + std::to_string(data.members.size()) + " " +
                                   data.members.at(0).ScreenName + " " + Printed(data.members.at(0).Role) + " " +
                                   data.self->ScreenName + " " + data.self->SessionId + " " +
                                   data.self->Streams.at(0).Uri;
                        }));
    ASSERT_TRUE(joined.Wait()) << ServerOutput();
    EXPECT_EQ(joined.status, RequestStatus::Ok) << joined.text;
    EXPECT_EQ(joined.result, roomId + " 1 Ann Presenter Ann " + sessionId + " tavrin://ann");

    // A second member, without a session of its own: its join is pushed to the first.
    roomapi::Member bob;
    bob.set_sessionid("scripted-bob");
    bob.set_screenname("Bob");
    bob.set_role(roomapi::Audience);
    bob.set_state(roomapi::Active);
    bob.set_lastupdate(1000);
    ASSERT_TRUE(backend_->SetScriptedMember(roomId, bob));
    // Bob's is the only entry: unlike the peer in the test above, the backend sends Ann no event
    // for her own join.
    EXPECT_TRUE(hasEvents({"MemberJoined " + roomId + " Bob"}));

    tavrin::sdk::api::protocol::ChatUserData from;
    from.SessionId = sessionId;
    from.ScreenName = "Ann";
    from.Role = room::MemberRole::Presenter;
    const ChatMessageData message("m-1", SystemTimePoint(std::chrono::microseconds(2500999)), SystemTimePoint(),
                                  std::move(from), "hello room", "text/plain");
    Answer sent;
    protocol_->SendMessageToRoom(roomId, message, sent.Recording([](const std::string& text) { return text; }));
    ASSERT_TRUE(sent.Wait()) << ServerOutput();
    EXPECT_EQ(sent.result, "ok");
    EXPECT_TRUE(hasEvents({"MemberJoined " + roomId + " Bob", "chat " + roomId + " hello room"}));

    // The history holds the message under the id and time the backend gave it.
    Answer history;
    protocol_->FetchRoomConversation(
        roomId, boost::none, boost::none, 2, {"text/plain"},
        {tavrin::sdk::api::protocol::RoomConversationOption::Subscribe},
        history.Recording([](const std::vector<ChatMessageData>& messages) {
            std::string text;
            for (const auto& each : messages) {
                // The backend's time differs from run to run, so the text only notes whether it is
                // later than the 2500999 microseconds the client sent.
                text += each.MessageId + " " + each.From.ScreenName + " " + Printed(each.From.Role) + " " +
                        each.Message + (each.Timestamp.time_since_epoch().count() > 2500999 ? " stamped" : "") + ";";
            }
            return text;
        }));
    ASSERT_TRUE(history.Wait()) << ServerOutput();
    EXPECT_EQ(history.status, RequestStatus::Ok) << history.text;
    // The id is the backend's own; the "m-1" given by the client is not kept.
    EXPECT_EQ(history.result, "message-0000000001 Ann Presenter hello room stamped;");

    Answer counted;
    protocol_->GetRoomParticipantInfo(
        roomId, counted.Recording([](const tavrin::sdk::api::protocol::GetRoomParticipantInfoResponseData& data) {
            return std::to_string(data.ParticipantCounts.at(room::MemberRole::Audience)) + " " +
                   std::to_string(data.ParticipantCounts.at(room::MemberRole::Presenter));
        }));
    ASSERT_TRUE(counted.Wait()) << ServerOutput();
    EXPECT_EQ(counted.result, "1 1");

    // An update made on an older record conflicts and names the newer time; made on that, it is stored.
    tavrin::sdk::api::protocol::MemberUpdateData update;
    update.SessionId = sessionId;
    update.State = room::MemberState::HandRaised;
    // One millisecond after the epoch, older than the time the backend recorded when Ann joined,
    // so the first attempt must be turned down.
    update.LastUpdate = SystemTimePoint(std::chrono::microseconds(1000));
    // Captures update by reference, so the LastUpdate changed between the two calls is what the
    // second one sends.
    const auto sendUpdate = [&](Answer* answer) {
        protocol_->UpdateMember(update, roomId, {}, answer->Recording([](const boost::optional<SystemTimePoint>& time) {
            return time ? std::to_string(time->time_since_epoch().count()) : std::string("none");
        }));
        ASSERT_TRUE(answer->Wait()) << ServerOutput();
    };
    Answer conflicted;
    sendUpdate(&conflicted);
    EXPECT_EQ(conflicted.status, RequestStatus::Failed);
    EXPECT_EQ(conflicted.text, "conflict");
    // Has to stop the test here, because std::stoll would throw on "none".
    ASSERT_NE(conflicted.result, "none");
    update.LastUpdate = SystemTimePoint(std::chrono::microseconds(std::stoll(conflicted.result)));
    Answer updated;
    sendUpdate(&updated);
    EXPECT_EQ(updated.status, RequestStatus::Ok) << updated.text;
    ASSERT_NE(updated.result, "none");
    // A stored update gets a newer time than the record it was based on, so a further update made
    // on the old time would conflict again.
    EXPECT_GT(std::stoll(updated.result), std::stoll(conflicted.result));
    const auto stored = backend_->InspectRoom(roomId);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->members_size(), 2);
    // Ann joined first and is member 0; Bob, added afterwards, is member 1.
    EXPECT_EQ(stored->members(0).state(), roomapi::HandRaised);
    // The streams were not part of the update, so they stay.
    EXPECT_EQ(stored->members(0).streams_size(), 1);

    Answer left;
    protocol_->LeaveRoom(roomId, left.Callback());
    ASSERT_TRUE(left.Wait()) << ServerOutput();
    EXPECT_EQ(left.status, RequestStatus::Ok) << left.text;
    const auto after = backend_->InspectRoom(roomId);
    ASSERT_TRUE(after);
    // Leaving removes only the member of the calling session, so Bob and the room itself remain.
    ASSERT_EQ(after->members_size(), 1);
    EXPECT_EQ(after->members(0).screenname(), "Bob");

    // Every request arrived as the backend reads it, the token masked.
    std::vector<std::string> types;
    for (const auto& request : backend_->GetRequests()) {
        types.push_back(request.type);
        if (request.type == "kovra.Authenticate") {
            EXPECT_NE(request.fields.find("authenticationToken=***"), std::string::npos) << request.fields;
            EXPECT_EQ(request.fields.find("DIGEST:"), std::string::npos) << request.fields;
        }
    }
    // The complete list in order, which works because each request was answered before the next
    // was sent. The pairs of CreateRoom and UpdateMember are the repeated alias and the conflict
    // with its retry; a request resent by the client would show up as an extra entry.
    EXPECT_EQ(types, (std::vector<std::string>{"kovra.Authenticate", "chat.CreateRoom", "chat.CreateRoom",
                                               "chat.JoinRoom", "chat.SendMessageToRoom", "chat.FetchRoomConversation",
                                               "chat.GetRoomParticipantInfo", "chat.UpdateMember", "chat.UpdateMember",
                                               "chat.LeaveRoom"}))
        << ServerOutput();
}

}  // namespace
