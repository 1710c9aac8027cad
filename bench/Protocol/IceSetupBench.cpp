// Setup time of ICE against an independent agent (aioice, run with /usr/bin/python3) on loopback: from
// the remote description (its credentials and candidate) to a selected pair, with the product's own
// pingers, over a real UDP socket read on this thread. One full setup per iteration; skipped where
// aioice is not installed.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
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
#include "Protocol/Stun/StunPingManagerFactory.h"

#include <benchmark/benchmark.h>
#include <boost/asio/ip/udp.hpp>
#include <boost/log/core/core.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::stun;
using Clock = std::chrono::steady_clock;

constexpr char kPeer[] = R"PY(
import asyncio, sys
import aioice
import aioice.ice
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]
port, ufrag, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
async def main():
    connection = aioice.Connection(ice_controlling=True, components=1, use_ipv6=False)
    await connection.gather_candidates()
    print("LOCAL", connection.local_username, connection.local_password, connection.local_candidates[0].port, flush=True)
    connection.remote_username = ufrag
    connection.remote_password = password
    await connection.add_remote_candidate(aioice.Candidate(foundation="1", component=1, transport="udp",
        priority=2130706431, host="127.0.0.1", port=port, type="host"))
    await connection.add_remote_candidate(None)
    try:
        await asyncio.wait_for(connection.connect(), 10)
    except Exception:
        pass
    await asyncio.sleep(0.5)
    await connection.close()
asyncio.run(main())
)PY";

// Satisfies the thread factory without installing signal handlers in the benchmark process.
class NoSignals final : public exceptions::ISignalCatcher {
public:
    void Initialize(const std::shared_ptr<exceptions::IStackTraceProvider>&,
                    const std::shared_ptr<exceptions::IExceptionPrinter>&,
                    const std::shared_ptr<logging::Logger>&) override {}
    void Destroy() override {}
    void SetFunctionToBeCalledAfterSignalIsHandled(
        const std::function<void(const exceptions::SignalType&, const std::string&)>&) override {}
    bool TestSignalCalledFlag(long long*) const override { return false; }
    // The function must still be called here, since it is the work itself; an empty body like the
    // others would silently drop it.
    void RunAndEnableThreadSpecificSignals(const std::function<void()>& function) override { function(); }
    void TriggerStackDumpOnThread(const threading::Thread&) const override {}
};

// Timers fired by the loop of this thread.
class LoopTimer final : public environment::ITimer, public std::enable_shared_from_this<LoopTimer> {
public:
    // A new timer is stopped and has no due time. It can fire only after Start and after a handler
    // has been registered.
    LoopTimer(std::chrono::microseconds initial, std::chrono::microseconds repeat)
        : initial_(initial), repeat_(repeat) {}
    void Stop() override { running_ = false; }
    // Counts the initial timeout from now, even if the timer is already running, which is why
    // Restart can simply forward here.
    void Start() override {
        running_ = true;
        due_ = Clock::now() + initial_;
    }
    void Restart() override { Start(); }
    // Read when the timer next fires, so a due time that is already set does not move. In the same
    // way a new initial timeout counts from the next Start.
    void SetRepeatInterval(const std::chrono::microseconds& interval) override { repeat_ = interval; }
    void SetInitialTimeout(const std::chrono::microseconds& timeout) override { initial_ = timeout; }
    void RegisterTimeoutHandler(const TimeoutHandlerType& handler) override { handler_ = handler; }
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType&) override {}
    bool IsStopped() const override { return !running_; }
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables_.push_back(std::move(disposable));
    }
    std::shared_ptr<ITimer> Unwrap() override { return shared_from_this(); }
    // Work runs inline on the caller's thread and is finished when the call returns. Everything in
    // this bench shares one thread, so no queue is needed, but work that dispatches more work
    // nests on the stack.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "LoopTimer"; }

    // Fires at most once per call, however late the call is. A timer due at 100 ms with a repeat
    // of 20 ms, first checked at 145 ms, fires and becomes due at 120 ms; the next two calls fire
    // it again and leave it due at 160 ms.
    void FireIfDue(Clock::time_point now) {
        if (running_ && now >= due_ && handler_) {
            // The due time moves before the handler runs, so a handler that calls Restart keeps
            // the new due time it has set. Adding to the old due time instead of to now keeps late
            // calls from shifting the schedule.
            due_ += repeat_;
            handler_(shared_from_this());
        }
    }

