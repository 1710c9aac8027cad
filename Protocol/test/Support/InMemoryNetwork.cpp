/*
 * Carries datagrams between test sockets without the operating system. A write is flattened into
 * one byte vector, logged, put through the drop filter and queued; Pump later takes it off the
 * queue and hands it to the listener of the socket with the matching endpoint. The network holds
 * its sockets weakly and they hold it weakly too, so the test must keep both alive. Sockets and
 * network must be owned by shared pointers, since both hand out pointers to themselves.
 */
#include "ProtocolTest/InMemoryNetwork.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/BufferUtilities.h"

#include <boost/asio/ip/address_v4.hpp>

#include <boost/asio/ip/udp.hpp>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

std::shared_ptr<InMemoryDatagramSocket> InMemoryNetwork::CreateSocket(uint16_t port) {
    auto socket = std::make_shared<InMemoryDatagramSocket>(weak_from_this(), port);
    sockets_.push_back(socket);
    return socket;
}

void InMemoryNetwork::Send(InMemoryDatagram&& datagram) {
    // Logged as a copy before the filter runs, since the log keeps dropped datagrams too and the
    // move below empties this one.
    sent_.push_back(datagram);
    if (dropFilter_ && dropFilter_(datagram)) {
        ++dropped_;
        return;
    }
    queue_.push_back(std::move(datagram));
}

size_t InMemoryNetwork::Pump(size_t maximum) {
    size_t delivered = 0;
    for (;;) {
        // Posted work runs before each datagram and once more before the return, so work posted by
        // the last listener is not left behind. Neither it nor a listener may create a socket
        // here, because that appends to the vector being walked.
        for (const auto& weak : sockets_) {
            if (const auto socket = weak.lock()) {
                socket->RunPosted();
            }
        }
        if (queue_.empty() || delivered == maximum) {
            return delivered;
        }
        // Taken off the queue before delivery, so a write made by the listener only appends and
        // waits for a later turn.
        InMemoryDatagram datagram = std::move(queue_.front());
        queue_.pop_front();
        for (const auto& weak : sockets_) {
            const auto socket = weak.lock();
            // Compares endpoints by value, because WriteData builds a new endpoint object for the
            // target. A datagram that matches no socket is discarded but still counts towards the
            // maximum.
            if (socket && *socket->GetLocalEndpoint() == *datagram.to) {
                socket->Deliver(datagram.bytes, datagram.from);
            }
        }
        ++delivered;
    }
}

InMemoryDatagramSocket::InMemoryDatagramSocket(const std::weak_ptr<InMemoryNetwork>& network, uint16_t port)
    : network_(network),
      localEndpoint_(std::make_shared<network::Endpoint>(
          boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port))),
      socketId_(network::ProtocolType::kUdp, network::Port(port)),
      bufferFactory_(std::make_shared<const memory::BufferFactory>()) {}

InMemoryDatagramSocket::~InMemoryDatagramSocket() {
    ReleaseDisposables();
}

void InMemoryDatagramSocket::WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& /*sourceAddress*/,
                                       const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                       memory::Buffer2&& data, WriteHandlerType&& handler) {
    InMemoryDatagram datagram;
    memory::BufferUtilities::ForEachPiece(memory::Buffer2View<const uint8_t*>(data),
                                          [&datagram](const uint8_t* bytes, size_t length) {
                                              datagram.bytes.insert(datagram.bytes.end(), bytes, bytes + length);
                                          });
    datagram.from = localEndpoint_;
    datagram.to =
        std::make_shared<network::Endpoint>(boost::asio::ip::udp::endpoint(address->GetAddress(), port.GetValue()));
    // Read before the move, which leaves the byte vector without its contents.
    const uint64_t size = datagram.bytes.size();
    if (const auto network = network_.lock()) {
        network->Send(std::move(datagram));
    }
    // Runs before WriteData returns, with the same arguments whether the datagram was queued,
    // dropped by the filter or had no network left to go to.
    if (handler) {
        handler(0, "", size, shared_from_this(), address, port, std::move(data));
    }
}

void InMemoryDatagramSocket::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.push_back(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> InMemoryDatagramSocket::RegisterReadEventHandler(
    const ReadListenerType& listener) {
    // Holds one listener; a second registration replaces the first.
    listener_ = listener;
    return disposable::DisposableFactory().CreateAnyDisposable([] {});
}

void InMemoryDatagramSocket::Print(std::ostream* stream) const {
    *stream << "InMemoryDatagramSocket[" << localEndpoint_->GetCompactName() << "]";
}

size_t InMemoryDatagramSocket::RunPosted() {
    size_t count = 0;
    while (!posted_.empty()) {
        auto work = std::move(posted_.front());
        // Removed before it runs, because the work may post more and so change the vector. Such
        // new work runs in this same loop and is counted.
        posted_.erase(posted_.begin());
        work();
        ++count;
    }
    return count;
}

void InMemoryDatagramSocket::ReleaseDisposables() {
    // Moved to a local first, so a registration that calls back into this socket while being
    // destroyed does not touch the list being cleared.
    auto released = std::move(disposables_);
    disposables_.clear();
    released.clear();
}

void InMemoryDatagramSocket::Deliver(const std::vector<uint8_t>& bytes,
                                     const std::shared_ptr<network::IEndpoint>& from) {
    if (!listener_) {
        return;
    }
    memory::Buffer2 data =
        bufferFactory_->CreateBuffer2(bytes.size(), bufferFactory_->CalculateBufferCapacity(bytes.size()));
    // An empty datagram still reaches the listener, but its buffer's first fragment is not
    // accessed.
    if (!bytes.empty()) {
        std::memcpy(data.GetFragment(0).GetBytes(), bytes.data(), bytes.size());
    }
    listener_(shared_from_this(), std::move(data),
              std::make_shared<network::SenderReceiverSocketAddressPair>(from, localEndpoint_));
}

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
