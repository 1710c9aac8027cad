// The read path of a shared UDP port, per datagram, on one thread: classification alone; the whole
// path a datagram of a bound pair takes after the socket read it (proxy -> demultiplexer -> the
// connection's decorator -> its message handler -> the hop towards the socket's dispatcher, drained
// every kBurst datagrams as the dispatcher would) with 1, 16 and 256 connections bound on the port,
// datagrams arriving from their senders in turn. References in the same run: a bare switch over the
// first byte handing the datagram to the same sink, and the same switch behind the socket's read
// listener (the path without any shared-port layer). Allocations per datagram are counted.
#include "SharedSocketProxy.h"
#include "StunUsernameToSharedSocketDecorator.h"
#include "WebrtcUdpSocketMessageHandler.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/SharedSocketDecorator.h"
#include "Common/Network/SharedSocketDecoratorFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunMessageWriterFactory.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunServerManager.h"
#include "Webrtc/PacketIdentifier.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/log/core/core.hpp>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin;

constexpr size_t kPacketSize = 1200;
constexpr size_t kBurst = 32;

std::shared_ptr<network::IEndpoint> Endpoint(const char* address, uint16_t port) {
    return std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::make_address(address), port));
}

// The datagram bytes, shared by every datagram handed in: making one costs no allocation.
struct Datagram {
    explicit Datagram(const std::vector<uint8_t>& bytes)
        : block(new uint8_t[kPacketSize], std::default_delete<uint8_t[]>()), size(bytes.size()) {
        std::memcpy(block.get(), bytes.data(), bytes.size());
    }
    memory::Buffer2 Make() const { return memory::Buffer2(memory::BufferFragment(block, kPacketSize, size, 0)); }
    std::shared_ptr<uint8_t> block;
    size_t size;
};

std::vector<uint8_t> RtpBytes() {
    std::vector<uint8_t> bytes(kPacketSize, 0x55);
    bytes[0] = 0x80;
    bytes[1] = 0x60;
    return bytes;
}

class CountingSink : public network::ISocketMessageHandler,
                     public protocol::dtls::IDtlsMessageHandlerManager,
                     public webrtc::IRtpMessageHandlerManager,
                     public webrtc::IRtcpMessageHandlerManager {
public:
    bool TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        ++count;
        return true;
    }
    void Initialize(bool, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&) override {}
    bool TryHandleMessage(const memory::Buffer2View<const uint8_t*>&,
                          const std::shared_ptr<network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        ++count;
        return true;
    }
    void CloseResponseMonitors() override {}
    void HandleMessage(const memory::Buffer2View<uint8_t*>&, const std::shared_ptr<network::ISocketReaderWriter>&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        ++count;
    }
    void HandleMessage(const memory::Buffer2View<const uint8_t*>&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        ++count;
    }
    uint64_t count = 0;
};

