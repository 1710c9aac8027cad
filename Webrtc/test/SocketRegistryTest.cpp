/*
 * Tests how SocketRegistry sets up a shared socket for the media sections of an SDP description,
 * and how that set-up is taken down again. RegistryFixture builds the registry over the fake
 * socket with real STUN managers and recording RTP, RTCP and DTLS ones. A test calls
 * RegisterManagers, parses a description with Read, passes its sections to Register, and then
 * looks at the manager tables, the socket count and the log. The set-up lives as long as the media
 * sections, so tests end it by dropping their references and calling RunAll on the socket's
 * dispatcher before they check again.
 */
#include "SharedSocketTestConnection.h"
#include "SharedUdpTestDoubles.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunPingManagerFactory.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"
#include "Webrtc/SocketRegistry.h"
#include "Webrtc/TurnOptions.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"
#include "Webrtc/WebrtcUdpSocketMessageHandlerFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// The registration and observable methods are mocks with no behaviour set, so gmock answers with
// default-constructed values, a null Registration among them. The current network type is a plain
// override that reads a field, which a test changes before it registers the socket.
class FakeNotifier : public os::event::IApplicationStatusChangeNotifier {
public:
    using Registration = std::unique_ptr<disposable::IDisposable>;
    MOCK_METHOD(Registration, RegisterDidEnterBackgroundNotificationHandler, (const ListenerType&), (const, override));
    MOCK_METHOD(Registration, RegisterWillEnterForegroundNotificationHandler, (const ListenerType&), (const, override));
    MOCK_METHOD(ObservablePointer<bool>, GetObservableIsBackgroundedStatus, (), (const, override));
    MOCK_METHOD(Registration, RegisterWillResignActiveNotificationHandler, (const ListenerType&), (const, override));
    MOCK_METHOD(Registration, RegisterDidBecomeActiveNotificationHandler, (const ListenerType&), (const, override));
    MOCK_METHOD(ObservablePointer<bool>, GetObservableIsActiveStatus, (), (const, override));
    MOCK_METHOD(Registration, RegisterWillTerminateNotificationHandler, (const ListenerType&), (const, override));
    MOCK_METHOD(ObservablePointer<os::event::Orientation>, GetObservableDeviceOrientation, (), (const, override));
    MOCK_METHOD(ObservablePointer<os::event::Orientation>, GetObservableUiOrientation, (), (const, override));
    MOCK_METHOD(Registration, RegisterDidBeginAudioInterruptionNotificationHandler, (const ListenerType&),
                (const, override));
    MOCK_METHOD(Registration, RegisterDidEndAudioInterruptionNotificationHandler, (const ListenerType&),
                (const, override));
    MOCK_METHOD(ObservablePointer<bool>, GetObservableAudioInterruptionInProgress, (), (const, override));
    MOCK_METHOD(ObservablePointer<network::NetworkConnectionType>, GetObservableNetworkConnectionType, (),
                (const, override));
    network::NetworkConnectionType GetCurrentNetworkConnectionType() const override { return networkType; }

    network::NetworkConnectionType networkType = network::NetworkConnectionType::Wired;
};

// Counts the sockets now registered: AddSocket adds one and disposing its result takes one off, so
// add, add, dispose leaves 1. The rest does nothing: writes return nullopt, dispatched work is
// dropped unrun, and no dispatcher is found.
class FakeSocketManager : public network::ISocketManager {
public:
    explicit FakeSocketManager(std::shared_ptr<const disposable::DisposableFactory> disposables)
        : disposables_(std::move(disposables)) {}
    std::unique_ptr<disposable::IDisposable> AddSocket(const std::shared_ptr<network::ISocketReaderWriter>&) override {
        ++*count_;
        // The lambda captures a copy of the shared count and not this, so it can still run when
        // the manager no longer exists.
        return disposables_->CreateAllDisposable([count = count_] { --*count; });
    }
    std::optional<std::shared_ptr<network::ISocketReaderWriter>> WriteData(
        const network::SocketId&, const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, memory::Buffer2&&,
        WriteCompletionType&&) override {
        return std::nullopt;
    }
    void Dispatch(const network::SocketId&, std::function<void()>&&) override {}
    bool TryGetThreadSafeDispatcher(const network::SocketId&,
                                    std::shared_ptr<threading::ThreadsafeDispatcher>*) const override {
        return false;
    }

    int Sockets() const { return *count_; }

private:
    std::shared_ptr<const disposable::DisposableFactory> disposables_;
    // Registrations may be disposed after the manager is gone.
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
};

