/*
 * Checks that the handler factory builds a socket's host and TURN handlers from the managers
 * registered for its id, and that a gap in those registrations makes creation fail with debug
 * assertions. A fixture joins real STUN factories to recording doubles for DTLS, RTP and RTCP, so
 * a finished handler can be fed datagrams and its routing read back. Registration has to come
 * before the request for a handler, since the factory looks the managers up by socket id. On
 * failure the caller's pointer must keep the value it had.
 */
#include "WebrtcTurnSocketMessageHandler.h"
#include "WebrtcUdpSocketMessageHandler.h"

#include "SharedUdpTestDoubles.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"
#include "ProtocolTest/Stun/StunCodec.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"
#include "Webrtc/WebrtcUdpSocketMessageHandlerFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Ignores everything it is given and hands out a recording double, so the fixture can register a
// DTLS manager with null collaborators.
class RecordingDtlsManagerFactory : public WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory {
public:
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> CreateManager(
        const network::SocketId&, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>&,
        const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<logging::Logger>&) const override {
        // Each call replaces the previous manager, so a test sees the newest one; before the first
        // call the pointer is null and must not be dereferenced.
        last = std::make_shared<RecordingDtlsManager>();
        return last;
    }
    // Mutable because the interface declares CreateManager const, yet the double has to remember
    // what it made.
    mutable std::shared_ptr<RecordingDtlsManager> last;
};

// Names the registration to leave out. The two password values have the same effect, because one
// call adds both password managers for a socket.
enum class Missing { kNothing, kDtls, kLocalPasswords, kRemotePasswords, kCandidates, kConnections, kServers };

struct FactoryFixture {
    // The body runs after all default member initializers, so it can use threading, codec, logger
    // and dtlsFactory although they are declared further down.
    FactoryFixture() {
        const auto& t = threading;
        const auto clock = std::make_shared<environment::TimeProvider>();
        const auto trackers = std::make_shared<const protocol::stun::StunRequestMessageTrackerFactory>();
        // The factory is a temporary that ends with this statement; the registry it creates is
        // what the fixture keeps. Passing dtlsFactory here is what later lets a test inspect the
        // DTLS manager made for the socket.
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
        // Datagram framing fits UDP, where each read delivers one whole message and nothing has to
        // be reassembled from a stream.
        factory = std::make_shared<WebrtcUdpSocketMessageHandlerFactory>(
            std::make_shared<const protocol::stun::StunCandidateFactory>(),
            std::make_shared<const protocol::stun::StunConnectionFactory>(clock, trackers, t.eventHandlerFactory),
            std::make_shared<const protocol::stun::parsing::StunBufferedMessageReaderFactory>(
                codec.headerReader,
                std::make_shared<protocol::stun::parsing::StunMessageReaderFactory>(
                    codec.headerReader, codec.messageFactory, codec.attributeReaderFactory),
                codec.bufferFactory, protocol::stun::parsing::StunTransportFraming::kDatagram),
            t.eventHandlerFactory,
            std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(t.disposableFactory,
                                                                                      t.dispatcherFactory),
            t.disposableFactory, clock);
        handshakeHandler =
            protocol::stun::StunIceHandshakeHandlerFactory(codec.bufferFactory, codec.messageFactory,
                                                           codec.writerFactory, clock, t.disposableFactory)
                .CreateStunIceHandshakeHandler(logger);
    }

    // Registers the socket's managers, all but the one named.
    void Register(Missing missing) {
        // Either password value skips this call, so local and remote passwords are absent together
        // and both cases expect the same outcome.
        if (missing != Missing::kLocalPasswords && missing != Missing::kRemotePasswords) {
            registrations.push_back(managers->stunPasswordManagersBySocketId->AddPasswordManagers(socketId));
        }
        if (missing != Missing::kCandidates) {
            registrations.push_back(managers->stunConnectionCandidateManagersBySocketId->RegisterManager(socketId));
        }
        if (missing != Missing::kConnections) {
            registrations.push_back(managers->stunConnectionManagersBySocketId->RegisterManager(
                socketId, std::make_shared<protocol::stun::StunConnectionCollection>(threading.eventHandlerFactory)));
        }
        if (missing != Missing::kServers) {
            registrations.push_back(managers->stunServerManagersBySocketId->RegisterManager(socketId, logger));
        }
        // The four nulls are enough because the recording factory never looks at its arguments.
        if (missing != Missing::kDtls) {
            registrations.push_back(managers->dtlsMessageHandlerManagersBySocketId->RegisterManager(
                socketId, nullptr, nullptr, nullptr, nullptr, logger));
        }
    }

    // The braces fill the options by position, so this order has to follow the declaration of
    // Options. RTP and RTCP managers come straight from the fixture and not from the registry,
    // which is why Missing has no value for them.
    IWebrtcUdpSocketMessageHandlerFactory::Options HostOptions() {
        return {socketId, threadsafeDispatcher, filter, handshakeHandler, rtp, rtcp, managers, logger};
    }

