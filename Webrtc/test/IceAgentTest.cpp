/*
 * Drives IceAgent and IceAgentFactory with fake sockets and a mocked server registry. AgentFixture
 * builds the agent, then subscribes to its events and records candidates, gathering states and
 * connection states in the order they arrive. A test hands the agent the media and sockets from
 * TwoSections, which starts gathering, and compares the records with lines built by Host. Server
 * results come through the callbacks the agent gave the registry, which a test captures and calls
 * itself. The last test uses counting fakes to see what the factory reads once and what it creates
 * per agent.
 */
#include "IceAgent.h"
#include "SharedUdpTestDoubles.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Network/IpAddress.h"
#include "Protocol/Dtls/DtlsContextManagerFactory.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Webrtc/IceAgentFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using ::testing::_;
using ::testing::Return;

// make_address throws on malformed text, so a typing slip in a test address ends the test with an
// exception instead of yielding an address object.
std::shared_ptr<network::IpAddress> Address(const std::string& text) {
    return std::make_shared<network::IpAddress>(boost::asio::ip::make_address(text));
}

// A socket bound to the given address.
class BoundSocket : public FakeSocket {
public:
    BoundSocket(const std::string& address, uint16_t port) : FakeSocket(port), endpoint_(UdpEndpoint(address, port)) {}
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return endpoint_; }

private:
    std::shared_ptr<network::IEndpoint> endpoint_;
};

// Lets a test choose whether server registration succeeds and take hold of the two callbacks the
// agent passes last. Unless told otherwise the mock returns false, gMock's default for bool.
class MockIceServerRegistry : public IIceServerRegistry {
public:
    MOCK_METHOD(bool, TryRegisterRemoteServers,
                (const std::vector<RtcIceServer>&, const std::shared_ptr<const WebrtcManagersBySocketId>&,
                 const std::shared_ptr<protocol::stun::StunConnectionCollection>&,
                 const std::shared_ptr<protocol::dtls::IDtlsContextManager>&, const std::shared_ptr<SocketRegistry>&,
                 const std::shared_ptr<network::IServer>&, const std::shared_ptr<const network::IIpAddressFilter>&,
                 const MediaBySocketMap&, const CandidateCallback&, const EndOfCandidatesCallback&),
                (override));
};

// Owns the agent and what it depends on. Members are initialised in declaration order before the
// constructor body runs, and some initialisers use earlier members: dtlsContexts needs dtls,
// collection needs threading. The handlers capture this, so the fixture must not be copied or
// moved while they are registered.
struct AgentFixture {
    // The default list mixes two IPv4 addresses with one IPv6 address, so that a test can see the
    // family filter work. With the empty default server list, gathering completes without waiting
    // for a server result.
    explicit AgentFixture(std::vector<std::string> addresses = {"192.0.2.7", "198.51.100.1", "2001:db8::1"},
                          std::vector<RtcIceServer> servers = {}) {
        IceAgent::Dependencies d;
        for (const auto& text : addresses) {
            d.localAddresses.push_back(Address(text));
        }
        d.iceServerRegistry = registry;
        d.lineCodecs = sdp.factory.GetLineValueCodecFactory();
        d.builderUtilities = sdp.objects.utilities;
        d.eventHandlerFactory = threading.eventHandlerFactory;
        d.stunConnectionCollection = collection;
        d.dtlsContextManager = dtlsContexts;
        d.configuration = std::make_shared<RtcConfiguration>(std::move(servers), RtcIceTransportsType::kAll);
        d.logger = dtls.logger;
        agent = IceAgent::CreateIceAgent(std::move(d));
        // Returning true keeps a handler registered; returning false removes it, as
        // StatesRaiseOneEventPerChangeAndListenersMayLeave shows. The handlers are added once the
        // agent exists, so the records hold what happens after construction.
        registrations.push_back(agent->RegisterOnIceCandidateHandler(
            [this](const std::shared_ptr<RtcPeerConnectionIceEvent>& event, const std::shared_ptr<IIceAgent>&) {
                events.push_back(event->GetCandidate()->candidate);
                return true;
            }));
        // The event carries no state, so the handler asks the agent during the callback. The agent
        // has to store the new state before it notifies, or the record would show the old one.
        registrations.push_back(
            agent->RegisterOnIceGatheringStateChangeHandler([this](const std::shared_ptr<IIceAgent>& self) {
                gathering.push_back(self->GetIceGatheringState());
                return true;
            }));
        registrations.push_back(
            agent->RegisterOnIceConnectionStateChangeHandler([this](const std::shared_ptr<IIceAgent>& self) {
                connection.push_back(self->GetIceConnectionState());
                return true;
            }));
    }

