#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// The first IPv4 address of an interface that is up and not loopback; empty when there is none.
inline std::string NonLoopbackAddress() {
    ifaddrs* addresses = nullptr;
    if (::getifaddrs(&addresses) != 0) {
        return "";
    }
    std::string found;
    for (ifaddrs* it = addresses; it != nullptr && found.empty(); it = it->ifa_next) {
        if (it->ifa_addr != nullptr && it->ifa_addr->sa_family == AF_INET && (it->ifa_flags & IFF_UP) != 0 &&
            (it->ifa_flags & IFF_LOOPBACK) == 0) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof(text));
            found = text;
        }
    }
    ::freeifaddrs(addresses);
    return found;
}

// A real IPv4 UDP socket on the given address (port chosen by the kernel), read on the test's thread:
// Poll delivers what arrived to the read listener. Its own serial dispatcher: Dispatch runs at once.
class PollingUdpSocket : public network::ISocket, public std::enable_shared_from_this<PollingUdpSocket> {
public:
    explicit PollingUdpSocket(const std::string& address)
        : fd_(::socket(AF_INET, SOCK_DGRAM, 0)), socketId_(network::ProtocolType::kUdp, network::Port(0)) {
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &bound.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&bound), sizeof(bound));
        socklen_t length = sizeof(bound);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
        socketId_ = network::SocketId(network::ProtocolType::kUdp, network::Port(ntohs(bound.sin_port)));
        localEndpoint_ = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::make_address(address), ntohs(bound.sin_port)));
    }
    ~PollingUdpSocket() override {
        disposables_.Dispose();
        ::close(fd_);
    }

    uint16_t GetPort() const { return socketId_.GetPort().GetValue(); }

    // Waits up to the time-out for datagrams and delivers every one that arrived; returns how many.
    size_t Poll(std::chrono::milliseconds timeout) {
        size_t delivered = 0;
        pollfd readable{fd_, POLLIN, 0};
        int wait = static_cast<int>(timeout.count());
        while (::poll(&readable, 1, wait) == 1) {
            uint8_t bytes[65536];
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t received =
                ::recvfrom(fd_, bytes, sizeof(bytes), 0, reinterpret_cast<sockaddr*>(&from), &length);
            wait = 0;
            if (received < 0 || !listener_) {
                continue;
            }
            memory::Buffer2 data = bufferFactory_.CreateBuffer2(static_cast<size_t>(received),
                                                                bufferFactory_.CalculateBufferCapacity(received));
            if (received > 0) {
                std::memcpy(data.GetFragment(0).GetBytes(), bytes, static_cast<size_t>(received));
            }
            const auto sender = std::make_shared<network::Endpoint>(boost::asio::ip::udp::endpoint(
                boost::asio::ip::address_v4(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port)));
            listener_(shared_from_this(), std::move(data),
                      std::make_shared<network::SenderReceiverSocketAddressPair>(sender, localEndpoint_));
            ++delivered;
        }
        return delivered;
    }

    void Print(std::ostream* stream) const override {
        *stream << "PollingUdpSocket[" << localEndpoint_->GetCompactName() << "]";
    }
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return localEndpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>& address) const override {
        return address->GetAddress().is_v4();
    }
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override {
        std::vector<uint8_t> bytes(data.GetTotalSize());
        size_t offset = 0;
        for (size_t i = 0; i < memory::Buffer2::kMaxNumberOfFragments; ++i) {
            const auto& fragment = data.GetFragment(i);
            if (fragment.IsInUse()) {
                std::memcpy(bytes.data() + offset, fragment.GetBytes(), fragment.size);
                offset += fragment.size;
            }
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address->GetAddress().to_v4().to_uint());
        to.sin_port = htons(port.GetValue());
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        if (handler) {
            handler(0, "", bytes.size(), shared_from_this(), address, port, std::move(data));
        }
    }
    void WriteMultipleData(const std::shared_ptr<network::IpAddress>&, network::Port, std::vector<memory::Buffer2>&&,
                           WriteMultipleHandlerType&&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override {
        disposables_.AddDisposable(std::move(disposable));
    }
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override {
        listener_ = listener;
        return std::make_unique<disposable::NullDisposable>();
    }
    void Open() override {}
    void Close() override {}
    bool IsOpen() const override { return true; }
    void StartReading() override {}
    void StopReading(const StopReadingHandlerType& handler) override {
        if (handler) {
            handler(false, shared_from_this());
        }
    }
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(const ErrorListenerType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(const ClosedListenerType&) override {
        return std::make_unique<disposable::NullDisposable>();
    }

private:
    int fd_;
    network::SocketId socketId_;
    std::shared_ptr<network::IEndpoint> localEndpoint_;
    memory::BufferFactory bufferFactory_;
    ReadListenerType listener_;
    disposable::DisposableList disposables_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
