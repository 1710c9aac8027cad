#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

class InMemoryDatagramSocket;

// A datagram on its way: bytes, sender and receiver.
struct InMemoryDatagram {
    std::vector<uint8_t> bytes;
    std::shared_ptr<network::IEndpoint> from;
    std::shared_ptr<network::IEndpoint> to;
};

// Loopback UDP between sockets of one test, on the test's thread: writes queue, Pump delivers them one
// by one to the receiver's read listener, so a handler never runs inside another's call. A drop filter
// stands for a lossy path.
class InMemoryNetwork : public std::enable_shared_from_this<InMemoryNetwork> {
public:
    using DropFilterType = std::function<bool(const InMemoryDatagram& datagram)>;

    // A socket on 127.0.0.1 at the port.
    std::shared_ptr<InMemoryDatagramSocket> CreateSocket(uint16_t port);

    void Send(InMemoryDatagram&& datagram);
    // Delivers until nothing is queued (or `maximum` datagrams); returns the number delivered.
    size_t Pump(size_t maximum = 10000);

    void SetDropFilter(const DropFilterType& filter) { dropFilter_ = filter; }
    // Every datagram sent, delivered or dropped, in order.
    const std::vector<InMemoryDatagram>& GetSent() const { return sent_; }
    size_t GetDroppedCount() const { return dropped_; }

private:
    std::vector<std::weak_ptr<InMemoryDatagramSocket>> sockets_;
    std::deque<InMemoryDatagram> queue_;
    std::vector<InMemoryDatagram> sent_;
    DropFilterType dropFilter_;
    size_t dropped_ = 0;
};

// A socket of the in-memory network. It is its own serial dispatcher: Dispatch runs the work at once,
// Post runs it at the next Pump or RunPosted.
class InMemoryDatagramSocket : public network::ISocketReaderWriter,
                               public std::enable_shared_from_this<InMemoryDatagramSocket> {
public:
    InMemoryDatagramSocket(const std::weak_ptr<InMemoryNetwork>& network, uint16_t port);
    ~InMemoryDatagramSocket() override;

    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return localEndpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { posted_.push_back(std::move(work)); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void Print(std::ostream* stream) const override;

    // Runs what was posted; returns how much.
    size_t RunPosted();
    // Releases the registrations the socket keeps, as a socket does when it goes.
    void ReleaseDisposables();
    size_t GetDisposableCount() const { return disposables_.size(); }
    // Hands a datagram to the read listener.
    void Deliver(const std::vector<uint8_t>& bytes, const std::shared_ptr<network::IEndpoint>& from);

private:
    const std::weak_ptr<InMemoryNetwork> network_;
    const std::shared_ptr<network::IEndpoint> localEndpoint_;
    const network::SocketId socketId_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables_;
    ReadListenerType listener_;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
