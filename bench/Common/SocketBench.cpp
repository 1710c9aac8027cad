// UDP on loopback through the socket dispatcher, 1200-byte datagrams: datagrams per second received
// (plain kernel sender -> dispatcher's "-read" thread -> listener) and sent (WriteData -> "-send"
// thread -> plain kernel receiver), with heap allocations and voluntary context switches (thread
// wake-ups) per datagram and, for reads, the latency from the sender's sendto to the listener.
// References in the same run: a plain blocking recvfrom loop with the same window, and plain sendto.
// At saturation four plain senders flood one receiver, so that the receiver is the bottleneck: the
// dispatcher against a recvfrom loop and a recvmmsg loop, with the share of datagrams lost and the part
// of it the kernel dropped for want of receive-buffer room (the rest was dropped by the read queue).
// Also the plain TCP socket's writes of 1200 bytes to a kernel reader, with allocations per write.
//
// Then the same-run races, in alternating phases on the same machine at the same moment: the
// dispatcher's send against plain sendto (same window, same receiver), and at saturation the
// dispatcher's receive against a recvmmsg loop, with the datagrams each receiver lost split into
// those its socket's kernel buffer dropped (the socket's own drop count in /proc/net/udp) and those
// lost in user space after the kernel delivered them. "vs_sendto" and "vs_recvmmsg" are our
// datagrams per second over the reference's.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/BoostTcpStreamFactory.h"
#include "Common/Network/IEndpoint.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/ITcpSocket.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/SocketDispatcherFactory.h"
#include "Common/Network/TcpSocketFactory.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Network/UdpSocketFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/StrandFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Crypto/TlsContextFactory.h"
#include "Environment/IoService.h"
#include "Environment/Work.h"
#include "Network/SocketDispatcher.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

constexpr size_t kPacketSize = 1200;
// One benchmark iteration is a block of this many datagrams or writes, which makes the cost of the
// loop itself small beside them.
constexpr int64_t kPacketsPerIteration = 1000;
// Datagrams in flight at most: keeps the kernel and the dispatcher's queues from dropping.
constexpr int64_t kWindow = 64;

// Sender and receiver run in one process and read the same steady clock, so a stamp taken on one
// thread can be subtracted on another.
int64_t NowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Counts for the whole process, so the wake-ups of the benchmark thread and of the peer threads
// are in it too. That is why the peers poll where they can instead of blocking.
int64_t VoluntarySwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Makes the UDP sockets the dispatcher factory wraps; no TCP here.
class UdpOnlySocketFactory : public network::ISocketFactory {
public:
    explicit UdpOnlySocketFactory(std::shared_ptr<network::UdpSocketFactory> udp) : udp_(std::move(udp)) {}

    // Reports success whenever CreateUdpSocket returns, and hands the new socket out through the
    // pointer.
    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::udp::endpoint& localEndpoint,
                            const network::UdpSocketOptions& options,
                            std::shared_ptr<network::ISocket>* socket) const override {
        *socket = udp_->CreateUdpSocket(ioService, localEndpoint, options, std::nullopt);
        return true;
    }
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                            const network::TcpSocketOptions&, std::shared_ptr<network::ISocket>*) const override {
        return false;
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                              const network::TcpSocketOptions&, TcpCreationHandlerType&& handler) const override {
        // Answers at once on the caller's thread with an error and no socket, so that a caller
        // waiting for the handler is not left hanging.
        handler(boost::asio::error::operation_not_supported, nullptr);
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const network::TcpSocketOptions&,
                              environment::BoostTcpSocket&&, TcpCreationHandlerType&& handler) const override {
        handler(boost::asio::error::operation_not_supported, nullptr);
    }

private:
    const std::shared_ptr<network::UdpSocketFactory> udp_;
};

// One I/O thread, the factories, and a dispatcher-wrapped UDP socket on 127.0.0.1.
class Rig {
public:
    // Starts the I/O thread first and then builds the factories from the bottom up, ending with
    // the socket under test. The plain UDP factory is wrapped by UdpOnlySocketFactory, and that
    // one by the dispatcher factory.
    Rig() : ioService_(std::make_shared<environment::IoService>(1, true)) {
        // Made before the thread starts, since an asio loop with nothing to do returns from its
        // run call.
        work_ = std::make_unique<environment::Work>(ioService_);
        loop_ = std::thread([this] { ioService_->Run(); });
        auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
        auto eventHandlerFactory = std::make_shared<const event::EventHandlerFactory>(disposableFactory);
        auto singleRegistration =
            std::make_shared<const event::SingleRegistrationEventHandlerFactory>(disposableFactory);
        auto logger = std::make_shared<logging::Logger>("SocketBench", boost::none, false);
        auto threadFactory = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
        auto udp = std::make_shared<network::UdpSocketFactory>(
            std::nullopt, bufferFactory_, std::make_shared<const threading::StrandFactory>(nullptr, logger),
            eventHandlerFactory, singleRegistration);
        factory_ = std::make_shared<network::SocketDispatcherFactory>(
            std::make_shared<environment::TimeProvider>(), std::make_shared<UdpOnlySocketFactory>(udp),
            std::make_shared<threading::ProducerConsumerThreadFactory>(threadFactory, eventHandlerFactory),
            eventHandlerFactory, singleRegistration, logger);
        // Port 0 lets the kernel choose a free port, so runs do not compete for a fixed one;
        // Port() reads the choice back.
        factory_->TryCreateUdpSocket(
            ioService_, boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 0), {}, &socket_);
    }

    // The order matters. The listener goes first, since it refers to a benchmark's locals; then
    // the socket is closed and released while the I/O thread still runs. The work object is
    // dropped before the join, because the join waits for that thread's loop to end.
    ~Rig() {
        registration_.reset();
        socket_->Close();
        socket_.reset();
        factory_.reset();
        work_.reset();
        loop_.join();
    }

    const std::shared_ptr<network::ISocket>& Socket() const { return socket_; }
    const std::shared_ptr<const memory::BufferFactory>& Buffers() const { return bufferFactory_; }
    uint16_t Port() const { return socket_->GetLocalEndpoint()->GetPort().GetValue(); }
    // Takes ownership of the listener's registration and destroys the one held before, so
    // Keep(nullptr) ends the listening. Benchmarks whose listener captures locals declared after
    // the rig call it before returning, because those locals die before the rig does.
    void Keep(std::unique_ptr<disposable::IDisposable> registration) { registration_ = std::move(registration); }

