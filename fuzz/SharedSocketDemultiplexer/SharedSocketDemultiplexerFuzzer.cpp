// Datagrams from a few senders to one shared UDP port: each goes through the demultiplexer, which
// binds pairs only through authenticated STUN, and then through the bound connection's message
// handler, which classifies it by its first bytes. Input: records of one sender byte, a 16-bit
// big-endian length and that many datagram bytes.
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
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageFactory.h"
#include "Protocol/Stun/Parsing/StunMessageReaderFactory.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Protocol/Stun/StunServerManager.h"

#include <boost/log/core/core.hpp>

#include <boost/asio/ip/udp.hpp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin;

// The one real socket: the proxy's reader; its own dispatcher runs work at once.
class InputSocket : public network::ISocket, public std::enable_shared_from_this<InputSocket> {
public:
    InputSocket()
        : endpoint_(std::make_shared<network::Endpoint>(
              boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("192.0.2.100"), 5000))),
          socketId_(network::ProtocolType::kUdp, network::Port(5000)) {}
    void Print(std::ostream* stream) const override { *stream << "InputSocket"; }
    // Runs the work before returning, in agreement with RunningInThisThread() being true. Post()
    // does the same, so posted work runs nested inside its caller rather than after it.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return endpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    // Drops the bytes and never calls the completion handler, so an answer written to this socket
    // ends here and nothing may wait for its completion.
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&&,
                   WriteHandlerType&&) override {}
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>&, network::Port, std::vector<memory::Buffer2>&&,
                           WriteMultipleHandlerType&&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    // Holds a single listener, and a later registration replaces it. The returned disposable has
    // no link to listener_, so disposing it leaves the listener in place.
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
    void Read(memory::Buffer2&& data, uint16_t remotePort) {
        const auto pair = std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("192.0.2.1"), remotePort)),
            endpoint_);
        // shared_from_this() requires that a shared_ptr already owns the socket, so create it with
        // make_shared and not on the stack.
        listener_(shared_from_this(), std::move(data), pair);
    }

private:
    std::shared_ptr<network::IEndpoint> endpoint_;
    network::SocketId socketId_;
    ReadListenerType listener_;
};

// Holds the work given to it until RunAll(), so the fuzzer decides when deferred work runs and
// everything stays on one thread.
class QueueDispatcher : public threading::IDispatcher {
public:
    void Print(std::ostream* stream) const override { *stream << "QueueDispatcher"; }
    void Dispatch(std::function<void()>&& work, const char*) override { queue.push_back(std::move(work)); }
    void Post(std::function<void()>&& work, const char*) override { queue.push_back(std::move(work)); }
    // Stays false even while RunAll() is running work, so a caller that asks is told to dispatch
    // and its work joins the queue instead of running nested.
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    // Runs work in the order it was queued, including work that is added while it runs, and
    // returns once the queue is empty.
    void RunAll() {
        while (!queue.empty()) {
            // Taken out and removed before it runs, so the work can add to the queue, or even call
            // RunAll() again, without being run twice.
            auto work = std::move(queue.front());
            queue.pop_front();
            work();
        }
    }
    std::deque<std::function<void()>> queue;
};

// Lets every sender through, so that no input is stopped by its address before its bytes are
// classified.
class AllowAll : public network::IIpAddressFilter {
public:
    bool IsIpAddressAllowed(const std::shared_ptr<network::IpAddress>&) const override { return true; }
};

