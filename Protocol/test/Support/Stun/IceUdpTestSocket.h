#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Common/Network/Endpoint.h"
#include "Common/Network/ISocketReaderWriter.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {

// A real UDP socket on 127.0.0.1 (port chosen by the kernel) read on the test's thread: Poll delivers
// what arrived to the read listener. Its own serial dispatcher: Dispatch runs at once.
class IceUdpTestSocket : public network::ISocketReaderWriter, public std::enable_shared_from_this<IceUdpTestSocket> {
public:
    IceUdpTestSocket();
    ~IceUdpTestSocket() override;

    uint16_t GetPort() const { return socketId_.GetPort().GetValue(); }
    // Waits up to the time-out for datagrams and delivers every one that arrived; returns how many.
    size_t Poll(std::chrono::milliseconds timeout);
    // Every datagram written, in order.
    const std::vector<std::vector<uint8_t>>& GetWritten() const { return written_; }

    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return localEndpoint_; }
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return true; }
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>& sourceAddress,
                   const std::shared_ptr<network::IpAddress>& address, network::Port port, memory::Buffer2&& data,
                   WriteHandlerType&& handler) override;
    void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) override;
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType& listener) override;

    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void Print(std::ostream* stream) const override;

private:
    int fd_;
    network::SocketId socketId_;
    std::shared_ptr<network::IEndpoint> localEndpoint_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    std::vector<std::unique_ptr<disposable::IDisposable>> disposables_;
    std::vector<std::vector<uint8_t>> written_;
    ReadListenerType listener_;
};

}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