private:
    // Has its own initialiser and is declared first, so it is ready when the constructor body
    // passes it to the socket factory.
    std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<const memory::BufferFactory>();
    std::shared_ptr<environment::IoService> ioService_;
    std::unique_ptr<environment::Work> work_;
    std::thread loop_;
    std::shared_ptr<network::SocketDispatcherFactory> factory_;
    std::shared_ptr<network::ISocket> socket_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

// Binds the socket to 127.0.0.1 on a port the kernel picks; returns the port.
uint16_t BindToLoopback(int fd) {
    // The zeroed address leaves the port at 0, which asks the kernel to pick. getsockname then
    // overwrites the structure with the real address. Serves both UDP and TCP descriptors.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A plain kernel UDP socket on 127.0.0.1.
class PlainSocket {
public:
    PlainSocket() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        port_ = BindToLoopback(fd_);
        // 4 << 20 asks for 4194304 bytes, so that a window of datagrams fits easily. Linux limits
        // the request to the system's maximum, so the real size may be smaller.
        const int size = 4 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
    ~PlainSocket() { ::close(fd_); }

    uint16_t Port() const { return port_; }
    // True when the kernel took the datagram, which does not mean that it arrived. The socket is
    // not connected, so one sender can address a different port on each call.
    bool SendTo(uint16_t port, const void* data, size_t size) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return ::sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)) > 0;
    }
    // Takes one datagram if one is there; never blocks, so the peer adds no wake-ups of its own.
    bool TryReceive() const {
        // Larger than kPacketSize, so a 1200-byte datagram is not cut short. With nothing waiting,
        // recv returns -1 and the result is false.
        char data[2048];
        return ::recv(fd_, data, sizeof(data), MSG_DONTWAIT) > 0;
    }
    int Descriptor() const { return fd_; }
    // Blocking receives give up after this long, so that a reference loop can be stopped.
    void SetReceiveTimeout(std::chrono::milliseconds timeout) const {
        timeval value{};
        // Splits milliseconds into whole seconds and the rest in microseconds: 50 gives 0 s and
        // 50000 us, 1500 gives 1 s and 500000 us.
        value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
        value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof(value));
    }

private:
    int fd_;
    uint16_t port_ = 0;
};

// Counters per datagram over the whole run.
struct PerPacket {
    // Takes the starting values on construction, so it belongs after the setup and right before
    // the timed loop; what is allocated earlier stays out of the figures.
    explicit PerPacket(benchmark::State& state)
        : state_(state), allocations_(bench::AllocationCount()), switches_(VoluntarySwitches()) {}
    void Report(int64_t packets) {
        // Nothing arrived, so there is nothing to divide by and the counters are left out.
        if (packets == 0) {
            return;
        }
        // Growth since construction divided by the datagrams: 1500 new switches over 3000
        // datagrams give 0.5 wake-ups each.
        state_.counters["allocs/packet"] =
            static_cast<double>(bench::AllocationCount() - allocations_) / static_cast<double>(packets);
        state_.counters["wakeups/packet"] =
            static_cast<double>(VoluntarySwitches() - switches_) / static_cast<double>(packets);
        state_.SetItemsProcessed(packets);
    }

private:
    benchmark::State& state_;
    uint64_t allocations_;
    int64_t switches_;
};

// The sender writes its send time into the first eight bytes of each datagram and the listener
// subtracts it from the arrival time. The listener's counter is also the back-pressure: the sender
// compares it with what it has sent to keep within the window.
void BM_SocketDispatcherReceive(benchmark::State& state) {
    Rig rig;
    std::atomic<int64_t> received{0};
    std::vector<int64_t> latencies;
    // Room for 1048576 samples, reserved before perPacket takes its starting values, so the
    // allocation is not charged to the datagrams.
    latencies.reserve(1 << 20);
    // The listener alone appends to latencies during the run. It publishes its progress through
    // received, raised with release after the sample is stored.
    rig.Keep(rig.Socket()->RegisterReadEventHandler(
        [&](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&& data,
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            int64_t sentAt = 0;
            // Copied rather than cast because the buffer need not be aligned for a 64-bit read.
            // Both ends are on this machine, so byte order plays no part.
            std::memcpy(&sentAt, data.GetFragment(0).GetBytes(), sizeof(sentAt));
            latencies.push_back(NowNanoseconds() - sentAt);
            received.fetch_add(1, std::memory_order_release);
            return true;
        }));
    // Reading starts after the listener is registered, so no datagram can arrive without one.
    rig.Socket()->StartReading();
    PlainSocket sender;
    char payload[kPacketSize] = {};
    int64_t sent = 0;
    int64_t lost = 0;
    PerPacket perPacket(state);
    for (auto _ : state) {
        const int64_t target = sent + kPacketsPerIteration;
        while (sent < target) {
            const auto waitStart = Clock::now();
            // In flight is sent minus received minus given up. With 500 sent and 436 received, 64
            // are in flight and the sender waits. If that lasts 200 ms, lost becomes 64, in flight
            // drops to 0 and sending resumes, so one lost datagram cannot stall the run.
            while (sent - received.load(std::memory_order_acquire) - lost >= kWindow) {
                if (Clock::now() - waitStart > std::chrono::milliseconds(200)) {
                    // Dropped on the way: count the window as lost and go on.
                    lost = sent - received.load(std::memory_order_acquire);
                    break;
                }
                std::this_thread::yield();
            }
            // Stamped after the wait for room in the window, so the latency covers the path from
            // the send call to the listener and not the wait.
            const int64_t now = NowNanoseconds();
            std::memcpy(payload, &now, sizeof(now));
            sender.SendTo(rig.Port(), payload, sizeof(payload));
            // Counted whether or not the kernel took it; a refused datagram then shows up among
            // the lost.
            ++sent;
        }
    }
    // Gives the last window up to two seconds to arrive, so that datagrams still queued are not
    // reported as lost.
    const auto drainStart = Clock::now();
    while (received.load(std::memory_order_acquire) + lost < sent &&
           Clock::now() - drainStart < std::chrono::seconds(2)) {
        std::this_thread::yield();
    }
    const int64_t delivered = received.load(std::memory_order_acquire);
    perPacket.Report(delivered);
    // Computed from the final counts and not from the variable lost, which may include datagrams
    // that arrived after they were given up.
    state.counters["lost"] = static_cast<double>(sent - delivered);
    // The listener is unregistered before the samples are sorted, since it appends to the same
    // vector and captures locals that die before the rig.
    rig.Keep(nullptr);
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_ns"] = static_cast<double>(latencies[latencies.size() / 2]);
        state.counters["p99_ns"] = static_cast<double>(latencies[latencies.size() * 99 / 100]);
    }
}
BENCHMARK(BM_SocketDispatcherReceive)->UseRealTime()->MinTime(2.0);

