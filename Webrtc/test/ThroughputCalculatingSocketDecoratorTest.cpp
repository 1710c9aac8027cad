/*
 * Drives the throughput-measuring socket decorator and its factories against fake sockets,
 * checking what gets logged, what is passed through and which sockets get wrapped. The decorator
 * tests push small packets through a decorator over a fake socket, then read the captured log
 * lines and the writes the fake recorded. The factory tests put a fake inner factory underneath
 * and use a dynamic cast to tell a wrapped socket from a bare one. Time is set by hand where rates
 * are checked, and comes from the real provider elsewhere.
 */
#include "ThroughputCalculatingSocketDecorator.h"

#include "SharedUdpTestDoubles.h"

#include "Webrtc/ThroughputCalculatingSocketDecoratorFactory.h"
#include "Webrtc/ThroughputCalculatingSocketDecoratorFactoryFactory.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/Network/UdpSocketOptions.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

// Under the usual demultiplexing by first byte, 0x00 falls to STUN, 0x16 to DTLS and 0x80 to RTP,
// so the first byte of each buffer matters more than the rest. The lengths matter too, because the
// expected rates below are worked out from 4, 4 and 1000 bytes.
const Bytes kStun = {0x00, 0x01, 0x00, 0x00};
const Bytes kDtls = {0x16, 0xFE, 0xFD, 0x00};
// Parentheses, not braces: this is 1000 bytes of 0x80, where braces would make a two-element list.
const Bytes kRtp(1000, 0x80);

// Matches by plain substring, so brackets and angle brackets in the text are literal. Returns
// copies of the messages in the sink's order, or an empty vector when none match.
std::vector<std::string> LinesWith(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    std::vector<std::string> lines;
    for (const auto& line : sink.Lines()) {
        if (line.message.find(text) != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    return lines;
}

// The whole life of one decorator's measurements, in one test because the two log statements are
// throttled process-wide.
TEST(ThroughputCalculatingSocketDecoratorTest, EachDirectionLogsEveryClassOnceAPeriodHasPassed) {
    tavrin::test::ThreadingTestServices threading;
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto socket = std::make_shared<FakeSocket>(5000);
    const auto decorator = ThroughputCalculatingSocketDecorator::CreateThroughputCalculatingSocketDecorator(
        socket, clock, "Actual", threading.eventHandlerFactory,
        std::make_shared<logging::Logger>("ThroughputTest", boost::none, false));
    const auto address = UdpEndpoint("198.51.100.1", 1)->GetIpAddress();
    // Declared before the registration, so it is destroyed after it; the handler holds it by
    // reference.
    std::vector<std::shared_ptr<network::ISocketReaderWriter>> readers;
    const auto registration = decorator->RegisterReadEventHandler(
        [&](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&&,
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            readers.push_back(reader);
            return true;
        });
    // Has to exist before the first packet, since the later check for no lines covers everything
    // sent from here on.
    tavrin::test::CapturingLogSink sink;

    // Starts the STUN write measurement at 0 s, while the first RTP packet comes at 5 s. This
    // offset is what lets one class reach its period while another is only halfway.
    decorator->WriteData(std::nullopt, address, network::Port(1), MakeBuffer(kStun), nullptr);
    socket->TriggerRead(kDtls, Pair(6000));
    clock->Advance(5s);
    decorator->WriteData(std::nullopt, address, network::Port(1), MakeBuffer(kRtp), nullptr);
    clock->Advance(5s);
    // RTP's calculator is 5 s old: no line yet.
    decorator->WriteData(std::nullopt, address, network::Port(1), MakeBuffer(kRtp), nullptr);
    EXPECT_TRUE(LinesWith(sink, "Throughput[").empty());
    // STUN's is 10 s old: every write class is calculated and restarted.
    std::vector<memory::Buffer2> buffers;
    buffers.push_back(MakeBuffer(kStun));
    // Goes through the multi-buffer call, so this also shows that such writes are measured. At 10
    // s it completes the STUN period, and the resulting line reports RTP as well, although RTP has
    // run for only 5 s.
    decorator->WriteMultipleData(address, network::Port(1), std::move(buffers), nullptr);
    // Reads have their own period, also begun at 0 s, so this second packet is what brings out the
    // read line.
    socket->TriggerRead(kDtls, Pair(6000));

    const auto writes = LinesWith(sink, "> [Actual] Throughput[");
    // An assertion that stops the test, because front() on an empty vector is undefined.
    ASSERT_EQ(writes.size(), 1u);
    // RTP: 2000 bytes in 5 s.
    EXPECT_NE(writes.front().find("stun="), std::string::npos) << writes.front();
    // 2000 bytes are 16000 bits; over 5 s that is 3200 bits per second. Dividing by the 10 s of
    // the STUN period instead would give 1.6.
    EXPECT_NE(writes.front().find("rtp=3.2kbps"), std::string::npos) << writes.front();
    const auto reads = LinesWith(sink, "< [Actual] Throughput[");
    ASSERT_EQ(reads.size(), 1u);
    // Two reads of 4 bytes are 64 bits over 10 s, or 6.4 bits per second. The packet that triggers
    // the line is therefore counted in it; without it the figure would be 0.0032.
    EXPECT_NE(reads.front().find("dtls=0.0064kbps"), std::string::npos) << reads.front();
    EXPECT_EQ(reads.front().find("rtp="), std::string::npos) << "reads and writes are measured apart";
    // One STUN write, two RTP writes and the single buffer of the multi-buffer call all reached
    // the inner socket.
    EXPECT_EQ(socket->writes.size(), 4u);
    ASSERT_EQ(readers.size(), 2u);
    // The handler is given the decorator as its reader, not the inner socket, so replies sent
    // through that reader are measured too.
    EXPECT_EQ(readers.front(), decorator);
}

// Checks that concurrent writes all arrive, not what rate is logged: 4 threads of 250 writes must
// leave exactly 1000 in the fake socket.
TEST(ThroughputCalculatingSocketDecoratorTest, WritesFromSeveralThreadsAreMeasuredSafely) {
    tavrin::test::ThreadingTestServices threading;
    const auto socket = std::make_shared<FakeSocket>(5000);
    const auto decorator = ThroughputCalculatingSocketDecorator::CreateThroughputCalculatingSocketDecorator(
        socket, std::make_shared<environment::TimeProvider>(), "Actual", threading.eventHandlerFactory,
        std::make_shared<logging::Logger>("ThroughputTest", boost::none, false));
    const auto address = UdpEndpoint("198.51.100.1", 1)->GetIpAddress();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                decorator->WriteData(std::nullopt, address, network::Port(1), MakeBuffer(kRtp), nullptr);
            }
        });
    }
    // Joining comes before the count is read and before the locals captured by reference go out of
    // scope; destroying a joinable std::thread would terminate the process.
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(socket->writes.size(), 1000u);
}

