// The TURN client's media path: a datagram written to the relayed socket until its Send indication is
// handed to the TURN transport socket, and a received Data indication, parsing included (or read in
// place), until its datagram reaches the relayed socket's reader. References in the same run: a copy of the payload
// into a new buffer (for sending) and parsing the bare message (for receiving). Allocations are counted per datagram.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/FutureFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnXorPeerAddressAttribute.h"
#include "Stun/TurnAllocateHandlerFactory.h"
#include "Stun/TurnAllocation.h"
#include "Stun/TurnAllocationFactory.h"
#include "Stun/TurnAllocationManager.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnConnectionFactory.h"
#include "Stun/TurnConnectionManager.h"
#include "Stun/TurnCreatePermissionHandlerFactory.h"
#include "Stun/TurnDataHandler.h"
#include "Stun/TurnDataHandlerFactory.h"
#include "Stun/TurnMessageHandler.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnPermissionFactory.h"
#include "Stun/TurnPermissionManager.h"
#include "Stun/TurnRefreshHandlerFactory.h"
#include "Stun/TurnSendHandler.h"
#include "Stun/TurnSendHandlerFactory.h"
#include "Stun/TurnSocketReaderWriter.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::stun;

// Size in bytes of each datagram's payload, sent or received. The receive benchmarks multiply it
// by the iteration count to learn how many bytes the reader must have seen, so the canned
// indication has to carry exactly this much.
constexpr size_t kPayload = 1200;

// A socket that takes every write at once and runs dispatched work inline, so the benchmark measures
// the TURN client alone.
class NullSocket : public network::ISocketReaderWriter {
public:
    // The one port goes into both the endpoint and the socket id. No operating system socket is
    // opened; the loopback endpoint is just a value for the TURN objects to match on.
    explicit NullSocket(uint16_t port)
        : endpoint_(std::make_shared<network::Endpoint>(
              boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port))),
          socketId_(network::ProtocolType::kUdp, network::Port(port)) {}
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return endpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    // Completes before it returns: the handler, when there is one, runs inside this call with
    // error code 0 and gets the buffer back. The send benchmark passes a null handler, hence the
    // check.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override {
        // Counted ahead of the handler call, because the handler receives the buffer as an rvalue
        // and may leave it empty.
        written += data.GetTotalSize();
        if (handler) {
            handler(0, "", data.GetTotalSize(), nullptr, address, port, std::move(data));
        }
    }
    // The argument is taken by value and not stored, so whatever is handed over is destroyed with
    // the parameter instead of living as long as the socket.
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    // The listener is dropped, since nothing ever arrives on this socket. The benchmarks play the
    // part of the read handler and give received bytes to the message handler themselves.
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType&) override {
        return nullptr;
    }
    // Work is finished when Dispatch returns, and the same holds for Post, which here does not
    // defer. Everything therefore stays on the benchmark's thread and falls inside the timed
    // iteration that caused it.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    // Both ids are the socket's own address, so they compare equal to each other and differ
    // between two live sockets.
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void Print(std::ostream* stream) const override { *stream << "NullSocket"; }

    // Sum of the sizes of the buffers handed to WriteData, including whatever framing the sender
    // put around the payload. A plain integer is enough because writes run inline on one thread.
    uint64_t written = 0;

private:
    const std::shared_ptr<network::IEndpoint> endpoint_;
    const network::SocketId socketId_;
};

parsing::StunMappedAddress Loopback(uint16_t port) {
    parsing::StunMappedAddress address;
    address.port = port;
    address.address.ipV4 = 0x7F000001;
    return address;
}