// Sends timestamped datagrams to `port` keeping at most kWindow in flight, as counted by `received`.
template <typename Send>
void RunWindowedSender(benchmark::State& state, const std::atomic<int64_t>& received, Send&& send, int64_t* sentOut,
                       int64_t* lostOut) {
    // The same window and give-up rule as in BM_SocketDispatcherReceive, with the sending itself
    // left to the callable, so that both sides of a comparison are paced alike.
    int64_t sent = 0;
    int64_t lost = 0;
    for (auto _ : state) {
        const int64_t target = sent + kPacketsPerIteration;
        while (sent < target) {
            const auto waitStart = Clock::now();
            while (sent - received.load(std::memory_order_acquire) - lost >= kWindow) {
                if (Clock::now() - waitStart > std::chrono::milliseconds(200)) {
                    // Writes off all that is outstanding, which brings the in-flight figure back
                    // to zero. Datagrams that turn up later make it negative for a while, which
                    // leaves room for more sends.
                    lost = sent - received.load(std::memory_order_acquire);
                    break;
                }
                std::this_thread::yield();
            }
            send();
            ++sent;
        }
    }
    // Runs after the timed loop, so waiting for the last datagrams does not lower the reported
    // rate.
    const auto drainStart = Clock::now();
    while (received.load(std::memory_order_acquire) + lost < sent &&
           Clock::now() - drainStart < std::chrono::seconds(2)) {
        std::this_thread::yield();
    }
    *sentOut = sent;
    *lostOut = lost;
}

// Sorts in place and picks by index: 200 samples give indexes 100 and 198. The thread that fills
// the vector has to be finished by then.
void SocketBenchReportLatencies(benchmark::State& state, std::vector<int64_t>* latencies) {
    std::sort(latencies->begin(), latencies->end());
    if (!latencies->empty()) {
        state.counters["median_ns"] = static_cast<double>((*latencies)[latencies->size() / 2]);
        state.counters["p99_ns"] = static_cast<double>((*latencies)[latencies->size() * 99 / 100]);
    }
}

// Reference of the receive benchmark: a thread blocked in recvfrom, same window, same sender.
void BM_RecvfromReceive(benchmark::State& state) {
    PlainSocket receiver;
    // Without a timeout the reader could stay blocked in recvfrom after the last datagram and the
    // join below would hang. With it the reader looks at stop again after at most about 50 ms of
    // silence.
    receiver.SetReceiveTimeout(std::chrono::milliseconds(50));
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    std::vector<int64_t> latencies;
    latencies.reserve(1 << 20);
    std::thread reader([&] {
        char data[2048];
        while (!stop.load(std::memory_order_acquire)) {
            sockaddr_in sender{};
            socklen_t length = sizeof(sender);
            // A timeout returns -1, which is skipped, and the loop goes back to check stop.
            if (::recvfrom(receiver.Descriptor(), data, sizeof(data), 0, reinterpret_cast<sockaddr*>(&sender),
                           &length) > 0) {
                int64_t sentAt = 0;
                std::memcpy(&sentAt, data, sizeof(sentAt));
                latencies.push_back(NowNanoseconds() - sentAt);
                received.fetch_add(1, std::memory_order_release);
            }
        }
    });
    PlainSocket sender;
    char payload[kPacketSize] = {};
    int64_t sent = 0;
    int64_t lost = 0;
    PerPacket perPacket(state);
    RunWindowedSender(
        state, received,
        [&] {
            const int64_t now = NowNanoseconds();
            std::memcpy(payload, &now, sizeof(now));
            sender.SendTo(receiver.Port(), payload, sizeof(payload));
        },
        &sent, &lost);
    // The flag and then the join: once the reader has ended, latencies can be read and sorted here
    // without a lock.
    stop = true;
    reader.join();
    const int64_t delivered = received.load(std::memory_order_acquire);
    perPacket.Report(delivered);
    state.counters["lost"] = static_cast<double>(sent - delivered);
    SocketBenchReportLatencies(state, &latencies);
}
BENCHMARK(BM_RecvfromReceive)->UseRealTime()->MinTime(2.0);

// Reference of the send benchmark: plain sendto from the benchmark thread, same window, same receiver.
void BM_SendtoSend(benchmark::State& state) {
    PlainSocket receiver;
    PlainSocket sender;
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    // Polls and yields instead of blocking, so the receiving side adds no sleeping and waking of
    // its own to the wake-ups per datagram.
    std::thread reader([&] {
        while (!stop.load(std::memory_order_acquire)) {
            if (receiver.TryReceive()) {
                received.fetch_add(1, std::memory_order_release);
            } else {
                std::this_thread::yield();
            }
        }
    });
    // No time stamp goes in, as the send benchmarks report rates and per-datagram counters but no
    // latency.
    char payload[kPacketSize] = {};
    int64_t sent = 0;
    int64_t lost = 0;
    PerPacket perPacket(state);
    RunWindowedSender(
        state, received, [&] { sender.SendTo(receiver.Port(), payload, sizeof(payload)); }, &sent, &lost);
    const int64_t delivered = received.load(std::memory_order_acquire);
    perPacket.Report(delivered);
    state.counters["lost"] = static_cast<double>(sent - delivered);
    stop = true;
    reader.join();
}
BENCHMARK(BM_SendtoSend)->UseRealTime()->MinTime(2.0);

