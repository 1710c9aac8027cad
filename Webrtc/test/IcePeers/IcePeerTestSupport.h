/*
 * Builds an IceAgent over one UDP socket, with STUN, TURN and socket registries wired together
 * around it, so that a test can drive the whole from a single loop. The small classes stand at the
 * edges: they queue the socket's work, put the stack's existing managers into the per-socket
 * tables, keep DTLS idle and record which sockets get registered. AgentOverSocket joins them and
 * owns everything. A test constructs it, hands `collection` to the agent and then calls Step
 * repeatedly, since posted work, the clock and the timers move only there. Candidates and
 * registered sockets are read back as text.
 */
#pragma once

#include "IceAgent.h"

#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddress.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/StunConnectionCandidateManagerFactory.h"
#include "Protocol/Stun/StunConnectionManagerFactory.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunPingManagerFactory.h"
#include "Protocol/Stun/TurnClientFactory.h"
#include "Webrtc/IceServerRegistry.h"
#include "Webrtc/IceTurnServerRegistry.h"
#include "Webrtc/SocketRegistry.h"
#include "Webrtc/WebrtcManagersBySocketIdFactory.h"
#include "Webrtc/WebrtcUdpSocketMessageHandlerFactory.h"
#include "WebrtcTest/MockSdpRegistries.h"

#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/Stun/IceTestAgent.h"
#include "ProtocolTest/Stun/IceUdpTestSocket.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// The test's UDP socket, whose posted work waits for the polling thread, as on a socket's own dispatcher.
class QueueingUdpSocket : public protocol::stun::test::IceUdpTestSocket {
public:
    // Dispatch takes the same path as Post and never runs the work inline. Callers therefore can't
    // count on its effects until the next RunPosted.
    void Dispatch(std::function<void()>&& work, const char* description) override {
        Post(std::move(work), description);
    }
    void Post(std::function<void()>&& work, const char*) override {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(work));
    }
    // Runs one batch and returns its size. The queue is swapped out under the lock and run without
    // it, so an item may post again without deadlock. What it posts waits for the next call: with
    // two items queued, the first of which posts a third, this returns 2 and leaves one.
    size_t RunPosted() {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            work.swap(posted_);
        }
        for (auto& item : work) {
            item();
        }
        return work.size();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};

// Hands the ICE stack's own STUN server manager to the socket's table.
class PresetStunServerManagerFactory : public WebrtcManagersBySocketId::StunServerManagers::Factory {
public:
    // Each CreateManager call returns this one manager, whatever the socket id. The table and the
    // ICE stack thus share state instead of each having a manager of its own, which suits a set-up
    // with a single connection socket.
    explicit PresetStunServerManagerFactory(std::shared_ptr<protocol::stun::StunServerManager> manager)
        : manager_(std::move(manager)) {}
    std::shared_ptr<protocol::stun::StunServerManager> CreateManager(
        const network::SocketId&, const std::shared_ptr<logging::Logger>&) const override {
        return manager_;
    }

private:
    std::shared_ptr<protocol::stun::StunServerManager> manager_;
};

// Hands the ICE stack's own candidate manager to the socket's table, so its remote candidates are the
// ones TURN opens permissions to.
class PresetCandidateManagerFactory : public WebrtcManagersBySocketId::StunConnectionCandidateManagers::Factory {
public:
    explicit PresetCandidateManagerFactory(std::shared_ptr<protocol::stun::StunConnectionCandidateManager> manager)
        : manager_(std::move(manager)) {}
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> CreateManager(
        const network::SocketId&) const override {
        return manager_;
    }

private:
    std::shared_ptr<protocol::stun::StunConnectionCandidateManager> manager_;
};

// The connection socket's DTLS side, which no test here drives.
class IdleDtlsManager : public protocol::dtls::IDtlsMessageHandlerManager {
public:
    void Initialize(bool, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&) override {}
    // Returning false reports the message as not handled, so a caller that tries several handlers
    // can go on to the next.
    bool TryHandleMessage(const memory::Buffer2View<const uint8_t*>&,
                          const std::shared_ptr<network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        return false;
    }
    void CloseResponseMonitors() override {}
};

// Ignores all of its arguments, which is why AgentOverSocket can register the DTLS manager with
// null pointers for media, context manager, connections and timers.
class IdleDtlsManagerFactory : public WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory {
public:
    std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> CreateManager(
        const network::SocketId&, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>&,
        const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<logging::Logger>&) const override {
        return std::make_shared<IdleDtlsManager>();
    }
};

