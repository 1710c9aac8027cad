/*
 * Gives socket tests a running I/O loop, an independent peer on loopback and a way to carry what a
 * read listener saw over to the test thread. SocketTestEnvironment starts the loop's threads and
 * makes sockets on it; a listener taken from ReadCollector turns each datagram into text and
 * stores it under a mutex, where the test waits for a count and then copies the records out.
 * PlainUdpPeer speaks to the kernel directly, so what it sends and receives does not pass through
 * the sockets under test. The environment has to outlive the sockets made from it, and its
 * destructor waits until the loop has run dry.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferFragment.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/UdpSocketFactory.h"
#include "Common/Threading/StrandFactory.h"
#include "Common/Threading/Thread.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"

#include "CommonTest/ThreadingTestServices.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace tavrin {
namespace test {

// Copies the text into fragment 0 alone, so it relies on the factory giving a first fragment that
// holds the whole text.
inline memory::Buffer2 MakeBuffer(const std::shared_ptr<const memory::BufferFactory>& factory,
                                  const std::string& text) {
    memory::Buffer2 buffer = factory->CreateBuffer2(text.size(), factory->CalculateBufferCapacity(text.size()));
    // Empty text gives a buffer of size zero, and its fragment is not touched.
    if (!text.empty()) {
        std::memcpy(buffer.GetFragment(0).GetBytes(), text.data(), text.size());
    }
    return buffer;
}

// Joins the fragments in their order by length, so zero bytes inside the data are kept and a
// buffer without fragments gives an empty string.
inline std::string ToText(const memory::Buffer2& buffer) {
    std::string text;
    for (size_t index = 0; index < buffer.GetNumberOfFragments(); ++index) {
        const memory::BufferFragment& fragment = buffer.GetFragment(index);
        text.append(reinterpret_cast<const char*>(fragment.GetBytes()), fragment.size);
    }
    return text;
}

inline std::shared_ptr<network::IpAddress> Loopback() {
    return std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback());
}

// An independent peer: a plain kernel UDP socket on 127.0.0.1 with a port of the system's choice.
class PlainUdpPeer {
public:
    // The zeroed address leaves the port at 0, which asks the kernel to choose a free one;
    // getsockname then reads the choice back for GetPort.
    PlainUdpPeer() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // Must hold the size of the address before the call: getsockname reads it as the room
        // available and overwrites it with the length used.
        socklen_t length = sizeof(address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~PlainUdpPeer() { ::close(fd_); }
    // The object owns its descriptor, and a copy would close the same one a second time.
    PlainUdpPeer(const PlainUdpPeer&) = delete;
    PlainUdpPeer& operator=(const PlainUdpPeer&) = delete;

    uint16_t GetPort() const { return port_; }

    // True when the kernel took the whole datagram, which does not say that it was delivered.
    // Empty data sends a real datagram of zero bytes: sendto returns 0, which equals the size.
    bool SendTo(uint16_t port, const std::string& data) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ==
               static_cast<ssize_t>(data.size());
    }

    // One datagram, or nothing when none comes within the time-out.
    std::optional<std::string> Receive(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                                       uint16_t* senderPort = nullptr) const {
        // poll answers 1 when a datagram waits, 0 on a time-out and -1 on an error; the last two
        // both give no value.
        pollfd poller{fd_, POLLIN, 0};
        if (::poll(&poller, 1, static_cast<int>(timeout.count())) != 1) {
            return std::nullopt;
        }
        // Larger than the largest IPv4 UDP payload of 65507 bytes, so a datagram is never cut
        // here.
        std::vector<char> data(65536);
        sockaddr_in sender{};
        socklen_t length = sizeof(sender);
        const ssize_t received =
            ::recvfrom(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
        // Only a negative result is a failure. A datagram of zero bytes gives 0 and comes back as
        // an empty string, which callers can tell from no datagram.
        if (received < 0) {
            return std::nullopt;
        }
        if (senderPort != nullptr) {
            *senderPort = ntohs(sender.sin_port);
        }
        return std::string(data.data(), static_cast<size_t>(received));
    }

private:
    int fd_;
    uint16_t port_ = 0;
};

// What a read listener saw, collected for the test thread.
struct ReceivedDatagram {
    std::shared_ptr<network::ISocketReaderWriter> socket;
    std::string data;
    std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair;
    // Taken inside the listener, so it names the thread that delivered the datagram and not the
    // one that reads the record.
    std::thread::id thread;
    std::string threadName;
};

// The full name the system keeps for the calling thread (the kernel's is cut at 15 characters).
inline std::string CurrentThreadName() {
    return threading::Thread::GetThreadNameWithId(std::this_thread::get_id());
}

// How the kernel schedules the calling thread: its policy, nice value and time slice (in nanoseconds;
// 0 where the kernel tells none).
struct ThreadScheduling {
    uint32_t policy = 0;
    int32_t nice = 0;
    uint64_t slice = 0;
};

// The kernel's scheduling attributes in their first published form.
struct SchedulingAttributes {
    // The kernel reads this on a set call to learn which form of the structure it is given; the
    // fields here add up to 48 bytes.
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
};

// Thread id 0 stands for the caller. If the call fails, the result keeps its zero defaults.
inline ThreadScheduling CallingThreadScheduling() {
    SchedulingAttributes attributes{};
    ThreadScheduling scheduling;
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof(attributes), 0) == 0) {
        scheduling.policy = attributes.policy;
        scheduling.nice = attributes.nice;
        // Only for these two policies is the runtime field a time slice; under the deadline policy
        // it is a budget, so it is reported as 0.
        scheduling.slice =
            attributes.policy == SCHED_OTHER || attributes.policy == SCHED_BATCH ? attributes.runtime : 0;
    }
    return scheduling;
}

// Gives a calling thread of the normal policy the kernel's default time slice again, as a thread that
// inherited a short one from the thread that started it.
inline void ResetCallingThreadSlice() {
    // The current attributes are read first so that the nice value goes back unchanged; a thread
    // of another policy is left alone.
    SchedulingAttributes attributes{};
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof(attributes), 0) != 0 || attributes.policy != SCHED_OTHER) {
        return;
    }
    attributes.size = sizeof(attributes);
    attributes.flags = 0;
    // A runtime of zero is what asks for the default slice.
    attributes.runtime = 0;
    attributes.deadline = 0;
    attributes.period = 0;
    ::syscall(SYS_sched_setattr, 0, &attributes, 0);
}

// Collects datagrams on the socket's threads for a test thread to read. The listener keeps a plain
// pointer to the collector, so the collector must outlive the registration; tests declare it
// first.
class ReadCollector {
public:
    network::ISocketReaderWriter::ReadListenerType Listener() {
        return [this](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
            Add(ReceivedDatagram{socket, ToText(data), addressPair, std::this_thread::get_id(), CurrentThreadName()});
            return true;
        };
    }

    void Add(ReceivedDatagram&& datagram) {
        std::lock_guard<std::mutex> lock(mutex_);
        datagrams_.push_back(std::move(datagram));
        // Wakes every waiter, as each may wait for a different count.
        condition_.notify_all();
    }

    // Waits for a total since construction, not for new arrivals: after two datagrams, the next
    // one is awaited with 3. False means that the time ran out, which tests also use to show that
    // nothing more came.
    bool WaitFor(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, timeout, [&] { return datagrams_.size() >= count; });
    }

    // Returns a copy, so the test can walk through it while the listener goes on adding.
    std::vector<ReceivedDatagram> Datagrams() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return datagrams_;
    }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return datagrams_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<ReceivedDatagram> datagrams_;
};

// An I/O loop run by two threads and the services sockets are built from.
class SocketTestEnvironment {
public:
    static constexpr size_t kLoopThreads = 2;

    // The threads start in the body, when all members exist. The Work object is made before them,
    // so that Run does not return while the loop has nothing to do yet.
    SocketTestEnvironment()
        : ioService(std::make_shared<environment::IoService>(kLoopThreads, true)),
          work_(std::make_unique<environment::Work>(ioService)) {
        for (size_t i = 0; i < kLoopThreads; ++i) {
            threads_.emplace_back([this] { ioService->Run(); });
        }
    }

    ~SocketTestEnvironment() {
        // The loop runs until the completions of the sockets' cancelled operations have run: they
        // hold the sockets' strands, which hold the loop.
        work_.reset();
        // Joining has to follow the release of the work, since Run would otherwise keep waiting
        // for more.
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    std::shared_ptr<network::ISocket> CreateUdpSocket(const network::UdpSocketOptions& options = {},
                                                      std::optional<uint64_t> readBufferSize = std::nullopt) {
        // Port 0 lets the system choose, so tests do not collide; they read the port from
        // GetLocalEndpoint.
        return udpSocketFactory->CreateUdpSocket(
            ioService, boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 0), options,
            readBufferSize);
    }

    // Runs a no-op on the socket's dispatcher and waits for it: everything queued there before has run.
    static bool Drain(network::ISocketReaderWriter& socket) {
        // Shared with the posted job, which may still run after this function has given up waiting
        // and returned.
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        socket.Post([done] { done->set_value(); }, "drain");
        return future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    }

    // Members are built in the order they are declared, and the factories below take parts of this
    // one and of each other.
    ThreadingTestServices services;
    std::shared_ptr<const memory::BufferFactory> bufferFactory = std::make_shared<const memory::BufferFactory>();
    std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory =
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(services.disposableFactory);
    std::shared_ptr<const threading::StrandFactory> strandFactory = std::make_shared<const threading::StrandFactory>(
        nullptr, std::make_shared<logging::Logger>("Strand", boost::none, false));
    std::shared_ptr<network::UdpSocketFactory> udpSocketFactory = std::make_shared<network::UdpSocketFactory>(
        std::nullopt, bufferFactory, strandFactory, services.eventHandlerFactory,
        singleRegistrationEventHandlerFactory);
    std::shared_ptr<environment::ITimeProvider> timeProvider = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<environment::IoService> ioService;

private:
    std::unique_ptr<environment::Work> work_;
    std::vector<std::thread> threads_;
};

}  // namespace test
}  // namespace tavrin