// Datagrams the kernel dropped for want of receive-buffer room, machine-wide (UDP RcvbufErrors).
int64_t KernelReceiveBufferDrops() {
    // The file holds two lines that begin with "Udp:", first the names and then the values. They
    // are read in step, so the value is found by its name and not by a fixed position, which can
    // differ between kernels. The result is a running total, so callers take the difference of two
    // readings.
    std::ifstream snmp("/proc/net/snmp");
    std::string header;
    std::string values;
    std::string line;
    while (std::getline(snmp, line)) {
        // Tests for a prefix. The colon keeps the separate UdpLite lines from matching.
        if (line.rfind("Udp:", 0) == 0) {
            if (header.empty()) {
                header = line;
            } else {
                values = line;
                break;
            }
        }
    }
    std::istringstream names(header);
    std::istringstream numbers(values);
    std::string name;
    std::string number;
    while (names >> name && numbers >> number) {
        if (name == "RcvbufErrors") {
            return std::stoll(number);
        }
    }
    // Reached when the file or the field is missing; drops then read as zero.
    return 0;
}

constexpr int kSaturatingSenders = 4;

// Four plain senders flooding one port for as long as the benchmark runs; the receiver counts into
// `received`. Reports the rate of delivered datagrams, the share lost and its kernel part.
template <typename StartReceiver, typename StopReceiver>
void RunSaturated(benchmark::State& state, uint16_t port, const std::atomic<int64_t>& received,
                  StartReceiver&& startReceiver, StopReceiver&& stopReceiver) {
    // The receiver runs before the first datagram is sent and before perPacket takes its starting
    // values, so its startup is not charged to the datagrams.
    startReceiver();
    std::atomic<bool> stop{false};
    std::atomic<int64_t> sent{0};
    std::vector<std::thread> senders;
    const int64_t kernelDropsBefore = KernelReceiveBufferDrops();
    // The counter belongs to the caller, so the difference from this reading is used and not its
    // plain value.
    const int64_t receivedBefore = received.load(std::memory_order_acquire);
    PerPacket perPacket(state);
    for (int index = 0; index < kSaturatingSenders; ++index) {
        senders.emplace_back([&] {
            PlainSocket sender;
            char payload[kPacketSize] = {};
            // Counted in a local and added to the shared total once at the end, so the senders do
            // not slow each other down over one atomic.
            int64_t count = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                // Only what the kernel took counts as sent.
                count += sender.SendTo(port, payload, sizeof(payload)) ? 1 : 0;
            }
            sent.fetch_add(count);
        });
    }
    for (auto _ : state) {
        // An iteration is just 100 ms of flooding. The iteration count sets the length of the run,
        // while the rate comes from the datagrams delivered.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // All senders are joined before the totals are read, so sent is complete by then.
    stop = true;
    for (auto& sender : senders) {
        sender.join();
    }
    // What is still in the kernel's buffer or the queues arrives now.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Read after the pause and before the receiver is stopped, so datagrams that were still queued
    // count as delivered.
    const int64_t delivered = received.load(std::memory_order_acquire) - receivedBefore;
    const int64_t kernelDrops = KernelReceiveBufferDrops() - kernelDropsBefore;
    stopReceiver();
    perPacket.Report(delivered);
    const double total = static_cast<double>(sent.load());
    // With 1000 sent, 700 delivered and 250 dropped by the kernel, the shares are 0.3 and 0.25.
    // The kernel figure here is machine-wide, so other UDP traffic that overflows a buffer is in
    // it too.
    state.counters["lost_share"] = total > 0 ? static_cast<double>(sent.load() - delivered) / total : 0;
    state.counters["kernel_lost_share"] = total > 0 ? static_cast<double>(kernelDrops) / total : 0;
}

void BM_SocketDispatcherReceiveSaturated(benchmark::State& state) {
    Rig rig;
    std::atomic<int64_t> received{0};
    rig.Keep(rig.Socket()->RegisterReadEventHandler(
        [&](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&&,
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            received.fetch_add(1, std::memory_order_release);
            return true;
        }));
    // Reading starts in the start callable and the listener is removed in the stop callable, while
    // received, which it captures, is still alive.
    RunSaturated(
        state, rig.Port(), received, [&] { rig.Socket()->StartReading(); }, [&] { rig.Keep(nullptr); });
}
BENCHMARK(BM_SocketDispatcherReceiveSaturated)->UseRealTime()->MinTime(2.0);