private:
    std::chrono::microseconds initial_;
    std::chrono::microseconds repeat_;
    bool running_ = false;
    // Has a meaning only while running_ is true; Start sets it.
    Clock::time_point due_;
    TimeoutHandlerType handler_;
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables_;
};

// Creates the timers and fires them from the bench loop. Nothing fires by itself: a loop that
// stops calling Fire stops all timers of this factory.
class LoopTimerFactory final : public network::ITimerFactory {
public:
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initial,
                                                     const std::chrono::microseconds& repeat, const char*) override {
        auto timer = std::make_shared<LoopTimer>(initial, repeat);
        timers_.push_back(timer);
        return timer;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override {
        // A one-shot timer is a repeating one whose second firing lies 1000 hours away, far beyond
        // any run. After firing it still reports that it is not stopped.
        return CreateTimer(timeout, std::chrono::hours(1000), description);
    }
    void Fire() {
        // One reading of the clock serves the whole pass, so all timers are judged against the
        // same instant.
        const auto now = Clock::now();
        // Handlers run inside this loop and may create timers, which appends to timers_ and could
        // invalidate its iterators. The pass therefore walks a copy, and a timer created during it
        // is first checked in the next pass.
        const auto timers = timers_;
        for (const auto& weak : timers) {
            // The lock keeps the timer alive while its handler runs, even if the handler drops the
            // last other reference. Timers whose owners are gone are passed over.
            if (const auto timer = weak.lock()) {
                timer->FireIfDue(now);
            }
        }
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "LoopTimerFactory"; }

private:
    // Weak, so that the code which asked for a timer decides how long it lives.
    std::vector<std::weak_ptr<LoopTimer>> timers_;
};

std::shared_ptr<network::IEndpoint> Loopback(uint16_t port) {
    return std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
}