    tavrin::test::ThreadingTestServices threading;
    protocol::stun::test::StunCodec codec;
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("FactoryTest", boost::none, false);
    std::shared_ptr<RecordingDtlsManagerFactory> dtlsFactory = std::make_shared<RecordingDtlsManagerFactory>();
    std::shared_ptr<const WebrtcManagersBySocketId> managers;
    std::shared_ptr<WebrtcUdpSocketMessageHandlerFactory> factory;
    std::shared_ptr<protocol::stun::StunIceHandshakeHandler> handshakeHandler;
    // Has to precede threadsafeDispatcher, whose initializer wraps this pointer.
    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    // The handler holds its dispatcher weakly: the socket keeps it.
    std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher =
        std::make_shared<threading::ThreadsafeDispatcher>(dispatcher);
    std::shared_ptr<FakeIpAddressFilter> filter = std::make_shared<FakeIpAddressFilter>();
    std::shared_ptr<RecordingRtpManager> rtp = std::make_shared<RecordingRtpManager>();
    std::shared_ptr<RecordingRtcpManager> rtcp = std::make_shared<RecordingRtcpManager>();
    network::SocketId socketId{network::ProtocolType::kUdp, network::Port(5000)};
    // Declared last and therefore destroyed first: the registrations are released while the
    // registry and the other members still exist.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// With every manager registered the handler routes into them: DTLS to the socket's DTLS manager, RTP
// to the connection's.
TEST(WebrtcUdpSocketMessageHandlerFactoryTest, BuildsTheHostHandlerOverTheSocketsManagers) {
    FactoryFixture f;
    f.Register(Missing::kNothing);
    std::shared_ptr<WebrtcUdpSocketMessageHandler> handler;
    ASSERT_TRUE(f.factory->TryCreateWebrtcUdpSocketMessageHandler(f.HostOptions(), &handler));
    ASSERT_NE(handler, nullptr);
    // Uses the same port as the fixture's socketId, 5000.
    const auto socket = std::make_shared<FakeSocket>(5000);
    // The first byte 0x16 is 22, the DTLS handshake record type. In the next datagram 0x80 carries
    // RTP version 2 and 0x60 is payload type 96.
    EXPECT_TRUE(handler->TryHandleRead(socket, MakeBuffer({0x16, 0xFE, 0xFD}), Pair(6000)));
    EXPECT_TRUE(handler->TryHandleRead(socket, MakeBuffer({0x80, 0x60, 0x00, 0x01}), Pair(6000)));
    // RTP waits for the dispatcher, so without this run the RTP count below would still be zero.
    f.dispatcher->RunAll();
    EXPECT_EQ(f.dtlsFactory->last->packets.size(), 1u);
    EXPECT_EQ(f.rtp->packets.size(), 1u);
    // A binding request with an unknown user name is the STUN manager's to refuse: still handed on.
    EXPECT_TRUE(handler->TryHandleRead(
        socket, MakeBuffer({0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
        Pair(6000)));

    std::shared_ptr<WebrtcTurnSocketMessageHandler> turnHandler;
    // Built from the same registrations as the host handler, which shows that one socket's
    // managers can serve both kinds.
    EXPECT_TRUE(f.factory->TryCreateWebrtcTurnSocketMessageHandler(f.socketId, f.handshakeHandler, nullptr, f.managers,
                                                                   f.logger, &turnHandler));
    EXPECT_NE(turnHandler, nullptr);
}

TEST(WebrtcUdpSocketMessageHandlerFactoryTest, AMissingManagerFailsAndChangesNothing) {
    // For one missing registration: whether the TURN handler can still be built, and how many
    // debug assertions the host attempt raises.
    struct Case {
        Missing missing;
        bool turnBuilds;
        size_t hostReports;
    };
    // Without DTLS the TURN handler still builds and the host attempt reports once. A gap among
    // the STUN managers stops both: the host attempt reports twice, the TURN attempt once.
    const Case cases[] = {
        {Missing::kDtls, true, 1},        {Missing::kLocalPasswords, false, 2}, {Missing::kRemotePasswords, false, 2},
        {Missing::kCandidates, false, 2}, {Missing::kConnections, false, 2},    {Missing::kServers, false, 2},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps registrations of one case from filling the gap of
        // the next.
        FactoryFixture f;
        f.Register(c.missing);
        // Serves only as a recognisable earlier value and never reads a packet, so most
        // collaborators are null. It does get a DTLS manager, because a handler closes that
        // manager's response monitors when it is destroyed.
        const auto before = std::make_shared<WebrtcUdpSocketMessageHandler>(
            nullptr, f.filter, nullptr, std::make_shared<RecordingDtlsManager>(), nullptr, nullptr,
            std::make_shared<environment::TimeProvider>(), f.logger);
        std::shared_ptr<WebrtcUdpSocketMessageHandler> handler = before;
        {
            // The inner scope ends this counter before the one for the TURN attempt starts, so the
            // two counts stay separate.
            tavrin::test::ExpectedDebugAssertions expected;
            EXPECT_FALSE(f.factory->TryCreateWebrtcUdpSocketMessageHandler(f.HostOptions(), &handler));
            // A scoped enum has no stream output of its own; the cast prints the failing case as a
            // number.
            EXPECT_EQ(expected.Count(), c.hostReports) << static_cast<int>(c.missing);
        }
        // Compares pointers, so even a reset to null on failure would be noticed.
        EXPECT_EQ(handler, before);
        std::shared_ptr<WebrtcTurnSocketMessageHandler> turnHandler;
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(f.factory->TryCreateWebrtcTurnSocketMessageHandler(f.socketId, f.handshakeHandler, nullptr,
                                                                     f.managers, f.logger, &turnHandler),
                  c.turnBuilds)
            << static_cast<int>(c.missing);
        EXPECT_EQ(expected.Count(), c.turnBuilds ? 0u : 1u);
        EXPECT_EQ(turnHandler != nullptr, c.turnBuilds);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