// Records the sockets the registry enters.
class RecordingSocketManager : public network::ISocketManager {
public:
    explicit RecordingSocketManager(std::shared_ptr<const disposable::DisposableFactory> disposables)
        : disposables_(std::move(disposables)) {}
    std::unique_ptr<disposable::IDisposable> AddSocket(
        const std::shared_ptr<network::ISocketReaderWriter>& socket) override {
        // The socket is printed once, before the lock is taken, and the same text is used for
        // adding and removing. The entry is still found later even if the socket would by then
        // print differently.
        std::ostringstream printed;
        socket->Print(&printed);
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->sockets.push_back(printed.str());
        }
        // Disposal removes the first entry with this text. If two sockets print alike there are
        // two equal entries, and each registration takes away one of them, so the number of
        // entries stays right.
        return disposables_->CreateAllDisposable([state = state_, text = printed.str()] {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->sockets.erase(std::find(state->sockets.begin(), state->sockets.end(), text));
        });
    }
    // The calls from here to TryGetThreadSafeDispatcher do no work: a write yields no result,
    // dispatched functions are dropped without being run, and the dispatcher lookup fails and
    // leaves its output untouched. Code that depends on any of them needs another socket manager.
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
    // Returns a copy made under the lock, so a test can index into it while registrations come and
    // go. Entries keep the order in which they were added.
    std::vector<std::string> Sockets() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->sockets;
    }

private:
    // The mutex lives beside the list in the shared state, so a late disposal still has a valid
    // lock to take as well as a list to change.
    struct State {
        std::mutex mutex;
        std::vector<std::string> sockets;
    };
    std::shared_ptr<const disposable::DisposableFactory> disposables_;
    // Registrations may be disposed after the manager is gone.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The candidate registry's part in a TURN set-up: nothing beyond the managers that exist.
class NoCandidateManagers : public ILocalCandidateRegistry {
public:
    // The null result means there is nothing to release later; a caller must accept it in place of
    // a registration.
    std::unique_ptr<disposable::IDisposable> CreateManagers(
        const SocketIdToContainers&, const std::shared_ptr<const WebrtcManagersBySocketId>&) const override {
        return nullptr;
    }
};

inline std::shared_ptr<network::IpAddress> Address(const std::string& text) {
    return std::make_shared<network::IpAddress>(boost::asio::ip::make_address(text));
}