// Tells RegisterManagers which manager to leave out, so that a test can make the set-up fail.
enum class Missing { kNothing, kServers };

struct RegistryFixture {
    // Builds the manager tables first, because the registry takes them as an argument. The tables
    // start without managers for the socket; RegisterManagers adds some and Register is expected
    // to add the password and ping managers itself. The body needs services complete, which holds
    // because it is the first member declared.
    RegistryFixture() {
        const auto& t = services.threading;
        const auto clock = std::make_shared<environment::TimeProvider>();
        const auto trackers = std::make_shared<const protocol::stun::StunRequestMessageTrackerFactory>();
        auto dtlsFactory = std::make_shared<DtlsFactory>();
        managers =
            WebrtcManagersBySocketIdFactory(
                std::make_shared<protocol::stun::StunConnectionManagerFactory>(t.eventHandlerFactory,
                                                                               t.disposableFactory),
                std::make_shared<protocol::stun::StunConnectionCandidateManagerFactory>(t.eventHandlerFactory,
                                                                                        t.disposableFactory),
                std::make_shared<protocol::stun::StunServerManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
                std::make_shared<protocol::stun::StunPasswordManagerFactory>(t.eventHandlerFactory,
                                                                             t.disposableFactory),
                nullptr, nullptr, nullptr, nullptr, dtlsFactory, t.disposableFactory)
                .CreateWebrtcManagersBySocketId();
        const auto connectionFactory =
            std::make_shared<const protocol::stun::StunConnectionFactory>(clock, trackers, t.eventHandlerFactory);
        const auto threadSafeDisposables = std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(
            t.disposableFactory, t.dispatcherFactory);
        const auto& codec = services.codec;
        const auto messageHandlerFactory = std::make_shared<WebrtcUdpSocketMessageHandlerFactory>(
            std::make_shared<const protocol::stun::StunCandidateFactory>(), connectionFactory,
            std::make_shared<const protocol::stun::parsing::StunBufferedMessageReaderFactory>(
                codec.headerReader,
                std::make_shared<protocol::stun::parsing::StunMessageReaderFactory>(
                    codec.headerReader, codec.messageFactory, codec.attributeReaderFactory),
                codec.bufferFactory, protocol::stun::parsing::StunTransportFraming::kDatagram),
            t.eventHandlerFactory, threadSafeDisposables, t.disposableFactory, clock);
        // The recording managers, the fake socket manager and the notifier are also members of the
        // fixture, so a test can inspect or change them after the registry has taken its
        // references.
        registry = std::make_shared<SocketRegistry>(
            rtp, rtcp, socketManager, timers, messageHandlerFactory,
            std::make_shared<const protocol::stun::StunIceHandshakeHandlerFactory>(
                codec.bufferFactory, codec.messageFactory, codec.writerFactory, clock, t.disposableFactory),
            managers,
            std::make_shared<const protocol::stun::StunPingManagerFactory>(
                connectionFactory, clock, std::make_shared<const statistics::PointFactory>(clock), t.disposableFactory),
            threadSafeDisposables, notifier, t.dispatcherFactory, services.logger);
        timeSeries = std::make_shared<const statistics::TimeSeriesBuilderFactory>(
            clock,
            std::make_shared<statistics::TimeSeriesRegistry>(services.socket, t.disposableFactory,
                                                             threadSafeDisposables),
            "");
    }

    // Gives a fresh RecordingDtlsManager per call and reads none of its arguments, which is why
    // RegisterManagers can pass nulls. The constructor above may use the class before this point,
    // because member function bodies are compiled as if they stood after the whole class.
    class DtlsFactory : public WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory {
    public:
        std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> CreateManager(
            const network::SocketId&, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&,
            const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
            const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>&,
            const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<logging::Logger>&) const override {
            return std::make_shared<RecordingDtlsManager>();
        }
    };