// A UDP socket on 127.0.0.1 read by Poll on this thread; its own dispatcher.
class LoopUdpSocket final : public network::ISocketReaderWriter, public std::enable_shared_from_this<LoopUdpSocket> {
public:
    // The socket id starts with port 0 because the real port is known only after bind; it is
    // replaced at the end of the constructor.
    LoopUdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)), socketId_(network::ProtocolType::kUdp, network::Port(0)) {
        // The port stays zero, which asks the kernel for a free one, so repeated setups cannot
        // collide on a fixed port. getsockname then reads back the port chosen, in network byte
        // order.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        socketId_ = network::SocketId(network::ProtocolType::kUdp, network::Port(ntohs(address.sin_port)));
        local_ = Loopback(ntohs(address.sin_port));
    }
    ~LoopUdpSocket() override { ::close(fd_); }

    // Waits up to the given time for the first datagram, then takes everything already queued
    // without waiting again. It returns once the queue is empty or poll fails. The listener is
    // called from inside this method, on the caller's thread.
    void Poll(int milliseconds) {
        pollfd readable{fd_, POLLIN, 0};
        while (::poll(&readable, 1, milliseconds) == 1) {
            // Only the first wait may block. With the full wait on each round, steady traffic
            // could hold the loop here and keep the timers from firing.
            milliseconds = 0;
            uint8_t bytes[2048];
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t received =
                ::recvfrom(fd_, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&from), &length);
            // Empty datagrams, failed reads and anything that arrives before a listener is
            // registered are dropped, and the queue is read on.
            if (received <= 0 || !listener_) {
                continue;
            }
            // The listener takes ownership of the data, while the stack array is overwritten by
            // the next datagram, so the bytes move to a buffer of their own. The copy relies on
            // the first fragment holding the full received size.
            memory::Buffer2 data = buffers_.CreateBuffer2(
                static_cast<size_t>(received), buffers_.CalculateBufferCapacity(static_cast<size_t>(received)));
            std::memcpy(data.GetFragment(0).GetBytes(), bytes, static_cast<size_t>(received));
            listener_(
                shared_from_this(), std::move(data),
                std::make_shared<network::SenderReceiverSocketAddressPair>(Loopback(ntohs(from.sin_port)), local_));
        }
    }

    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return local_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&&) override {
        // A buffer may consist of several pieces, but each sendto makes one datagram. The pieces
        // are joined first so that a STUN message is not split over several datagrams.
        std::vector<uint8_t> bytes;
        memory::BufferUtilities::ForEachPiece(
            memory::Buffer2View<const uint8_t*>(data),
            [&bytes](const uint8_t* piece, size_t length) { bytes.insert(bytes.end(), piece, piece + length); });
        sockaddr_in to{};
        to.sin_family = AF_INET;
        // to_uint gives the address in host byte order, hence htonl. The address has to be IPv4,
        // as the socket is AF_INET.
        to.sin_addr.s_addr = htonl(address->GetAddress().to_v4().to_uint());
        to.sin_port = htons(port.GetValue());
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override {
        // There is one slot, so a second registration replaces the first. Disposing of the
        // returned object does nothing: the listener, with whatever it captures, stays until it is
        // replaced or the socket is destroyed.
        listener_ = listener;
        return disposable::DisposableFactory().CreateAnyDisposable([] {});
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    // No I/O service stands behind this socket; reading happens only in Poll.
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void Print(std::ostream* stream) const override { *stream << "LoopUdpSocket"; }

private:
    int fd_;
    network::SocketId socketId_;
    std::shared_ptr<network::IEndpoint> local_;
    memory::BufferFactory buffers_;
    ReadListenerType listener_;
};

// The objects that all setups of a run share, built once so that their construction stays out of
// the measured time. Members are initialised in the order of declaration and many take earlier
// ones as arguments, so a member must stay below those it uses.
struct Services {
    Services() {
        // Switches logging off for the whole process, so that log output does not add to the
        // measured time.
        boost::log::core::get()->set_logging_enabled(false);
        // The factory is a static member, shared by the whole process, so one that is already set
        // is left in place.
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
    std::shared_ptr<environment::ITimeProvider> clock = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<memory::BufferFactory> buffers = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const parsing::StunHeaderReader> headerReader = std::make_shared<parsing::StunHeaderReader>();
    std::shared_ptr<parsing::StunMessageFactory> messageFactory = std::make_shared<parsing::StunMessageFactory>();
    // Datagram framing fits the socket above, which hands over one whole datagram per call.
    std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory> readers =
        std::make_shared<parsing::StunBufferedMessageReaderFactory>(
            headerReader,
            std::make_shared<parsing::StunMessageReaderFactory>(
                headerReader, messageFactory, std::make_shared<parsing::StunAttributeReaderFactory>()),
            buffers, parsing::StunTransportFraming::kDatagram);
    std::shared_ptr<const parsing::StunMessageWriterFactory> writers =
        std::make_shared<parsing::StunMessageWriterFactory>(
            buffers, std::make_shared<parsing::StunAttributeFactory>(),
            std::make_shared<parsing::StunAttributeWriterFactory>(buffers));
    std::shared_ptr<const StunRequestMessageTrackerFactory> trackers =
        std::make_shared<StunRequestMessageTrackerFactory>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("IceBench", boost::none, false);
};

tavrin::protocol::sdp::IceCredentials Credentials(const std::string& username, const std::string& password) {
    tavrin::protocol::sdp::IceCredentials credentials;
    credentials.isSet = true;
    credentials.username = username;
    credentials.password = password;
    return credentials;
}

// One setup; the time from the remote description to a selected pair, or zero on failure.
std::chrono::microseconds SetUpOnce(Services& services, const std::string& script) {
    // Both values go unquoted into a shell command below, so they must not contain spaces or shell
    // characters. The password has 22 characters, the minimum that ICE asks for.
    const std::string ufrag = "TavrinIceUfrag16";
    const std::string password = "TavrinIcePassword22chr";
    // The socket, timers, candidates, connections and passwords are new for each call, so no setup
    // can profit from a pair found by an earlier one.
    const auto socket = std::make_shared<LoopUdpSocket>();
    const auto timers = std::make_shared<LoopTimerFactory>();
    const auto handshake = StunIceHandshakeHandlerFactory(services.buffers, services.messageFactory, services.writers,
                                                          services.clock, services.disposables)
                               .CreateStunIceHandshakeHandler(services.logger);
    // The connection manager and the selection strategy below receive this same collection. It is
    // the link between the connections being managed and the pair that the provider can select.
    const auto collection = std::make_shared<StunConnectionCollection>(services.events);
    const auto connections = std::make_shared<StunConnectionManager>(socket->GetSocketId(), collection,
                                                                     services.disposables, services.events);
    const auto candidates = std::make_shared<StunConnectionCandidateManager>(services.events, services.disposables);
    const auto servers = std::make_shared<StunServerManager>(services.events, services.disposables, services.logger);
    const StunPasswordManagerFactory passwordFactory(services.events, services.disposables);
    const auto localPasswords = passwordFactory.CreateStunPasswordManager(StunLocalRemoteType::kLocal);
    const auto remotePasswords = passwordFactory.CreateStunPasswordManager(StunLocalRemoteType::kRemote);
    const auto candidateFactory = std::make_shared<const StunCandidateFactory>();
    const auto connectionFactory =
        std::make_shared<const StunConnectionFactory>(services.clock, services.trackers, services.events);
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    // Added before the peer process is started, so that its first connectivity check already finds
    // the password for this ufrag.
    registrations.push_back(localPasswords->AddPassword(ufrag, password));
    const auto manager = std::make_shared<StunMessageHandlerManager>(
        std::make_shared<StunMessageHandlerFactory>(
            handshake, nullptr, connections, candidates, servers, localPasswords, remotePasswords, candidateFactory,
            connectionFactory, services.clock, services.events, services.dispatchingDisposables, services.disposables,
            services.logger),
        localPasswords, remotePasswords, candidates, services.readers, services.disposables, services.logger);
    // The listener shares ownership of the manager and reports each datagram as handled, whatever
    // the manager made of it.
    registrations.push_back(socket->RegisterReadEventHandler(
        [manager](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                  const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
            manager->TryHandleRead(reader, std::move(data), pair);
            return true;
        }));
    const auto registry =
        std::make_shared<statistics::TimeSeriesRegistry>(socket, services.disposables, services.dispatchingDisposables);
    ActiveStunConnectionProvider provider(
        tavrin::protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp,
        std::make_shared<ActiveStunConnectionSelectionStrategy>(
            services.clock, std::make_shared<const StunConnectionPriorityCalculator>(services.logger), collection,
            services.logger),
        services.logger);

    const std::string command = "/usr/bin/python3 " + script + " " +
                                std::to_string(socket->GetSocketId().GetPort().GetValue()) + " " + ufrag + " " +
                                password;
    // The shell starts the script and its standard output becomes readable here. The stream is
    // then made non-blocking, so that waiting for the LOCAL line never stops the loop from serving
    // the socket and timers.
    FILE* peer = ::popen(command.c_str(), "r");
    if (peer == nullptr) {
        return std::chrono::microseconds(0);
    }
    ::fcntl(::fileno(peer), F_SETFL, O_NONBLOCK);
    std::string output;
    std::shared_ptr<StunPingManager> pingers;
    Clock::time_point description;
    std::chrono::microseconds setup(0);
    // Longer than the 10 seconds the script allows its own connect, with time left over for Python
    // to start.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    // A setup of zero means that no pair has been selected yet, and it is also the failure value
    // returned if the deadline passes.
    while (Clock::now() < deadline && setup.count() == 0) {
        // The short wait bounds how late a timer or the peer's output is noticed when no datagram
        // arrives: about 2 ms per round.
        socket->Poll(2);
        timers->Fire();
        char chunk[256];
        const ssize_t read = ::read(::fileno(peer), chunk, sizeof(chunk));
        if (read > 0) {
            output.append(chunk, static_cast<size_t>(read));
        }
        const size_t local = output.find("LOCAL ");
        // A read may end in the middle of the line, so parsing waits for the newline. Without that
        // check a port of 50123 cut after two digits would be read as 50. The null test on pingers
        // makes this block run once.
        if (pingers == nullptr && local != std::string::npos && output.find('\n', local) != std::string::npos) {
            std::istringstream line(output.substr(local + 6));
            std::string peerUfrag;
            std::string peerPassword;
            uint16_t port = 0;
            line >> peerUfrag >> peerPassword >> port;
            // The measured time starts here, so Python's start and the peer's candidate gathering
            // do not count.
            description = Clock::now();
            registrations.push_back(remotePasswords->AddPassword(peerUfrag, peerPassword));
            // The bench's own credentials come first, then the peer's. The priority is the number
            // that the script gives to the bench's candidate.
            const auto candidate = candidateFactory->CreateStunCandidate(
                StunCandidateOrigin::kApplication, tavrin::protocol::sdp::SdpCandidateAttributeCandidateType::kHost,
                {tavrin::protocol::sdp::SdpCandidateAttributeComponentIdType::kRtp}, Credentials(ufrag, password),
                Credentials(peerUfrag, peerPassword), Loopback(port), 2130706431);
            registrations.push_back(candidates->RegisterStunConnectionCandidate(
                StunConnectionCandidateFactory(services.clock, services.trackers)
                    .CreateStunConnectionCandidate(
                        candidate, network::LocalSocketIdAndRemoteAddress(socket->GetSocketId(), Loopback(port)))));
            // Created last, when the remote password and the candidate are in place. The pingers
            // get the loop's timer factory, so their timers advance only through Fire.
            pingers = StunPingManagerFactory(connectionFactory, services.clock,
                                             std::make_shared<const statistics::PointFactory>(services.clock),
                                             services.disposables)
                          .CreateStunPingManager(socket, timers, handshake, candidates, connections, servers,
                                                 std::make_shared<const statistics::TimeSeriesBuilderFactory>(
                                                     services.clock, registry, ""),
                                                 services.logger);
        }
        // Tried in each round once the pingers exist, after the socket and timers have been
        // served. The first success fixes the measured time and ends the loop.
        if (pingers != nullptr && provider.TrySetActiveStunConnection(nullptr)) {
            setup = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - description);
        }
    }
    // Let the peer finish its side, answering it meanwhile.
    const auto end = Clock::now() + std::chrono::seconds(3);
    // The peer may need more answers before its own side is connected, so the socket and timers
    // are served until it exits, for 3 seconds at most. This lies outside the measured time.
    while (Clock::now() < end) {
        socket->Poll(5);
        timers->Fire();
        char chunk[256];
        // Zero means end of file: the peer has closed its output. A result of -1 only means that
        // nothing is there to read at the moment.
        if (::read(::fileno(peer), chunk, sizeof(chunk)) == 0) {
            break;
        }
    }
    ::pclose(peer);
    // The pingers go first, as they work on the candidates and connections whose registrations are
    // undone next.
    pingers.reset();
    // Undone in reverse order, so that each registration goes before those made earlier: the
    // candidate before the remote password, and the local password last.
    for (auto it = registrations.rbegin(); it != registrations.rend(); ++it) {
        it->reset();
    }
    return setup;
}

void BM_IceSetupAgainstAioice(benchmark::State& state) {
    // The exit status is non-zero if either the interpreter or the module is missing.
    if (std::system("/usr/bin/python3 -c 'import aioice' >/dev/null 2>&1") != 0) {
        state.SkipWithError("python3-aioice is not installed");
        return;
    }
    // A writable array, because mkstemp replaces the X characters in place with the name it has
    // chosen.
    char path[] = "/tmp/tavrin-ice-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    ::close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before any peer process reads it.
    std::ofstream(path) << kPeer;
    Services services;
    double total = 0;
    int64_t setups = 0;
    for (auto _ : state) {
        const auto setup = SetUpOnce(services, path);
        if (setup.count() == 0) {
            state.SkipWithError("no pair selected");
            break;
        }
        total += static_cast<double>(setup.count());
        ++setups;
        // Reports only the span measured inside SetUpOnce, in seconds as the library expects.
        state.SetIterationTime(std::chrono::duration<double>(setup).count());
    }
    ::unlink(path);
    if (setups > 0) {
        // The total is in microseconds: five setups adding up to 60,000 give 12,000 each, shown as
        // 12 ms.
        state.counters["setup_ms"] = total / static_cast<double>(setups) / 1000.0;
    }
}
// Each iteration starts a Python process and waits for it to end, so the count is fixed at five
// instead of being left to the library. Manual time keeps that overhead out of the result.
BENCHMARK(BM_IceSetupAgainstAioice)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