// The references take the socket's default receive buffer size, as the dispatcher's socket does.
class SaturatedReference {
public:
    SaturatedReference() {
        // Replaces the 4 MiB request made in PlainSocket's constructor; the latest setting of the
        // option is the one that counts.
        const int size = 1122304;
        ::setsockopt(receiver_.Descriptor(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        // Lets the blocking reference loops come back to check their stop flag.
        receiver_.SetReceiveTimeout(std::chrono::milliseconds(50));
    }
    const PlainSocket& Receiver() const { return receiver_; }

private:
    PlainSocket receiver_;
};

void BM_RecvfromReceiveSaturated(benchmark::State& state) {
    SaturatedReference reference;
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    // Created empty and filled by the start callable, so that RunSaturated decides when the reader
    // begins and when it is joined.
    std::thread reader;
    RunSaturated(
        state, reference.Receiver().Port(), received,
        [&] {
            // Unlike the polling readers of the send benchmarks, this one blocks, as the receiver
            // is what is being measured. It makes one system call per datagram.
            reader = std::thread([&] {
                char data[2048];
                while (!stop.load(std::memory_order_acquire)) {
                    sockaddr_in sender{};
                    socklen_t length = sizeof(sender);
                    if (::recvfrom(reference.Receiver().Descriptor(), data, sizeof(data), 0,
                                   reinterpret_cast<sockaddr*>(&sender), &length) > 0) {
                        received.fetch_add(1, std::memory_order_release);
                    }
                }
            });
        },
        [&] {
            stop = true;
            reader.join();
        });
}
BENCHMARK(BM_RecvfromReceiveSaturated)->UseRealTime()->MinTime(2.0);

void BM_RecvmmsgReceiveSaturated(benchmark::State& state) {
    SaturatedReference reference;
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    std::thread reader;
    RunSaturated(
        state, reference.Receiver().Port(), received,
        [&] {
            reader = std::thread([&] {
                // The most datagrams one recvmmsg call can take. The vectors below hold one slot
                // per datagram and are allocated once, before the receive loop.
                constexpr size_t kBatch = 64;
                std::vector<char> data(kBatch * 2048);
                std::vector<mmsghdr> messages(kBatch);
                std::vector<iovec> vectors(kBatch);
                std::vector<sockaddr_in> senders(kBatch);
                while (!stop.load(std::memory_order_acquire)) {
                    // The headers are set up again before every call because the kernel writes
                    // into them, for example the real length of the sender's address.
                    for (size_t index = 0; index < kBatch; ++index) {
                        // Slots of 2048 bytes lie one after another, so slot 3 begins at byte
                        // 6144. A 1200-byte datagram fits into one slot.
                        vectors[index] = iovec{data.data() + index * 2048, 2048};
                        messages[index] = mmsghdr{};
                        messages[index].msg_hdr.msg_iov = &vectors[index];
                        messages[index].msg_hdr.msg_iovlen = 1;
                        messages[index].msg_hdr.msg_name = &senders[index];
                        messages[index].msg_hdr.msg_namelen = sizeof(sockaddr_in);
                    }
                    // MSG_WAITFORONE blocks for the first datagram and then takes what is already
                    // there, so a call does not wait for 64 to gather. The timeout argument is
                    // null; the socket's own receive timeout ends an idle wait.
                    const int count =
                        ::recvmmsg(reference.Receiver().Descriptor(), messages.data(), kBatch, MSG_WAITFORONE, nullptr);
                    if (count > 0) {
                        // Adds the number of datagrams taken, which can be anything from 1 to 64,
                        // and not 1 per call.
                        received.fetch_add(count, std::memory_order_release);
                    }
                }
            });
        },
        [&] {
            stop = true;
            reader.join();
        });
}
BENCHMARK(BM_RecvmmsgReceiveSaturated)->UseRealTime()->MinTime(2.0);

// The dispatcher's sending side against a plain polling receiver. WriteData hands over the data
// without a completion handler, so progress is judged by what the receiver has counted.
void BM_SocketDispatcherSend(benchmark::State& state) {
    Rig rig;
    PlainSocket receiver;
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load(std::memory_order_acquire)) {
            if (receiver.TryReceive()) {
                received.fetch_add(1, std::memory_order_release);
            } else {
                std::this_thread::yield();
            }
        }
    });
    // The address and the port are built once, outside the loop, so their allocations are not
    // charged to the datagrams.
    const auto destination = std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback());
    const network::Port port(receiver.Port());
    int64_t sent = 0;
    int64_t lost = 0;
    PerPacket perPacket(state);
    for (auto _ : state) {
        const int64_t target = sent + kPacketsPerIteration;
        while (sent < target) {
            const auto waitStart = Clock::now();
            while (sent - received.load(std::memory_order_acquire) - lost >= kWindow) {
                if (Clock::now() - waitStart > std::chrono::milliseconds(200)) {
                    lost = sent - received.load(std::memory_order_acquire);
                    break;
                }
                std::this_thread::yield();
            }
            // A fresh buffer for each datagram, because WriteData takes it by move. Its allocation
            // is part of allocs/packet in this benchmark.
            memory::Buffer2 data =
                rig.Buffers()->CreateBuffer2(kPacketSize, rig.Buffers()->CalculateBufferCapacity(kPacketSize));
            rig.Socket()->WriteData(std::nullopt, destination, port, std::move(data), nullptr);
            ++sent;
        }
    }
    const auto drainStart = Clock::now();
    while (received.load(std::memory_order_acquire) + lost < sent &&
           Clock::now() - drainStart < std::chrono::seconds(2)) {
        std::this_thread::yield();
    }
    // Taken before the reader is stopped, after the drain has given the last datagrams time to
    // arrive.
    const int64_t delivered = received.load(std::memory_order_acquire);
    perPacket.Report(delivered);
    state.counters["lost"] = static_cast<double>(sent - delivered);
    stop = true;
    reader.join();
}
BENCHMARK(BM_SocketDispatcherSend)->UseRealTime()->MinTime(2.0);

// A kernel TCP listener on 127.0.0.1 whose one accepted connection is drained by a thread.
class DrainingTcpListener {
public:
    // The socket is already listening when the constructor returns, so a client can connect right
    // away even if the thread has not reached accept yet; the connection waits in the backlog.
    DrainingTcpListener() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        port_ = BindToLoopback(listener_);
        ::listen(listener_, 1);
        reader_ = std::thread([this] {
            const int connection = ::accept(listener_, nullptr, nullptr);
            char data[65536];
            ssize_t count = 0;
            // Ends when recv returns 0, which is how the peer's close shows, or on an error.
            // Reading constantly keeps the writer from stalling on a full receive buffer.
            while ((count = ::recv(connection, data, sizeof(data), 0)) > 0) {
                received_.fetch_add(count, std::memory_order_release);
            }
            ::close(connection);
        });
    }
    ~DrainingTcpListener() {
        // Waits for the reader, which ends once a client has connected and closed. The client
        // therefore has to be closed before this object is destroyed.
        reader_.join();
        ::close(listener_);
    }

    uint16_t Port() const { return port_; }
    int64_t Received() const { return received_.load(std::memory_order_acquire); }

private:
    int listener_;
    uint16_t port_ = 0;
    std::atomic<int64_t> received_{0};
    std::thread reader_;
};