    // Two media sections (the first with a=mid:audio, the second without), each with its own socket.
    protocol::sdp::SdpMediaAndSocketsCollection TwoSections(const std::vector<std::shared_ptr<FakeSocket>>& sockets) {
        // The parsed description is stored in the fixture, which keeps the media objects alive
        // after this call so that tests can compare against them later. A second call replaces it.
        description = sdp.Read(
            "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=mid:audio\n"
            "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\n");
        EXPECT_NE(description, nullptr);
        protocol::sdp::SdpMediaAndSocketsCollection collection;
        // Sockets pair with sections by position, so at most two fit; at() throws for a third. One
        // socket uses just the audio section, and an empty list gives an empty collection.
        for (size_t index = 0; index < sockets.size(); ++index) {
            auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
            container->media = description->GetSdpMedias().at(index);
            // The same container goes into both structures, the ordered list and the lookup by
            // socket, so that both lead to the same media object.
            collection.mediaAndSockets.push_back({container, {sockets[index]}});
            collection.containersBySocket[sockets[index]].push_back(container);
        }
        return collection;
    }

    // Visit follows the agent's own order, newest first, which is the reverse of the order in
    // events.
    std::vector<std::string> Listed() const {
        std::vector<std::string> listed;
        agent->GetLocalIceCandidates().Visit(
            [&listed](const std::shared_ptr<RtcIceCandidate>& candidate) { listed.push_back(candidate->candidate); });
        return listed;
    }

    tavrin::test::ThreadingTestServices threading;
    protocol::sdp::test::SdpCodecTestSupport sdp;
    protocol::dtls::test::DtlsTestServices dtls{std::make_shared<environment::TimeProvider>()};
    std::shared_ptr<protocol::dtls::IDtlsContextManager> dtlsContexts =
        dtls.dtlsContextManagerFactory->CreateDtlsContextManager(
            nullptr, protocol::dtls::test::DtlsTestIdentities::First(), dtls.logger);
    std::shared_ptr<protocol::stun::StunConnectionCollection> collection =
        std::make_shared<protocol::stun::StunConnectionCollection>(threading.eventHandlerFactory);
    std::shared_ptr<MockIceServerRegistry> registry = std::make_shared<testing::NiceMock<MockIceServerRegistry>>();
    std::shared_ptr<protocol::sdp::Sdp> description;
    std::shared_ptr<IceAgent> agent;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::vector<std::string> events;
    std::vector<RtcIceGatheringStateType> gathering;
    std::vector<RtcIceConnectionStateType> connection;
};

// Builds the full line expected for a host candidate. The foundation comes from the agent's own
// function, so these lines check that the agent uses it, not what its text is. The priority
// follows the ICE formula: 126 * 2^24 for type host, plus 16449791 for local preference and
// component, gives 2130379007.
std::string Host(const std::string& address, uint16_t port) {
    return "candidate:" +
           IceAgent::CalculateFoundation(protocol::sdp::SdpCandidateAttributeCandidateType::kHost, *Address(address),
                                         nullptr, network::ProtocolType::kUdp) +
           " 1 udp 2130379007 " + address + " " + std::to_string(port) + " typ host generation 0";
}

