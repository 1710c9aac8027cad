// One IO cycle of 4096 frames through the audio graph over the platform stand-in (32 de-interleaving
// converters resampling 48000 Hz to the hardware's 44100 Hz, the mixer, the output converter) with 1, 8 and 32 pull
// sources, against a plain loop that sums the same sources into 16-bit stereo with clipping. The
// allocation counter covers every thread: the cycle must allocate nothing.
#include "Support/AllocationCounter.h"

#include "Audio/Apple/AudioGraph.h"
#include "Platform/AudioToolbox/AudioHardware.h"
#include "Platform/AudioToolbox/AudioSession.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Media/Audio/Apple/IosAudioSession.h"
#include "Media/Audio/AudioPullSourceRegistry.h"
#include "Media/Audio/IAudioPullSource.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/EmptySourceDeviceEnumerator.h"
#include "Pipeline/PayloadFactory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace {

// Sets both the hardware's cycle and the plain loop's buffers, so the two benchmarks output the
// same number of frames per iteration. With resampling from 48000 to 44100 Hz, the graph draws
// about 4096 * 48000 / 44100, or 4458, source frames per cycle, while the plain loop draws 4096.
constexpr uint32_t kFrames = 4096;
// Interleaved stereo 16-bit frames at 48000 Hz that one cycle takes from each source, with room.
constexpr size_t kSourceFrames = 48000;

// A pull source that never runs dry: a second of a sine, read round and round.
class LoopingSource final : public IAudioPullSource {
public:
    // The table holds exactly one second, so a tone with a whole number of hertz ends where it
    // began and loops without a jump. Both channels get the same value. The amplitude of 2000
    // keeps 8 sources within 16000, while 32 may reach up to 64000, beyond the 16-bit range, which
    // brings clipping into play.
    explicit LoopingSource(double frequency) : samples_(kSourceFrames * 2) {
        for (size_t f = 0; f < kSourceFrames; ++f) {
            const auto value =
                static_cast<int16_t>(std::lround(2000 * std::sin(6.283185307179586 * frequency * f / 48000)));
            samples_[2 * f] = value;
            samples_[2 * f + 1] = value;
        }
    }
    // Fills the whole request, going round the table as often as needed, and so always succeeds.
    // With 192000 bytes in total and the position at 190000, a request for 16384 copies 2000
    // bytes, wraps, then copies 14384. The position has no lock, so a source must be read by one
    // thread at a time.
    bool TryCopyTo(void* destination, size_t byteCount) override {
        auto* out = static_cast<uint8_t*>(destination);
        const auto* in = reinterpret_cast<const uint8_t*>(samples_.data());
        const size_t total = samples_.size() * 2;
        while (byteCount > 0) {
            const size_t chunk = std::min(byteCount, total - position_);
            std::memcpy(out, in + position_, chunk);
            out += chunk;
            byteCount -= chunk;
            // The modulo turns a position at the very end into 0, so total - position_ is at least
            // 1 on the next pass and the loop always makes progress.
            position_ = (position_ + chunk) % total;
        }
        return true;
    }
    // Reports the full table whatever the position, because reading wraps and the data never runs
    // out. It is not an upper limit: TryCopyTo serves larger requests too.
    size_t GetNumberOfBytesAvailable() const override { return samples_.size() * 2; }
    const std::vector<int16_t>& Samples() const { return samples_; }

private:
    std::vector<int16_t> samples_;
    size_t position_ = 0;
};

// Drops each handler and hands back null registrations and observables, so no background,
// interruption or network event can reach the graph through it during a run. Code given this
// object has to cope with those nulls.
class NoApplication final : public os::event::IApplicationStatusChangeNotifier {
public:
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterWillResignActiveNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidBecomeActiveNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableIsActiveStatus() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterWillTerminateNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<os::event::Orientation> GetObservableDeviceOrientation() const override { return nullptr; }
    ObservablePointer<os::event::Orientation> GetObservableUiOrientation() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterDidBeginAudioInterruptionNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidEndAudioInterruptionNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableAudioInterruptionInProgress() const override { return nullptr; }
    ObservablePointer<network::NetworkConnectionType> GetObservableNetworkConnectionType() const override {
        return nullptr;
    }
    network::NetworkConnectionType GetCurrentNetworkConnectionType() const override {
        return network::NetworkConnectionType::Unknown;
    }
};

class NoPermissions final : public os::IAppPermissions {
public:
    bool CanPlayAudioInBackground() const override { return false; }
    bool CanRecordAudioInBackground() const override { return false; }
    bool CanRecordVideoInBackground() const override { return false; }
};