// One TURN transport socket with a granted allocation, a granted permission and its relayed socket.
struct Relay {
    // Builds the state that a finished TURN exchange would leave, without sending any request: the
    // factories and managers come first, then the handlers, the granted objects, the relayed
    // socket on top of them, and last the encoded indication. Later steps use the objects of
    // earlier ones, so the order matters.
    Relay() {
        // The factory is a static member shared by the whole process, so the first Relay installs
        // it and later ones find it set. Each benchmark function builds its own Relay, and the
        // library may call such a function several times.
        if (parsing::StunUtilities::ipAddressFactory_ == nullptr) {
            parsing::StunUtilities::ipAddressFactory_ = std::make_shared<network::IpAddressFactory>();
        }
        auto disposables = std::make_shared<const disposable::DisposableFactory>();
        auto events = std::make_shared<const event::EventHandlerFactory>(disposables);
        auto futures = std::make_shared<threading::FutureFactory>(disposables, events,
                                                                  std::make_shared<environment::TimeProvider>());
        auto buffers = std::make_shared<memory::BufferFactory>();
        auto messages = std::make_shared<parsing::StunMessageFactory>();
        auto attributes = std::make_shared<const parsing::StunAttributeFactory>();
        auto writers = std::make_shared<const parsing::StunMessageWriterFactory>(
            buffers, attributes, std::make_shared<const parsing::StunAttributeWriterFactory>(buffers));
        // These three managers are given to the message handler and also receive the registrations
        // further down. They must be the same instances, or the handler would look in managers
        // that hold no connection, allocation or permission.
        auto connections = std::make_shared<TurnConnectionManager>(disposables, events);
        auto allocations = std::make_shared<TurnAllocationManager>(disposables, events);
        auto permissions = std::make_shared<TurnPermissionManager>(disposables, events);
        // Kept in a member because two parties share it: the message handler is built with it, and
        // so is the relayed socket. This shared object is what joins an incoming Data indication
        // to the relayed socket's reader.
        dataHandler = TurnDataHandlerFactory(events).CreateTurnDataHandler();
        // The allocate, refresh and permission handlers are there to complete the constructor's
        // arguments; the benchmarks feed this object nothing but Data indications.
        messageHandler = std::make_shared<TurnMessageHandler>(
            TurnAllocateHandlerFactory(buffers, messages, writers, nullptr, disposables).CreateTurnAllocateHandler(),
            TurnRefreshHandlerFactory(buffers, messages, writers, nullptr, events, disposables)
                .CreateTurnRefreshHandler(),
            TurnCreatePermissionHandlerFactory(buffers, messages, writers, nullptr, disposables)
                .CreateTurnCreatePermissionHandler(),
            dataHandler, std::make_shared<const TurnConnectionFactory>(disposables), connections,
            std::make_shared<const TurnAllocationFactory>(futures, disposables), allocations,
            std::make_shared<const TurnPermissionFactory>(disposables), permissions, disposables, events,
            std::make_shared<logging::Logger>("TURN", boost::none, false));
        const auto server = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 3478));
        // The remote side comes first and the local side second, as for a datagram arriving from
        // the server. The connection is built with this pair and the receive benchmarks pass the
        // same one with every datagram, so the two agree.
        pair = std::make_shared<network::SenderReceiverSocketAddressPair>(server, socket->GetLocalEndpoint());
        protocol::sdp::IceCredentials credentials;
        credentials.username = "alice";
        credentials.password = "wonderland";
        auto connection = std::make_shared<TurnConnection>(credentials, socket->GetSocketId(), pair, disposables);
        // The realm here and the nonce below are values a server would normally supply in its
        // challenge; they are filled in by hand because no server takes part.
        connection->SetRealm("tavrin.test");
        auto allocation =
            std::make_shared<TurnAllocation>(connection, parsing::ProtocolType::kUdp, futures, disposables);
        allocation->SetNonce("nonce");
        // Port 49152 is repeated in the relayed socket's address pair below; the two must change
        // together.
        allocation->SetRelayedAddress(std::make_shared<parsing::TurnXorRelayedAddressAttribute>(Loopback(49152)));
        allocation->SetState(TurnRequestState::Granted);
        auto permission = std::make_shared<TurnPermission>(allocation, Loopback(6000), disposables);
        permission->SetState(TurnRequestState::Granted);
        // Registered from the outside in: the allocation was built on the connection and the
        // permission on the allocation. The disposables go into a member array so that they last
        // as long as the Relay.
        connections->TryRegisterTurnConnection(connection, &registrations[0]);
        allocations->TryRegisterTurnAllocation(allocation, &registrations[1]);
        permissions->TryRegisterTurnPermission(permission, &registrations[2]);
        const network::EndpointFactory endpoints;
        // The NullSocket fills both of the first two parameters. The message handler has to exist
        // by now, because its address change event is passed in as well.
        relayed = TurnSocketReaderWriter::CreateTurnSocketReaderWriter(
            socket, socket,
            std::make_shared<network::SenderReceiverSocketAddressPair>(
                endpoints.CreateEndpoint(std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback()),
                                         network::Port(6000), network::ProtocolType::kUdp),
                endpoints.CreateEndpoint(std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback()),
                                         network::Port(49152), network::ProtocolType::kUdp)),
            permission, TurnSendHandlerFactory(buffers, messages, writers, disposables).CreateTurnSendHandler(),
            dataHandler, messageHandler->GetAllocationAddressesChangedEvent(),
            std::make_shared<const network::EndpointFactory>(), disposables);
        // The lambda captures this and adds to a member, so a Relay must stay where it was
        // constructed for as long as the registration lives.
        readRegistration = relayed->RegisterReadEventHandler(
            [this](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
                read += data.GetTotalSize();
                return true;
            });
        // Made once here so that the send loop does not pay for building an address on each
        // datagram.
        peerAddress = std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback());

        // A Data indication from the peer, as the server relays it.
        auto indication =
            messages->CreateStunMessage(parsing::StunMessageClass::kIndication, parsing::StunMessageMethod::kData);
        indication->EmplaceAttribute<parsing::TurnXorPeerAddressAttribute>(Loopback(6000));
        indication->EmplaceAttribute<parsing::TurnDataAttribute>(parsing::TurnDataAttributeContent(Payload(buffers)));
        // A fixed id of 12 bytes. The same encoded message is replayed in every iteration, so all
        // received datagrams carry this one id.
        const parsing::StunTransactionId transactionId{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Encoded once during setup, so the receive loops measure reading and handling but no
        // writing.
        writers->CreateStunMessageWriter()->AddToBuffer(false, indication, transactionId, &dataIndication);
        auto readers = std::make_shared<parsing::StunAttributeReaderFactory>();
        // headerReader is already set at this point, because default member initializers run
        // before the constructor's body.
        messageReader = std::make_shared<parsing::StunMessageReader>(
            headerReader, messages, readers->GetAttributeHeaderReader(), readers, nullptr);
        payload = Payload(buffers);
    }

    // Static, so that the copy reference can make the same payload without building a Relay. The
    // fill goes through fragment 0 alone and relies on that fragment holding all kPayload bytes in
    // one piece.
    static memory::Buffer2 Payload(const std::shared_ptr<memory::BufferFactory>& buffers) {
        memory::Buffer2 payload = buffers->CreateBuffer2(kPayload, kPayload);
        std::memset(payload.GetFragment(0).GetBytes(), 0x5A, kPayload);
        return payload;
    }

    // Works in two steps, the header first and then the message built from it. The result is null
    // when the header is not accepted, and the input is taken as const, so the same bytes can be
    // parsed again in the next iteration.
    std::shared_ptr<parsing::StunMessage> Parse(const memory::Buffer2& bytes) const {
        const memory::Buffer2View<const uint8_t*> view(bytes);
        std::shared_ptr<parsing::StunHeader> header;
        std::shared_ptr<parsing::StunMessage> message;
        if (headerReader->TryRead(view, &header)) {
            messageReader->TryBuildMessageStructure(view, header, &message);
        }
        return message;
    }

    // Initialized before the constructor's body, which needs its endpoint and id. As the first
    // member it is also destroyed last, after the read registration, the relayed socket and the
    // handlers that use it.
    std::shared_ptr<NullSocket> socket = std::make_shared<NullSocket>(5000);
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair;
    std::shared_ptr<TurnDataHandler> dataHandler;
    std::shared_ptr<TurnMessageHandler> messageHandler;
    // Index 0 is the connection, 1 the allocation and 2 the permission. Array elements are
    // destroyed from the last to the first, so the permission's entry goes before those it depends
    // on.
    std::unique_ptr<disposable::IDisposable> registrations[3];
    std::shared_ptr<TurnSocketReaderWriter> relayed;
    std::unique_ptr<disposable::IDisposable> readRegistration;
    std::shared_ptr<network::IpAddress> peerAddress;
    std::shared_ptr<const parsing::StunHeaderReader> headerReader = std::make_shared<parsing::StunHeaderReader>();
    std::shared_ptr<parsing::StunMessageReader> messageReader;
    memory::Buffer2 dataIndication;
    memory::Buffer2 payload;
    // Payload bytes that reached the relayed socket's reader, without the STUN framing. The
    // receive benchmarks compare it with the expected total.
    uint64_t read = 0;
};