// The socket's dispatcher: queued work runs when the benchmark drains it.
class QueueDispatcher : public threading::IDispatcher {
public:
    void Print(std::ostream* stream) const override { *stream << "QueueDispatcher"; }
    void Dispatch(std::function<void()>&& work, const char*) override { queue_.push_back(std::move(work)); }
    void Post(std::function<void()>&& work, const char*) override { queue_.push_back(std::move(work)); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void RunAll() {
        while (!queue_.empty()) {
            queue_.front()();
            queue_.pop_front();
        }
    }

private:
    std::deque<std::function<void()>> queue_;
};

// The real socket under the proxy: the benchmark raises its reads.
class BenchSocket : public network::ISocket, public std::enable_shared_from_this<BenchSocket> {
public:
    void Print(std::ostream* stream) const override { *stream << "BenchSocket"; }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return local; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&&,
                   WriteHandlerType&&) override {}
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>&, network::Port, std::vector<memory::Buffer2>&&,
                           WriteMultipleHandlerType&&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override {
        listener_ = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    void StartReading() override {}
    void StopReading(const StopReadingHandlerType&) override {}
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    void Read(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        listener_(self_, std::move(data), pair);
    }
    void Bind() { self_ = shared_from_this(); }
    void Unbind() { self_.reset(); }

    std::shared_ptr<network::IEndpoint> local = Endpoint("192.0.2.100", 5000);

private:
    network::SocketId socketId_{network::ProtocolType::kUdp, network::Port(5000)};
    ReadListenerType listener_;
    std::shared_ptr<network::ISocketReaderWriter> self_;
};

class AllowAll : public network::IIpAddressFilter {
public:
    bool IsIpAddressAllowed(const std::shared_ptr<network::IpAddress>&) const override { return true; }
};

// N connections bound on one shared port, each through an authenticated binding request from its
// own sender.
struct SharedPort {
    explicit SharedPort(size_t connections) {
        boost::log::core::get()->set_logging_enabled(false);
        if (protocol::stun::parsing::StunUtilities::ipAddressFactory_ == nullptr) {
            protocol::stun::parsing::StunUtilities::ipAddressFactory_ = std::make_shared<network::IpAddressFactory>();
        }
        using namespace protocol::stun;
        const auto headerReader = std::make_shared<const parsing::StunHeaderReader>();
        const auto messageFactory = std::make_shared<parsing::StunMessageFactory>();
        const auto bufferFactory = std::make_shared<memory::BufferFactory>();
        const auto readerFactory = std::make_shared<const parsing::StunBufferedMessageReaderFactory>(
            headerReader,
            std::make_shared<parsing::StunMessageReaderFactory>(
                headerReader, messageFactory, std::make_shared<parsing::StunAttributeReaderFactory>()),
            bufferFactory, parsing::StunTransportFraming::kDatagram);
        const auto writer =
            parsing::StunMessageWriterFactory(bufferFactory, std::make_shared<parsing::StunAttributeFactory>(),
                                              std::make_shared<parsing::StunAttributeWriterFactory>(bufferFactory))
                .CreateStunMessageWriter();
        demultiplexer = std::make_shared<webrtc::StunUsernameToSharedSocketDecorator>(
            std::make_shared<StunBufferedMessageReaderManager>(readerFactory, logger), disposables, clock, logger);
        socket->Bind();
        proxy = webrtc::SharedSocketProxy::CreateSharedSocketProxy(
            socket, nullptr, demultiplexer,
            std::make_shared<const network::SharedSocketDecoratorFactory>(disposables, futures, events, logger),
            futures, events, threads, logger);
        for (size_t i = 0; i < connections; ++i) {
            const std::string ufrag = "Ufrag" + std::string(11 - std::to_string(i).size(), '0') + std::to_string(i);
            const std::string password = "BenchPassword" + std::to_string(i);
            auto decorator = proxy->CreateSharedSocketDecorator();
            auto handler = std::make_shared<webrtc::WebrtcUdpSocketMessageHandler>(threadsafe, filter, sink, sink, sink,
                                                                                   sink, clock, logger);
            auto passwords =
                StunPasswordManagerFactory(events, disposables).CreateStunPasswordManager(StunLocalRemoteType::kLocal);
            registrations.push_back(passwords->AddPassword(ufrag, password));
            registrations.push_back(demultiplexer->AddStunUsername(
                ufrag,
                std::make_shared<StunConnectionManager>(
                    decorator->GetSocketId(), std::make_shared<StunConnectionCollection>(events), disposables, events),
                std::make_shared<StunConnectionCandidateManager>(events, disposables),
                std::make_shared<StunServerManager>(events, disposables, logger), passwords));
            registrations.push_back(demultiplexer->AddSocket(ufrag, decorator));
            const std::weak_ptr<webrtc::WebrtcUdpSocketMessageHandler> weak = handler;
            registrations.push_back(decorator->RegisterReadEventHandler(
                [weak](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                    const auto target = weak.lock();
                    return target != nullptr && (target->TryHandleRead(reader, std::move(data), pair), true);
                }));
            pairs.push_back(std::make_shared<network::SenderReceiverSocketAddressPair>(
                Endpoint("198.51.100.1", static_cast<uint16_t>(20000 + i)), socket->local));
            const auto request = messageFactory->CreateStunMessage(parsing::StunMessageClass::kRequest,
                                                                   parsing::StunMessageMethod::kBinding);
            request->AddAttribute(std::make_shared<parsing::StunUsernameAttribute>(ufrag + ":remote"));
            request->SetPassword(password);
            memory::Buffer2 bytes;
            writer->AddToBuffer(true, request, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, &bytes);
            socket->Read(std::move(bytes), pairs.back());
            decorators.push_back(decorator);
            handlers.push_back(handler);
            passwordManagers.push_back(passwords);
        }
    }
    ~SharedPort() { socket->Unbind(); }

