// Datagrams from the network through the incoming ICE dispatch of one socket: user-name check, the four
// strategies, the handshake handler's verification and answers, connection registration and selection.
// Input: records of [port selector (1 byte), length (2 bytes, big-endian), datagram], handled in order
// on a fresh stack with one candidate pair (port 6000) and one STUN server (port 3478).
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/StunCandidateFactory.h"
#include "Protocol/Stun/StunConnectionCandidateFactory.h"
#include "Protocol/Stun/StunConnectionFactory.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunIceHandshakeHandlerFactory.h"
#include "Protocol/Stun/StunMessageHandlerFactory.h"
#include "Protocol/Stun/StunMessageHandlerManager.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunServerFactory.h"

#include <boost/log/core/core.hpp>

#include <boost/asio/ip/udp.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::stun;

// Each input gets its own socket, handshake handler, connection collection and managers, built
// from one process-wide set of factories. Two outgoing binding requests are made first; then every
// record becomes an owned buffer and goes to the message handler manager, with a sender address
// picked by the record's first byte. After each datagram the selection strategy runs over the same
// collection the connection manager was given. The socket stub runs dispatched work inline, so
// work handed to it is finished before the call returns.
class NoSignals final : public exceptions::ISignalCatcher {
public:
    void Initialize(const std::shared_ptr<exceptions::IStackTraceProvider>&,
                    const std::shared_ptr<exceptions::IExceptionPrinter>&,
                    const std::shared_ptr<logging::Logger>&) override {}
    void Destroy() override {}
    void SetFunctionToBeCalledAfterSignalIsHandled(
        const std::function<void(const exceptions::SignalType&, const std::string&)>&) override {}
    bool TestSignalCalledFlag(long long*) const override { return false; }
    // The wrapped function has to be called even with signal handling stubbed out, because a body
    // passed in here would otherwise never run.
    void RunAndEnableThreadSpecificSignals(const std::function<void()>& function) override { function(); }
    void TriggerStackDumpOnThread(const threading::Thread&) const override {}
};

// All remote addresses share the loopback host, so the port alone tells the candidate pair, the
// STUN server and an unknown sender apart.
std::shared_ptr<network::IEndpoint> Loopback(uint16_t port) {
    return std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
}

// A socket that sends nowhere and runs dispatched work at once.
class NullSocket final : public network::ISocketReaderWriter {
public:
    // The endpoint and the socket id carry the same port, 5000, so the id that keys the candidate
    // and the server agrees with the receiver address given for each datagram.
    NullSocket() : local_(Loopback(5000)), socketId_(network::ProtocolType::kUdp, network::Port(5000)) {}
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return local_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    // The buffer and the completion handler are both dropped, so code that waits for a write to
    // complete is not told of it.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&&,
                   WriteHandlerType&&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    // The listener is not kept: datagrams enter only through TryHandleRead in the loop below, and
    // the caller gets no registration to dispose.
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType&) override {
        return nullptr;
    }
    // The work runs on the caller's stack, so it can re-enter the caller, and anything it throws
    // passes straight through.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    // An executor's post would normally return before the work starts. Here it runs in place too,
    // so posted work nests inside the work that posted it instead of queueing behind it.
    void Post(std::function<void()>&& work, const char*) override { work(); }
    // Consistent with Dispatch and Post, which never leave the calling thread.
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    // The socket's own address serves as the dispatcher identity, and the underlying id below
    // returns the same one, so a comparison of the two finds a single dispatcher.
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void Print(std::ostream* stream) const override { *stream << "NullSocket"; }

private:
    std::shared_ptr<network::IEndpoint> local_;
    network::SocketId socketId_;
};

// Members are initialised in declaration order and later initialisers read earlier ones, for
// example events takes disposables and dispatchers takes threads, events and disposables. Moving a
// member above one it uses would hand over a pointer that is not yet constructed. One instance
// serves all inputs, so state that belongs to a single input should stay out of it.
struct Services {
    Services() {
        // This switches off the Boost.Log core for the whole process, not just the logger held
        // here. It runs after all the member initialisers.
        boost::log::core::get()->set_logging_enabled(false);
        // The address factory is a static of StunUtilities, shared by the whole process, so one
        // that is already set is left in place.
        if (parsing::StunUtilities::ipAddressFactory_ == nullptr) {
            parsing::StunUtilities::ipAddressFactory_ = std::make_shared<network::IpAddressFactory>();
        }
    }

