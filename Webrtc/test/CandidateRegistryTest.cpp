/*
 * Exercises the candidate registry against real per-socket managers, with fake sockets in place of
 * the network. A test first calls CreateManagers and keeps the returned handle, then attaches
 * counters with Watch, parses session texts with Read and registers the remote side. Results are
 * read from the counters, from the captured log and from lookups in the managers. The order
 * matters, because Watch needs the socket's manager to exist and misses whatever was registered
 * earlier.
 */
#include "SharedUdpTestDoubles.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/ConnectionCandidateParser.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunRequestMessageTrackerFactory.h"
#include "Protocol/Stun/StunServerManagerFactory.h"
#include "Webrtc/CandidateRegistry.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Holds the registry, its collaborators and two sockets, plus the helpers that turn short session
// texts into registry calls. Each test makes its own, so no registration carries over from one
// test to another.
struct CandidateFixture {
    CandidateFixture() {
        const auto& t = threading;
        managers =
            WebrtcManagersBySocketIdFactory(
                std::make_shared<protocol::stun::StunConnectionManagerFactory>(t.eventHandlerFactory,
                                                                               t.disposableFactory),
                std::make_shared<protocol::stun::StunConnectionCandidateManagerFactory>(t.eventHandlerFactory,
                                                                                        t.disposableFactory),
                std::make_shared<protocol::stun::StunServerManagerFactory>(t.eventHandlerFactory, t.disposableFactory),
                std::make_shared<protocol::stun::StunPasswordManagerFactory>(t.eventHandlerFactory,
                                                                             t.disposableFactory),
                nullptr, nullptr, nullptr, nullptr, nullptr, t.disposableFactory)
                .CreateWebrtcManagersBySocketId();
        // One clock serves both the candidate factory and the connection factory, so their times
        // are comparable.
        const auto clock = std::make_shared<environment::TimeProvider>();
        registry = std::make_shared<CandidateRegistry>(
            std::make_shared<const protocol::stun::StunCandidateFactory>(),
            std::make_shared<const protocol::stun::StunConnectionCandidateFactory>(
                clock, std::make_shared<const protocol::stun::StunRequestMessageTrackerFactory>()),
            std::make_shared<const protocol::stun::StunConnectionFactory>(
                clock, std::make_shared<const protocol::stun::StunRequestMessageTrackerFactory>(),
                t.eventHandlerFactory),
            parser, t.dispatcherFactory,
            std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(t.disposableFactory,
                                                                                      t.dispatcherFactory),
            logger);
        // Prepares the two built-in sockets only. A socket that a test makes for itself doesn't
        // get this flag set.
        for (const auto& socket : {first, second}) {
            socket->dispatcher.onDispatcher = true;
        }
    }

    // Counts the candidates registered with and removed from the socket's manager.
    void Watch(const std::shared_ptr<FakeSocket>& socket, int* count) {
        // The counter is a balance: up by one on an addition, down by one on a removal. Zero can
        // therefore mean that nothing was registered or that everything has gone again, so a test
        // checks the count before the removal too.
        std::shared_ptr<protocol::stun::StunConnectionCandidateManager> manager;
        // A failed ASSERT leaves this helper but not the test that called it, which then runs on
        // with a counter that stays at zero.
        ASSERT_TRUE(
            managers->stunConnectionCandidateManagersBySocketId->TryGetManager(socket->GetSocketId(), &manager));
        // The handle is stored so that the handlers stay registered for as long as the fixture
        // lives.
        watches.push_back(manager->RegisterStunConnectionCandidateAddedAndRemovedHandlers(
            [count](const std::shared_ptr<protocol::stun::StunConnectionCandidate>&) {
                ++*count;
                return true;
            },
            [count](const std::shared_ptr<protocol::stun::StunConnectionCandidate>&) {
                --*count;
                return true;
            }));
    }

    // Session-level lines have to come before the first media section, which is why they are a
    // separate argument.
    std::shared_ptr<protocol::sdp::Sdp> Read(const std::string& session, const std::vector<std::string>& sections) {
        std::string text = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n" + session;
        for (const auto& section : sections) {
            text += section;
        }
        auto sdp = sdp_.Read(text);
        // ASSERT can't be used in a function that returns a value, so a text that fails to parse
        // is reported here and the caller still gets the null pointer.
        EXPECT_NE(sdp, nullptr) << text;
        return sdp;
    }

