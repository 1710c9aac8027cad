// Received bytes on a TURN transport socket whose allocation and permission are granted and whose
// Refresh and CreatePermission are outstanding: read as one datagram and routed by the TURN message
// handler. When the first byte is odd, the transaction id is made that of an outstanding request, so
// that responses reach the transactions' checks.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimer.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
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
#include "Stun/TurnCreatePermissionHandler.h"
#include "Stun/TurnCreatePermissionHandlerFactory.h"
#include "Stun/TurnDataHandlerFactory.h"
#include "Stun/TurnDataIndicationReader.h"
#include "Stun/TurnMessageHandler.h"
#include "Stun/TurnPermission.h"
#include "Stun/TurnPermissionFactory.h"
#include "Stun/TurnPermissionManager.h"
#include "Stun/TurnRefreshHandler.h"
#include "Stun/TurnRefreshHandlerFactory.h"
#include "Stun/TurnTransaction.h"

#include <boost/asio/ip/udp.hpp>
#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::stun;

// Takes every write; runs dispatched work inline.
class NullSocket : public network::ISocketReaderWriter {
public:
    // Loopback port 5000 serves as the local endpoint and as the socket id's port. Client uses
    // this endpoint as the receiving side of its address pair.
    NullSocket()
        : endpoint_(std::make_shared<network::Endpoint>(
              boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 5000))),
          socketId_(network::ProtocolType::kUdp, network::Port(5000)) {}
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return endpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    // The bytes are dropped and the completion handler is not called. Requests sent by
    // Client::Reset() therefore go nowhere, and the answer can come only from the fuzz input.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&&,
                   WriteHandlerType&&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    // Nothing is ever read from this socket: the fuzzer gives the received bytes to the message
    // handler directly, so the listener is not kept.
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType&) override {
        return nullptr;
    }
    // Runs the work before returning, so whatever a handler dispatches to the socket is done
    // within the same run.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void Print(std::ostream* stream) const override { *stream << "NullSocket"; }

private:
    const std::shared_ptr<network::IEndpoint> endpoint_;
    const network::SocketId socketId_;
};

// Timers that never fire.
class NullTimer : public environment::ITimer {
public:
    // Start() and Stop() change nothing but this flag, which lets IsStopped() answer in keeping
    // with the calls made.
    void Stop() override { stopped_ = true; }
    void Start() override { stopped_ = false; }
    void Restart() override {}
    void SetRepeatInterval(const std::chrono::microseconds&) override {}
    void SetInitialTimeout(const std::chrono::microseconds&) override {}
    // The timeout handler is discarded, so no retransmission or expiry can end an outstanding
    // request, and a run does not depend on how long it takes.
    void RegisterTimeoutHandler(const TimeoutHandlerType&) override {}
    void RegisterErrorHandler(const ErrorHandlerType&) override {}
    void RegisterStoppedHandler(const StoppedHandlerType&) override {}
    bool IsStopped() const override { return stopped_; }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::shared_ptr<ITimer> Unwrap() override { return nullptr; }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "NullTimer"; }

private:
    // A timer counts as stopped until its first Start().
    bool stopped_ = true;
};

// Ignores the requested intervals and returns a new timer for each call, so the stopped state of
// one request's timer is not shared with another's.
class NullTimerFactory : public network::ITimerFactory {
public:
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds&, const std::chrono::microseconds&,
                                                     const char*) override {
        return std::make_shared<NullTimer>();
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds&, const char*) override {
        return std::make_shared<NullTimer>();
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "NullTimerFactory"; }
};

parsing::StunMappedAddress Loopback(uint16_t port) {
    parsing::StunMappedAddress address;
    address.port = port;
    address.address.ipV4 = 0x7F000001;
    return address;
}

