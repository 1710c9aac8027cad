// The playback-timing road of a render pipeline: ns and allocations per payload of Synchronize and of
// the playback worker, against a bare sink call in the same run; and the added latency of a playback
// worker's queue hop against a bare thread hop, at p50 and p99.
#include "OrderingPlaybackBufferWorker.h"
#include "PlaybackBufferWorker.h"
#include "SynchronizationService.h"

#include "WebrtcTest/StreamTestServices.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/PresentationPayloadInsertionTimeStampStrategy.h"
#include "Media/SenderReportMonitorBuilderFactory.h"
#include "Media/SynchronizationServiceBuilder.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace tavrin;
using std::chrono::microseconds;

// The session text, the sender report and the audio payloads must all carry this one identifier to
// belong to the same stream.
constexpr uint32_t kAudio = 1111;
// One full turn of a 32-bit RTP time stamp, 4294967296. Payload time stamps are 64 bits wide here
// and start at this value, whose low 32 bits are zero.
constexpr uint64_t kWrap = uint64_t{1} << 32;

// A steady clock the benchmark moves by one audio frame per payload.
class FrameClock final : public environment::ITimeProvider {
public:
    // 20000 microseconds are 20 ms, the length of 960 samples at the 48 kHz RTP clock of Opus.
    // This step and the 960 in BM_Synchronize must change together, or the media would drift
    // against the clock. The counter has no lock, so it is meant for use from one thread.
    void Step() { now_ += 20000; }
    // The calendar times are fixed defaults; only the steady and system clocks follow now_.
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return SteadyClockTimePoint(microseconds(now_)); }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return SystemClockTimePoint(microseconds(now_)); }

private:
    // Starts at 1000 seconds, in microseconds. The worker benchmarks stamp their payloads with the
    // same 1000000000, which makes them due exactly at this clock's first reading.
    int64_t now_ = 1000000000;
};

// Callers that leave out timeStamp get zero, as BM_Synchronize does, where the time is the
// service's result. The worker and latency benchmarks pass a time because it decides when the
// payload is due.
std::shared_ptr<pipeline::Payload> AudioPayload(uint64_t rtp, int64_t timeStamp = 0) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kAudio)
        .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kAudio))
        .WithRtpTimeStamp(rtp)
        .WithTimeStamp(microseconds(timeStamp))
        .BuildPayload();
}

// Allocations per iteration, without those of refilling the benchmark's own payloads.
void ReportAllocations(benchmark::State& state, uint64_t allocations) {
    // The caller has already taken off the allocations of its refills. The test for zero
    // iterations avoids a division by zero.
    state.counters["allocs/iter"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}

// The floor for the other figures: the same handler type and the same adding up of a field, with
// nothing in between. The sum is handed to DoNotOptimize after the loop so that the calls keep a
// visible result.
void BM_SynchronizationBareSinkCall(benchmark::State& state) {
    const auto payload = AudioPayload(kWrap);
    uint64_t seen = 0;
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink =
        [&seen](const std::shared_ptr<pipeline::Payload>& received) { seen += received->GetRtpTimeStamp(); };
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        sink(payload);
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_SynchronizationBareSinkCall);

// One anchored audio stream: each payload is 20 ms after the one before, on a clock that moves as much.
void BM_Synchronize(benchmark::State& state) {
    auto clock = std::make_shared<FrameClock>();
    webrtc::test::StreamTestServices streams;
    const auto origin = streams.streamManager->CreateStream(streams.Read(
        webrtc::test::StreamTestServices::SessionLines() + webrtc::test::StreamTestServices::AudioSection(kAudio)));
    const auto subscription = streams.streamManager->SubscribeToStream(origin);
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    media::SynchronizationServiceBuilder builder(
        clock, nullptr, std::make_shared<const math::MedianFactory>(),
        std::make_shared<const math::RollingExtremumFactory>(),
        std::make_shared<observable::ObservableFactory>(std::make_shared<observable::ObservableUtilities>(disposables),
                                                        disposables),
        disposables, std::make_shared<media::SenderReportMonitorBuilderFactory>(clock),
        std::make_shared<media::ClockRateResolverFactory>(),
        std::make_shared<logging::Logger>("SynchronizationBench", boost::none, false));
    // The subscription has to be added before the service is built from the builder.
    builder.AddSubscription(subscription);
    const auto service = builder.BuildSynchronizationService();
    protocol::rtcp::parsing::RtcpSenderReportPacketContent content;
    content.header.payloadType = protocol::rtcp::parsing::RtcpPayloadType::kSenderReport;
    content.senderSsrc.ssrcIdentifier = kAudio;
    // An NTP time stamp holds whole seconds in its upper 32 bits and the fraction in its lower 32,
    // so this is exactly 3600 seconds.
    content.senderInfo.ntpTimestamp = uint64_t{3600} << 32;
    // Published once the service exists and before the timed loop, so that the loop measures a
    // stream that already has its report and not the handling of one.
    origin->PublishSenderReport(std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(content)));
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (uint64_t frame = 0; frame < 4096; ++frame) {
        // Frames lie 960 samples apart: the first is at 4294967296, the second at 4294968256.
        payloads.push_back(AudioPayload(kWrap + frame * 960));
    }
    size_t next = 0;
    uint64_t refills = 0;
    // Counting starts after the set-up and the first batch of payloads, so neither is charged to
    // Synchronize.
    const uint64_t start = bench::AllocationCount();
    for (auto _ : state) {
        // The clock steps after each call, so payload n is synchronized n steps after the first,
        // just as its RTP time stamp is n times 960 further on.
        benchmark::DoNotOptimize(service->Synchronize(payloads[next]));
        clock->Step();
        next = (next + 1) % payloads.size();
        if (next == 0) {
            state.PauseTiming();
            // Pausing stops the timer but not the allocation count, so what the refill allocates
            // is measured separately and subtracted at the end.
            const uint64_t before = bench::AllocationCount();
            for (auto& payload : payloads) {
                // Each time stamp moves on by 4096 times 960, or 3932160. The last of a batch is
                // at offset 3931200 and the first of the next at 3932160, again 960 later, so the
                // service sees no jump where batches meet.
                payload = AudioPayload(payload->GetRtpTimeStamp() + payloads.size() * 960);
            }
            refills += bench::AllocationCount() - before;
            state.ResumeTiming();
        }
    }
    ReportAllocations(state, bench::AllocationCount() - start - refills);
}
BENCHMARK(BM_Synchronize);