// Measures writes until their completion handlers run, not until the peer has read the bytes. The
// setup mirrors the rig's: a work object, one thread for the loop, then the factories.
void BM_TcpSocketWrite(benchmark::State& state) {
    const auto ioService = std::make_shared<environment::IoService>(1, true);
    auto work = std::make_unique<environment::Work>(ioService);
    std::thread loop([&] { ioService->Run(); });
    const auto bufferFactory = std::make_shared<const memory::BufferFactory>();
    auto logger = std::make_shared<logging::Logger>("SocketBench", boost::none, false);
    auto disposableFactory = std::make_shared<const disposable::DisposableFactory>();
    auto factory = std::make_shared<network::TcpSocketFactory>(
        nullptr,
        std::make_shared<const network::BoostTcpStreamFactory>(std::make_shared<const crypto::TlsContextFactory>()),
        bufferFactory, std::make_shared<const threading::StrandFactory>(nullptr, logger), nullptr, disposableFactory,
        std::make_shared<const event::EventHandlerFactory>(disposableFactory), logger);
    {
        // Lives in an inner block, so the listener is destroyed, and its reader joined, while the
        // I/O thread is still running and able to carry out the socket's close.
        DrainingTcpListener listener;
        std::shared_ptr<network::ITcpSocket> socket;
        factory->TryCreateConnectedTcpSocket(
            ioService, boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), listener.Port()), {},
            &socket);
        const auto destination = std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback());
        const network::Port port(listener.Port());
        std::atomic<int64_t> completed{0};
        int64_t written = 0;
        PerPacket perPacket(state);
        for (auto _ : state) {
            const int64_t target = written + kPacketsPerIteration;
            while (written < target) {
                // The window counts writes whose handler has not run yet. There is no give-up time
                // as in the UDP loops, because TCP does not drop data under load.
                while (written - completed.load(std::memory_order_acquire) >= kWindow) {
                    std::this_thread::yield();
                }
                memory::Buffer2 data =
                    bufferFactory->CreateBuffer2(kPacketSize, bufferFactory->CalculateBufferCapacity(kPacketSize));
                socket->WriteData(
                    std::nullopt, destination, port, std::move(data),
                    [&completed](int, const std::string&, uint64_t,
                                 const std::shared_ptr<const network::ISocketReaderWriter>&,
                                 const std::shared_ptr<network::IpAddress>&, network::Port,
                                 memory::Buffer2&&) { completed.fetch_add(1, std::memory_order_release); });
                ++written;
            }
        }
        // The handlers hold completed by reference, so all of them have to run before it goes out
        // of scope. It also makes the written count the right divisor.
        while (completed.load(std::memory_order_acquire) < written) {
            std::this_thread::yield();
        }
        // The buffer of each write is made here, not by the socket: one allocation per write is the bench's own.
        perPacket.Report(written);
        // Closing here is what ends the listener's recv loop, and the listener's destructor at the
        // end of this block waits for that.
        socket->Close();
        socket.reset();
    }
    // With the work object gone the loop can run out of work and return, which the join waits for.
    work.reset();
    loop.join();
}
BENCHMARK(BM_TcpSocketWrite)->UseRealTime()->MinTime(2.0);

// One window-limited block of kPacketsPerIteration datagrams through `send`, timed from the first
// send until the receiver has them all (or gave up on the rest). `received` counts what arrived.
template <typename Send>
std::chrono::nanoseconds SendBlock(const std::atomic<int64_t>& received, Send&& send, int64_t* lost) {
    // The counter keeps growing from block to block, so this block counts from where it stood at
    // the start.
    const int64_t first = received.load(std::memory_order_acquire);
    const auto start = Clock::now();
    int64_t sent = 0;
    int64_t blockLost = 0;
    // With first at 5000, received at 5400, 464 sent and none lost, 64 are in flight and the
    // sender has to wait.
    const auto inFlight = [&] { return sent - (received.load(std::memory_order_acquire) - first) - blockLost; };
    while (sent < kPacketsPerIteration) {
        const auto waitStart = Clock::now();
        while (inFlight() >= kWindow) {
            if (Clock::now() - waitStart > std::chrono::milliseconds(200)) {
                // Adds what is outstanding to this block's losses, which makes inFlight zero and
                // lets the sending go on.
                blockLost += inFlight();
                break;
            }
            std::this_thread::yield();
        }
        send();
        ++sent;
    }
    const auto drainStart = Clock::now();
    // A shorter drain than in the windowed sender because it is part of the block's measured time:
    // the block ends when the datagrams have arrived, not when they were handed over.
    while (inFlight() > 0 && Clock::now() - drainStart < std::chrono::milliseconds(200)) {
        std::this_thread::yield();
    }
    // Datagrams that arrive after being given up make inFlight negative; the floor at zero keeps
    // them from lowering the loss count at this point.
    blockLost += std::max<int64_t>(inFlight(), 0);
    *lost += blockLost;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
}

void BM_SocketDispatcherSendAgainstSendto(benchmark::State& state) {
    Rig rig;
    PlainSocket receiver;
    PlainSocket sender;
    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load(std::memory_order_acquire)) {
            if (receiver.TryReceive()) {
                received.fetch_add(1, std::memory_order_release);
            } else {
                std::this_thread::yield();
            }
        }
    });
    const auto destination = std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback());
    const network::Port port(receiver.Port());
    char payload[kPacketSize] = {};
    // The two callables send the same number of bytes to the same receiver, so the blocks differ
    // in the sending path alone.
    const auto ours = [&] {
        memory::Buffer2 data =
            rig.Buffers()->CreateBuffer2(kPacketSize, rig.Buffers()->CalculateBufferCapacity(kPacketSize));
        rig.Socket()->WriteData(std::nullopt, destination, port, std::move(data), nullptr);
    };
    const auto reference = [&] { sender.SendTo(receiver.Port(), payload, sizeof(payload)); };
    std::chrono::nanoseconds oursTime{0};
    std::chrono::nanoseconds referenceTime{0};
    int64_t oursLost = 0;
    int64_t referenceLost = 0;
    uint64_t oursAllocations = 0;
    int64_t oursSwitches = 0;
    int64_t blocks = 0;
    for (auto _ : state) {
        // The order flips from block to block: ours then sendto, sendto then ours, and so on. Slow
        // changes in the machine's speed then fall on both sides about equally.
        const bool oursFirst = blocks % 2 == 0;
        if (!oursFirst) {
            referenceTime += SendBlock(received, reference, &referenceLost);
        }
        // Read right around our block, so that the reference's block does not enter the allocation
        // and wake-up figures.
        const uint64_t allocations = bench::AllocationCount();
        const int64_t switches = VoluntarySwitches();
        const auto time = SendBlock(received, ours, &oursLost);
        oursAllocations += bench::AllocationCount() - allocations;
        oursSwitches += VoluntarySwitches() - switches;
        oursTime += time;
        if (oursFirst) {
            referenceTime += SendBlock(received, reference, &referenceLost);
        }
        ++blocks;
        // Only our block counts as the iteration's time, which is why the benchmark is registered
        // with manual time; the reference block runs unreported.
        state.SetIterationTime(std::chrono::duration<double>(time).count());
    }
    stop = true;
    reader.join();
    // Without a finished block the rates below would divide by zero.
    if (blocks == 0) {
        return;
    }
    // Both sides send the same number of datagrams, so one figure serves both rates. With 10
    // blocks that is 10000: 0.02 s gives 500000 per second, 0.025 s gives 400000, and vs_sendto is
    // 1.25.
    const double packets = static_cast<double>(blocks * kPacketsPerIteration);
    const double oursRate = packets / std::chrono::duration<double>(oursTime).count();
    const double referenceRate = packets / std::chrono::duration<double>(referenceTime).count();
    state.counters["ours_per_s"] = oursRate;
    state.counters["sendto_per_s"] = referenceRate;
    state.counters["vs_sendto"] = oursRate / referenceRate;
    // The benchmark makes each datagram's buffer: that allocation is its own, not the socket's.
    state.counters["allocs/packet"] = static_cast<double>(oursAllocations) / packets - 1;
    state.counters["wakeups/packet"] = static_cast<double>(oursSwitches) / packets;
    state.counters["lost"] = static_cast<double>(oursLost);
    state.counters["sendto_lost"] = static_cast<double>(referenceLost);
    state.SetItemsProcessed(blocks * kPacketsPerIteration);
}
BENCHMARK(BM_SocketDispatcherSendAgainstSendto)->UseManualTime()->MinTime(2.0);