    std::shared_ptr<const disposable::DisposableFactory> disposables =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> events =
        std::make_shared<event::EventHandlerFactory>(disposables);
    std::shared_ptr<threading::ThreadFactory> threads =
        std::make_shared<threading::ThreadFactory>(nullptr, std::make_shared<NoSignals>(), nullptr);
    std::shared_ptr<threading::DispatcherFactory> dispatchers = std::make_shared<threading::DispatcherFactory>(
        threads, std::make_shared<threading::ProducerConsumerThreadFactory>(threads, events),
        std::make_shared<threading::FutureFactory>(disposables, events, std::make_shared<environment::TimeProvider>()),
        disposables);
    std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> dispatchingDisposables =
        std::make_shared<threading::ThreadSafeDispatchingDisposableFactory>(disposables, dispatchers);
    std::shared_ptr<const environment::ITimeProvider> clock = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<memory::BufferFactory> buffers = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const parsing::StunHeaderReader> headerReader = std::make_shared<parsing::StunHeaderReader>();
    std::shared_ptr<parsing::StunMessageFactory> messageFactory = std::make_shared<parsing::StunMessageFactory>();
    std::shared_ptr<parsing::StunAttributeReaderFactory> attributeReaders =
        std::make_shared<parsing::StunAttributeReaderFactory>();
    // Datagram framing fits the input format, where one record holds one datagram. The same header
    // reader serves both the buffered reader and the message reader factory inside it.
    std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory> readers =
        std::make_shared<parsing::StunBufferedMessageReaderFactory>(
            headerReader,
            std::make_shared<parsing::StunMessageReaderFactory>(headerReader, messageFactory, attributeReaders),
            buffers, parsing::StunTransportFraming::kDatagram);
    std::shared_ptr<const parsing::StunMessageWriterFactory> writers =
        std::make_shared<parsing::StunMessageWriterFactory>(
            buffers, std::make_shared<parsing::StunAttributeFactory>(),
            std::make_shared<parsing::StunAttributeWriterFactory>(buffers));
    std::shared_ptr<const StunRequestMessageTrackerFactory> trackers =
        std::make_shared<StunRequestMessageTrackerFactory>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("IceFuzz", boost::none, false);
};

// isSet is raised by hand, since assigning the two strings does not change it.
tavrin::protocol::sdp::IceCredentials Credentials(const char* username, const char* password) {
    tavrin::protocol::sdp::IceCredentials credentials;
    credentials.isSet = true;
    credentials.username = username;
    credentials.password = password;
    return credentials;
}