// A stop condition whose waits run out at once: the worker's own work per payload.
class ImmediateStop final : public tavrin::threading::IStopConditionVariable {
public:
    tavrin::threading::WaitForStopEndedReason WaitForStop(const microseconds&) override {
        // The requested duration is ignored, and the answer is that the wait ran its course and
        // not that a stop was asked for.
        return tavrin::threading::WaitForStopEndedReason::TimedOut;
    }
    // No thread blocks in WaitForStop, so there is none to wake.
    void UnblockWaitingThreads() override {}
};

// Calls the worker directly on the benchmark's thread, without a queue or a second thread. The
// clock is not stepped here, so the one payload stays due at the current time however often it is
// sent.
void BM_PlaybackWorker(benchmark::State& state) {
    auto clock = std::make_shared<FrameClock>();
    media::PlaybackBufferWorker worker(clock, std::make_shared<logging::Logger>("PlaybackBench", boost::none, false));
    const auto stop = std::make_shared<ImmediateStop>();
    // Set before the first payload, so that a wait in the worker ends in ImmediateStop and does
    // not sleep.
    worker.SetStoppedConditionVariable(stop);
    uint64_t seen = 0;
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink =
        [&seen](const std::shared_ptr<pipeline::Payload>& received) { seen += received->GetRtpTimeStamp(); };
    const auto payload = AudioPayload(kWrap, 1000000000);
    // The message is built once outside the loop, which keeps the cost of making it out of the
    // figures.
    const pipeline::threading::ProducerConsumerThreadFilterMessage message{
        pipeline::PayloadWithSinkFactory().CreatePayloadWithSink(payload, sink), nullptr};
    std::ostringstream reason;
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // Admission and processing are measured together, as the two steps a payload goes through
        // in a worker that is also the queue's size manager.
        benchmark::DoNotOptimize(worker.CanBufferMessage(message, &reason));
        worker.ProcessIncomingPayload(payload, sink);
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_PlaybackWorker);

// Arg 0: payloads in sequence; 1: every pair swapped, so that each second payload waits in the buffer.
void BM_OrderingWorker(benchmark::State& state) {
    auto clock = std::make_shared<FrameClock>();
    media::OrderingPlaybackBufferWorker worker(clock,
                                               std::make_shared<media::PresentationPayloadInsertionTimeStampStrategy>(),
                                               std::make_shared<logging::Logger>("OrderingBench", boost::none, false));
    // A hold of 100 ms. The clock stands still in this benchmark, so by its reading the hold does
    // not run out, and order alone decides what the worker lets go.
    worker.SetHoldDuration(microseconds(100000));
    uint64_t seen = 0;
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink =
        [&seen](const std::shared_ptr<pipeline::Payload>& received) { seen += received->GetSequenceNumber(); };
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
    for (uint64_t sequenceNumber = 1; sequenceNumber <= 4096; ++sequenceNumber) {
        // With Arg 1 the numbers 1, 2, 3, 4 arrive as 2, 1, 4, 3. The batch size has to stay even,
        // or the last number would be swapped with one outside the batch.
        const uint64_t arriving =
            state.range(0) == 1 ? (sequenceNumber % 2 == 1 ? sequenceNumber + 1 : sequenceNumber - 1) : sequenceNumber;
        pipeline::PayloadBuilder builder;
        payloads.push_back(builder.WithMediaType(pipeline::MediaType::kVideo)
                               .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
                               .WithSequenceNumber(arriving)
                               .WithTimeStamp(microseconds(1000000000))
                               .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                               .BuildPayload());
    }
    worker.ProcessIncomingPayload(payloads.front(), sink);  // the first goes on at once whatever it is
    // Payload 0 has just been used, so the first pass starts at index 1. Later passes start at 0.
    size_t next = 1;
    uint64_t refills = 0;
    const uint64_t start = bench::AllocationCount();
    for (auto _ : state) {
        worker.ProcessIncomingPayload(payloads[next], sink);
        if (++next == payloads.size()) {
            state.PauseTiming();
            const uint64_t before = bench::AllocationCount();
            // Adding 4096 to each number keeps the arrival pattern: 2, 1 becomes 4098, 4097. The
            // next batch therefore follows on from the last, and no number comes twice.
            for (auto& payload : payloads) {
                pipeline::PayloadBuilder builder(payload);
                payload = builder.WithSequenceNumber(payload->GetSequenceNumber() + payloads.size()).BuildPayload();
            }
            refills += bench::AllocationCount() - before;
            next = 0;
            state.ResumeTiming();
        }
    }
    ReportAllocations(state, bench::AllocationCount() - start - refills);
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_OrderingWorker)->Arg(0)->Arg(1);

