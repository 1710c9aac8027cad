/*
 * Checks that a socket wrapper counts the bytes written through it by packet class and publishes
 * the counts as time series. A fixture joins the decorator to a fake socket, a clock that moves
 * only when told and a registry in which the series are looked up by name. The tests write sample
 * packets, then compare the running totals held by the decorator with the points stored in the
 * series, which lag behind because points are throttled. Reads and errors are started on the fake
 * socket and must arrive with the decorator as the sender.
 */
#include "StatisticsUpdatingSocketDecorator.h"

#include "SharedUdpTestDoubles.h"

#include "Common/Statistics/MonitoredResource.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"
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
using Type = WebrtcStatisticsSeriesNameType;

// The four samples have different lengths, 8, 3, 5 and 6 bytes, so bytes credited to the wrong
// class change the totals the tests compare.
const Bytes kStun = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42};
const Bytes kDtls = {0x16, 0xFE, 0xFD};
const Bytes kRtp = {0x80, 0x60, 0x00, 0x01, 0x00};
const Bytes kRtcp = {0x80, 0xC8, 0x00, 0x06, 0x00, 0x00};

struct StatisticsFixture {
    StatisticsFixture() {
        // The registry has to exist before the decorator is created, since the series builder
        // factory below takes it, and the tests find the series right after construction.
        registry = std::make_shared<statistics::TimeSeriesRegistry>(
            registryDispatcher, threading.disposableFactory,
            std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(threading.disposableFactory,
                                                                                      threading.dispatcherFactory));
        decorator = StatisticsUpdatingSocketDecorator::CreateStatisticsUpdatingSocketDecorator(
            socket, std::make_shared<const statistics::PointFactory>(clock),
            std::make_shared<const statistics::TimeSeriesBuilderFactory>(clock, registry, "socket"),
            threading.eventHandlerFactory, std::make_shared<logging::Logger>("StatisticsTest", boost::none, false));
    }
    ~StatisticsFixture() {
        // The series' registrations end through the registry's dispatcher.
        decorator.reset();
        socket.reset();
        // Comes after both resets, because work they hand to this dispatcher would otherwise stay
        // queued when the fixture's members are destroyed.
        registryDispatcher->RunAll();
    }
    // The lookup result is not checked: a name the registry doesn't know leaves the pointer null,
    // and the caller gets that null.
    std::shared_ptr<statistics::ITimeSeries> Series(Type type) {
        std::shared_ptr<statistics::ITimeSeries> series;
        registry->TryGetTimeSeries(statistics::TimeSeriesLookupKey("socket", GetSeriesName(type)), &series);
        return series;
    }
    // Copies the stored values out in visiting order. The series must exist, as the pointer from
    // Series is dereferenced without a check.
    std::vector<int64_t> Points(Type type) {
        std::vector<int64_t> values;
        Series(type)->VisitPoints(
            [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                values.push_back(point.GetValue().GetInteger());
            },
            {});
        return values;
    }
    // Sends one datagram to a fixed remote address and port with no value for the first argument
    // and no callback, so the tests vary only the bytes.
    void Write(const Bytes& bytes) {
        decorator->WriteData(std::nullopt, UdpEndpoint("198.51.100.1", 1)->GetIpAddress(), network::Port(1),
                             MakeBuffer(bytes), nullptr);
    }

    // Members are destroyed in reverse order, so the threading services, clock and dispatcher
    // outlive the registry and decorator that were built from them.
    tavrin::test::ThreadingTestServices threading;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<ManualDispatcher> registryDispatcher = std::make_shared<ManualDispatcher>();
    std::shared_ptr<statistics::TimeSeriesRegistry> registry;
    // The port given here is the one the first test expects back in the localPort label.
    std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>(5000);
    std::shared_ptr<StatisticsUpdatingSocketDecorator> decorator;
};

TEST(StatisticsUpdatingSocketDecoratorTest, SevenSeriesDescribeTheSocket) {
    StatisticsFixture f;
    for (const Type type : {Type::StunBytesSent, Type::StunBytesReceived, Type::DtlsBytesSent, Type::DtlsBytesReceived,
                            Type::RtcpBytesSent, Type::RtcpBytesReceived, Type::PayloadBytes}) {
        const auto series = f.Series(type);
        // An assertion rather than an expectation, because the lines after it dereference the
        // pointer.
        ASSERT_NE(series, nullptr) << type;
        // Creating the decorator registers the series but records nothing; a point appears only
        // with traffic.
        EXPECT_EQ(series->GetNumberOfPoints(), 0u) << type;
        EXPECT_EQ(series->GetMetricKind(), statistics::MetricKind::CUMULATIVE);
        EXPECT_EQ(series->GetValueType(), statistics::ValueType::INT64);
        const auto& labels = series->GetMonitoredResource()->GetLabels();
        EXPECT_EQ(labels.at("networkProtocol"), "udp");
        EXPECT_EQ(labels.at("localAddress"), "192.0.2.100");
        EXPECT_EQ(labels.at("localPort"), "5000");
        EXPECT_EQ(series->GetMonitoredResource()->GetType(), GetMonitoredResourceType(type));
    }
}