TEST(IceAgentTest, HostCandidatesForEverySocketAndAddressOfItsFamilyNewestListedFirst) {
    AgentFixture f;
    // A mock left alone would answer false, the reply that makes the provide call fail in
    // AFailedServerRegistrationEndsGatheringAtOnce.
    ON_CALL(*f.registry, TryRegisterRemoteServers).WillByDefault(Return(true));
    const auto first = std::make_shared<BoundSocket>("0.0.0.0", 5000);
    const auto second = std::make_shared<BoundSocket>("0.0.0.0", 5002);
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.TwoSections({first, second})));

    // Sockets form the outer order and addresses the inner one: both addresses on port 5000, then
    // both on 5002. The fixture's 2001:db8::1 gets no line, since both sockets are bound to an
    // IPv4 wildcard.
    const std::vector<std::string> expected = {Host("192.0.2.7", 5000), Host("198.51.100.1", 5000),
                                               Host("192.0.2.7", 5002), Host("198.51.100.1", 5002)};
    EXPECT_EQ(f.events, expected);
    EXPECT_EQ(f.Listed(), std::vector<std::string>(expected.rbegin(), expected.rend()));
    // No server configured: complete within the call.
    EXPECT_EQ(f.gathering, (std::vector<RtcIceGatheringStateType>{RtcIceGatheringStateType::kGathering,
                                                                  RtcIceGatheringStateType::kComplete}));
    std::vector<std::shared_ptr<RtcIceCandidate>> candidates;
    f.agent->GetLocalIceCandidates().Visit(
        [&candidates](const std::shared_ptr<RtcIceCandidate>& candidate) { candidates.push_back(candidate); });
    ASSERT_EQ(candidates.size(), 4u);
    // With the newest first, back() is the very first candidate, from the audio section at index
    // 0. front() belongs to the second section, which has no a=mid, so its sdpMid is none and
    // index 1 is what identifies the section.
    EXPECT_EQ(candidates.back()->sdpMid, boost::optional<std::string>("audio"));
    EXPECT_EQ(candidates.back()->sdpMLineIndex, 0);
    EXPECT_EQ(candidates.front()->sdpMid, boost::none);
    EXPECT_EQ(candidates.front()->sdpMLineIndex, 1);
}

TEST(IceAgentTest, HostCandidatesFollowTheSocketsFamilyAndBoundAddress) {
    struct Case {
        std::string bound;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"::", {Host("2001:db8::1", 6000)}},
        {"198.51.100.1", {Host("198.51.100.1", 6000)}},
        {"203.0.113.5", {}},
    };
    for (const auto& c : cases) {
        // A new fixture per case keeps the recorded events of one case out of the next.
        AgentFixture f;
        f.agent->TryProvideMediaAndSocketsCollection(nullptr,
                                                     f.TwoSections({std::make_shared<BoundSocket>(c.bound, 6000)}));
        EXPECT_EQ(f.events, c.expected) << c.bound;
    }
}

TEST(IceAgentTest, WithoutAdaptersOrSocketsThereAreNoHostCandidates) {
    // The empty list is spelled out because omitting the argument would bring in the three default
    // addresses. This agent has a socket but no address; the second one has addresses but no
    // socket.
    AgentFixture f(std::vector<std::string>{});
    f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.TwoSections({std::make_shared<BoundSocket>("0.0.0.0", 1)}));
    AgentFixture g;
    g.agent->TryProvideMediaAndSocketsCollection(nullptr, g.TwoSections({}));
    EXPECT_TRUE(f.events.empty());
    EXPECT_TRUE(g.events.empty());
    // Gathering has to finish even with nothing to gather, or a caller waiting for kComplete would
    // wait forever.
    EXPECT_EQ(g.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
}

