// One bit-rate calculation occasion (a receiver report added, the record worked out and raised) at
// 10, 100 and 1,000 receivers of one sent stream. The reference in the same run is the floor of any
// calculation over all receivers: one pass over a flat array of their round-trip times computing
// minimum, maximum and mean. per_receiver_ns shows the growth: flat means linear, not quadratic.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Rtcp/BitRateCalculationEvent.h"
#include "Rtcp/RtcpReceiverReportAndTmmbrManager.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using protocol::rtcp::ReceiverReport;

// Times how long the event takes to handle one receiver report once a given number of receivers is
// known to it. Report makes the input from the receiver's index; all reports are fed in once
// before timing, and then the loop hands them in again one at a time, round robin, moving a fake
// clock by hand. A registered handler sums the bit rates it is given. Beside each call a plain
// scan over the same round-trip times is timed separately, and the two totals become the counters.
constexpr uint32_t kMediaSsrc = 0x1234;

class Clock final : public environment::ITimeProvider {
public:
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    // Steady and system time come from the same value, so both advance together.
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return SteadyClockTimePoint(now); }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return SystemClockTimePoint(now); }
    std::chrono::microseconds now{1000000};
};

class Origin final : public protocol::rtcp::IRtcpDestinationOrigin {
public:
    template <typename T>
    using Listener = typename event::EventHandler<const T&>::InternalDelegateType;
    void Print(std::ostream* stream) const override { *stream << "Origin[]"; }
    std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const Listener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(const Listener<ReceiverReport>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const Listener<protocol::rtcp::KeyFrameRequest>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterNackObserver(const Listener<protocol::rtp::Nack>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const Listener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const Listener<protocol::rtp::NewFrame>&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const Listener<protocol::bitrate::BitRateOverride>&) override {
        return nullptr;
    }
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return protocol::rtp::StreamIdentifier(1); }
};

// Everything is computed from the index, without randomness, so that runs work on the same
// numbers.
ReceiverReport Report(uint32_t receiver) {
    ReceiverReport report;
    report.subscriptionStreamId = receiver;
    // The index serves as stream id and sender SSRC alike, which keeps the receivers distinct.
    report.senderSsrc = receiver;
    report.mediaSsrc = kMediaSsrc;
    protocol::rtcp::ReceiverReportRoundTripTimeStatistics statistics;
    // Multiplying and taking the remainder scatters neighbours between 20,000 and 219,999 µs:
    // receiver 30 gives 237,570, remainder 37,570, so 57,570 µs.
    statistics.roundTripTime = std::chrono::microseconds(20000 + (receiver * 7919) % 200000);
    statistics.roundTripTimeAverage = std::chrono::microseconds(30000 + (receiver * 104729) % 100000);
    statistics.roundTripTimeStdDeviation = std::chrono::microseconds(5000);
    report.roundTripTimeStatistics = statistics;
    // The ull suffix makes the product 64 bits wide. For receiver 999 it is about 15.5 billion,
    // which would wrap in 32 bits. The result lies between 300,000 and 2,299,999.
    report.availableBandwidth = 300000 + (receiver * 15485863ull) % 2000000;
    return report;
}

void BM_BitRateCalculation(benchmark::State& state) {
    const auto receivers = static_cast<uint32_t>(state.range(0));
    const auto clock = std::make_shared<Clock>();
    const auto logger = std::make_shared<logging::Logger>("BR", boost::none, false);
    const auto manager = std::make_shared<protocol::rtcp::RtcpReceiverReportAndTmmbrManager>(
        protocol::rtp::parsing::RtpSsrc(kMediaSsrc), clock, logger);
    const auto event = std::make_shared<protocol::rtcp::BitRateCalculationEvent>(
        clock, manager, protocol::rtp::parsing::RtpSsrc(kMediaSsrc), std::make_shared<Origin>(),
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>()), nullptr,
        std::chrono::seconds(5), 3.0, std::chrono::milliseconds(150), statistics::Percentile{80}, logger);
    uint64_t sink = 0;
    // Held in a variable so that the registration object lives through the timed loop.
    const auto registration = event->RegisterBitRateCalculationEventHandler(
        [&sink](const protocol::bitrate::IBitRateCalculationEvent::BitRateCalculationData& data) {
            sink += data.Summary.AvailableBitRate.BitsPerSecond;
            return true;
        });
    std::vector<ReceiverReport> reports;
    for (uint32_t receiver = 0; receiver < receivers; ++receiver) {
        reports.push_back(Report(receiver));
        // All receivers are reported before timing starts, so that the first timed call already
        // works at full population.
        event->HandleReceiverReportPacket(reports.back());
    }
    // Contiguous copies of the round-trip times, so that the reference scan pays for no pointer
    // chasing or optional checks.
    std::vector<int64_t> flat(receivers);
    for (uint32_t receiver = 0; receiver < receivers; ++receiver) {
        flat[receiver] = reports[receiver].roundTripTimeStatistics->roundTripTime.count();
    }

    double oursNs = 0;
    double floorNs = 0;
    uint32_t next = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Moved before the timing starts, so each call sees a new time. At 1 ms a step, a
            // given receiver out of 1,000 reports once per simulated second, and one out of 10
            // every 10 ms.
            clock->now += std::chrono::microseconds(1000);
            const auto start = std::chrono::steady_clock::now();
            event->HandleReceiverReportPacket(reports[next]);
            const auto middle = std::chrono::steady_clock::now();
            // Starting from the opposite extremes lets the first value replace both.
            int64_t minimum = INT64_MAX;
            int64_t maximum = INT64_MIN;
            double mean = 0;
            for (const int64_t value : flat) {
                minimum = std::min(minimum, value);
                maximum = std::max(maximum, value);
                mean += static_cast<double>(value);
            }
            // Uses all three results, as the compiler could otherwise remove the scan.
            benchmark::DoNotOptimize(minimum + maximum + static_cast<int64_t>(mean));
            const auto end = std::chrono::steady_clock::now();
            oursNs += std::chrono::duration<double, std::nano>(middle - start).count();
            floorNs += std::chrono::duration<double, std::nano>(end - middle).count();
            // Just the event's share counts as iteration time; the scan and the clock step stay
            // out of it.
            state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
            next = (next + 1) % receivers;
        }
    }
    benchmark::DoNotOptimize(sink);
    const double iterations = static_cast<double>(state.iterations());
    // Total time over iterations and receivers: 50,000 ns per call at 1,000 receivers is 50 ns
    // each.
    state.counters["per_receiver_ns"] = oursNs / iterations / receivers;
    state.counters["floor_ns"] = floorNs / iterations;
    // A ratio of totals, so the iteration count cancels out. The lower bound of 1 prevents a
    // division by zero.
    state.counters["vs_floor"] = oursNs / std::max(floorNs, 1.0);
}

// Manual time is what makes the library use the value given to SetIterationTime.
BENCHMARK(BM_BitRateCalculation)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime();

}  // namespace