// One media section served by one socket with the ICE stack of the socket layer: the agent over it
// with its server registry, on a clock and timers the test advances in real time.
struct AgentOverSocket {
    // The constructor wires everything but starts no gathering; that begins when the test passes
    // `collection` to the agent. `gatheringTimeout` goes unchanged to the IceServerRegistry, so a
    // test can shorten the wait for servers that don't answer.
    AgentOverSocket(const std::vector<std::string>& localAddresses, std::vector<RtcIceServer> servers,
                    const std::shared_ptr<network::IServer>& server,
                    std::chrono::microseconds gatheringTimeout = IceServerRegistry::kDefaultGatheringTimeout)
        : stack(socket, clock, timers, "TavrinIceUfrag16", "TavrinIcePassword22chr") {
        const auto& t = stack.threading;
        // One factory serves the manager tables, the socket registry, the TURN registry and the
        // mock's action below, so all TURN parts are built from the same codecs and event
        // handlers.
        turnClients = std::make_shared<const protocol::stun::TurnClientFactory>(
            stack.codec.bufferFactory, stack.codec.messageFactory, stack.codec.writerFactory, t.eventHandlerFactory,
            t.disposableFactory, t.futureFactory, std::make_shared<network::EndpointFactory>(), stack.logger);
        // The two preset factories put the stack's own candidate and server managers into these
        // tables. With fresh managers instead, candidates added through `stack` would not be seen
        // by code that looks them up by socket id.
        managers = WebrtcManagersBySocketIdFactory(
                       std::make_shared<protocol::stun::StunConnectionManagerFactory>(t.eventHandlerFactory,
                                                                                      t.disposableFactory),
                       std::make_shared<PresetCandidateManagerFactory>(stack.candidateManager),
                       std::make_shared<PresetStunServerManagerFactory>(stack.serverManager),
                       std::make_shared<protocol::stun::StunPasswordManagerFactory>(t.eventHandlerFactory,
                                                                                    t.disposableFactory),
                       turnClients->CreateAllocationManagerFactory(), turnClients->CreateConnectionManagerFactory(),
                       turnClients->CreatePermissionManagerFactory(), turnClients->CreateServerManagerFactory(),
                       std::make_shared<IdleDtlsManagerFactory>(), t.disposableFactory)
                       .CreateWebrtcManagersBySocketId();
        // Creating the tables does not fill them: each needs an entry under this socket's id
        // before the agent or a TURN set-up looks it up. The returned registrations are kept,
        // since dropping one would end its entry.
        registrations.push_back(
            managers->stunServerManagersBySocketId->RegisterManager(socket->GetSocketId(), stack.logger));
        registrations.push_back(
            turnClients->RegisterServerManager(*managers->turnServerManagersBySocketId, socket->GetSocketId()));
        // The connection socket's ICE managers, which its TURN set-ups look up.
        registrations.push_back(
            managers->stunConnectionCandidateManagersBySocketId->RegisterManager(socket->GetSocketId()));
        registrations.push_back(
            managers->stunConnectionManagersBySocketId->RegisterManager(socket->GetSocketId(), stack.collection));
        registrations.push_back(managers->stunPasswordManagersBySocketId->AddPasswordManagers(socket->GetSocketId()));
        registrations.push_back(managers->dtlsMessageHandlerManagersBySocketId->RegisterManager(
            socket->GetSocketId(), nullptr, nullptr, nullptr, nullptr, stack.logger));
        const auto threadSafeDisposables = std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(
            t.disposableFactory, t.dispatcherFactory);
        const auto& codec = stack.codec;
        // The reader uses datagram framing because the connection socket is UDP, where one
        // datagram carries whole messages and nothing has to be joined across reads.
        const auto handlers = std::make_shared<WebrtcUdpSocketMessageHandlerFactory>(
            stack.candidateFactory, stack.connectionFactory,
            std::make_shared<const protocol::stun::parsing::StunBufferedMessageReaderFactory>(
                codec.headerReader,
                std::make_shared<protocol::stun::parsing::StunMessageReaderFactory>(
                    codec.headerReader, codec.messageFactory, codec.attributeReaderFactory),
                codec.bufferFactory, protocol::stun::parsing::StunTransportFraming::kDatagram),
            t.eventHandlerFactory, threadSafeDisposables, t.disposableFactory, clock);
        // Kept under its concrete type as well, so that tests can call Sockets and see when a
        // relayed socket is registered and when it goes.
        socketManager = std::make_shared<RecordingSocketManager>(t.disposableFactory);
        socketRegistry = std::make_shared<SocketRegistry>(
            nullptr, nullptr, socketManager, server, handlers,
            std::make_shared<const protocol::stun::StunIceHandshakeHandlerFactory>(
                codec.bufferFactory, codec.messageFactory, codec.writerFactory, clock, t.disposableFactory),
            managers,
            std::make_shared<const protocol::stun::StunPingManagerFactory>(
                stack.connectionFactory, clock, std::make_shared<const statistics::PointFactory>(clock),
                t.disposableFactory),
            threadSafeDisposables, nullptr, t.dispatcherFactory, stack.logger, turnClients);
        // Stands in for the part of the SDP registry that TURN needs: for each socket it is given,
        // it enters allocation, connection and permission managers under that socket's id. The
        // returned list owns these entries, so they last until the caller disposes of it. The
        // action reads `turnClients` through `this` and is set before the registry that uses the
        // mock is built.
        ON_CALL(*sdpRegistry, CreateManagers)
            .WillByDefault([this](const ILocalCandidateRegistry::SocketIdToContainers& sockets,
                                  const std::shared_ptr<const WebrtcManagersBySocketId>& tables, auto&&, auto&&, auto&&,
                                  auto&&) -> std::unique_ptr<disposable::IDisposable> {
                auto list = std::make_unique<disposable::DisposableList>();
                for (const auto& entry : sockets) {
                    list->AddDisposable(turnClients->RegisterTurnSocketManagers(
                        *tables->turnAllocationManagersBySocketId, *tables->turnConnectionManagersBySocketId,
                        *tables->turnPermissionManagersBySocketId, entry.first));
                }
                return list;
            });
        // Takes the mock whose default action was just set, and the connection-oriented socket
        // factory, which wraps the TCP connection when a TURN URL asks for `transport=tcp`.
        turnRegistry = std::make_shared<IceTurnServerRegistry>(
            turnClients,
            std::make_shared<const statistics::TimeSeriesBuilderFactory>(clock, stack.timeSeriesRegistry, ""),
            std::make_shared<NoCandidateManagers>(), sdpRegistry, t.disposableFactory, stack.logger,
            std::make_shared<const protocol::rtp::ConnectionOrientedSocketReaderWriterFactory>(
                stack.codec.bufferFactory, t.disposableFactory, stack.logger),
            t.threadFactory);
        // The smallest description that serves here: one audio section, from which the container
        // below takes its media. `at(0)` would throw if the text no longer yielded a section.
        description = sdp.Read(
            "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=mid:0\n");
        auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
        container->media = description->GetSdpMedias().at(0);
        // The pairing is stored in both directions, from media to sockets and from socket to
        // media. The two must agree, so a second section or socket has to be added to both.
        collection.mediaAndSockets.push_back({container, {socket}});
        collection.containersBySocket[socket].push_back(container);

        // The agent gets the same tables, connection collection and socket registry as the parts
        // above. Separate instances would compile but leave the agent looking at empty tables.
        IceAgent::Dependencies d;
        for (const auto& text : localAddresses) {
            d.localAddresses.push_back(Address(text));
        }
        d.iceServerRegistry = std::make_shared<IceServerRegistry>(stack.serverFactory, turnRegistry,
                                                                  std::make_shared<network::EndpointFactory>(),
                                                                  t.disposableFactory, stack.logger, gatheringTimeout);
        d.lineCodecs = sdp.factory.GetLineValueCodecFactory();
        d.builderUtilities = sdp.objects.utilities;
        d.eventHandlerFactory = t.eventHandlerFactory;
        d.managersBySocketId = managers;
        d.stunConnectionCollection = stack.collection;
        d.socketRegistry = socketRegistry;
        d.server = server;
        // `servers` is moved from here and must not be read afterwards. The server URLs reach the
        // agent through this configuration, not through the IceServerRegistry's constructor.
        d.configuration = std::make_shared<RtcConfiguration>(std::move(servers), RtcIceTransportsType::kAll);
        d.logger = stack.logger;
        agent = IceAgent::CreateIceAgent(std::move(d));
        // Registered before any test can start gathering, so that even a host candidate announced
        // at once is recorded. The handler captures `this`, so the object has to stay where it was
        // built; its mutex member already rules out copying and moving.
        registrations.push_back(agent->RegisterOnIceCandidateHandler(
            [this](const std::shared_ptr<RtcPeerConnectionIceEvent>& event, const std::shared_ptr<IIceAgent>&) {
                std::lock_guard<std::mutex> lock(mutex);
                candidates.push_back(event->GetCandidate()->candidate);
                return true;
            }));
    }

