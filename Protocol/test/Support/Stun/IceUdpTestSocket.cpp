/*
 * Carries datagrams between the code under test and a real loopback UDP socket, without a thread
 * of its own. The constructor binds the socket and learns its port, WriteData sends and records
 * each datagram, and Poll hands arrivals to the registered listener on the caller's thread.
 * Incoming data therefore moves only while a test is inside Poll. The object must be owned by a
 * shared_ptr, since both directions pass on shared_from_this().
 */
#include "ProtocolTest/Stun/IceUdpTestSocket.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Memory/BufferUtilities.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/udp.hpp>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

IceUdpTestSocket::IceUdpTestSocket()
    : fd_(::socket(AF_INET, SOCK_DGRAM, 0)),
      socketId_(network::ProtocolType::kUdp, network::Port(0)),
      bufferFactory_(std::make_shared<const memory::BufferFactory>()) {
    // The zeroed port makes bind pick a free one, so tests running side by side do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // Only after bind can the chosen port be read back, which is why socketId_ starts with port 0
    // and is replaced below.
    socklen_t length = sizeof(address);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    const uint16_t port = ntohs(address.sin_port);
    socketId_ = network::SocketId(network::ProtocolType::kUdp, network::Port(port));
    localEndpoint_ = std::make_shared<network::Endpoint>(
        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
}

IceUdpTestSocket::~IceUdpTestSocket() {
    // Emptied through a local vector, so that a destructor reaching back into this object does not
    // meet disposables_ half cleared. The descriptor is closed only afterwards.
    auto released = std::move(disposables_);
    released.clear();
    ::close(fd_);
}

size_t IceUdpTestSocket::Poll(std::chrono::milliseconds timeout) {
    size_t delivered = 0;
    pollfd readable{fd_, POLLIN, 0};
    // Only the first poll waits. With 50 ms, the call blocks up to 50 ms for the first datagram,
    // then takes whatever else is queued and returns.
    int wait = static_cast<int>(timeout.count());
    while (::poll(&readable, 1, wait) == 1) {
        // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut
        // short.
        uint8_t bytes[65536];
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t received = ::recvfrom(fd_, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&from), &length);
        wait = 0;
        // An empty datagram, or one that arrives before a listener is registered, is dropped and
        // not counted.
        if (received <= 0 || !listener_) {
            continue;
        }
        memory::Buffer2 data = bufferFactory_->CreateBuffer2(static_cast<size_t>(received),
                                                             bufferFactory_->CalculateBufferCapacity(received));
        // Relies on fragment 0 being large enough for the whole datagram.
        std::memcpy(data.GetFragment(0).GetBytes(), bytes, static_cast<size_t>(received));
        const auto sender = std::make_shared<network::Endpoint>(boost::asio::ip::udp::endpoint(
            boost::asio::ip::address_v4(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port)));
        listener_(shared_from_this(), std::move(data),
                  std::make_shared<network::SenderReceiverSocketAddressPair>(sender, localEndpoint_));
        ++delivered;
    }
    return delivered;
}

void IceUdpTestSocket::WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                                 const std::shared_ptr<network::IpAddress>& address, network::Port port,
                                 memory::Buffer2&& data, WriteHandlerType&& handler) {
    // The fragments are joined first, because sendto takes one block and the message must leave as
    // a single datagram.
    std::vector<uint8_t> bytes;
    memory::BufferUtilities::ForEachPiece(
        memory::Buffer2View<const uint8_t*>(data),
        [&bytes](const uint8_t* piece, size_t length) { bytes.insert(bytes.end(), piece, piece + length); });
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // to_v4() throws for an IPv6 address, so only IPv4 destinations work here.
    to.sin_addr.s_addr = htonl(address->GetAddress().to_v4().to_uint());
    to.sin_port = htons(port.GetValue());
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    // Taken before the move below empties the vector.
    const uint64_t size = bytes.size();
    written_.push_back(std::move(bytes));
    if (handler) {
        // Runs before WriteData returns, so a caller must be ready for its handler to be entered
        // during the call.
        handler(0, "", size, shared_from_this(), address, port, std::move(data));
    }
}

void IceUdpTestSocket::AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) {
    disposables_.push_back(std::move(disposable));
}

std::unique_ptr<disposable::IDisposable> IceUdpTestSocket::RegisterReadEventHandler(const ReadListenerType& listener) {
    // There is one slot: a second registration replaces the first listener.
    listener_ = listener;
    return disposable::DisposableFactory().CreateAnyDisposable([] {});
}

void IceUdpTestSocket::Print(std::ostream* stream) const {
    *stream << "IceUdpTestSocket[" << localEndpoint_->GetCompactName() << "]";
}

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