// Each class counts into its own total and all into PayloadBytes; points follow the 500 ms throttle
// and carry the running total.
TEST(StatisticsUpdatingSocketDecoratorTest, WritesCountPerClassIntoThrottledCumulativeSeries) {
    StatisticsFixture f;
    f.Write(kStun);
    f.Write(kRtp);
    f.Write(kDtls);
    // The batch mixes two classes, which shows that each buffer in it is classified on its own
    // rather than the batch as a whole.
    f.decorator->WriteMultipleData(
        UdpEndpoint("198.51.100.1", 1)->GetIpAddress(), network::Port(1),
        [] {
            std::vector<memory::Buffer2> buffers;
            buffers.push_back(MakeBuffer(kRtcp));
            buffers.push_back(MakeBuffer(kStun));
            return buffers;
        }(),
        nullptr);
    // STUN was written twice, so 2 * 8 = 16 bytes. PayloadBytes adds up all five packets: 16 + 5 +
    // 3 + 6 = 30.
    EXPECT_EQ(f.decorator->GetTotal(Type::StunBytesSent), 2 * kStun.size());
    EXPECT_EQ(f.decorator->GetTotal(Type::DtlsBytesSent), kDtls.size());
    EXPECT_EQ(f.decorator->GetTotal(Type::RtcpBytesSent), kRtcp.size());
    EXPECT_EQ(f.decorator->GetTotal(Type::PayloadBytes), 2 * kStun.size() + kRtp.size() + kDtls.size() + kRtcp.size());
    // Three single writes and two buffers from the batch reach the wrapped socket as five writes,
    // so counting swallows none of them.
    EXPECT_EQ(f.socket->writes.size(), 5u);
    // A series keeps its latest point: the first write's, then none within 500 ms.
    EXPECT_EQ(f.Points(Type::StunBytesSent), std::vector<int64_t>{static_cast<int64_t>(kStun.size())});
    // 600 ms is past the throttle, so the next write may publish. The new point is 3 * 8 = 24,
    // which includes the STUN packet from the batch that got no point of its own.
    f.clock->Advance(600ms);
    f.Write(kStun);
    EXPECT_EQ(f.Points(Type::StunBytesSent), std::vector<int64_t>{static_cast<int64_t>(3 * kStun.size())})
        << "the point carries every byte counted meanwhile";
    // Only 100 ms after the last point the throttle holds again: the STUN total rises to 32 while
    // the stored point stays at 24.
    f.clock->Advance(100ms);
    f.Write(kStun);
    EXPECT_EQ(f.Points(Type::StunBytesSent), std::vector<int64_t>{static_cast<int64_t>(3 * kStun.size())});
    // The total is now 30 + 8 + 8 = 46, but the last point was taken before the final write and
    // reads 38, which is the total less one STUN packet.
    EXPECT_EQ(f.Points(Type::PayloadBytes).back(),
              static_cast<int64_t>(f.decorator->GetTotal(Type::PayloadBytes) - kStun.size()));
    EXPECT_EQ(f.Series(Type::StunBytesReceived)->GetNumberOfPoints(), 0u);
}

TEST(StatisticsUpdatingSocketDecoratorTest, ReadsAndEventsComeBackAsTheDecorator) {
    StatisticsFixture f;
    std::vector<std::shared_ptr<network::ISocketReaderWriter>> readers;
    // Captured by reference, so changing it later alters the answer of the handler already
    // registered.
    bool keep = true;
    auto registration = f.decorator->RegisterReadEventHandler(
        [&](const std::shared_ptr<network::ISocketReaderWriter>& reader, memory::Buffer2&&,
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
            readers.push_back(reader);
            return keep;
        });
    // Registered while the first handler is still in place. It records nothing, so the reader
    // count below comes from the first handler alone.
    auto refused = f.decorator->RegisterReadEventHandler(
        [](const std::shared_ptr<network::ISocketReaderWriter>&, memory::Buffer2&&,
           const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) { return true; });
    f.socket->TriggerRead(kRtp, Pair(6000));
    // The second read is still delivered and is the one answered with false. The third finds no
    // listener, which leaves two recorded readers out of three reads.
    keep = false;
    f.socket->TriggerRead(kRtp, Pair(6000));
    f.socket->TriggerRead(kRtp, Pair(6000));
    ASSERT_EQ(readers.size(), 2u) << "a listener that answers false is dropped";
    // Handlers must be given the decorator and not the wrapped socket, or replies written through
    // the reader would bypass the counting.
    EXPECT_EQ(readers.front(), f.decorator);
    EXPECT_EQ(f.decorator->GetTotal(Type::PayloadBytes), 0u) << "reads are not counted";

    std::shared_ptr<network::ISocket> errorSocket;
    auto errors = f.decorator->RegisterErrorEventHandler(
        [&](const int&, const std::string&, const std::shared_ptr<network::ISocket>& socket) {
            errorSocket = socket;
            return true;
        });
    f.socket->TriggerError(1, "failed");
    EXPECT_EQ(errorSocket, f.decorator);
}

// The totals are locked; the series themselves are meant for one thread and say so when written from
// several, which is all that may be reported here.
TEST(StatisticsUpdatingSocketDecoratorTest, WritesFromSeveralThreadsLoseNothing) {
    StatisticsFixture f;
    // Has to be in place before the threads start, so that the reports of the series are expected
    // ones and do not fail the test.
    tavrin::test::ExpectedDebugAssertions seriesOnSeveralThreads;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                f.decorator->WriteData(std::nullopt, UdpEndpoint("198.51.100.1", 1)->GetIpAddress(), network::Port(1),
                                       MakeBuffer(kStun), nullptr);
            }
        });
    }
    // Joining first makes every addition visible to the check below and keeps the fixture alive
    // while the threads use it by reference.
    for (auto& writer : writers) {
        writer.join();
    }
    // Four threads with 250 writes each make 1000 packets of 8 bytes, so the total must be exactly
    // 8000. One lost update would make it smaller.
    EXPECT_EQ(f.decorator->GetTotal(Type::StunBytesSent), 1000 * kStun.size());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