    // The caller must hold the result: releasing it takes the managers out again, as the first
    // test shows.
    std::unique_ptr<disposable::IDisposable> CreateManagers(const std::vector<std::shared_ptr<FakeSocket>>& sockets) {
        ILocalCandidateRegistry::SocketIdToContainers map;
        for (const auto& socket : sockets) {
            // The bare subscript is the whole point: it inserts an empty container under the
            // socket's id, and the registry needs the key to know the socket.
            map[socket->GetSocketId()];
        }
        return registry->CreateManagers(map, managers);
    }

    // Gives each section the full list of sockets, as if the sections were bundled. Two sections
    // and two sockets make two items with two sockets each.
    protocol::sdp::SdpMediaAndSocketsCollection Collection(const std::shared_ptr<protocol::sdp::Sdp>& local,
                                                           const std::vector<std::shared_ptr<FakeSocket>>& sockets) {
        protocol::sdp::SdpMediaAndSocketsCollection collection;
        for (const auto& media : local->GetSdpMedias()) {
            // A fresh container for each pass, since the items hold it by pointer and a shared one
            // would end up with the last section's media.
            protocol::sdp::SdpMediaAndSockets item{std::make_shared<protocol::sdp::SdpMediaContainer>(), {}};
            item.container->media = media;
            item.sockets.assign(sockets.begin(), sockets.end());
            collection.mediaAndSockets.push_back(item);
        }
        return collection;
    }

    // Candidates come from the remote description and credentials from the local one. The parsed
    // list dies with this call, so afterwards the test's own pointer decides how long the remote
    // description lives.
    void RegisterRemote(const std::shared_ptr<protocol::sdp::Sdp>& local,
                        const std::shared_ptr<protocol::sdp::Sdp>& remote,
                        const std::vector<std::shared_ptr<FakeSocket>>& sockets) {
        std::vector<protocol::sdp::SdpMediaAndCandidates> candidates;
        ASSERT_TRUE(parser->TryGetConnectionCandidates(remote, &candidates));
        registry->RegisterRemoteCandidates(
            candidates, protocol::sdp::SdpAccessHelper::TryGetIceCredentialsCollection(local->GetSdpMedias()),
            Collection(local, sockets), managers);
    }

    // Members are destroyed in reverse order, so the watches go first and these threading services
    // last. The constructor body already uses the services, the parser and the logger, which is
    // possible because member initializers run before it.
    tavrin::test::ThreadingTestServices threading;
    protocol::sdp::test::SdpCodecTestSupport sdp_;
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("CandidateTest", boost::none, false);
    std::shared_ptr<protocol::sdp::ConnectionCandidateParser> parser =
        std::make_shared<protocol::sdp::ConnectionCandidateParser>(std::make_shared<network::IpAddressFactory>(),
                                                                   std::make_shared<network::EndpointFactory>());
    std::shared_ptr<const WebrtcManagersBySocketId> managers;
    std::shared_ptr<CandidateRegistry> registry;
    std::shared_ptr<FakeSocket> first = std::make_shared<FakeSocket>(5000);
    std::shared_ptr<FakeSocket> second = std::make_shared<FakeSocket>(5002);
    std::vector<std::unique_ptr<disposable::IDisposable>> watches;
};

// The audio and video sections carry the same ufrag and password, so they count as two sections
// over one transport. Their mids keep them apart.
const std::string kLocalAudio =
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 "
    "0.0.0.0\na=ice-ufrag:localU\na=ice-pwd:localPasswordLocalPassword\na=mid:0\n";
const std::string kLocalVideo =
    "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 "
    "0.0.0.0\na=ice-ufrag:localU\na=ice-pwd:localPasswordLocalPassword\na=mid:1\n";
// Goes right after an m= line, because SDP wants the connection line ahead of the attributes.
// Tests append their candidate lines to it.
const std::string kRemoteHead = "c=IN IP4 0.0.0.0\na=ice-ufrag:remoteU\na=ice-pwd:remotePasswordRemotePassword\n";

