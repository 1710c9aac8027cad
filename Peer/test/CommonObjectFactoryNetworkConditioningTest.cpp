// The socket chain the common object factory builds: throughput counting always, the impairment
// emulation only when an option asks for it, and what a datagram meets on its way out and in.

#include "Peer/CommonObjectFactory.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/IEndpoint.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Network/UdpSocketOptions.h"
#include "Common/Threading/ThreadAsserter.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "Webrtc/InstrumentedSocketOptionsToDropStrategies.h"
#include "Webrtc/ThroughputCalculatingSocketDecoratorFactoryFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace peer {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Options = network::InstrumentedSocketOptions;
using protocol::dtls::test::DtlsTestIdentities;

// The real decorators, with each request written down.
class RecordingDecoratorFactories final : public network::ISocketDecoratorFactoryFactory {
public:
    // The pointers are compared as identities and never dereferenced. They own nothing, so a
    // comparison means something only while the recorded chain is still alive.
    struct Call {
        std::string name;
        std::set<network::ProtocolType> protocols;
        const void* inner;
        const void* made;
    };

    // The request goes to the real factory unchanged and the result is noted on the way back. The
    // method is const in the interface, which is why the list it appends to is mutable. Entries
    // keep call order, so index 0 is the innermost decorator.
    std::shared_ptr<network::ISocketFactory> CreateSocketFactory(
        const std::string& name, const std::set<network::ProtocolType>& protocols,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const network::ISocketFactory>& innerFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) const override {
        auto made = real_.CreateSocketFactory(name, protocols, timeProvider, logger, innerFactory, eventHandlerFactory);
        calls.push_back({name, protocols, innerFactory.get(), made.get()});
        return made;
    }

    mutable std::vector<Call> calls;

private:
    const webrtc::ThroughputCalculatingSocketDecoratorFactoryFactory real_;
};

// Counts conversions and leaves their result to the real converter, so the emulation still gets
// genuine drop strategies.
class CountingConverter final : public network::IInstrumentedSocketOptionsToDropStrategies {
public:
    network::DropStrategies ConvertSocketOptionsToDropStrategies(
        const Options& options, const std::shared_ptr<logging::Logger>& logger) const override {
        ++calls;
        return real_.ConvertSocketOptionsToDropStrategies(options, logger);
    }

    mutable std::atomic<int> calls{0};

private:
    const webrtc::InstrumentedSocketOptionsToDropStrategies real_;
};