// An inner factory whose sockets and failures the test chooses; asynchronous creations complete when
// the test says.
class FakeSocketFactory : public network::ISocketFactory {
public:
    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::udp::endpoint&,
                            const network::UdpSocketOptions&,
                            std::shared_ptr<network::ISocket>* socket) const override {
        // Returns before touching the output pointer, which the test of a failed UDP creation
        // relies on.
        if (fail) {
            return false;
        }
        *socket = std::make_shared<FakeSocket>();
        return true;
    }
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                            const network::TcpSocketOptions&,
                            std::shared_ptr<network::ISocket>* socket) const override {
        *socket = std::make_shared<FakeSocket>();
        return !fail;
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                              const network::TcpSocketOptions&, TcpCreationHandlerType&& handler) const override {
        pending.push_back(std::move(handler));
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const network::TcpSocketOptions&,
                              environment::BoostTcpSocket&&, TcpCreationHandlerType&& handler) const override {
        pending.push_back(std::move(handler));
    }
    bool fail = false;
    // Mutable because the interface's creation methods are const. Both asynchronous overloads
    // queue here in call order, and nothing runs until a test invokes a handler.
    mutable std::vector<TcpCreationHandlerType> pending;
};

TEST(ThroughputCalculatingSocketDecoratorFactoryTest, DecoratesOnlyTheNamedProtocols) {
    tavrin::test::ThreadingTestServices threading;
    const auto inner = std::make_shared<FakeSocketFactory>();
    auto factory = std::make_shared<ThroughputCalculatingSocketDecoratorFactory>(
        "Actual", std::set<network::ProtocolType>{network::ProtocolType::kUdp},
        std::make_shared<environment::TimeProvider>(), std::make_shared<logging::Logger>("T", boost::none, false),
        inner, threading.eventHandlerFactory);
    std::shared_ptr<network::ISocket> udp;
    // A null service with default endpoint and options is enough, as the fake inner factory
    // ignores all three.
    ASSERT_TRUE(factory->TryCreateUdpSocket(nullptr, {}, {}, &udp));
    EXPECT_NE(std::dynamic_pointer_cast<ThroughputCalculatingSocketDecorator>(udp), nullptr);
    std::shared_ptr<network::ISocket> tcp;
    ASSERT_TRUE(factory->TryCreateTcpSocket(nullptr, {}, {}, &tcp));
    EXPECT_EQ(std::dynamic_pointer_cast<ThroughputCalculatingSocketDecorator>(tcp), nullptr);

    inner->fail = true;
    // Starts out non-null, so a failed creation that cleared or replaced the output would be
    // noticed.
    std::shared_ptr<network::ISocket> untouched = udp;
    EXPECT_FALSE(factory->TryCreateUdpSocket(nullptr, {}, {}, &untouched));
    EXPECT_EQ(untouched, udp);

    // A creation that completes after the factory is gone reaches nobody.
    int calls = 0;
    factory->AsyncCreateTcpSocket(
        nullptr, boost::asio::ip::tcp::endpoint(), network::TcpSocketOptions(),
        [&](const boost::system::error_code&, const std::shared_ptr<network::ISocket>&) { ++calls; });
    factory.reset();
    // The test's own pointer keeps the inner factory and its queued handler alive after the reset.
    // The completion reports success with a real socket, so the count stays 0 because the outer
    // factory is gone, not because creation failed.
    inner->pending.front()({}, std::make_shared<FakeSocket>());
    EXPECT_EQ(calls, 0);
}