// Touches every byte it is given, so that a read past a datagram is caught.
class Sink : public network::ISocketMessageHandler,
             public protocol::dtls::IDtlsMessageHandlerManager,
             public webrtc::IRtpMessageHandlerManager,
             public webrtc::IRtcpMessageHandlerManager {
public:
    // Reports the data as taken, as does TryHandleMessage(), so the caller sees a handler that
    // accepts whatever reaches it.
    bool TryHandleRead(const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        Touch(memory::Buffer2View<const uint8_t*>(data));
        return true;
    }
    void Initialize(bool, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&) override {}
    bool TryHandleMessage(const memory::Buffer2View<const uint8_t*>& message,
                          const std::shared_ptr<network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        Touch(message);
        return true;
    }
    void CloseResponseMonitors() override {}
    // This overload gets mutable bytes and the next one const bytes; the view is converted so that
    // one Touch() serves both.
    void HandleMessage(const memory::Buffer2View<uint8_t*>& packet,
                       const std::shared_ptr<network::ISocketReaderWriter>&,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        Touch(memory::Buffer2View<const uint8_t*>(packet));
    }
    void HandleMessage(const memory::Buffer2View<const uint8_t*>& packet,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        Touch(packet);
    }
    // Gives each byte read in Touch() a use. The value itself is not compared with anything, and
    // being unsigned it may wrap.
    uint64_t sum = 0;

private:
    // Walks the view fragment by fragment. A view without bytes starts with a fragment of size 0,
    // which ends the loop before any read.
    void Touch(const memory::Buffer2View<const uint8_t*>& view) {
        for (auto it = view.GetFragmentIterator(); it.GetFragmentInfo().size != 0;) {
            const auto info = it.GetFragmentInfo();
            for (uint64_t i = 0; i < info.size; ++i) {
                sum += info.data[i];
            }
            // GetNext() is called only after HasNext() has said yes, so the iterator is not moved
            // past the last fragment.
            if (!it.HasNext()) {
                break;
            }
            it = it.GetNext();
        }
    }
};