// The constructor builds what all runs share, and Reset() builds the connection, allocation and
// permission again for each input. The members with initializers, such as socket and messages, are
// ready before the constructor's body uses them.
struct Client {
    Client() {
        // Malformed input is reported on every run; the reports are not what is fuzzed.
        boost::log::core::get()->set_logging_enabled(false);
        // The factory is a static of the process, so it is set only when nothing has set it
        // before.
        if (parsing::StunUtilities::ipAddressFactory_ == nullptr) {
            parsing::StunUtilities::ipAddressFactory_ = std::make_shared<network::IpAddressFactory>();
        }
        auto disposables = std::make_shared<const disposable::DisposableFactory>();
        auto events = std::make_shared<const event::EventHandlerFactory>(disposables);
        futures = std::make_shared<threading::FutureFactory>(disposables, events,
                                                             std::make_shared<environment::TimeProvider>());
        auto buffers = std::make_shared<memory::BufferFactory>();
        auto attributes = std::make_shared<const parsing::StunAttributeFactory>();
        auto writers = std::make_shared<const parsing::StunMessageWriterFactory>(
            buffers, attributes, std::make_shared<const parsing::StunAttributeWriterFactory>(buffers));
        auto timers = std::make_shared<NullTimerFactory>();
        // These three managers are also passed to the message handler below. That is how it can
        // find the objects that Reset() registers.
        connections = std::make_shared<TurnConnectionManager>(disposables, events);
        allocations = std::make_shared<TurnAllocationManager>(disposables, events);
        permissions = std::make_shared<TurnPermissionManager>(disposables, events);
        // The same handler object sends the Refresh in Reset() and is given to the message handler
        // for the responses; the CreatePermission handler is shared in the same way.
        refreshHandler = TurnRefreshHandlerFactory(buffers, messages, writers, timers, events, disposables)
                             .CreateTurnRefreshHandler();
        createPermissionHandler = TurnCreatePermissionHandlerFactory(buffers, messages, writers, timers, disposables)
                                      .CreateTurnCreatePermissionHandler();
        messageHandler = std::make_shared<TurnMessageHandler>(
            TurnAllocateHandlerFactory(buffers, messages, writers, timers, disposables).CreateTurnAllocateHandler(),
            refreshHandler, createPermissionHandler, TurnDataHandlerFactory(events).CreateTurnDataHandler(),
            std::make_shared<const TurnConnectionFactory>(disposables), connections,
            std::make_shared<const TurnAllocationFactory>(futures, disposables), allocations,
            std::make_shared<const TurnPermissionFactory>(disposables), permissions, disposables, events,
            std::make_shared<logging::Logger>("TURN", boost::none, false));
        const auto server = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 3478));
        // The server, at the usual STUN and TURN port 3478, is the sender and our socket the
        // receiver. The connection is made with this pair and the input arrives with it, so the
        // bytes appear to come from that connection's server.
        pair = std::make_shared<network::SenderReceiverSocketAddressPair>(server, socket->GetLocalEndpoint());
        auto readers = std::make_shared<parsing::StunAttributeReaderFactory>();
        messageReader = std::make_shared<parsing::StunMessageReader>(
            headerReader, messages, readers->GetAttributeHeaderReader(), readers, nullptr);
        disposablesFactory = disposables;
    }

    // A granted allocation with a granted permission, its Refresh and CreatePermission outstanding.
    void Reset() {
        // Must come first: each run registers a connection with the same credentials, socket and
        // pair, so the previous run's entries have to leave the managers before the new ones go
        // in. The list is then filled again, so it has to accept entries after Dispose().
        registrations.Dispose();
        protocol::sdp::IceCredentials credentials;
        credentials.username = "alice";
        credentials.password = "wonderland";
        auto connection =
            std::make_shared<TurnConnection>(credentials, socket->GetSocketId(), pair, disposablesFactory);
        // Username, realm and password are the same in each run, so the long-term credential key
        // derived from them is too.
        connection->SetRealm("tavrin.test");
        allocation =
            std::make_shared<TurnAllocation>(connection, parsing::ProtocolType::kUdp, futures, disposablesFactory);
        // The nonce, relayed address and state are set by hand, in place of the Allocate exchange
        // that would otherwise have to supply them. Port 49152 is the lowest of the dynamic port
        // range.
        allocation->SetNonce("nonce");
        allocation->SetRelayedAddress(std::make_shared<parsing::TurnXorRelayedAddressAttribute>(Loopback(49152)));
        allocation->SetState(TurnRequestState::Granted);
        permission = std::make_shared<TurnPermission>(allocation, Loopback(6000), disposablesFactory);
        // One variable serves three registrations: moving it into the list leaves it null for the
        // next call. The order follows the dependencies, connection, then allocation, then
        // permission.
        std::unique_ptr<disposable::IDisposable> registration;
        connections->TryRegisterTurnConnection(connection, &registration);
        registrations.AddDisposable(std::move(registration));
        allocations->TryRegisterTurnAllocation(allocation, &registration);
        registrations.AddDisposable(std::move(registration));
        permissions->TryRegisterTurnPermission(permission, &registration);
        registrations.AddDisposable(std::move(registration));
        // Sent last, when the allocation has its nonce and all three objects are registered. These
        // two calls create the transactions whose ids the fuzzer copies into the input.
        refreshHandler->SendRefreshRequest(allocation, socket);
        createPermissionHandler->SendCreatePermissionRequest(permission, socket);
    }

    std::shared_ptr<NullSocket> socket = std::make_shared<NullSocket>();
    std::shared_ptr<parsing::StunMessageFactory> messages = std::make_shared<parsing::StunMessageFactory>();
    std::shared_ptr<threading::FutureFactory> futures;
    std::shared_ptr<const disposable::DisposableFactory> disposablesFactory;
    std::shared_ptr<TurnConnectionManager> connections;
    std::shared_ptr<TurnAllocationManager> allocations;
    std::shared_ptr<TurnPermissionManager> permissions;
    std::shared_ptr<TurnRefreshHandler> refreshHandler;
    std::shared_ptr<TurnCreatePermissionHandler> createPermissionHandler;
    std::shared_ptr<TurnMessageHandler> messageHandler;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair;
    std::shared_ptr<const parsing::StunHeaderReader> headerReader = std::make_shared<parsing::StunHeaderReader>();
    std::shared_ptr<parsing::StunMessageReader> messageReader;
    // Declared after the managers, so it is destroyed before them and its entries do not outlive
    // what they are registered with.
    disposable::DisposableList registrations;
    std::shared_ptr<TurnAllocation> allocation;
    std::shared_ptr<TurnPermission> permission;
};

