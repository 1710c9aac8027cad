/*
 * Presents a UDP socket as a buffer stream whose waiting reads can be broken off. The constructor
 * creates an event descriptor and then sets up the socket; each read first goes through
 * WaitUntilReadable, which polls both descriptors together, and then takes one datagram with
 * receiveFrom. All writes come down to Send. Interrupt sets a flag and makes the event descriptor
 * readable, and neither is ever undone, so later reads give up as well. Construction reports
 * failures by throwing, whereas Send and the byte read turn them into zero or false.
 */
#include "Network/SocketBufferReaderWriter.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Network/MulticastInterfaceSelector.h"
#include "Network/UdpSocketOptionsOverrides.h"

#include <Poco/Exception.h>
#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Timespan.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <string>

namespace tavrin {
namespace network {
namespace {

// Poco takes lengths as int. A plain cast could turn a large length negative, so it is capped:
// 3,000,000,000 becomes 2,147,483,647 rather than -1,294,967,296.
int ToSocketLength(size_t length) {
    return length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

// For a Poco exception what() gives just the name of its kind, while displayText() adds the
// message. The pointer form of dynamic_cast yields null for other exceptions instead of throwing.
std::string ErrorText(const std::exception& exception) {
    if (const auto* poco = dynamic_cast<const Poco::Exception*>(&exception)) {
        return poco->displayText();
    }
    return exception.what();
}

}  // namespace

// Takes over bindAddress, which must not be null because InitializeSocket dereferences it. Only an
// absent read length falls through to the MTU or 1500; a given length of 0 is kept as 0.
SocketBufferReaderWriter::SocketBufferReaderWriter(const std::shared_ptr<logging::Logger>& logger,
                                                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                                   std::unique_ptr<Poco::Net::SocketAddress> bindAddress,
                                                   const UdpSocketOptions& udpSocketOptions,
                                                   const std::optional<Poco::Net::NetworkInterface>& networkInterface,
                                                   const std::optional<uint64_t>& defaultReadLength)
    : logger_(logger),
      bufferFactory_(bufferFactory),
      bindAddress_(std::move(bindAddress)),
      receiveBufferSize_(defaultReadLength  ? *defaultReadLength
                         : networkInterface ? static_cast<uint64_t>(networkInterface->mtu())
                                            : kDefaultReceiveBufferSize),
      udpSocketOptions_(udpSocketOptions) {
    // Non-blocking, so that the write in Interrupt cannot hang its caller; close-on-exec, so that
    // a program started later does not inherit the descriptor.
    interruptEventDescriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    TAVRIN_CHECK(interruptEventDescriptor_ >= 0,
                 "Failed to create the socket's interrupt event. Error message: [" << std::strerror(errno) << "]");
    try {
        InitializeSocket(networkInterface);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the descriptor
        // has to be closed here.
        close(interruptEventDescriptor_);
        throw;
    }
}

// No read or Interrupt may still be running: once closed, the descriptor's number can be given to
// something else in the process.
SocketBufferReaderWriter::~SocketBufferReaderWriter() {
    close(interruptEventDescriptor_);
}

// The flag is set before the descriptor is written, so a reader woken by the descriptor also finds
// the flag set.
void SocketBufferReaderWriter::Interrupt() {
    interrupted_.store(true);
    const uint64_t one = 1;
    // Stays readable: the counter is never read back.
    [[maybe_unused]] const ssize_t written = write(interruptEventDescriptor_, &one, sizeof(one));
}

bool SocketBufferReaderWriter::WaitUntilReadable() const {
    if (interrupted_.load()) {
        return false;
    }
    const int socketDescriptor = socket_->impl()->sockfd();
    if (socketDescriptor < 0) {
        // Closed: the receive call reports it.
        return true;
    }
    pollfd descriptors[2] = {{socketDescriptor, POLLIN, 0}, {interruptEventDescriptor_, POLLIN, 0}};
    // poll counts in milliseconds: 60 seconds become 60,000.
    constexpr int kTimeoutMilliseconds = static_cast<int>(kReceiveTimeoutSeconds * 1000);
    int ready = 0;
    // A signal can end poll with EINTR, which is neither data nor a time-out, so the wait starts
    // again.
    do {
        ready = poll(descriptors, 2, kTimeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    // Looked at before the data: when a datagram and an interrupt arrive together, the read gives
    // up and the datagram stays in the socket. The revents fields start at zero, so the test also
    // holds when poll has failed.
    if (interrupted_.load() || (descriptors[1].revents & POLLIN) != 0) {
        return false;
    }
    // Thrown rather than returned, because false is kept for interruption; the read methods catch
    // it together with the receive errors.
    if (ready == 0) {
        throw Poco::TimeoutException();
    }
    // Readable, or an error that the receive call reports.
    return true;
}

void SocketBufferReaderWriter::InitializeSocket(const std::optional<Poco::Net::NetworkInterface>& networkInterface) {
    // The overrides' own failures are theirs to report, so they are read before the socket work.
    const uint64_t receiveBufferBytes = UdpSocketOptionsOverrides::GetReceiveBufferSizeInBytes(
        udpSocketOptions_.ReceiveBufferSizeInBytes.value_or(UdpSocketOptions::kDefaultReceiveBufferSize), logger_);
    const uint64_t sendBufferBytes = UdpSocketOptionsOverrides::GetSendBufferSizeInBytes(
        udpSocketOptions_.SendBufferSizeInBytes.value_or(UdpSocketOptions::kDefaultSendBufferSize), logger_);
    // Filled by either handler and raised after the try block, so that both kinds of failure end
    // in the same message.
    std::string failure;
    try {
        const Poco::Net::SocketAddress address(bindAddress_->host(), bindAddress_->port());
        if (address.host().isMulticast()) {
            auto multicast = std::make_shared<Poco::Net::MulticastSocket>(address.family());
            // The two flags allow the address and the port to be reused, so several sockets can
            // listen to the same group and port.
            multicast->bind(address, true, true);
            std::optional<Poco::Net::NetworkInterface> joinOn = networkInterface;
            if (!joinOn) {
                joinOn = MulticastInterfaceSelector::TryFindFirstEligibleInterface(address.host());
            }
            // The search may find nothing, and an empty optional must not be dereferenced. This
            // exception is caught below and so becomes part of the common failure message.
            if (!joinOn) {
                throw Poco::Net::InterfaceNotFoundException("no multicast-eligible network interface for group",
                                                            address.host().toString());
            }
            // The socket is stored only after the join has worked; if the join throws, the local
            // pointer releases it.
            multicast->joinGroup(address.host(), *joinOn);
            socket_ = multicast;
        } else {
            socket_ = std::make_shared<Poco::Net::DatagramSocket>(address, true, true);
        }
        socket_->setBlocking(true);
        // A second limit behind poll: on Linux a datagram reported as readable can still be
        // discarded for a bad checksum, and receiveFrom would then block without end.
        socket_->setReceiveTimeout(Poco::Timespan(kReceiveTimeoutSeconds, 0));
        // The sizes are requests: Linux doubles the number asked for and caps it at a system
        // limit.
        socket_->setReceiveBufferSize(ToSocketLength(receiveBufferBytes));
        socket_->setSendBufferSize(ToSocketLength(sendBufferBytes));
        return;
    } catch (const Poco::Exception& exception) {
        failure = exception.displayText();
    } catch (const std::exception& exception) {
        failure = exception.what();
    }
    TAVRIN_FAIL("Failed to initialize socket. Error message: [" << failure << "]");
}

void SocketBufferReaderWriter::Print(std::ostream* stream) const {
    *stream << "SocketBufferReaderWriter[receiveBufferSize=" << receiveBufferSize_ << ", udpSocketOptions=";
    udpSocketOptions_.Print(stream);
    *stream << "]";
}

Poco::Net::SocketAddress SocketBufferReaderWriter::GetLocalAddress() const {
    return socket_->address();
}

// Uses up a whole datagram for one byte, as UDP discards what does not fit: two calls give the
// first bytes of two datagrams. An interrupt, a time-out and a receive error all give false.
bool SocketBufferReaderWriter::TryReadByte(size_t, uint8_t* value) const {
    try {
        if (!WaitUntilReadable()) {
            return false;
        }
        Poco::Net::SocketAddress sender;
        return socket_->receiveFrom(value, 1, sender) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

int64_t SocketBufferReaderWriter::TryReadDefaultLengthBlock(size_t offset,
                                                            std::shared_ptr<const memory::IBuffer>* buffer) const {
    return TryReadVariableLengthBlock(offset, receiveBufferSize_, buffer);
}

int64_t SocketBufferReaderWriter::TryReadDefaultLengthBlock(size_t offset, memory::Buffer2* buffer) const {
    return TryReadVariableLengthBlock(offset, receiveBufferSize_, buffer);
}

// Returns the number of bytes received, 0 for an empty datagram, or -1 when interrupted or failed.
// The new block is stored in *buffer before the wait, so the caller gets a block even then, with
// size 0.
int64_t SocketBufferReaderWriter::TryReadVariableLengthBlock(size_t, size_t length,
                                                             std::shared_ptr<const memory::IBuffer>* buffer) const {
    const std::shared_ptr<memory::Buffer> block =
        bufferFactory_->CreateBuffer(length, bufferFactory_->CalculateBufferCapacity(length));
    *buffer = block;
    try {
        if (!WaitUntilReadable()) {
            block->SetSize(0);
            return -1;
        }
        Poco::Net::SocketAddress sender;
        const int received =
            socket_->receiveFrom(block->GetDirectPointer(0, length)->GetPointer(), ToSocketLength(length), sender);
        if (received > 0) {
            // The block was created at the full length and must shrink to what arrived: with
            // length 1500 and a datagram of 200 bytes its size becomes 200.
            if (static_cast<size_t>(received) != length) {
                block->SetSize(static_cast<size_t>(received));
            }
        } else {
            block->SetSize(0);
        }
        return received;
    } catch (const std::exception& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Exception on reading from socket. Error message: [" << ErrorText(exception) << "]");
    }
    block->SetSize(0);
    return -1;
}

// Unlike the overload above, this leaves *buffer untouched unless at least one byte arrived, so
// callers must check the result before using it.
int64_t SocketBufferReaderWriter::TryReadVariableLengthBlock(size_t, size_t length, memory::Buffer2* buffer) const {
    memory::Buffer2 block = bufferFactory_->CreateBuffer2(length, bufferFactory_->CalculateBufferCapacity(length));
    try {
        if (!WaitUntilReadable()) {
            return -1;
        }
        Poco::Net::SocketAddress sender;
        // Fragment 0 is asked for only when there is a length to hold; a read of length 0 passes
        // null and a length of 0.
        uint8_t* data = length > 0 ? block.GetFragment(0).GetBytes() : nullptr;
        const int received = socket_->receiveFrom(data, ToSocketLength(length), sender);
        if (received > 0) {
            block.SetSize(static_cast<size_t>(received));
            *buffer = std::move(block);
        }
        return received;
    } catch (const std::exception& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Exception on reading from socket. Error message: [" << ErrorText(exception) << "]");
    }
    return -1;
}

// Gives 0 both for a failure and for an empty send, so callers cannot tell the two apart.
size_t SocketBufferReaderWriter::Send(const uint8_t* data, size_t size) {
    try {
        const int sent = socket_->sendBytes(data, ToSocketLength(size));
        return sent > 0 ? static_cast<size_t>(sent) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

size_t SocketBufferReaderWriter::WriteByte(uint8_t value) {
    return Send(&value, 1);
}

size_t SocketBufferReaderWriter::Write(const std::shared_ptr<const memory::IBuffer>& buffer) {
    const size_t size = buffer->GetSize();
    // One datagram has to be passed to the socket in one call, so the bytes must lie in one piece.
    // The local keeps the memory valid until Send returns.
    const auto pointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(buffer, 0, size);
    return Send(pointer->GetPointer(), size);
}

size_t SocketBufferReaderWriter::Write(const memory::Buffer2View<const uint8_t*>& view) {
    const memory::Buffer2 contiguous = memory::Buffer2ViewAccessor::EnsureContiguous(bufferFactory_, view);
    // An empty view can give a buffer without fragments, in which case there is no fragment 0 to
    // take bytes from.
    if (contiguous.GetNumberOfFragments() == 0) {
        return Send(nullptr, 0);
    }
    return Send(contiguous.GetFragment(0).GetBytes(), contiguous.GetTotalSize());
}

// Writes pass straight to the socket and nothing is held back, so there is nothing to flush.
void SocketBufferReaderWriter::Flush() {}

bool SocketBufferReaderWriter::TrySeek(uint64_t) {
    return true;
}

uint64_t SocketBufferReaderWriter::GetCurrentPosition() const {
    return 0;
}

// None rather than 0, since a stream of datagrams has no total that could be known beforehand.
boost::optional<uint64_t> SocketBufferReaderWriter::TryGetTotalSize() const {
    return boost::none;
}

// Closes the socket only. The event descriptor stays open until the destructor, so Interrupt can
// still be called after this.
void SocketBufferReaderWriter::Close() {
    socket_->close();
}

}  // namespace network
}  // namespace tavrin