    std::shared_ptr<const disposable::DisposableFactory> disposables =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> events =
        std::make_shared<event::EventHandlerFactory>(disposables);
    std::shared_ptr<environment::TimeProvider> clock = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<threading::FutureFactory> futures =
        std::make_shared<threading::FutureFactory>(disposables, events, clock);
    std::shared_ptr<threading::ThreadFactory> threads =
        std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    std::shared_ptr<QueueDispatcher> dispatcher = std::make_shared<QueueDispatcher>();
    std::shared_ptr<threading::ThreadsafeDispatcher> threadsafe =
        std::make_shared<threading::ThreadsafeDispatcher>(dispatcher);
    std::shared_ptr<CountingSink> sink = std::make_shared<CountingSink>();
    std::shared_ptr<network::IIpAddressFilter> filter = std::make_shared<AllowAll>();
    std::shared_ptr<BenchSocket> socket = std::make_shared<BenchSocket>();
    std::shared_ptr<webrtc::StunUsernameToSharedSocketDecorator> demultiplexer;
    std::shared_ptr<webrtc::SharedSocketProxy> proxy;
    std::vector<std::shared_ptr<network::SharedSocketDecorator>> decorators;
    std::vector<std::shared_ptr<webrtc::WebrtcUdpSocketMessageHandler>> handlers;
    std::vector<std::shared_ptr<protocol::stun::StunPasswordManager>> passwordManagers;
    std::vector<std::shared_ptr<network::SenderReceiverSocketAddressPair>> pairs;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// Reference: a switch over the first byte handing the datagram to the sink.
void BM_BareFirstByteSwitch(benchmark::State& state) {
    const Datagram datagram(RtpBytes());
    CountingSink sink;
    network::ISocketMessageHandler& handler = sink;
    const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(Endpoint("198.51.100.1", 20000),
                                                                                 Endpoint("192.0.2.100", 5000));
    const std::shared_ptr<network::ISocketReaderWriter> none;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        memory::Buffer2 data = datagram.Make();
        const uint8_t first = data.GetFragment(0).GetBytes()[0];
        switch (first >> 6) {
            case 2:
                handler.TryHandleRead(none, std::move(data), pair);
                break;
            default:
                benchmark::DoNotOptimize(first);
        }
    }
    benchmark::DoNotOptimize(sink.count);
}
BENCHMARK(BM_BareFirstByteSwitch);

// Reference: the same switch behind a socket read listener (std::function), as a socket without the
// shared-port layers delivers a datagram.
void BM_BareListenerSwitch(benchmark::State& state) {
    const Datagram datagram(RtpBytes());
    CountingSink sink;
    const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(Endpoint("198.51.100.1", 20000),
                                                                                 Endpoint("192.0.2.100", 5000));
    const network::ISocketReaderWriter::ReadListenerType listener =
        [&sink](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& data,
                const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) {
            if ((data.GetFragment(0).GetBytes()[0] >> 6) == 2) {
                sink.TryHandleRead(reader, std::move(data), addresses);
            }
            return true;
        };
    const std::shared_ptr<network::ISocketReaderWriter> none;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        listener(none, datagram.Make(), pair);
    }
    benchmark::DoNotOptimize(sink.count);
}
BENCHMARK(BM_BareListenerSwitch);

void BM_Classify(benchmark::State& state) {
    const Datagram datagram(RtpBytes());
    const memory::Buffer2 data = datagram.Make();
    const memory::Buffer2View<const uint8_t*> view(data);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(webrtc::PacketIdentifier::GetProtocolType(view));
    }
}
BENCHMARK(BM_Classify);

// Proxy -> demultiplexer -> decorator -> message handler -> hop, then the dispatcher's drain.
void BM_SharedPortRtp(benchmark::State& state) {
    SharedPort port(static_cast<size_t>(state.range(0)));
    const Datagram datagram(RtpBytes());
    size_t next = 0;
    size_t inBurst = 0;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        port.socket->Read(datagram.Make(), port.pairs[next]);
        next = next + 1 == port.pairs.size() ? 0 : next + 1;
        if (++inBurst == kBurst) {
            port.dispatcher->RunAll();
            inBurst = 0;
        }
    }
    port.dispatcher->RunAll();
    state.counters["connections"] = static_cast<double>(state.range(0));
    benchmark::DoNotOptimize(port.sink->count);
}
BENCHMARK(BM_SharedPortRtp)->Arg(1)->Arg(16)->Arg(256);

}  // namespace