// Compares content and not layout: the two buffers may split the same bytes into different
// fragments, so both are first copied into flat vectors.
bool SameBytes(const memory::Buffer2& a, const memory::Buffer2& b) {
    // Different sizes settle the answer without copying; two empty buffers count as equal.
    if (a.GetTotalSize() != b.GetTotalSize()) {
        return false;
    }
    std::vector<uint8_t> left(a.GetTotalSize());
    std::vector<uint8_t> right(b.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(a), left.data(), 0, left.size());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(b), right.data(), 0, right.size());
    return left == right;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once, on the first input, because the factories and handlers can be reused; Reset()
    // renews the state that an input may change.
    static Client client;
    // A STUN header takes 20 bytes: type 2, length 2, magic cookie 4 and transaction id 12.
    // Anything shorter is not worth a Reset(), and the id copied below would not fit.
    if (size < 20) {
        return 0;
    }
    client.Reset();
    // Works on a copy because the bytes may be changed below, and libFuzzer does not allow its
    // input to be modified.
    std::shared_ptr<uint8_t> block(new uint8_t[size + 1], std::default_delete<uint8_t[]>());
    std::memcpy(block.get(), data, size);
    // Success and error responses to these requests have an odd first byte. Type 0x0108, a
    // CreatePermission success, has 8 in the low four bits and takes the permission's id; 0x0104,
    // a Refresh success, takes the allocation's.
    if ((data[0] & 1) != 0) {
        // The method in the type's low bits: CreatePermission (8) or else Refresh.
        const auto& transaction =
            (data[1] & 0x0F) == 0x08 ? client.permission->Transaction() : client.allocation->RefreshTransaction();
        // Without an outstanding transaction the input keeps its own id.
        if (transaction != nullptr) {
            // The id follows type, length and cookie, so it fills bytes 8 to 19, which the size
            // check above guarantees to exist.
            std::memcpy(block.get() + 8, transaction->GetTransactionId().data(), 12);
        }
        // The two highest bits of a STUN message are zero, so clearing them keeps the input a
        // possible STUN message: 0xC1 becomes 0x01.
        block.get()[0] &= 0x3F;
    }
    // Shares ownership of the block and is declared before the view and the message, so the bytes
    // outlive both.
    const memory::Buffer2 bytes(memory::BufferFragment(block, size, size, 0));
    const memory::Buffer2View<const uint8_t*> view(bytes);
    std::shared_ptr<parsing::StunHeader> header;
    std::shared_ptr<parsing::StunMessage> message;
    // The structure is built only from a header that was read. When parsed is false, message must
    // not be used, which the checks below respect.
    const bool parsed = client.headerReader->TryRead(view, &header) &&
                        client.messageReader->TryBuildMessageStructure(view, header, &message);
    // What the in-place reader takes, the full reader reads the same.
    parsing::StunMappedAddress peer;
    memory::Buffer2 inPlace;
    // The check goes one way: when the in-place reader accepts the bytes, the full reader must
    // have parsed them and found the same peer and data. When it refuses them, nothing is
    // compared.
    if (TurnDataIndicationReader::TryRead(bytes, &peer, &inPlace)) {
        std::shared_ptr<parsing::IStunAttribute> attribute;
        // parsed is tested first because message may still be null without it.
        if (!parsed || !message->TryGetAttribute(parsing::StunAttributeType::kXorPeerAddress, &attribute)) {
            __builtin_trap();
        }
        // The attribute was found by its type code; the cast confirms that the object also has the
        // class that belongs to that code.
        const auto typed = std::dynamic_pointer_cast<parsing::TurnXorPeerAddressAttribute>(attribute);
        if (typed == nullptr) {
            __builtin_trap();
        }
        const auto& address = typed->GetMappedAddress();
        // The address is a union, so only the bytes that the family uses are compared; those
        // beyond them carry no meaning.
        const size_t addressSize = parsing::IpAddressUnion::GetSize(address.family);
        // The order matters: the memcmp is reached only when both families are equal, so the size
        // suits both addresses. The last condition then reuses attribute for the data, while typed
        // still holds the peer address attribute that address refers to.
        if (address.family != peer.family || address.port != peer.port ||
            std::memcmp(&address.address, &peer.address, addressSize) != 0 ||
            !message->TryGetAttribute(parsing::StunAttributeType::kData, &attribute)) {
            __builtin_trap();
        }
        const auto dataAttribute = std::dynamic_pointer_cast<parsing::TurnDataAttribute>(attribute);
        // The full reader's content and the in-place slice may be fragmented differently, hence
        // SameBytes().
        if (dataAttribute == nullptr || !SameBytes(dataAttribute->GetContent().buffer2, inPlace)) {
            __builtin_trap();
        }
    }
    // The fast path for data indications goes first. The general handler runs only if that path
    // declines the bytes and the full reader parsed them, so no input is handled by both, and a
    // message is passed on only when it was built.
    if (!client.messageHandler->TryHandleDataIndication(bytes, client.socket, client.pair) && parsed) {
        client.messageHandler->TryHandleMessage(message, client.socket, client.pair);
    }
    return 0;
}
