// Splitting a VP8 frame into RTP payloads and joining them again: ns and allocations per packet.
#include "Video/VideoPayloadDefragmentizer.h"
#include "Video/VideoPayloadFragmentizer.h"
#include "Video/Vp8PayloadFragmentationStrategy.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadBuilder.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/none.hpp>

#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::media::video;

// Times the splitting of one synthetic 30000-byte frame and the joining of its fragments, and
// counts allocations per packet. Splitting can reuse the same frame in each iteration. Joining
// needs rising sequence numbers, so the frame is split once, the fragments are copied into 64
// numbered rounds, and one round is fed per iteration; when the rounds run out they are renumbered
// with the timer paused. One more frame is joined after the loop to count its allocations alone.
constexpr size_t kVpxPayloadFragmentationBenchFrameSize = 30000;  // 29 payloads

// Returns constants, so runs do not depend on the system clock; it exists because the control
// packet factory takes a time provider. A default ptime is not_a_date_time, not the epoch.
class StillClock final : public environment::ITimeProvider {
public:
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return {}; }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return {}; }
};

std::shared_ptr<pipeline::Payload> VpxPayloadFragmentationBenchFrame(
    const std::shared_ptr<memory::BufferFactory>& factory) {
    auto data = factory->CreateBuffer(kVpxPayloadFragmentationBenchFrameSize,
                                      factory->CalculateBufferCapacity(kVpxPayloadFragmentationBenchFrameSize));
    for (size_t index = 0; index < kVpxPayloadFragmentationBenchFrameSize; ++index) {
        // The content is a repeating ramp: the cast wraps, so byte 256 is 0 again.
        data->SetBytesAsIntegralType<uint8_t>(index, static_cast<uint8_t>(index));
    }
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(data))
        .BuildPayload();
}

void BM_Fragmentize(benchmark::State& state) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    VideoPayloadFragmentizer fragmentizer(std::make_shared<pipeline::PayloadFactory>(), factory,
                                          std::make_shared<Vp8PayloadFragmentationStrategy>());
    const auto frame = VpxPayloadFragmentationBenchFrame(factory);
    size_t packets = 0;
    const pipeline::SharedPayloadSinkHandler sink([&packets](pipeline::SharedPayloadFlow payload) {
        benchmark::DoNotOptimize(payload.get());
        ++packets;
    });
    // Read after the setup, so building the frame and the fragmentizer is not charged to the
    // packets.
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        fragmentizer.ApplyFilter(frame, sink);
    }
    state.counters["packets/iter"] = static_cast<double>(packets) / static_cast<double>(state.iterations());
    state.counters["allocs/packet"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(packets);
    // A rate counter divides packets by elapsed time, and kInvert turns that into seconds per
    // packet. 29 packets in 1 microsecond give about 34.5e-9, printed with an n suffix.
    state.counters["ns/packet"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fragmentize);

void BM_Defragmentize(benchmark::State& state) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    const auto strategy = std::make_shared<Vp8PayloadFragmentationStrategy>();
    VideoPayloadFragmentizer fragmentizer(std::make_shared<pipeline::PayloadFactory>(), factory, strategy);
    std::vector<std::shared_ptr<pipeline::Payload>> fragments;
    fragmentizer.ApplyFilter(VpxPayloadFragmentationBenchFrame(factory),
                             pipeline::SharedPayloadSinkHandler(
                                 [&fragments](pipeline::SharedPayloadFlow payload) { fragments.push_back(payload); }));
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    VideoPayloadDefragmentizer defragmentizer(
        payloadFactory, factory,
        std::make_shared<pipeline::ControlPacketFactory>(factory, payloadFactory, std::make_shared<StillClock>()),
        strategy, std::make_shared<logging::Logger>("VpxBench", boost::none, false));
    size_t frames = 0;
    const pipeline::SharedPayloadSinkHandler sink([&frames](pipeline::SharedPayloadFlow payload) {
        benchmark::DoNotOptimize(payload.get());
        ++frames;
    });
    // Sequence numbers must run on: the same fragments are renumbered once per frame in advance.
    std::vector<std::vector<std::shared_ptr<pipeline::Payload>>> rounds(64);
    uint64_t sequenceNumber = 0;
    for (auto& round : rounds) {
        for (const auto& fragment : fragments) {
            pipeline::PayloadBuilder builder(fragment);
            round.push_back(builder.WithSequenceNumber(sequenceNumber++).BuildPayload());
        }
    }
    size_t round = 0;
    size_t packets = 0;
    // Replaces each fragment in place, in feeding order, continuing from the shared
    // sequenceNumber. Numbers run on without a gap only if that value follows the last fragment
    // fed.
    const auto renumber = [&rounds, &sequenceNumber]() {
        for (auto& frameFragments : rounds) {
            for (auto& fragment : frameFragments) {
                pipeline::PayloadBuilder builder(fragment);
                fragment = builder.WithSequenceNumber(sequenceNumber++).BuildPayload();
            }
        }
    };
    for (auto _ : state) {
        // Checked before the round is used, so the index stays in range. Rebuilding 1856 payloads
        // would swamp the joining time if the timer kept running.
        if (round == rounds.size()) {
            state.PauseTiming();
            renumber();
            round = 0;
            state.ResumeTiming();
        }
        for (const auto& fragment : rounds[round]) {
            defragmentizer.ApplyFilter(fragment, sink);
        }
        packets += rounds[round].size();
        ++round;
    }
    // Allocations of one frame, counted apart from the renumbering.
    sequenceNumber = rounds[round - 1].back()->GetSequenceNumber() + 1;
    renumber();
    // Taken after renumbering, so the difference covers the joining of one frame.
    const uint64_t before = bench::AllocationCount();
    for (const auto& fragment : rounds[0]) {
        defragmentizer.ApplyFilter(fragment, sink);
    }
    state.counters["allocs/packet"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(rounds[0].size());
    state.counters["ns/packet"] =
        benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The extra 1 is the frame joined after the loop. The sink counts whatever the defragmentizer
    // emits, so a missing frame or an additional payload both turn the result into an error
    // instead of a misleading time.
    if (frames != static_cast<size_t>(state.iterations()) + 1) {
        state.SkipWithError("frames lost");
    }
}
BENCHMARK(BM_Defragmentize);

}  // namespace