TEST(IceAgentTest, ServerCandidatesCarryTheirTypeRelatedAddressAndPriority) {
    RtcIceServer server;
    server.urls = {"stun:stun.example.org"};
    AgentFixture f({"192.0.2.7"}, {server});
    IIceServerRegistry::CandidateCallback onCandidate;
    IIceServerRegistry::EndOfCandidatesCallback onEnd;
    IIceServerRegistry::MediaBySocketMap table;
    // The map and the callbacks arrive as const references, so they are copied into locals for use
    // after the registration call returns. The true reply leaves gathering open until onEnd is
    // called.
    EXPECT_CALL(*f.registry, TryRegisterRemoteServers(_, _, _, _, _, _, _, _, _, _))
        .WillOnce([&](const std::vector<RtcIceServer>& servers, auto&&, auto&&, auto&&, auto&&, auto&&, auto&&,
                      const IIceServerRegistry::MediaBySocketMap& map, const IIceServerRegistry::CandidateCallback& c,
                      const IIceServerRegistry::EndOfCandidatesCallback& e) {
            EXPECT_EQ(servers.size(), 1u);
            table = map;
            onCandidate = c;
            onEnd = e;
            return true;
        });
    const auto socket = std::make_shared<BoundSocket>("0.0.0.0", 5000);
    ASSERT_TRUE(f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.TwoSections({socket})));
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table.begin()->second.size(), 1u);
    // The table holds weak references; lock() succeeds here because f.description still keeps the
    // media alive.
    EXPECT_EQ(table.begin()->second.front().lock(), f.description->GetSdpMedias().at(0));
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kGathering);

    const auto media = f.description->GetSdpMedias().at(0);
    const auto stunPair = std::make_shared<network::SenderReceiverSocketAddressPair>(UdpEndpoint("203.0.113.1", 3478),
                                                                                     UdpEndpoint("192.0.2.7", 5000));
    onCandidate(stunPair, IceServerSchemeType::kStun, Address("198.51.100.9"), network::Port(61000),
                Address("192.0.2.7"), network::Port(5000), media);
    onCandidate(stunPair, IceServerSchemeType::kTurn, Address("203.0.113.1"), network::Port(49152),
                Address("198.51.100.9"), network::Port(61000), media);
    ASSERT_EQ(f.events.size(), 3u);
    const std::string srflxFoundation =
        IceAgent::CalculateFoundation(protocol::sdp::SdpCandidateAttributeCandidateType::kSrflx, *Address("192.0.2.7"),
                                      Address("203.0.113.1").get(), network::ProtocolType::kUdp);
    // The priorities differ from the host one just in the type part: 100 * 2^24 + 16449791 =
    // 1694171391 for srflx, and 0 * 2^24 + 16449791 = 16449791 for relay.
    EXPECT_EQ(f.events[1],
              "candidate:" + srflxFoundation +
                  " 1 udp 1694171391 198.51.100.9 61000 typ srflx raddr 192.0.2.7 rport 5000 generation 0");
    EXPECT_NE(f.events[2].find(" 1 udp 16449791 203.0.113.1 49152 typ relay raddr 198.51.100.9 rport 61000 "),
              std::string::npos)
        << f.events[2];

    onEnd();
    // A repeated end must be ignored: the record below holds a single kComplete.
    onEnd();
    EXPECT_EQ(f.gathering, (std::vector<RtcIceGatheringStateType>{RtcIceGatheringStateType::kGathering,
                                                                  RtcIceGatheringStateType::kComplete}));
    // Late results after the agent is gone change nothing and do not crash.
    f.registrations.clear();
    // onCandidate and onEnd outlive the agent in this scope, so they have to cope with its
    // absence.
    f.agent.reset();
    onCandidate(stunPair, IceServerSchemeType::kStun, Address("198.51.100.9"), network::Port(61001),
                Address("192.0.2.7"), network::Port(5000), media);
    onEnd();
    EXPECT_EQ(f.events.size(), 3u);
}