// Either all the sockets of a call get managers or none does. The call that fails mixes one taken
// socket with two new ones, and neither new one may be left with a manager, whatever order the map
// is walked in.
TEST(CandidateRegistryTest, CreateManagersUndoesItselfWhenASocketHasAManagerAlready) {
    CandidateFixture f;
    auto earlier = f.CreateManagers({f.first});
    const auto third = std::make_shared<FakeSocket>(5004);
    {
        tavrin::test::CapturingLogSink quiet;
        EXPECT_THROW(f.CreateManagers({third, f.first, f.second}), system::TavrinException);
    }
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> manager;
    // The expectation fails if either lookup succeeds, so it covers both new sockets at once.
    EXPECT_FALSE(
        f.managers->stunConnectionCandidateManagersBySocketId->TryGetManager(third->GetSocketId(), &manager) ||
        f.managers->stunConnectionCandidateManagersBySocketId->TryGetManager(f.second->GetSocketId(), &manager));
    // The undo must be limited to what the failed call added: the manager from the earlier call
    // has to survive it.
    EXPECT_TRUE(f.managers->stunConnectionCandidateManagersBySocketId->TryGetManager(f.first->GetSocketId(), &manager));
    // Releasing the first handle frees the id, which also proves that the manager seen above
    // belonged to that handle.
    earlier.reset();
    EXPECT_FALSE(
        f.managers->stunConnectionCandidateManagersBySocketId->TryGetManager(f.first->GetSocketId(), &manager));
}

// A candidate repeated by two sections over one transport is one registration held by both remote
// sections; a difference in priority or type does not make another, one in component does.
TEST(CandidateRegistryTest, RemoteCandidatesAreRegisteredOncePerCallAndLiveWithTheRemoteSections) {
    CandidateFixture f;
    // Held until the end of the test, because dropping it would remove the managers that the
    // watches are attached to.
    const auto managers = f.CreateManagers({f.first, f.second});
    int onFirst = 0;
    int onSecond = 0;
    f.Watch(f.first, &onFirst);
    f.Watch(f.second, &onSecond);
    const auto local = f.Read("", {kLocalAudio, kLocalVideo});
    // Four lines make two registrations. The first two share address and component and differ only
    // in priority and type, so they count once; the third has component 2 and counts separately;
    // the video line repeats the first.
    auto remote = f.Read("", {"m=audio 9 UDP/TLS/RTP/SAVPF 111\n" + kRemoteHead +
                                  "a=candidate:1 1 udp 2130706431 192.0.2.7 40000 typ host\n"
                                  "a=candidate:2 1 udp 1000 192.0.2.7 40000 typ srflx raddr 10.0.0.1 rport 1\n"
                                  "a=candidate:1 2 udp 2130706430 192.0.2.7 40000 typ host\n",
                              "m=video 9 UDP/TLS/RTP/SAVPF 96\n" + kRemoteHead +
                                  "a=candidate:1 1 udp 2130706431 192.0.2.7 40000 typ host\n"});
    f.RegisterRemote(local, remote, {f.first, f.second});
    EXPECT_EQ(onFirst, 2) << "one per distinct candidate, on the first socket";
    EXPECT_EQ(onSecond, 0) << "the second socket's turn only adds a clone";

    // The pointer is not const so that it can be released here while the local description and the
    // managers stay alive. That ties the removal to the remote side alone.
    remote.reset();
    // Runs what the release left waiting on the first socket's dispatcher; the count is read only
    // after that.
    f.first->dispatcher.RunAll();
    EXPECT_EQ(onFirst, 0) << "the registrations end with the remote sections";
}

// Covers two refusals: one for the number of sections, found before anything is registered, and
// one for a media type, found while the sections are being worked through.
TEST(CandidateRegistryTest, SequencesOfDifferentLengthsOrMediaTypesAreRefused) {
    CandidateFixture f;
    const auto managers = f.CreateManagers({f.first});
    int count = 0;
    f.Watch(f.first, &count);
    const auto local = f.Read("", {kLocalAudio, kLocalVideo});
    const auto oneSection = f.Read("", {"m=audio 9 UDP/TLS/RTP/SAVPF 111\n" + kRemoteHead});
    // Created after the parsing and kept for both refusals, so each expected text is looked for in
    // the same captured log.
    tavrin::test::CapturingLogSink sink;
    EXPECT_THROW(f.RegisterRemote(local, oneSection, {f.first}), system::TavrinException);
    // The numbers are 2 local sections, 1 remote section and 2 items from Collection, which makes
    // one item per local section even though a single socket was passed.
    EXPECT_TRUE(
        sink.Contains("The number of media sections in the local media sdp [2] has to match the number in  "
                      "the remote sdp [1] which has to match the number in the socket id array [2]"));

    // Position 0 matches, audio with audio. Position 1 sets local video against remote audio and
    // is refused. The two addresses differ, so a registration of the second would show up as a
    // count of 2 and not be merged with the first.
    const auto swapped = f.Read("", {"m=audio 9 UDP/TLS/RTP/SAVPF 111\n" + kRemoteHead +
                                         "a=candidate:1 1 udp 2130706431 192.0.2.7 40000 typ host\n",
                                     "m=audio 9 UDP/TLS/RTP/SAVPF 111\n" + kRemoteHead +
                                         "a=candidate:1 1 udp 2130706431 192.0.2.8 40000 typ host\n"});
    EXPECT_THROW(f.RegisterRemote(local, swapped, {f.first}), system::TavrinException);
    EXPECT_TRUE(sink.Contains("Local media type [video] has to match remote media type [audio]"));
    // There is no rollback here, unlike in CreateManagers. The count also shows that the earlier
    // refusal added nothing.
    EXPECT_EQ(count, 1) << "the first section stays registered";
}

