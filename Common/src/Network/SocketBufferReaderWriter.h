#pragma once

#include "Common/Memory/IBufferReaderWriter.h"
#include "Common/Network/UdpSocketOptions.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/NetworkInterface.h>
#include <Poco/Net/SocketAddress.h>

namespace tavrin {
namespace logging {
class Logger;
}
namespace memory {
class BufferFactory;
}

namespace network {

// One blocking UDP socket, unicast or joined to a multicast group, read as a buffer stream: every
// block read returns one datagram (cut to the length asked for), waiting at most 60 seconds for it.
// The socket has no position: offsets are ignored and seeking changes nothing. Runs on the caller's
// thread; one thread at a time, except Interrupt, which wakes a waiting read from any thread.
class SocketBufferReaderWriter final : public memory::IBufferReaderWriter {
public:
    static constexpr uint64_t kDefaultReceiveBufferSize = 1500;
    static constexpr int64_t kReceiveTimeoutSeconds = 60;

    // Binds to the address (a multicast group is joined on the interface given, or on the first
    // eligible one). The default read length is the one given, else the interface's MTU, else 1500.
    // Throws TavrinException when the socket cannot be set up.
    SocketBufferReaderWriter(const std::shared_ptr<logging::Logger>& logger,
                             const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                             std::unique_ptr<Poco::Net::SocketAddress> bindAddress,
                             const UdpSocketOptions& udpSocketOptions,
                             const std::optional<Poco::Net::NetworkInterface>& networkInterface,
                             const std::optional<uint64_t>& defaultReadLength);
    ~SocketBufferReaderWriter() override;
    SocketBufferReaderWriter(const SocketBufferReaderWriter&) = delete;
    SocketBufferReaderWriter& operator=(const SocketBufferReaderWriter&) = delete;

    void Print(std::ostream* stream) const override;

    bool TryReadByte(size_t offset, uint8_t* value) const override;
    int64_t TryReadDefaultLengthBlock(size_t offset, std::shared_ptr<const memory::IBuffer>* buffer) const override;
    int64_t TryReadDefaultLengthBlock(size_t offset, memory::Buffer2* buffer) const override;
    int64_t TryReadVariableLengthBlock(size_t offset, size_t length,
                                       std::shared_ptr<const memory::IBuffer>* buffer) const override;
    int64_t TryReadVariableLengthBlock(size_t offset, size_t length, memory::Buffer2* buffer) const override;

    size_t WriteByte(uint8_t value) override;
    size_t Write(const std::shared_ptr<const memory::IBuffer>& buffer) override;
    size_t Write(const memory::Buffer2View<const uint8_t*>& view) override;
    void Flush() override;
    bool TrySeek(uint64_t position) override;
    uint64_t GetCurrentPosition() const override;
    boost::optional<uint64_t> TryGetTotalSize() const override;
    void Close() override;
    void Interrupt() override;

    // The local address the socket is bound to (the system's port when 0 was asked for).
    Poco::Net::SocketAddress GetLocalAddress() const;
    uint64_t GetReceiveBufferSize() const { return receiveBufferSize_; }

private:
    void InitializeSocket(const std::optional<Poco::Net::NetworkInterface>& networkInterface);
    size_t Send(const uint8_t* data, size_t size);
    // Waits until a datagram can be read: false once interrupted; Poco::TimeoutException after the
    // receive time-out.
    bool WaitUntilReadable() const;

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::unique_ptr<Poco::Net::SocketAddress> bindAddress_;
    const uint64_t receiveBufferSize_;
    const UdpSocketOptions udpSocketOptions_;
    std::shared_ptr<Poco::Net::DatagramSocket> socket_;
    // Readable once interrupted; a read waits on it beside the socket.
    int interruptEventDescriptor_ = -1;
    std::atomic<bool> interrupted_{false};
};

}  // namespace network
}  // namespace tavrin