// A plain kernel socket on 127.0.0.1: the far end of the datagrams.
class PlainPeer {
public:
    PlainPeer() : socket_(context_, boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {
        // 0 s plus 100000 microseconds makes a blocking receive give up after 100 ms with a
        // negative result. Receive depends on this to look at its deadline again; without it a
        // lost datagram would block the test for good.
        timeval timeout{0, 100000};
        ::setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    uint16_t GetPort() const { return socket_.local_endpoint().port(); }
    void SendTo(uint16_t port, const std::string& text) {
        socket_.send_to(boost::asio::buffer(text),
                        boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    }
    // Waits at most `limit` for one datagram.
    std::optional<std::string> Receive(std::chrono::milliseconds limit) {
        // The deadline is checked between receive attempts of up to 100 ms each, so a 600 ms limit
        // can stretch to about 700 ms.
        const auto end = Clock::now() + limit;
        char data[2048];
        while (Clock::now() < end) {
            const ssize_t size = ::recv(socket_.native_handle(), data, sizeof(data), 0);
            // Zero is the size of an empty datagram and gives an empty string, distinct from the
            // nullopt of a timeout. A negative size, timeout or error alike, goes round the loop
            // again.
            if (size >= 0) {
                return std::string(data, static_cast<size_t>(size));
            }
        }
        return std::nullopt;
    }

private:
    boost::asio::io_context context_;
    boost::asio::ip::udp::socket socket_;
};

// Collects what the read listener is given, on whichever thread it runs, and hands it to the test
// thread under one mutex. The listener keeps a bare pointer to this object, so the object is
// declared before the registration and destroyed after it.
class Arrivals {
public:
    network::ISocketReaderWriter::ReadListenerType Listener() {
        return [this](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            // Where the socket's own work runs: its timers and its other events.
            const bool onSocketThread = socket->RunningInThisThread();
            std::string text;
            for (size_t index = 0; index < data.GetNumberOfFragments(); ++index) {
                const memory::BufferFragment& fragment = data.GetFragment(index);
                text.append(reinterpret_cast<const char*>(fragment.GetBytes()), fragment.size);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            texts_.push_back(std::move(text));
            // One read on a foreign thread turns the flag false for good, since it is and-ed with
            // its former value.
            allOnSocketThread_ = allOnSocketThread_ && onSocketThread;
            condition_.notify_all();
            return true;
        };
    }
    // The predicate covers spurious wake-ups and a datagram that arrived before the wait began.
    // The text is copied and not removed, so a second call would return the same entry; the test
    // makes a new object for each case.
    std::optional<std::string> Wait(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!condition_.wait_for(lock, limit, [this] { return !texts_.empty(); })) {
            return std::nullopt;
        }
        return texts_.front();
    }
    bool AllOnSocketThread() {
        std::lock_guard<std::mutex> lock(mutex_);
        return allOnSocketThread_;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<std::string> texts_;
    // Starts true, so without arrivals the thread check passes by itself; a missing datagram shows
    // up in ExpectOutcome instead.
    bool allOnSocketThread_ = true;
};

enum class Outcome { kPrompt, kDelayed, kLost };

struct Case {
    const char* name;
    Options options;
    Outcome outgoing;
    Outcome incoming;
};

// This one value is the configured delay, the border between prompt and delayed, and the unit of
// the receive limits (3 * 200 ms = 600 ms). A much smaller one would let ordinary scheduling
// jitter count as a delay.
constexpr auto kDelay = 200ms;

Options With(void (*set)(Options*)) {
    Options options;
    set(&options);
    return options;
}

std::vector<Case> Cases() {
    return {
        {"nothing set", Options{}, Outcome::kPrompt, Outcome::kPrompt},
        {"outgoing UDP delay", With([](Options* o) { o->outgoingUdpDelay = kDelay; }), Outcome::kDelayed,
         Outcome::kPrompt},
        {"incoming delay", With([](Options* o) { o->incomingDelay = kDelay; }), Outcome::kPrompt, Outcome::kDelayed},
        {"all outgoing lost", With([](Options* o) {
             o->outgoingLoss = Options::Loss{1.0f, std::nullopt};
         }),
         Outcome::kLost, Outcome::kPrompt},
        // An incomplete setting builds the emulation but impairs nothing.
        {"an empty burst latency", With([](Options* o) { o->incomingBurstLatency = Options::BurstLatency{}; }),
         Outcome::kPrompt, Outcome::kPrompt},
    };
}

// A failed ASSERT leaves this function and not the calling test, so the later checks and the
// server's shutdown still run. Exactly kDelay counts as delayed: 199 ms is prompt, 200 ms is not.
void ExpectOutcome(Outcome outcome, const std::optional<std::string>& text, Clock::duration took,
                   const std::string& sent) {
    switch (outcome) {
        case Outcome::kPrompt:
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, sent);
            EXPECT_LT(took, kDelay);
            break;
        case Outcome::kDelayed:
            ASSERT_TRUE(text);
            EXPECT_EQ(*text, sent);
            EXPECT_GE(took, kDelay);
            break;
        case Outcome::kLost:
            // The message is evaluated only when the check fails, which is when the text has a
            // value, so the dereference is valid.
            EXPECT_FALSE(text) << *text;
            break;
    }
}

TEST(CommonObjectFactoryNetworkConditioningTest, SocketsCountThroughputAndMeetOnlyTheImpairmentsAskedFor) {
    for (const Case& testCase : Cases()) {
        SCOPED_TRACE(testCase.name);
        // The row is recognised by its name, and the std::string makes this a comparison of
        // contents, not pointers. If that row is renamed and this line is not, the test expects an
        // emulation for it.
        const bool emulated = testCase.name != std::string("nothing set");
        const auto decorators = std::make_shared<RecordingDecoratorFactories>();
        const auto converter = std::make_shared<CountingConverter>();
        auto factory = std::make_shared<CommonObjectFactory>();
        factory->Initialize(std::nullopt, DtlsTestIdentities::First(), testCase.options, converter, decorators);

        // The row with an empty burst latency converts once too: a set but incomplete option still
        // counts as asking for the emulation.
        EXPECT_EQ(converter->calls.load(), emulated ? 1 : 0);
        ASSERT_EQ(decorators->calls.size(), emulated ? 2u : 1u);
        const std::set<network::ProtocolType> udp{network::ProtocolType::kUdp};
        EXPECT_EQ(decorators->calls[0].name, "Actual");
        EXPECT_EQ(decorators->calls[0].protocols, udp);
        if (emulated) {
            EXPECT_EQ(decorators->calls[1].name, "Attempted");
            EXPECT_EQ(decorators->calls[1].protocols, udp);
            // "Attempted" sits over the emulation, which sits over "Actual"; nothing moves reads off
            // the socket's thread.
            EXPECT_NE(decorators->calls[1].inner, decorators->calls[0].made);
            EXPECT_EQ(factory->socketFactory_.get(), decorators->calls[1].made);
        } else {
            EXPECT_EQ(factory->socketFactory_.get(), decorators->calls[0].made);
        }
        EXPECT_FALSE(threading::ThreadAsserter::disabledAsserting_.load());

        const auto server =
            factory->serverFactoryFactory_->CreateServerFactory(1, factory->logger_, false)->CreateServer(boost::none);
        server->Start();
        std::shared_ptr<network::IpAddress> loopback;
        ASSERT_TRUE(factory->ipAddressFactory_->TryCreateIpAddress("127.0.0.1", &loopback));
        std::shared_ptr<network::ISocket> socket;
        ASSERT_TRUE(server->TryCreateUdpSocket(loopback, network::UdpSocketOptions(), &socket));
        Arrivals arrivals;
        const auto registration = socket->RegisterReadEventHandler(arrivals.Listener());
        socket->StartReading();
        PlainPeer peer;

        const std::string out = "out to the peer";
        memory::Buffer2 buffer = factory->bufferFactory_->CreateBuffer2(
            out.size(), factory->bufferFactory_->CalculateBufferCapacity(out.size()));
        // The text is copied whole into the first fragment, which relies on a new buffer of this
        // small size coming as one piece.
        std::memcpy(buffer.GetFragment(0).GetBytes(), out.data(), out.size());
        auto start = Clock::now();
        socket->WriteData(std::nullopt, loopback, network::Port(peer.GetPort()), std::move(buffer), nullptr);
        // The 600 ms limit leaves a datagram held for 200 ms another 400 ms to arrive. In the lost
        // case it is the time the test sits through before it calls the datagram lost.
        const auto sent = peer.Receive(kDelay * 3);
        ExpectOutcome(testCase.outgoing, sent, Clock::now() - start, out);

        const std::string in = "in from the peer";
        start = Clock::now();
        peer.SendTo(socket->GetLocalEndpoint()->GetPort().GetValue(), in);
        const auto received = arrivals.Wait(kDelay * 3);
        ExpectOutcome(testCase.incoming, received, Clock::now() - start, in);
        // Prompt or held back, a read reaches its listener on the socket's own thread, so the
        // connection's objects behind it stay confined to that thread.
        EXPECT_TRUE(arrivals.AllOnSocketThread());

        // The socket is closed while its server still runs, and the wait for the server comes
        // last, ahead of the destruction of the objects its listener uses.
        socket->Close();
        server->Stop();
        server->WaitOnExit();
    }
}

// Linux lists one directory per thread here, the calling thread included, so the count is at least
// 1.
size_t CountThreads() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// The conditioning server runs for as long as the chain needs it, and not after: one context after
// another must not leave a thread each behind.
TEST(CommonObjectFactoryNetworkConditioningTest, TheConditioningServerStopsWithTheLastSocketThatUsesIt) {
    const Options delayed = With([](Options* o) { o->outgoingDelay = 5ms; });
    const auto converter = std::make_shared<CountingConverter>();
    const auto decorators = std::make_shared<RecordingDecoratorFactories>();
    const auto round = [&] {
        auto factory = std::make_shared<CommonObjectFactory>();
        factory->Initialize(std::nullopt, DtlsTestIdentities::First(), delayed, converter, decorators);
        const auto server =
            factory->serverFactoryFactory_->CreateServerFactory(1, factory->logger_, false)->CreateServer(boost::none);
        server->Start();
        std::shared_ptr<network::IpAddress> loopback;
        ASSERT_TRUE(factory->ipAddressFactory_->TryCreateIpAddress("127.0.0.1", &loopback));
        std::shared_ptr<network::ISocket> socket;
        ASSERT_TRUE(server->TryCreateUdpSocket(loopback, network::UdpSocketOptions(), &socket));
        // The factory goes first, which leaves the socket and the server to keep alive whatever
        // they still need. Dropping the socket and stopping the server must then be enough for the
        // conditioning thread to end.
        factory.reset();
        socket->Close();
        socket.reset();
        server->Stop();
        server->WaitOnExit();
    };
    // The first round also starts what a process starts once (a sanitizer's own thread, for one).
    round();
    const size_t before = CountThreads();
    // With one thread left behind per round the count would end at before + 3, and the final check
    // would catch it.
    for (int index = 0; index < 3; ++index) {
        round();
    }
    // A thread may end a little after its last user lets go, so the count is polled for up to 10
    // s, and the loop leaves early once it is back at the starting level.
    const auto end = Clock::now() + 10s;
    while (CountThreads() > before && Clock::now() < end) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_LE(CountThreads(), before);
}

TEST(CommonObjectFactoryNetworkConditioningTest, MissingCollaboratorsAreRefused) {
    const Options delayed = With([](Options* o) { o->outgoingDelay = 5ms; });
    const auto converter = std::make_shared<CountingConverter>();
    const auto decorators = std::make_shared<RecordingDecoratorFactories>();
    struct Refusal {
        const char* name;
        Options options;
        std::shared_ptr<const network::IInstrumentedSocketOptionsToDropStrategies> converter;
        std::shared_ptr<const network::ISocketDecoratorFactoryFactory> decorators;
    };
    // The first row sets no option and must still fail, since throughput is counted in any case.
    // The second has its decorators and fails because a set option needs the converter.
    for (const Refusal& refusal : {Refusal{"no decorators", Options{}, converter, nullptr},
                                   Refusal{"options without a converter", delayed, nullptr, decorators}}) {
        auto factory = std::make_shared<CommonObjectFactory>();
        EXPECT_THROW(factory->Initialize(std::nullopt, DtlsTestIdentities::First(), refusal.options, refusal.converter,
                                         refusal.decorators),
                     std::invalid_argument)
            << refusal.name;
    }
    // Without options nothing is converted, so no converter is needed.
    auto factory = std::make_shared<CommonObjectFactory>();
    EXPECT_NO_THROW(factory->Initialize(std::nullopt, DtlsTestIdentities::First(), Options{}, nullptr, decorators));
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