// With x-disable-stun the candidate becomes a connection at once, its handshake is signalled, and the same
// pair trickled again is refused.
TEST(CandidateRegistryTest, DisabledStunMakesConnectionsAndSignalsThem) {
    CandidateFixture f;
    const auto managers = f.CreateManagers({f.first});
    // The test makes the collection itself and registers it for the socket, so it can listen to
    // the event and look at the stored connections directly.
    const auto collection = std::make_shared<protocol::stun::StunConnectionCollection>(f.threading.eventHandlerFactory);
    const auto connectionManagers =
        f.managers->stunConnectionManagersBySocketId->RegisterManager(f.first->GetSocketId(), collection);
    int candidates = 0;
    f.Watch(f.first, &candidates);
    int signalled = 0;
    // The listener handle is kept in a variable for the rest of the test, since both registrations
    // below are meant to be observed.
    const auto listener = collection->newStunConnectionEvent->AddListener(
        [&signalled](const std::shared_ptr<protocol::stun::StunConnection>&,
                     const std::shared_ptr<network::ISocketReaderWriter>&) {
            ++signalled;
            return true;
        },
        "");
    // The attribute stands at session level, ahead of the media section. The assertion on the
    // credentials below confirms that it reached the section before the test builds on it.
    const auto local = f.Read("a=x-disable-stun\n", {kLocalAudio});
    // This description has no candidate line; the candidate is handed over on its own, as a
    // trickled one would be.
    const auto remote = f.Read("", {"m=audio 9 UDP/TLS/RTP/SAVPF 111\n" + kRemoteHead + "a=rtcp-mux\n"});
    const auto localCredentials = protocol::sdp::SdpAccessHelper::TryGetIceCredentialsCollection(local->GetSdpMedias());
    const auto remoteCredentials =
        protocol::sdp::SdpAccessHelper::TryGetIceCredentialsCollection(remote->GetSdpMedias());
    ASSERT_TRUE(localCredentials.front().credentials.disabled);
    // Parses one line by itself: the first cast gets the attribute line, the second the candidate
    // value inside it.
    const auto candidate = std::dynamic_pointer_cast<protocol::sdp::SdpCandidateAttributeValue>(
        std::dynamic_pointer_cast<protocol::sdp::SdpAttributeLineValue>(
            f.sdp_.ReadLine("a=candidate:1 1 udp 2130706431 192.0.2.7 40000 typ host"))
            ->GetAttributeValue());
    ASSERT_NE(candidate, nullptr);
    // Copies the item, which is needed because the collection is a temporary that is gone after
    // this statement.
    const auto item = f.Collection(local, {f.first}).mediaAndSockets.front();
    tavrin::test::CapturingLogSink sink;
    f.registry->RegisterRemoteCandidate(candidate, true, remoteCredentials.front(), localCredentials.front(), item,
                                        f.managers);
    EXPECT_EQ(signalled, 1);
    // Together with the signal count, this shows that the candidate took the direct route and did
    // not go through the candidate manager as well.
    EXPECT_EQ(candidates, 0) << "no connection candidate on the direct path";
    EXPECT_EQ(collection->GetAddressPairToStunConnection().size(), 1u);
    EXPECT_FALSE(sink.Contains("Unable to add candidate"));

    // The arguments are identical to the first call, so the address pair already has its
    // connection. The refusal is a log line and not an exception, and the listener isn't called a
    // second time.
    f.registry->RegisterRemoteCandidate(candidate, true, remoteCredentials.front(), localCredentials.front(), item,
                                        f.managers);
    EXPECT_TRUE(sink.Contains("Unable to add candidate ["));
    EXPECT_EQ(signalled, 1);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
