#include "Network/TcpSocketBufferReaderWriter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"

#include <Poco/Exception.h>
#include <Poco/Timespan.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace tavrin {
namespace network {
namespace {

int TcpSocketBufferLength(size_t length) {
    return length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

}  // namespace

TcpSocketBufferReaderWriter::TcpSocketBufferReaderWriter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const Poco::Net::SocketAddress& serverAddress)
    : bufferFactory_(bufferFactory), serverAddress_(serverAddress) {
    interruptEventDescriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    TAVRIN_CHECK(interruptEventDescriptor_ >= 0,
                 "Failed to create the socket's interrupt event. Error message: [" << std::strerror(errno) << "]");
    std::string failure;
    try {
        socket_.connect(serverAddress_, Poco::Timespan(kConnectTimeoutSeconds, 0));
        socket_.setBlocking(true);
        socket_.setNoDelay(true);
        return;
    } catch (const Poco::Exception& exception) {
        failure = exception.displayText();
    } catch (const std::exception& exception) {
        failure = exception.what();
    }
    close(interruptEventDescriptor_);
    TAVRIN_FAIL("Failed to connect to [" << serverAddress_.toString() << "]. Error message: [" << failure << "]");
}

TcpSocketBufferReaderWriter::~TcpSocketBufferReaderWriter() {
    close(interruptEventDescriptor_);
}

void TcpSocketBufferReaderWriter::Interrupt() {
    interrupted_.store(true);
    const uint64_t one = 1;
    // Stays readable: the counter is never read back.
    [[maybe_unused]] const ssize_t written = write(interruptEventDescriptor_, &one, sizeof(one));
}

bool TcpSocketBufferReaderWriter::WaitUntilReadable() const {
    if (interrupted_.load()) {
        return false;
    }
    const int socketDescriptor = socket_.impl()->sockfd();
    if (socketDescriptor < 0) {
        return false;
    }
    pollfd descriptors[2] = {{socketDescriptor, POLLIN, 0}, {interruptEventDescriptor_, POLLIN, 0}};
    constexpr int kTimeoutMilliseconds = static_cast<int>(kReceiveTimeoutSeconds * 1000);
    int ready = 0;
    do {
        ready = poll(descriptors, 2, kTimeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    if (interrupted_.load() || (descriptors[1].revents & POLLIN) != 0) {
        return false;
    }
    // Readable, closed or failed: the receive call tells which.
    return ready > 0;
}

int64_t TcpSocketBufferReaderWriter::Receive(uint8_t* data, size_t length) const {
    if (length == 0) {
        return 0;
    }
    if (!WaitUntilReadable()) {
        return -1;
    }
    const int socketDescriptor = socket_.impl()->sockfd();
    for (;;) {
        const ssize_t received = recv(socketDescriptor, data, static_cast<size_t>(TcpSocketBufferLength(length)), 0);
        if (received >= 0) {
            return received;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

void TcpSocketBufferReaderWriter::Print(std::ostream* stream) const {
    *stream << "TcpSocketBufferReaderWriter[server=" << serverAddress_.toString() << "]";
}

bool TcpSocketBufferReaderWriter::TryReadByte(size_t, uint8_t* value) const {
    return Receive(value, 1) == 1;
}

int64_t TcpSocketBufferReaderWriter::TryReadDefaultLengthBlock(size_t offset,
                                                               std::shared_ptr<const memory::IBuffer>* buffer) const {
    return TryReadVariableLengthBlock(offset, kDefaultReceiveBufferSize, buffer);
}

int64_t TcpSocketBufferReaderWriter::TryReadDefaultLengthBlock(size_t offset, memory::Buffer2* buffer) const {
    return TryReadVariableLengthBlock(offset, kDefaultReceiveBufferSize, buffer);
}

int64_t TcpSocketBufferReaderWriter::TryReadVariableLengthBlock(size_t, size_t length,
                                                                std::shared_ptr<const memory::IBuffer>* buffer) const {
    const std::shared_ptr<memory::Buffer> block =
        bufferFactory_->CreateBuffer(length, bufferFactory_->CalculateBufferCapacity(length));
    *buffer = block;
    const int64_t received = length > 0 ? Receive(block->GetDirectPointer(0, length)->GetPointer(), length) : 0;
    if (received <= 0) {
        block->SetSize(0);
    } else if (static_cast<size_t>(received) != length) {
        block->SetSize(static_cast<size_t>(received));
    }
    return received;
}

int64_t TcpSocketBufferReaderWriter::TryReadVariableLengthBlock(size_t, size_t length, memory::Buffer2* buffer) const {
    if (length == 0) {
        return 0;
    }
    memory::Buffer2 block = bufferFactory_->CreateBuffer2(length, bufferFactory_->CalculateBufferCapacity(length));
    const int64_t received = Receive(block.GetFragment(0).GetBytes(), length);
    if (received > 0) {
        block.SetSize(static_cast<size_t>(received));
        *buffer = std::move(block);
    }
    return received;
}

size_t TcpSocketBufferReaderWriter::Send(const uint8_t* data, size_t size) {
    const int socketDescriptor = socket_.impl()->sockfd();
    size_t sent = 0;
    while (sent < size && socketDescriptor >= 0) {
        const ssize_t step = ::send(socketDescriptor, data + sent, size - sent, MSG_NOSIGNAL);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            break;
        }
        sent += static_cast<size_t>(step);
    }
    return sent;
}

size_t TcpSocketBufferReaderWriter::WriteByte(uint8_t value) {
    return Send(&value, 1);
}

size_t TcpSocketBufferReaderWriter::Write(const std::shared_ptr<const memory::IBuffer>& buffer) {
    const size_t size = buffer->GetSize();
    const auto pointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(buffer, 0, size);
    return Send(pointer->GetPointer(), size);
}

size_t TcpSocketBufferReaderWriter::Write(const memory::Buffer2View<const uint8_t*>& view) {
    const memory::Buffer2 contiguous = memory::Buffer2ViewAccessor::EnsureContiguous(bufferFactory_, view);
    if (contiguous.GetNumberOfFragments() == 0) {
        return 0;
    }
    return Send(contiguous.GetFragment(0).GetBytes(), contiguous.GetTotalSize());
}

void TcpSocketBufferReaderWriter::Flush() {}

bool TcpSocketBufferReaderWriter::TrySeek(uint64_t) {
    return true;
}

uint64_t TcpSocketBufferReaderWriter::GetCurrentPosition() const {
    return 0;
}

boost::optional<uint64_t> TcpSocketBufferReaderWriter::TryGetTotalSize() const {
    return boost::none;
}

void TcpSocketBufferReaderWriter::Close() {
    try {
        socket_.close();
    } catch (const Poco::Exception&) {
        // Already closed.
    }
}

}  // namespace network
}  // namespace tavrin