    // The media sections end their registrations on the socket's dispatcher, which runs here one last time.
    ~AgentOverSocket() {
        // Both `collection` and `description` hold the media section, so both have to let go
        // before it can end. The agent follows, and only then does the queue run, while the socket
        // and the managers still exist for the work that these releases posted.
        collection = {};
        description.reset();
        agent.reset();
        socket->RunPosted();
    }

    // Reads, runs the socket's posted work and moves the clock on by the real time passed.
    void Step() {
        socket->Poll(std::chrono::milliseconds(5));
        socket->RunPosted();
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last);
        // Each stretch of real time is counted once. If 7 ms pass between two calls, clock and
        // timers both advance by 7000 µs; after a pause of 2 s, the next call makes up the whole 2
        // s in one step.
        last = now;
        // The clock moves before the timers, so a timer callback that reads the time finds it
        // already advanced.
        clock->Advance(elapsed);
        timers->AdvanceBy(elapsed);
    }

    // Returns a snapshot in the order the agent announced the candidates, which lets tests expect
    // the host candidate at index 0. Later candidates don't appear in a copy already taken.
    std::vector<std::string> Candidates() {
        std::lock_guard<std::mutex> lock(mutex);
        return candidates;
    }

    // These three stay ahead of `stack`, whose constructor receives them: members are initialized
    // in declaration order, so placing them later would pass pointers that don't exist yet. Being
    // first, they are also destroyed last.
    std::shared_ptr<QueueingUdpSocket> socket = std::make_shared<QueueingUdpSocket>();
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    protocol::stun::test::IceTestAgent stack;
    protocol::sdp::test::SdpCodecTestSupport sdp;
    std::shared_ptr<const protocol::stun::TurnClientFactory> turnClients;
    std::shared_ptr<const WebrtcManagersBySocketId> managers;
    std::shared_ptr<RecordingSocketManager> socketManager;
    std::shared_ptr<SocketRegistry> socketRegistry;
    // NiceMock keeps calls without an expectation from printing warnings; the calls still run the
    // default action set in the constructor.
    std::shared_ptr<testing::NiceMock<MockLocalSdpRegistry>> sdpRegistry =
        std::make_shared<testing::NiceMock<MockLocalSdpRegistry>>();
    std::shared_ptr<IceTurnServerRegistry> turnRegistry;
    std::shared_ptr<protocol::sdp::Sdp> description;
    // Public so that a test can empty it, together with `description`, to end the media sections
    // early and watch the relayed sockets being released while Step still runs.
    protocol::sdp::SdpMediaAndSocketsCollection collection;
    std::shared_ptr<IceAgent> agent;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    // Starts at construction, so the first Step also covers the time spent on set-up since then.
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::vector<std::string> candidates;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