// The one recorded event is the host candidate, which is raised even though registration fails. No
// end callback arrives in this case, so the agent itself has to move to kComplete.
TEST(IceAgentTest, AFailedServerRegistrationEndsGatheringAtOnce) {
    RtcIceServer server;
    server.urls = {"bogus"};
    AgentFixture f({"192.0.2.7"}, {server});
    EXPECT_CALL(*f.registry, TryRegisterRemoteServers).WillOnce(Return(false));
    EXPECT_FALSE(f.agent->TryProvideMediaAndSocketsCollection(
        nullptr, f.TwoSections({std::make_shared<BoundSocket>("0.0.0.0", 5000)})));
    EXPECT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.agent->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
}

TEST(IceAgentTest, FoundationsDifferByTypeBaseServerAndTransport) {
    using Type = protocol::sdp::SdpCandidateAttributeCandidateType;
    const auto base = Address("192.0.2.7");
    const auto server = Address("203.0.113.1");
    const std::string reference =
        IceAgent::CalculateFoundation(Type::kSrflx, *base, server.get(), network::ProtocolType::kUdp);
    // Fresh objects with the same values must give the same foundation, so it depends on address
    // content and not on object identity. ICE needs this, because candidates with the same type,
    // base, server and transport share a foundation.
    EXPECT_EQ(IceAgent::CalculateFoundation(Type::kSrflx, *Address("192.0.2.7"), Address("203.0.113.1").get(),
                                            network::ProtocolType::kUdp),
              reference);
    // Each entry changes a single input of the reference call, in this order: type, base, server,
    // no server, transport.
    const std::vector<std::string> others = {
        IceAgent::CalculateFoundation(Type::kRelay, *base, server.get(), network::ProtocolType::kUdp),
        IceAgent::CalculateFoundation(Type::kSrflx, *Address("192.0.2.8"), server.get(), network::ProtocolType::kUdp),
        IceAgent::CalculateFoundation(Type::kSrflx, *base, Address("203.0.113.2").get(), network::ProtocolType::kUdp),
        IceAgent::CalculateFoundation(Type::kSrflx, *base, nullptr, network::ProtocolType::kUdp),
        IceAgent::CalculateFoundation(Type::kSrflx, *base, server.get(), network::ProtocolType::kTcp),
    };
    for (const auto& other : others) {
        // Entries are compared with the reference, not with one another.
        EXPECT_NE(other, reference);
        // RFC 8445: at most 32 ice-chars.
        EXPECT_LE(other.size(), 32u);
    }
}

TEST(IceAgentTest, RemoteCandidatesParseOnlyWhenTheyAreCandidateAttributes) {
    AgentFixture f;
    struct Case {
        std::string text;
        bool parsed;
        bool emptied;
    };
    // The empty text, the line cut off after udp, and port 99999, above the 16-bit limit of 65535,
    // are refused and leave the output pointer alone. The mid:0 case differs: it is an SDP
    // attribute but not a candidate, so the call returns false and sets the output to null.
    const std::vector<Case> cases = {
        {"candidate:1 1 udp 2130379007 192.0.2.7 40000 typ host", true, false},
        {"candidate:2 1 udp 1694498815 198.51.100.9 61000 typ srflx raddr 192.0.2.7 rport 40000", true, false},
        {"", false, false},
        {"mid:0", false, true},
        {"candidate:1 1 udp", false, false},
        {"candidate:1 1 udp 2130379007 192.0.2.7 99999 typ host", false, false},
    };
    for (const auto& c : cases) {
        // Parsing the well-formed first line fills this pointer, so that out starts non-null and
        // the check can tell an output left alone from one set to null.
        std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue> untouched;
        f.agent->AddIceCandidate(std::make_shared<RtcIceCandidate>(cases[0].text, boost::none, 0), &untouched);
        auto out = untouched;
        const bool parsed = f.agent->AddIceCandidate(std::make_shared<RtcIceCandidate>(c.text, boost::none, 0), &out);
        EXPECT_EQ(parsed, c.parsed) << c.text;
        if (c.parsed) {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(out->GetContent().Port.GetValue(),
                      c.text.find("40000 typ host") != std::string::npos ? 40000 : 61000)
                << c.text;
        } else {
            EXPECT_EQ(out, c.emptied ? nullptr : untouched) << c.text;
        }
    }
}

