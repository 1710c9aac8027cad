#pragma once

#include "Common/Memory/IBufferReaderWriter.h"

#include <atomic>
#include <cstdint>
#include <memory>

#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>

namespace tavrin {
namespace memory {
class BufferFactory;
}

namespace network {

// A blocking TCP connection to a server, read as a buffer stream: every block read returns what has
// arrived, up to the length asked for, waiting at most 60 seconds for the first byte; the server's close
// reads as 0. The stream has no position: offsets are ignored and seeking changes nothing. Runs on the
// caller's thread; one thread at a time, except Interrupt, which wakes a waiting read from any thread.
class TcpSocketBufferReaderWriter final : public memory::IBufferReaderWriter {
public:
    static constexpr uint64_t kDefaultReceiveBufferSize = 1500;
    static constexpr int64_t kReceiveTimeoutSeconds = 60;
    static constexpr int64_t kConnectTimeoutSeconds = 10;

    // Connects to the server. Throws TavrinException when the connection cannot be made.
    TcpSocketBufferReaderWriter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const Poco::Net::SocketAddress& serverAddress);
    ~TcpSocketBufferReaderWriter() override;
    TcpSocketBufferReaderWriter(const TcpSocketBufferReaderWriter&) = delete;
    TcpSocketBufferReaderWriter& operator=(const TcpSocketBufferReaderWriter&) = delete;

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

    Poco::Net::SocketAddress GetServerAddress() const { return serverAddress_; }

private:
    // Waits until the connection can be read: false once interrupted or after the receive time-out.
    bool WaitUntilReadable() const;
    // Reads what has arrived into the bytes: the count, 0 at the server's close, -1 on failure.
    int64_t Receive(uint8_t* data, size_t length) const;
    size_t Send(const uint8_t* data, size_t size);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const Poco::Net::SocketAddress serverAddress_;
    mutable Poco::Net::StreamSocket socket_;
    // Readable once interrupted; a read waits on it beside the socket.
    int interruptEventDescriptor_ = -1;
    std::atomic<bool> interrupted_{false};
};

}  // namespace network
}  // namespace tavrin