// The kernel's drop count of the UDP socket bound to 127.0.0.1:port (the last field of its line in
// /proc/net/udp): datagrams that found its receive buffer full.
int64_t SocketKernelDrops(uint16_t port) {
    std::ifstream table("/proc/net/udp");
    std::ostringstream wanted;
    wanted << "0100007F:" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << port;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        // The first field is the slot number; the second is the local address and port, which
        // identifies the socket.
        fields >> slot >> local;
        if (local != wanted.str()) {
            continue;
        }
        std::string last;
        std::string field;
        // Reads to the end of the line and keeps the last field, so the number of columns in
        // between does not matter.
        while (fields >> field) {
            last = field;
        }
        return std::stoll(last);
    }
    // No such socket in the table, or no table. The count runs over the socket's lifetime, so
    // callers subtract an earlier reading.
    return 0;
}

// Senders that flood one port in phases: each phase they flood the port they are given until it
// ends, then rest; only datagrams the kernel took count as sent.
class FloodingSenders {
public:
    // The threads live across all phases and rest in between, so a phase does not pay for starting
    // them. The flags they read are declared after the vector but are initialised before this body
    // runs.
    explicit FloodingSenders(int count) {
        for (int index = 0; index < count; ++index) {
            threads_.emplace_back([this] { Run(); });
        }
    }
    ~FloodingSenders() {
        // Resting threads notice this after their short sleep. Flood must have returned by now,
        // since a thread in the middle of a flood looks at flooding_ and not at quit_.
        quit_ = true;
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    // Floods the port for the duration; returns the datagrams sent.
    int64_t Flood(uint16_t port, std::chrono::milliseconds duration) {
        // The total and the port are set before the flag is raised, because a sender reads the
        // port as soon as it sees the flag.
        sent_ = 0;
        port_ = port;
        flooding_ = true;
        std::this_thread::sleep_for(duration);
        flooding_ = false;
        // A sender adds its count to sent_ before it lowers busy_, so once busy_ is back at zero
        // the senders that raised it have delivered their counts.
        while (busy_.load() > 0) {
            std::this_thread::yield();
        }
        return sent_.load();
    }

private:
    void Run() {
        PlainSocket socket;
        char payload[kPacketSize] = {};
        while (!quit_.load(std::memory_order_relaxed)) {
            // Rests in steps of 200 us, so idle senders leave the processor to the receiver while
            // it drains, and still start soon after the flag is raised.
            if (!flooding_.load(std::memory_order_acquire)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            busy_.fetch_add(1);
            int64_t count = 0;
            // Read once per phase, so the inner loop does nothing but send and check the flag.
            const uint16_t port = port_.load();
            while (flooding_.load(std::memory_order_relaxed)) {
                count += socket.SendTo(port, payload, sizeof(payload)) ? 1 : 0;
            }
            // Has to come before busy_ is lowered, because Flood reads the total as soon as it
            // sees zero.
            sent_.fetch_add(count);
            busy_.fetch_sub(1);
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<bool> quit_{false};
    std::atomic<bool> flooding_{false};
    std::atomic<int> busy_{0};
    std::atomic<uint16_t> port_{0};
    std::atomic<int64_t> sent_{0};
};

// What one receiver made of its phases.
struct SaturatedTotals {
    // Sums over all phases of one receiver. With 1000 sent, 700 delivered and 250 dropped by the
    // kernel, UserSpaceDrops gives 50. The counts are read at slightly different moments, so a
    // small negative result is possible and is cut to 0.
    int64_t sent = 0;
    int64_t delivered = 0;
    int64_t kernelDrops = 0;
    // Flooding time alone; the pause in which the receiver drains is not in it.
    std::chrono::nanoseconds time{0};

    // Lost after the kernel had delivered them: in the receiver's own queues.
    int64_t UserSpaceDrops() const { return std::max<int64_t>(sent - delivered - kernelDrops, 0); }
};

// One phase: the senders flood the port, then what the receiver still holds drains.
void SaturatedPhase(FloodingSenders* senders, uint16_t port, const std::atomic<int64_t>& received,
                    SaturatedTotals* totals) {
    constexpr auto kFlood = std::chrono::milliseconds(100);
    // Both counters run on over the phases, so their values are noted before the flood and
    // subtracted afterwards.
    const int64_t drops = SocketKernelDrops(port);
    const int64_t before = received.load(std::memory_order_acquire);
    const auto start = Clock::now();
    totals->sent += senders->Flood(port, kFlood);
    // Taken before the pause below. Datagrams that drain during the pause still count as
    // delivered, though its 50 ms do not lengthen the time.
    totals->time += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    totals->delivered += received.load(std::memory_order_acquire) - before;
    // Read after the pause, like the delivered count, so both cover the same datagrams.
    totals->kernelDrops += SocketKernelDrops(port) - drops;
}

// Both receivers stay open for the whole run, but the same senders flood one of them at a time, so
// each phase gives one receiver the full load. The totals are kept apart and compared at the end.
void BM_SocketDispatcherReceiveSaturatedAgainstRecvmmsg(benchmark::State& state) {
    Rig rig;
    std::atomic<int64_t> oursReceived{0};
    rig.Keep(rig.Socket()->RegisterReadEventHandler(
        [&](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&&,
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            oursReceived.fetch_add(1, std::memory_order_release);
            return true;
        }));
    rig.Socket()->StartReading();
    SaturatedReference reference;
    std::atomic<int64_t> referenceReceived{0};
    std::atomic<bool> stop{false};
    // The same batch loop as in BM_RecvmmsgReceiveSaturated. During our phases its port gets no
    // datagrams, so it sits blocked and wakes on the receive timeout.
    std::thread reader([&] {
        constexpr size_t kBatch = 64;
        std::vector<char> data(kBatch * 2048);
        std::vector<mmsghdr> messages(kBatch);
        std::vector<iovec> vectors(kBatch);
        std::vector<sockaddr_in> senders(kBatch);
        while (!stop.load(std::memory_order_acquire)) {
            for (size_t index = 0; index < kBatch; ++index) {
                vectors[index] = iovec{data.data() + index * 2048, 2048};
                messages[index] = mmsghdr{};
                messages[index].msg_hdr.msg_iov = &vectors[index];
                messages[index].msg_hdr.msg_iovlen = 1;
                messages[index].msg_hdr.msg_name = &senders[index];
                messages[index].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            }
            const int count =
                ::recvmmsg(reference.Receiver().Descriptor(), messages.data(), kBatch, MSG_WAITFORONE, nullptr);
            if (count > 0) {
                referenceReceived.fetch_add(count, std::memory_order_release);
            }
        }
    });
    // Declared after both receivers, so it is destroyed, and its threads joined, before they are.
    FloodingSenders senders(kSaturatingSenders);
    SaturatedTotals ours;
    SaturatedTotals theirs;
    int64_t phases = 0;
    uint64_t oursAllocations = 0;
    for (auto _ : state) {
        // Swaps the order in alternate phases, so that drift in the machine's speed does not
        // favour one side.
        const bool oursFirst = phases % 2 == 0;
        if (!oursFirst) {
            SaturatedPhase(&senders, reference.Receiver().Port(), referenceReceived, &theirs);
        }
        const auto before = ours.time;
        const uint64_t allocations = bench::AllocationCount();
        SaturatedPhase(&senders, rig.Port(), oursReceived, &ours);
        // Covers the whole phase, including the drain and the two readings of the socket table.
        oursAllocations += bench::AllocationCount() - allocations;
        if (oursFirst) {
            SaturatedPhase(&senders, reference.Receiver().Port(), referenceReceived, &theirs);
        }
        ++phases;
        // The manual time is the growth of our flooding time in this phase; neither the pause nor
        // the reference's phase counts towards it.
        state.SetIterationTime(std::chrono::duration<double>(ours.time - before).count());
    }
    stop = true;
    reader.join();
    // Ends the listening while oursReceived, which the listener holds by reference, still exists.
    rig.Keep(nullptr);
    // Of what was lost in user space, the reads the full read queue dropped (its policy) and the rest.
    const auto dispatcher = std::dynamic_pointer_cast<network::SocketDispatcher>(rig.Socket());
    // -1 marks the figure as unknown when the socket is not a SocketDispatcher.
    const int64_t queueDrops = dispatcher ? static_cast<int64_t>(dispatcher->GetDroppedReadCount()) : -1;
    // Each of these is a divisor below, directly or through a rate, so without them no counters
    // are set.
    if (phases == 0 || ours.sent == 0 || theirs.sent == 0) {
        return;
    }
    const double oursRate = static_cast<double>(ours.delivered) / std::chrono::duration<double>(ours.time).count();
    const double theirsRate =
        static_cast<double>(theirs.delivered) / std::chrono::duration<double>(theirs.time).count();
    state.counters["ours_per_s"] = oursRate;
    state.counters["recvmmsg_per_s"] = theirsRate;
    state.counters["vs_recvmmsg"] = oursRate / theirsRate;
    // Follows the totals' example: 1000 sent, 700 delivered and 250 kernel drops give a lost share
    // of 0.3, a kernel share of 0.25 and 50 lost in user space.
    state.counters["lost_share"] = static_cast<double>(ours.sent - ours.delivered) / static_cast<double>(ours.sent);
    state.counters["kernel_lost_share"] = static_cast<double>(ours.kernelDrops) / static_cast<double>(ours.sent);
    state.counters["user_lost"] = static_cast<double>(ours.UserSpaceDrops());
    state.counters["queue_dropped"] = static_cast<double>(queueDrops);
    // User-space losses that the full read queue does not explain. If 45 of 50 were dropped by the
    // queue, 5 remain. The floor at zero covers counts taken at different moments.
    state.counters["user_lost_with_room"] =
        static_cast<double>(std::max<int64_t>(ours.UserSpaceDrops() - queueDrops, 0));
    state.counters["recvmmsg_lost_share"] =
        static_cast<double>(theirs.sent - theirs.delivered) / static_cast<double>(theirs.sent);
    state.counters["recvmmsg_kernel_lost_share"] =
        static_cast<double>(theirs.kernelDrops) / static_cast<double>(theirs.sent);
    state.counters["recvmmsg_user_lost"] = static_cast<double>(theirs.UserSpaceDrops());
    // Divided by what was delivered and not by what was sent, so the cost of handling dropped
    // datagrams falls on those that got through.
    state.counters["allocs/packet"] = static_cast<double>(oursAllocations) / static_cast<double>(ours.delivered);
    state.SetItemsProcessed(ours.delivered);
}
BENCHMARK(BM_SocketDispatcherReceiveSaturatedAgainstRecvmmsg)->UseManualTime()->MinTime(2.0);

}  // namespace