TEST(IceAgentTest, StatesRaiseOneEventPerChangeAndListenersMayLeave) {
    AgentFixture f;
    int calls = 0;
    // Returning false takes this listener off during its first call, so calls stays at 1 although
    // a second change follows.
    const auto leaving = f.agent->RegisterOnIceGatheringStateChangeHandler([&calls](const std::shared_ptr<IIceAgent>&) {
        ++calls;
        return false;
    });
    // A new agent is already in kNew, so this raises nothing, and neither does the repeated
    // kGathering. The four calls therefore produce two events.
    f.agent->SetIceGatheringState(RtcIceGatheringStateType::kNew);
    f.agent->SetIceGatheringState(RtcIceGatheringStateType::kGathering);
    f.agent->SetIceGatheringState(RtcIceGatheringStateType::kGathering);
    f.agent->SetIceGatheringState(RtcIceGatheringStateType::kComplete);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.gathering.size(), 2u);
    f.agent->Close();
    // Closing twice is allowed and raises one kClosed event.
    f.agent->Close();
    EXPECT_EQ(f.connection, std::vector<RtcIceConnectionStateType>{RtcIceConnectionStateType::kClosed});

    auto updated = std::make_shared<RtcConfiguration>();
    updated->iceServers.resize(2);
    f.agent->UpdateIce(updated);
    // shared_ptr equality compares pointers, so the agent must hold this very configuration
    // object, not a copy.
    EXPECT_EQ(f.agent->GetConfiguration(), updated);
}

TEST(IceAgentTest, ARefusedDtlsPeerFailsTheConnectionForGood) {
    AgentFixture f;
    // The sink has to exist before the failure is reported, so that the log line checked below can
    // be captured.
    const tavrin::test::CapturingLogSink sink;
    const auto remote = std::make_shared<protocol::dtls::test::FakeDtlsSessionDescription>();
    // After this call the agent hears of handshake failures in the context manager. The
    // registration is held for the first report and dropped before the second.
    auto registration = f.agent->InitializeDtlsContextManager(remote);
    const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(UdpEndpoint("192.0.2.9", 4000),
                                                                                 UdpEndpoint("192.0.2.7", 5000));
    f.dtlsContexts->ReportHandshakeFailure(
        pair, "Fingerprint from dtls handshake [AA] does not match fingerprint in SDP [BB]");
    EXPECT_EQ(f.connection, std::vector<RtcIceConnectionStateType>{RtcIceConnectionStateType::kFailed});
    EXPECT_TRUE(sink.Contains("Fingerprint failed for ["));
    // Nothing was stored for the refused peer.
    std::vector<std::shared_ptr<protocol::dtls::DtlsContextInformation>> contexts;
    EXPECT_FALSE(f.dtlsContexts->TryGetDtlsContextInformations(&contexts));

    // A failed connection may still go to kClosed. Once it is closed and the registration is gone,
    // another failure report must add nothing, so kClosed stays the last state.
    f.agent->Close();
    registration.reset();
    f.dtlsContexts->ReportHandshakeFailure(pair, "again");
    EXPECT_EQ(f.connection, (std::vector<RtcIceConnectionStateType>{RtcIceConnectionStateType::kFailed,
                                                                    RtcIceConnectionStateType::kClosed}));
}

// RetrieveAddresses returns a copy, so an address added later is seen only by a later call. The
// counter is mutable because the interface method is const.
class CountingAddressRetriever : public network::ILocalAdapterAddressRetriever {
public:
    std::vector<std::shared_ptr<network::IpAddress>> RetrieveAddresses() const override {
        ++calls;
        return addresses;
    }
    std::multimap<std::string, std::shared_ptr<network::IpAddress>> RetrieveAdapterNameToAddressCollection()
        const override {
        return {};
    }
    std::vector<std::string> RetrieveMacAddresses() const override { return {}; }
    void Print(std::ostream* stream) const override { *stream << "CountingAddressRetriever[]"; }