// One payload at a time through a thread filter, due at once: the time from ApplyFilter to the sink
// on the consumer thread. Arg 0: a bare thread hop; 1: the playback worker.
void BM_QueueHopLatency(benchmark::State& state) {
    tavrin::test::ThreadingTestServices services;
    // A real clock, unlike the benchmarks above, since the consumer thread runs in real time and
    // the payloads must be due by it.
    const auto clock = std::make_shared<environment::TimeProvider>();
    pipeline::threading::ProducerConsumerThreadFilterBuilderFactory factory(
        std::make_shared<const pipeline::PayloadWithSinkFactory>(), services.producerConsumerThreadFactory);
    auto builder = factory.CreateBuilder();
    if (state.range(0) == 1) {
        auto worker = std::make_shared<media::PlaybackBufferWorker>(
            clock, std::make_shared<logging::Logger>("PlaybackBench", boost::none, false));
        // The same worker object is given both roles, so its admission check and its processing
        // work on shared state.
        builder.SetBufferWorker(worker).SetQueueSizeManager(worker);
    } else {
        // The baseline worker accepts each message and calls the sink at once, so the gap between
        // the two arguments is what the playback worker adds.
        struct Hop final : pipeline::threading::IBufferWorker,
                           pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
            void ProcessIncomingPayload(
                const std::shared_ptr<pipeline::Payload>& payload,
                const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override {
                sink(payload);
            }
            bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage&,
                                  std::ostream*) override {
                return true;
            }
            void OnMessagesRemovedFromBuffer(
                const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>&) override {}
            void Print(std::ostream* stream) const override { *stream << "Hop[]"; }
        };
        auto hop = std::make_shared<Hop>();
        builder.SetBufferWorker(hop).SetQueueSizeManager(hop);
    }
    const auto filter = builder.BuildFilter();
    std::atomic<int64_t> arrived{0};
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink =
        [&](const std::shared_ptr<pipeline::Payload>&) {
            // Runs on the consumer thread. The time is taken before it is published, so the
            // polling delay of the waiting thread is not counted.
            arrived.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count(),
                          std::memory_order_release);
        };
    std::vector<int64_t> latencies;
    latencies.reserve(1 << 20);
    // Starts from the clock's present reading and rises by one per payload, so no two payloads
    // carry the same time stamp.
    int64_t timeStamp = clock->GetSteadyClockTimePoint().time_since_epoch().count();
    for (auto _ : state) {
        // Built before the send time is taken, so its cost shows in the time per iteration but not
        // in the p50 and p99 figures.
        const auto payload = AudioPayload(kWrap, ++timeStamp);
        // Cleared before the payload goes out; clearing it later could erase the arrival that the
        // loop below waits for.
        arrived.store(0, std::memory_order_relaxed);
        const int64_t sent =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        filter->ApplyFilter(payload, sink);
        int64_t at = 0;
        while ((at = arrived.load(std::memory_order_acquire)) == 0) {
        }
        latencies.push_back(at - sent);
    }
    // The sink refers to arrived, which is declared after the filter and so destroyed before it.
    // Stopping here ends the consumer's work while arrived still exists.
    filter->Stop();
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // For the 20000 sorted values these are the ones at index 10000 and index 19800.
        state.counters["p50_ns"] = static_cast<double>(latencies[latencies.size() / 2]);
        state.counters["p99_ns"] = static_cast<double>(latencies[latencies.size() * 99 / 100]);
    }
}
BENCHMARK(BM_QueueHopLatency)->Arg(0)->Arg(1)->Iterations(20000)->UseRealTime();

}  // namespace