// Follows one write from the relayed socket through the send handler into NullSocket::WriteData,
// which ends the path inline.
void BM_TurnSendIndication(benchmark::State& state) {
    Relay relay;
    // Declared after the Relay, so it opens once the setup is done and closes before the teardown.
    // The other benchmarks keep the same order.
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // WriteData consumes its buffer, so each iteration hands it a new shallow copy and
        // relay.payload remains for the next one.
        relay.relayed->WriteData(std::nullopt, relay.peerAddress, network::Port(6000),
                                 relay.payload.CreateShallowCopy(), nullptr);
    }
    benchmark::DoNotOptimize(relay.socket->written);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TurnSendIndication);

void BM_TurnSendReferencePayloadCopy(benchmark::State& state) {
    auto buffers = std::make_shared<memory::BufferFactory>();
    const memory::Buffer2 payload = Relay::Payload(buffers);
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // The buffer has 1200 + 36 = 1236 bytes. The payload lands at offsets 36 to 1235 and the
        // first 36 bytes are left unwritten, so the loop costs one buffer and one memcpy.
        memory::Buffer2 copy = buffers->CreateBuffer2(kPayload + 36, kPayload + 36);
        std::memcpy(copy.GetFragment(0).GetBytes() + 36, payload.GetFragment(0).GetBytes(), kPayload);
        // Marks the buffer's address as used, which keeps the compiler from dropping the copy as
        // dead work.
        benchmark::DoNotOptimize(copy.GetFragment(0).GetBytes());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TurnSendReferencePayloadCopy);