    std::vector<std::shared_ptr<network::IpAddress>> addresses;
    mutable int calls = 0;
};

class CountingRegistryFactory : public IIceServerRegistryFactory {
public:
    // A new mock per call gives the agents separate registries, and the counter shows how often
    // the factory asked for one.
    std::shared_ptr<IIceServerRegistry> CreateIceServerRegistry() const override {
        ++calls;
        return std::make_shared<testing::NiceMock<MockIceServerRegistry>>();
    }
    mutable int calls = 0;
};

// This is reached through SocketRegistryFactory and not directly by the agent factory, so its
// count shows how often a socket registry was set up: twice for two agents.
class CountingManagersFactory : public IMessageHandlerManagersFactory {
public:
    Managers CreateManagers(const std::shared_ptr<protocol::stun::StunConnectionCollection>&,
                            const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
                            const std::shared_ptr<network::ITimerFactory>&,
                            const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&,
                            const std::shared_ptr<logging::Logger>&) const override {
        ++calls;
        return {};
    }
    mutable int calls = 0;
};

// The adapter addresses are read once for every agent; each agent gets registries of its own.
TEST(IceAgentFactoryTest, AddressesAreReadOnceAndEachAgentHasItsOwnRegistries) {
    // The fixture lends its codecs, utilities, collection and logger; its own agent is not the one
    // examined here.
    AgentFixture f;
    const auto retriever = std::make_shared<CountingAddressRetriever>();
    retriever->addresses = {Address("192.0.2.7")};
    const auto registries = std::make_shared<CountingRegistryFactory>();
    const auto managers = std::make_shared<CountingManagersFactory>();
    const auto sockets = std::make_shared<SocketRegistryFactory>(nullptr, managers, nullptr, nullptr, nullptr, nullptr,
                                                                 nullptr, nullptr);
    const IceAgentFactory factory(retriever, registries, f.sdp.factory.GetLineValueCodecFactory(),
                                  f.sdp.objects.utilities, sockets, f.threading.eventHandlerFactory);
    // This address is added after the factory is built. The final check expects no candidate for
    // it, which shows that the addresses are read in the constructor and not at the first
    // CreateIceAgent.
    retriever->addresses.push_back(Address("198.51.100.1"));
    const auto first = factory.CreateIceAgent(nullptr, nullptr, f.collection, f.dtlsContexts, nullptr, nullptr, nullptr,
                                              f.dtls.logger);
    const auto second = factory.CreateIceAgent(nullptr, nullptr, f.collection, f.dtlsContexts, nullptr, nullptr,
                                               nullptr, f.dtls.logger);
    EXPECT_EQ(retriever->calls, 1);
    EXPECT_EQ(registries->calls, 2);
    EXPECT_EQ(managers->calls, 2);
    ASSERT_NE(first->GetSocketRegistry(), nullptr);
    EXPECT_NE(first->GetSocketRegistry(), second->GetSocketRegistry());
    // No configuration is passed to CreateIceAgent, so the agent must end up with one that has an
    // empty server list, not with null.
    EXPECT_TRUE(first->GetConfiguration()->iceServers.empty());

    std::vector<std::string> candidates;
    const auto registration = first->RegisterOnIceCandidateHandler(
        [&candidates](const std::shared_ptr<RtcPeerConnectionIceEvent>& event, const std::shared_ptr<IIceAgent>&) {
            candidates.push_back(event->GetCandidate()->candidate);
            return true;
        });
    first->TryProvideMediaAndSocketsCollection(nullptr,
                                               f.TwoSections({std::make_shared<BoundSocket>("0.0.0.0", 5000)}));
    EXPECT_EQ(candidates, std::vector<std::string>{Host("192.0.2.7", 5000)});
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