// The order matters: reset the simulated hardware, build the graph, register the sources, wait for
// the dispatcher, warm up, measure, then tear down in reverse. The hardware and the session are
// shared instances that outlive one run, so each run starts by clearing what the previous source
// count left behind.
void BM_AudioGraphCycle(benchmark::State& state) {
    auto& hardware = platform::audiotoolbox::AudioHardware::Instance();
    hardware.Reset();
    // Cycles are driven by the benchmark's own Step calls, so one iteration is one cycle.
    hardware.SetManualClock(true);
    hardware.SetFramesPerCycle(kFrames);
    platform::audiotoolbox::AudioSession::SharedInstance().Reset();
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto events = std::make_shared<const event::EventHandlerFactory>(disposables);
    const auto threads = std::make_shared<threading::ThreadFactory>(nullptr, nullptr, nullptr);
    const auto pcts = std::make_shared<threading::ProducerConsumerThreadFactory>(threads, events);
    const auto futures =
        std::make_shared<threading::FutureFactory>(disposables, events, std::make_shared<environment::TimeProvider>());
    const auto dispatchers = std::make_shared<threading::DispatcherFactory>(threads, pcts, futures, disposables);
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    const auto logger = std::make_shared<logging::Logger>("CoreAudio", boost::none, false);
    const auto session = std::make_shared<IosAudioSession>(events, observables, logger);
    const auto registry = std::make_shared<AudioPullSourceRegistry>(events, disposables);
    // The graph's work goes through this queue on another thread. It is waitable so that the
    // benchmark can tell when that work is done before it touches the hardware.
    const auto dispatcher = dispatchers->CreateWaitableDispatcher(
        dispatchers->EnsureThreadSafety(dispatchers->CreateProducerConsumerBasedDispatcher(
            10, "AudioGraph", threading::ProducerConsumerOverflowPolicy::Fail, false)));
    auto graph =
        AudioGraph::Create(observables, registry, session, std::make_shared<EmptySourceDeviceEnumerator>(), dispatcher,
                           std::make_shared<DeviceIdCompositionStrategy>(), std::make_shared<memory::BufferFactory>(),
                           std::make_shared<pipeline::PayloadFactory>(), std::make_shared<environment::TimeProvider>(),
                           disposables, std::make_shared<NoApplication>(), std::make_shared<NoPermissions>(), logger);
    std::vector<std::shared_ptr<LoopingSource>> sources;
    // Holds the handles that keep the sources registered; clearing the vector is what unregisters
    // them, so it must live until the measurement is over.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Each source gets its own tone, 50 Hz apart, so 32 sources span 200 to 1750 Hz.
        sources.push_back(std::make_shared<LoopingSource>(200.0 + 50.0 * i));
        registrations.push_back(graph->RegisterAudioRenderSource(sources.back()));
    }
    // An empty task placed behind the work queued by the registrations. Waiting for it relies on
    // the queue's order: when it has run, the earlier tasks have run too, and stepping the
    // hardware finds the sources in place.
    dispatcher->Dispatch<void>([] {}, "sync")->Wait();
    // Room for the four warm-up cycles, whose output is inspected just below.
    hardware.SetPlayoutCapacity(4 * kFrames);
    // Looks through the whole recording, because a single sample proves nothing: every sine starts
    // at 0. It copies the playout, so it is used before the allocation scope opens and not inside
    // the loop.
    const auto played = [&hardware] {
        const auto samples = hardware.GetPlayout();
        return std::any_of(samples.begin(), samples.end(), [](int16_t sample) { return sample != 0; });
    };
    if (!hardware.Step(4) || !played()) {  // warms the converters; the sources must be heard
        // A graph that plays silence could look very fast, so the run is marked as failed instead
        // of reporting a figure for it.
        state.SkipWithError("the graph does not play the sources");
        return;
    }
    {
        // Opened only after the warm-up, so that one-time allocations of the first four cycles
        // don't count against the steady state.
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            hardware.Step(1);
        }
    }
    // Counting output frames as items lets the rate be compared directly with BM_PlainMixingLoop,
    // which reports the same unit.
    state.SetItemsProcessed(state.iterations() * kFrames);
    // Unregisters the sources first and lets the dispatcher finish, then drops the graph and waits
    // again for any work its destruction queued. The hardware is reset last, when the graph no
    // longer uses it.
    registrations.clear();
    dispatcher->Dispatch<void>([] {}, "sync")->Wait();
    graph.reset();
    dispatcher->Dispatch<void>([] {}, "sync")->Wait();
    hardware.Reset();
}

// The reference: the same sources summed into 16-bit stereo with clipping, frame by frame.
void BM_PlainMixingLoop(benchmark::State& state) {
    std::vector<std::shared_ptr<LoopingSource>> sources;
    for (int64_t i = 0; i < state.range(0); ++i) {
        sources.push_back(std::make_shared<LoopingSource>(200.0 + 50.0 * i));
    }
    std::vector<int16_t> chunk(kFrames * 2);
    // 32-bit sums leave ample headroom: even 32 sources at the 16-bit limit add up to 32 * 32768 =
    // 1048576.
    std::vector<int32_t> sum(kFrames * 2);
    std::vector<int16_t> out(kFrames * 2);
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        std::fill(sum.begin(), sum.end(), 0);
        for (const auto& source : sources) {
            // The size is in bytes, two per sample, so 8192 samples ask for 16384. The result can
            // be ignored because LoopingSource always fills the request.
            source->TryCopyTo(chunk.data(), chunk.size() * 2);
            for (size_t i = 0; i < chunk.size(); ++i) {
                sum[i] += chunk[i];
            }
        }
        for (size_t i = 0; i < sum.size(); ++i) {
            // Clipping happens once, after all sources are added, so the order of the sources
            // cannot change the result. For 30000 + 10000 - 10000 this gives 30000, while clipping
            // after each addition would give 22767.
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], -32768, 32767));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Both benchmarks take the same source counts and time unit, so their rows can be read in pairs;
// change the two lists together.
BENCHMARK(BM_AudioGraphCycle)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMixingLoop)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