// One connection on the shared port: the ufrag and password that the seed requests are keyed with.
struct Connection {
    std::shared_ptr<network::SharedSocketDecorator> decorator;
    // This is the owning reference: the read callback registered on the decorator holds the
    // handler weakly, so the handler lives as long as this struct does.
    std::shared_ptr<webrtc::WebrtcUdpSocketMessageHandler> handler;
    std::shared_ptr<protocol::stun::StunPasswordManager> passwords;
    // Declared last and therefore destroyed first, while the decorator, handler and passwords that
    // the registrations refer to still exist.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// Puts each datagram in a heap block of exactly its own size, so a read past its end leaves the
// allocation, where a memory checker such as AddressSanitizer can see it. An empty datagram
// becomes an empty buffer with no block.
memory::Buffer2 Copy(const uint8_t* data, size_t size) {
    if (size == 0) {
        return memory::Buffer2();
    }
    // The array deleter is required: a shared_ptr<uint8_t> would otherwise release the block with
    // delete, which is undefined for memory from new[].
    std::shared_ptr<uint8_t> block(new uint8_t[size], std::default_delete<uint8_t[]>());
    std::memcpy(block.get(), data, size);
    return memory::Buffer2(memory::BufferFragment(block, size, size, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace protocol::stun;
    // Runs once per process, before any STUN bytes are read. The address factory is a static
    // shared by the whole process, so one that is already set is kept.
    static const bool quiet = [] {
        boost::log::core::get()->set_logging_enabled(false);
        if (parsing::StunUtilities::ipAddressFactory_ == nullptr) {
            parsing::StunUtilities::ipAddressFactory_ = std::make_shared<network::IpAddressFactory>();
        }
        return true;
    }();
    (void)quiet;
    // From here on the objects are built anew for each input, so a pair bound by one input is
    // unknown to the next and a finding can be repeated from its input alone.
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto events = std::make_shared<const event::EventHandlerFactory>(disposables);
    const auto clock = std::make_shared<environment::TimeProvider>();
    const auto futures = std::make_shared<threading::FutureFactory>(disposables, events, clock);
    const auto threads = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
    const auto logger = std::make_shared<logging::Logger>("Fuzz", boost::none, false);
    const auto headerReader = std::make_shared<const parsing::StunHeaderReader>();
    const auto readerFactory = std::make_shared<const parsing::StunBufferedMessageReaderFactory>(
        headerReader,
        std::make_shared<parsing::StunMessageReaderFactory>(headerReader,
                                                            std::make_shared<parsing::StunMessageFactory>(),
                                                            std::make_shared<parsing::StunAttributeReaderFactory>()),
        std::make_shared<memory::BufferFactory>(), parsing::StunTransportFraming::kDatagram);
    // The proxy below receives this same object, and the ufrags are registered with it further
    // down. With two different demultiplexers the registrations would not reach the one that the
    // proxy asks.
    const auto demultiplexer = std::make_shared<webrtc::StunUsernameToSharedSocketDecorator>(
        std::make_shared<StunBufferedMessageReaderManager>(readerFactory, logger), disposables, clock, logger);
    const auto socket = std::make_shared<InputSocket>();
    const auto proxy = webrtc::SharedSocketProxy::CreateSharedSocketProxy(
        socket, nullptr, demultiplexer,
        std::make_shared<const network::SharedSocketDecoratorFactory>(disposables, futures, events, logger), futures,
        events, threads, logger);
    // Both connections' handlers share this queue through the thread-safe wrapper, so one RunAll()
    // drains the work of both.
    const auto dispatcher = std::make_shared<QueueDispatcher>();
    const auto threadsafe = std::make_shared<threading::ThreadsafeDispatcher>(dispatcher);
    const auto sink = std::make_shared<Sink>();
    Connection connections[2];
    // Inputs must use these exact values to pass authentication, so changing one makes the stored
    // seeds useless. Each password has 22 characters, the least that ICE allows.
    const char* ufrags[2] = {"AAAAAAAAAAAAAAAA", "BBBBBBBBBBBBBBBB"};
    const char* passwords[2] = {"passwordOfConnectionA1", "passwordOfConnectionB1"};
    for (int i = 0; i < 2; ++i) {
        Connection& c = connections[i];
        c.decorator = proxy->CreateSharedSocketDecorator();
        // The one sink is passed four times, once for each handler interface it implements, so
        // whichever way a datagram is classified its bytes get touched.
        c.handler = std::make_shared<webrtc::WebrtcUdpSocketMessageHandler>(threadsafe, std::make_shared<AllowAll>(),
                                                                            sink, sink, sink, sink, clock, logger);
        // Each connection has a password manager of its own holding one entry, so a request naming
        // one ufrag is not checked against the other connection's password.
        c.passwords =
            StunPasswordManagerFactory(events, disposables).CreateStunPasswordManager(StunLocalRemoteType::kLocal);
        c.registrations.push_back(c.passwords->AddPassword(ufrags[i], passwords[i]));
        // Ties the ufrag to its managers and passwords; AddSocket() below ties the same ufrag to
        // the decorator. Both calls must use the same key to describe one connection.
        c.registrations.push_back(demultiplexer->AddStunUsername(
            ufrags[i],
            std::make_shared<StunConnectionManager>(
                c.decorator->GetSocketId(), std::make_shared<StunConnectionCollection>(events), disposables, events),
            std::make_shared<StunConnectionCandidateManager>(events, disposables),
            std::make_shared<StunServerManager>(events, disposables, logger), c.passwords));
        c.registrations.push_back(demultiplexer->AddSocket(ufrags[i], c.decorator));
        // The callback is stored in the decorator, so a strong reference there would keep the
        // handler alive beyond its Connection.
        const std::weak_ptr<webrtc::WebrtcUdpSocketMessageHandler> weakHandler = c.handler;
        c.registrations.push_back(c.decorator->RegisterReadEventHandler(
            [weakHandler](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&& bytes,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                const auto handler = weakHandler.lock();
                if (handler == nullptr) {
                    return false;
                }
                // The handler's own verdict is dropped: a datagram it refuses still counts as
                // read, and false is returned only when the handler is gone.
                handler->TryHandleRead(reader, std::move(bytes), pair);
                return true;
            }));
    }
    size_t offset = 0;
    // A record needs its whole 3-byte head, so one or two bytes left at the end are ignored. A
    // record of length 0 is valid and still moves the offset by 3, so the loop ends.
    while (offset + 3 <= size) {
        // The low three bits choose one of eight ports, 6000 to 6007: sender byte 0x0A gives 0x02
        // and so port 6002.
        const uint16_t port = static_cast<uint16_t>(6000 + (data[offset] & 0x07));
        // Cut to what is left, so a too large length still yields a datagram: bytes 01 00 announce
        // 256, but with 10 bytes remaining the datagram has 10. The loop condition keeps the
        // subtraction from wrapping.
        const size_t length = std::min<size_t>((data[offset + 1] << 8) | data[offset + 2], size - offset - 3);
        socket->Read(Copy(data + offset + 3, length), port);
        offset += 3 + length;
        // Drained after each record, so the work one datagram caused is finished before the next
        // arrives, and none is left queued when the input ends.
        dispatcher->RunAll();
    }
    return 0;
}