// Each iteration parses the encoded indication anew and passes the message on; the handler finds
// the relayed socket's reader through the shared data handler.
void BM_TurnDataIndication(benchmark::State& state) {
    Relay relay;
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        relay.messageHandler->TryHandleMessage(relay.Parse(relay.dataIndication), relay.socket, relay.pair);
    }
    // Since delivery is inline, the total is complete when the loop ends: 1000 iterations must
    // give 1,200,000 bytes. A lost or repeated datagram breaks the equality, and the run reports
    // an error instead of a time for work that was not done.
    if (relay.read != kPayload * state.iterations()) {
        state.SkipWithError("datagrams did not reach the reader");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TurnDataIndication);

// The way the TURN transport socket's read handler takes a datagram: in place when it is a plain Data
// indication, else parsed and handed over as above.
void BM_TurnDataIndicationInPlace(benchmark::State& state) {
    Relay relay;
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // A false result means the datagram was not taken in place, and it then goes the parsed
        // way, so it is still delivered once. The byte check below holds for either path and does
        // not tell which one ran.
        if (!relay.messageHandler->TryHandleDataIndication(relay.dataIndication, relay.socket, relay.pair)) {
            relay.messageHandler->TryHandleMessage(relay.Parse(relay.dataIndication), relay.socket, relay.pair);
        }
    }
    if (relay.read != kPayload * state.iterations()) {
        state.SkipWithError("datagrams did not reach the reader");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TurnDataIndicationInPlace);

// Parses the same bytes with the same readers as BM_TurnDataIndication but hands the message to
// nobody, so the difference between the two times is the cost of handling and delivery.
void BM_TurnDataReferenceParseOnly(benchmark::State& state) {
    Relay relay;
    const tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(relay.Parse(relay.dataIndication));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TurnDataReferenceParseOnly);

}  // namespace