    // The STUN and DTLS managers a socket's set-up needs, as the SDP registry makes them beforehand.
    void RegisterManagers(Missing missing) {
        // The tables are keyed by this id, and Register works on the same socket, so its look-ups
        // find what is entered here.
        const auto id = services.socket->GetSocketId();
        const auto& t = services.threading;
        // The returned registrations are kept in the fixture, so these managers stay in the tables
        // after the media sections are gone. Checks that a table is empty again therefore look at
        // the ping and password managers, which are not entered here.
        registrations.push_back(managers->stunConnectionCandidateManagersBySocketId->RegisterManager(id));
        registrations.push_back(managers->stunConnectionManagersBySocketId->RegisterManager(
            id, std::make_shared<protocol::stun::StunConnectionCollection>(t.eventHandlerFactory)));
        // With kServers the other managers are still entered, so the missing server manager is the
        // one cause of the failure under test.
        if (missing != Missing::kServers) {
            registrations.push_back(managers->stunServerManagersBySocketId->RegisterManager(id, services.logger));
        }
        registrations.push_back(managers->dtlsMessageHandlerManagersBySocketId->RegisterManager(
            id, nullptr, nullptr, nullptr, nullptr, services.logger));
    }

    // Builds a description with two media sections, audio and video. sessionLines go before the
    // first m= line and so apply to the whole session; mediaLines go into the audio section alone.
    // Both must end with a newline when not empty, and mediaLines should bring a=mid:0, since the
    // video section already has mid 1.
    std::shared_ptr<protocol::sdp::Sdp> Read(const std::string& sessionLines, const std::string& mediaLines) {
        const std::string text = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n" + sessionLines +
                                 "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\n" + mediaLines +
                                 "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=mid:1\n";
        auto sdp = sdpSupport.Read(text);
        // ASSERT_NE cannot be used in a function that returns a value, so a failed parse is
        // reported with the text and null is returned.
        EXPECT_NE(sdp, nullptr) << text;
        return sdp;
    }

    // Passes on the result of TryRegisterSocket. RegisterManagers should have run before, or the
    // managers the set-up looks for are not in the tables.
    bool Register(const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) {
        return registry->TryRegisterSocket(timeSeries, services.socket == nullptr ? nullptr : filter, services.proxy,
                                           services.socket, medias);
    }

    bool HasPingManager() const {
        return managers->stunPingManagersBySocketId->ContainsPingManagerForSocketId(services.socket->GetSocketId());
    }
    bool HasPasswordManagers() const {
        return managers->stunPasswordManagersBySocketId->ContainsPasswordManagersForSocketId(
            services.socket->GetSocketId());
    }

    // Declared first, so it is built before the members whose initialisers use it, such as
    // socketManager, and destroyed after them.
    SharedSocketServices services;
    protocol::sdp::test::SdpCodecTestSupport sdpSupport;
    std::shared_ptr<const WebrtcManagersBySocketId> managers;
    std::shared_ptr<RecordingRtpManager> rtp = std::make_shared<RecordingRtpManager>();
    std::shared_ptr<RecordingRtcpManager> rtcp = std::make_shared<RecordingRtcpManager>();
    std::shared_ptr<FakeSocketManager> socketManager =
        std::make_shared<FakeSocketManager>(services.threading.disposableFactory);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    // NiceMock keeps gmock from printing a warning for calls that have no expectation.
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<testing::NiceMock<FakeNotifier>>();
    std::shared_ptr<FakeIpAddressFilter> filter = std::make_shared<FakeIpAddressFilter>();
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeries;
    std::shared_ptr<SocketRegistry> registry;
    // Declared last and so destroyed first, while the tables and the services that the
    // registrations refer to still exist.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// Matches the part the three reasons have in common, so a second message with another reason is
// counted too. Comparing the count with 1 shows that one rule spoke, which a search for the
// expected text alone could not.
size_t DisablingMessages(const tavrin::test::CapturingLogSink& sink) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find("Disabling STUN pinging") != std::string::npos ? 1 : 0;
    }
    return count;
}

struct PingingCase {
    const char* name;
    std::string sessionLines;
    std::string audioLines;
    network::NetworkConnectionType networkType;
    // Whether the case needs the Wi-Fi option, which the process reads once, on (true) or off (false).
    bool forceTurnOnWifi;
    bool pinging;
    // The start of the expected log line, or null when nothing about disabling may be logged.
    const char* message;
};