// Gives the datagram its own heap block of exactly its size, so a read past its end leaves the
// allocation instead of landing in the next record, where a memory checker would not notice it.
memory::Buffer2 Copy(const uint8_t* data, size_t size) {
    if (size == 0) {
        return memory::Buffer2();
    }
    // The array deleter is required: a shared_ptr to uint8_t would otherwise call plain delete on
    // memory from new[].
    std::shared_ptr<uint8_t> block(new uint8_t[size], std::default_delete<uint8_t[]>());
    std::memcpy(block.get(), data, size);
    return memory::Buffer2(memory::BufferFragment(block, size, size, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Services services;
    const auto socket = std::make_shared<NullSocket>();
    const auto handshakeHandler = StunIceHandshakeHandlerFactory(services.buffers, services.messageFactory,
                                                                 services.writers, services.clock, services.disposables)
                                      .CreateStunIceHandshakeHandler(services.logger);
    // The connection manager and the selection strategy must share this one collection; with
    // separate ones, selection would look at a collection the manager does not use.
    const auto collection = std::make_shared<StunConnectionCollection>(services.events);
    const auto connectionManager = std::make_shared<StunConnectionManager>(socket->GetSocketId(), collection,
                                                                           services.disposables, services.events);
    const auto candidateManager =
        std::make_shared<StunConnectionCandidateManager>(services.events, services.disposables);
    const auto serverManager =
        std::make_shared<StunServerManager>(services.events, services.disposables, services.logger);
    const StunPasswordManagerFactory passwordFactory(services.events, services.disposables);
    const auto localPasswords = passwordFactory.CreateStunPasswordManager(StunLocalRemoteType::kLocal);
    const auto remotePasswords = passwordFactory.CreateStunPasswordManager(StunLocalRemoteType::kRemote);
    const auto candidateFactory = std::make_shared<const StunCandidateFactory>();
    const auto connectionFactory =
        std::make_shared<const StunConnectionFactory>(services.clock, services.trackers, services.events);
    // Holds the disposables returned by each registration. A returned unique_ptr that was not
    // stored would be destroyed at the end of its statement.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    // Agent A is the local side and agent B the remote one. The same names and passwords are
    // repeated in the candidate's credentials below, so change them in both places.
    registrations.push_back(localPasswords->AddPassword("AAAAaaaaAAAAaaaa", "passwordOfAgentA123456"));
    registrations.push_back(remotePasswords->AddPassword("BBBBbbbbBBBBbbbb", "passwordOfAgentB123456"));
    const auto candidate = candidateFactory->CreateStunCandidate(
        StunCandidateOrigin::kApplication, tavrin::protocol::sdp::SdpCandidateAttributeCandidateType::kHost,
        {tavrin::protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp},
        Credentials("AAAAaaaaAAAAaaaa", "passwordOfAgentA123456"),
        Credentials("BBBBbbbbBBBBbbbb", "passwordOfAgentB123456"), Loopback(6000), 1);
    // The pair is keyed by this socket's id and port 6000, the sender address that selectors 0 and
    // 3 produce in the loop.
    const auto pair = StunConnectionCandidateFactory(services.clock, services.trackers)
                          .CreateStunConnectionCandidate(
                              candidate, network::LocalSocketIdAndRemoteAddress(socket->GetSocketId(), Loopback(6000)));
    registrations.push_back(candidateManager->RegisterStunConnectionCandidate(pair));
    const auto server =
        StunServerFactory(services.clock, services.trackers)
            .CreateStunServer(network::LocalSocketIdAndRemoteAddress(socket->GetSocketId(), Loopback(3478)));
    registrations.push_back(serverManager->RegisterStunServer(server));
    // A check of ours on each, so answers can be matched.
    handshakeHandler->SendBindingRequest(pair, socket);
    handshakeHandler->SendBindingRequest(server, socket);

    {
        // The enclosing block releases the manager and the selection strategy before the
        // registrations are disposed. The handler factory and the manager receive the same
        // password and candidate managers, so both see the same registrations.
        const auto manager = std::make_shared<StunMessageHandlerManager>(
            std::make_shared<StunMessageHandlerFactory>(
                handshakeHandler, nullptr, connectionManager, candidateManager, serverManager, localPasswords,
                remotePasswords, candidateFactory, connectionFactory, services.clock, services.events,
                services.dispatchingDisposables, services.disposables, services.logger),
            localPasswords, remotePasswords, candidateManager, services.readers, services.disposables, services.logger);
        ActiveStunConnectionSelectionStrategy selection(
            services.clock, std::make_shared<const StunConnectionPriorityCalculator>(services.logger), collection,
            services.logger);
        // Port 6000 appears twice, so half of the selector values reach the candidate pair. Port
        // 7000 has nothing registered and stands for an unknown sender. A selector byte of 7 gives
        // 7 % 4 = 3, hence port 6000.
        const uint16_t ports[] = {6000, 3478, 7000, 6000};
        size_t at = 0;
        // A record needs its three header bytes, so one or two trailing bytes are ignored. The
        // condition also keeps size - at - 3 below from wrapping around.
        while (at + 3 <= size) {
            const uint16_t port = ports[data[at] % 4];
            // Length bytes 0x01 0x02 mean 258. If only 10 bytes follow the header, the length is
            // cut to 10, so a wrong length still yields a datagram.
            const size_t length =
                std::min<size_t>(static_cast<size_t>(data[at + 1] << 8 | data[at + 2]), size - at - 3);
            // The result is ignored because refusing a datagram is a valid outcome.
            manager->TryHandleRead(
                socket, Copy(data + at + 3, length),
                std::make_shared<network::SenderReceiverSocketAddressPair>(Loopback(port), socket->GetLocalEndpoint()));
            std::shared_ptr<StunConnection> active;
            // Selection runs after every datagram so that it meets each intermediate state of the
            // collection, not just the last one.
            selection.TryGetActiveStunConnection(tavrin::protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp,
                                                 &active);
            // Advances by the clipped length, so at never passes size, and by at least 3, so the
            // loop ends even when every length is zero.
            at += 3 + length;
        }
    }
    // Disposes in reverse order of registration: server, pair, remote password, local password.
    // The managers they were registered with are still alive here.
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        it->reset();
    }
    return 0;
}