// Every call makes a factory of its own, over the inner factory and for the protocols it was given.
TEST(ThroughputCalculatingSocketDecoratorFactoryTest, TheFactoryFactoryMakesOneFactoryPerCall) {
    tavrin::test::ThreadingTestServices threading;
    const auto inner = std::make_shared<FakeSocketFactory>();
    const std::shared_ptr<const network::ISocketDecoratorFactoryFactory> factories =
        std::make_shared<ThroughputCalculatingSocketDecoratorFactoryFactory>();
    const auto timeProvider = std::make_shared<environment::TimeProvider>();
    const auto logger = std::make_shared<logging::Logger>("T", boost::none, false);
    // Both calls share the inner factory, clock and logger; just the name and protocol set differ,
    // so any difference in wrapping comes from the set.
    const auto actual = factories->CreateSocketFactory("Actual", {network::ProtocolType::kUdp}, timeProvider, logger,
                                                       inner, threading.eventHandlerFactory);
    const auto both =
        factories->CreateSocketFactory("Attempted", {network::ProtocolType::kUdp, network::ProtocolType::kTcp},
                                       timeProvider, logger, inner, threading.eventHandlerFactory);
    ASSERT_NE(actual, nullptr);
    ASSERT_NE(both, nullptr);
    EXPECT_NE(actual, both);

    const struct {
        const std::shared_ptr<network::ISocketFactory>& factory;
        bool udpDecorated;
        bool tcpDecorated;
    } cases[] = {{actual, true, false}, {both, true, true}};
    // The TCP column tells the cases apart: bare from the first factory, wrapped from the second.
    // It would also reveal one call's protocol set leaking into the other's factory.
    for (const auto& c : cases) {
        std::shared_ptr<network::ISocket> udp;
        ASSERT_TRUE(c.factory->TryCreateUdpSocket(nullptr, {}, {}, &udp));
        EXPECT_EQ(std::dynamic_pointer_cast<ThroughputCalculatingSocketDecorator>(udp) != nullptr, c.udpDecorated);
        std::shared_ptr<network::ISocket> tcp;
        ASSERT_TRUE(c.factory->TryCreateTcpSocket(nullptr, {}, {}, &tcp));
        EXPECT_EQ(std::dynamic_pointer_cast<ThroughputCalculatingSocketDecorator>(tcp) != nullptr, c.tcpDecorated);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