// The three rules, tried per media section in order; the first that matches disables pinging and is
// the only one logged.
TEST(SocketRegistryTest, StunPingingFollowsTheDescriptionAndTheNetworkType) {
    const auto wired = network::NetworkConnectionType::Wired;
    const auto wifi = network::NetworkConnectionType::WiFi;
    // The rows cover the turn attribute with and without a value, at media and at session level.
    // For reliable transport, force disables pinging and prefer does not. The last row sets both
    // attributes in one section and expects the turn message, which fixes the order of the rules.
    // A session-level attribute covers both sections and still yields one message.
    const std::vector<PingingCase> cases = {
        {"nothing", "", "", wired, false, true, nullptr},
        {"turn forced in media", "", "a=x-force-traffic-through-turn\n", wired, false, false,
         "Disabling STUN pinging because we found SDP attribute to force traffic through turn: "},
        {"turn forced in session", "a=x-force-traffic-through-turn:1\n", "", wired, false, false,
         "Disabling STUN pinging because we found SDP attribute to force traffic through turn: "},
        {"reliable prefer", "", "a=x-reliable-transport:prefer\n", wired, false, true, nullptr},
        {"reliable force", "", "a=x-reliable-transport:force\n", wired, false, false,
         "Disabling STUN pinging because we found SDP attribute with value [force] to force reliable transport: "},
        {"reliable force in session", "a=x-reliable-transport:force\n", "", wired, false, false,
         "Disabling STUN pinging because we found SDP attribute with value [force] to force reliable transport: "},
        {"wifi without option", "", "", wifi, false, true, nullptr},
        {"option on cellular", "", "", network::NetworkConnectionType::Cellular_4G, true, true, nullptr},
        {"wifi with option", "", "", wifi, true, false,
         "Disabling STUN pinging because of current network connection type [WiFi]: "},
        {"turn before reliable", "", "a=x-force-traffic-through-turn\na=x-reliable-transport:force\n", wired, false,
         false, "Disabling STUN pinging because we found SDP attribute to force traffic through turn: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The option cannot be switched within a process, so a Wi-Fi row runs when the current
        // value is the one it needs and is skipped otherwise. With the option off, "wifi with
        // option" is skipped and "wifi without option" runs. Other network types are not filtered:
        // the cellular row expects pinging whichever value the option has.
        if (c.networkType == network::NetworkConnectionType::WiFi &&
            TurnOptions::ForceTurnWhenOnWiFi() != c.forceTurnOnWifi) {
            continue;
        }
        // A fresh fixture per row keeps managers and counts from one case out of the next.
        RegistryFixture f;
        // Set before Register, since the network type can take part in the decision made there.
        f.notifier->networkType = c.networkType;
        f.RegisterManagers(Missing::kNothing);
        auto sdp = f.Read(c.sessionLines, c.audioLines + "a=ice-ufrag:ufragA\na=mid:0\n");
        // Created after the description is parsed and before Register, so it is in place for the
        // messages of the set-up.
        tavrin::test::CapturingLogSink sink;
        // The vector of sections is a temporary, so after this line sdp is the test's one hold on
        // them. A failure here ends the whole test, not just this row.
        ASSERT_TRUE(f.Register(sdp->GetSdpMedias()));
        EXPECT_EQ(f.HasPingManager(), c.pinging);
        // Switching pinging off must not fail the set-up: the password managers are expected in
        // each row, with or without a ping manager.
        EXPECT_TRUE(f.HasPasswordManagers());
        if (c.message != nullptr) {
            EXPECT_TRUE(sink.Contains(c.message));
        }
        EXPECT_EQ(DisablingMessages(sink), c.message != nullptr ? 1u : 0u);
        // Letting go of the description releases its media sections and with them the set-up.
        // RunAll then carries out the work queued on the fake socket's dispatcher, so the check
        // after it sees the final state. For rows without pinging the check holds from the start.
        sdp.reset();
        f.services.socket->dispatcher.RunAll();
        EXPECT_FALSE(f.HasPingManager());
    }
}

// Every media section bound to the socket keeps the whole set-up: reads reach the message handler and
// the user name binds pairs in the demultiplexer until the last section is gone, and then everything
// the set-up added leaves its table.
TEST(SocketRegistryTest, MediaSectionsKeepTheSetupUntilTheLastIsGone) {
    RegistryFixture f;
    f.RegisterManagers(Missing::kNothing);
    auto sdp = f.Read("", "a=ice-ufrag:ufragA\na=mid:0\n");
    // A second set of references to the same sections, which lets the test drop them one at a
    // time. The size check makes sure that removing one leaves exactly one.
    auto medias = sdp->GetSdpMedias();
    ASSERT_EQ(medias.size(), 2u);
    ASSERT_TRUE(f.Register(medias));
    // Two sections on one socket give one registration with the socket manager, not two.
    EXPECT_EQ(f.socketManager->Sockets(), 1);
    EXPECT_TRUE(f.HasPingManager());

    // 0x80 begins an RTP version 2 header and the last two bytes are the sequence number, so the
    // three reads in this test carry 1, 2 and 3. TriggerRead returns the listener's answer; the
    // packet count is checked after RunAll, so that queued work has been done.
    EXPECT_TRUE(f.services.socket->TriggerRead({0x80, 0x60, 0x00, 0x01}, Pair(6000)));
    f.services.socket->dispatcher.RunAll();
    EXPECT_EQ(f.rtp->packets.size(), 1u);

    // One section gone: the other still holds everything.
    medias.pop_back();
    // Both steps are needed to free the video section: pop_back drops the reference in medias, but
    // sdp holds one as well. Afterwards medias keeps the audio section alone.
    sdp.reset();
    // Runs whatever the release may have queued, so a set-up taken down too early would show in
    // the checks that follow.
    f.services.socket->dispatcher.RunAll();
    EXPECT_TRUE(f.services.socket->TriggerRead({0x80, 0x60, 0x00, 0x02}, Pair(6000)));
    f.services.socket->dispatcher.RunAll();
    EXPECT_EQ(f.rtp->packets.size(), 2u);
    EXPECT_EQ(f.socketManager->Sockets(), 1);

    // Drops the last section, after which the socket count falls from 1 to 0.
    medias.clear();
    f.services.socket->dispatcher.RunAll();
    EXPECT_EQ(f.socketManager->Sockets(), 0);
    EXPECT_FALSE(f.HasPingManager());
    EXPECT_FALSE(f.HasPasswordManagers());
    // FakeSocket never clears its listener, and the earlier reads showed that one is set. The
    // false therefore comes from the listener itself, which no longer has a handler to pass the
    // packet to. The unchanged count of 2 confirms that the third packet went nowhere.
    EXPECT_FALSE(f.services.socket->TriggerRead({0x80, 0x60, 0x00, 0x03}, Pair(6000)))
        << "the listener outlived the handler";
    EXPECT_EQ(f.rtp->packets.size(), 2u);
}

// A missing STUN server manager fails the set-up and leaves no trace of it in the tables.
TEST(SocketRegistryTest, AMissingManagerFailsTheSetupAndUndoesIt) {
    // The round with pinging must come first, because the log messages are compared in that round.
    for (const bool pinging : {true, false}) {
        SCOPED_TRACE(pinging ? "pinging" : "no pinging");
        RegistryFixture f;
        f.RegisterManagers(Missing::kServers);
        // The second round adds the turn attribute to switch pinging off, so the failure is also
        // tested where no ping manager is wanted. Neither round sets an ice-ufrag.
        const auto sdp = f.Read("", std::string(pinging ? "" : "a=x-force-traffic-through-turn\n") + "a=mid:0\n");
        // Both collectors are created before Register, so they are in place when the set-up fails.
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturingLogSink sink;
        EXPECT_FALSE(f.Register(sdp->GetSdpMedias()));
        f.services.socket->dispatcher.RunAll();
        // sdp still holds both media sections at this point. The empty tables are thus the result
        // of the failed set-up undoing itself, not of sections being released as in the other
        // tests.
        EXPECT_FALSE(f.HasPasswordManagers());
        EXPECT_FALSE(f.HasPingManager());
        EXPECT_EQ(f.socketManager->Sockets(), 0);
        // With pinging, three steps report in turn: the look-up of the server manager, the
        // creation of the ping manager, and the set-up as a whole. Without pinging one assertion
        // is expected.
        EXPECT_EQ(expected.Count(), pinging ? 3u : 1u);
        std::vector<std::string> messages;
        for (const auto& line : sink.Lines()) {
            // Keeps the lines that name the registry's own source file, so messages from other
            // code do not shift the indexes compared below.
            if (line.message.find("Webrtc/src/SocketRegistry") != std::string::npos) {
                messages.push_back(line.message);
            }
        }
        // Each site logs once in 5 seconds: the first round shows the order.
        if (pinging) {
            // ASSERT and not EXPECT, because the next lines index messages[0] to messages[2] and
            // would read past the end of a shorter vector.
            ASSERT_EQ(messages.size(), 3u);
            EXPECT_THAT(messages[0], testing::HasSubstr("Unable to get StunServerManager for [FakeSocket["));
            EXPECT_THAT(messages[1], testing::HasSubstr("Unable to create STUN ping manager for socket [FakeSocket["));
            EXPECT_THAT(messages[2], testing::HasSubstr("Failed to setup socket [FakeSocket["));
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
