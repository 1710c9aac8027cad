// The whole render path of a received stream, as the render pipeline builder assembles it with a decoder that
// passes payloads through: ns and allocations per payload, and the added latency at p50 and p99 from the
// render device to the sink, against one and two bare queue hops in the same run.
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Media/GapAllowingStrategyFactory.h"
#include "Media/IMediaSource.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/ISynchronizationService.h"
#include "Media/MediaRenderPipelineBuilder.h"
#include "Media/OverlapAllowingStrategy.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using std::chrono::microseconds;

using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>;

// Both ends of a latency are read here, the send on the benchmark's thread and the arrival in
// LastSink, so their difference rests on one monotonic clock that does not jump with wall time.
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Payloads play at once: their presentation time is the moment they are synchronized.
class ImmediateSynchronization final : public media::ISynchronizationService {
public:
    explicit ImmediateSynchronization(std::shared_ptr<environment::ITimeProvider> clock) : clock_(std::move(clock)) {}
    // Stamps the payload with the current reading of the clock BM_RenderPath also gives to the
    // pipeline builder. Both must share one clock, or a payload could look early and be held, and
    // that wait would count as latency.
    std::shared_ptr<pipeline::Payload> Synchronize(const std::shared_ptr<pipeline::Payload>& payload) override {
        pipeline::PayloadBuilder builder(payload);
        return builder.WithTimeStamp(clock_->GetSteadyClockTimePoint().time_since_epoch())
            .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
            .BuildPayloadWithMoving();
    }
    const ContextMap& GetContextMap() const override { return contexts_; }
    // No time base is offered, since the time stamps here come straight from the clock and not
    // from an estimate over sender reports.
    boost::optional<std::shared_ptr<const media::SynchronizationTimeBase>> GetTimeBase() const override {
        return boost::none;
    }

private:
    const std::shared_ptr<environment::ITimeProvider> clock_;
    const ContextMap contexts_;
};

// No codec filters: the decoding stage passes payloads through.
class PassThroughDecoding final : public media::IPipelineFiltersFactory {
public:
    Filters CreateCodecFilters(const pipeline::MediaProtocol&, const std::unordered_set<pipeline::MediaProtocol>&,
                               const pipeline::PayloadIdentifier&) const override {
        return {};
    }
    Filters CreatePrePlaybackProcessingFilters() const override { return {}; }
};

// Each Create call makes a fresh strategy, so pipelines built from one factory share no overlap
// state.
class OverlapAllowing final : public generic::IFactory<media::IOverlapHandlingStrategy, meta::TypeList<>> {
public:
    std::shared_ptr<media::IOverlapHandlingStrategy> Create() const override {
        return std::make_shared<media::OverlapAllowingStrategy>();
    }
};

// Keeps the render device that is attached to it, which gives the benchmark a place to push
// payloads in at the head of the path.
class DeviceSource final : public media::IMediaSource {
public:
    // Locking turns the weak reference into an owning one, so the device lives at least until
    // Detach or the end of this source. A device already gone leaves null here.
    void Attach(const std::weak_ptr<media::IRenderDevice>& renderDevice) override { device = renderDevice.lock(); }
    void Detach() override { device.reset(); }
    std::shared_ptr<media::IMediaSourceControl> GetControls() const override { return nullptr; }
    std::shared_ptr<media::IRenderDevice> device;
};

class LastSink final : public pipeline::ISharedPayloadFilter {
public:
    // The end of the path: the next handler is ignored and nothing is passed on. The time is read
    // before the store, so the delay until the polling thread notices is not part of the latency.
    // The release store pairs with the acquire load in the wait loop.
    void ApplyFilter(pipeline::SharedPayloadFlow, const pipeline::SharedPayloadSinkHandler&) override {
        arrived.store(NowNs(), std::memory_order_release);
    }
    void Print(std::ostream* stream) const override { *stream << "LastSink"; }
    // Zero means that nothing has arrived since the last reset.
    std::atomic<int64_t> arrived{0};
};

// One object serves as both the worker and the size manager of a filter. It neither waits, refuses
// nor counts, so what remains to be measured is the queue and the thread switch.
struct Hop final : pipeline::threading::IBufferWorker,
                   pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
    void ProcessIncomingPayload(const std::shared_ptr<pipeline::Payload>& payload, const Sink& sink) override {
        sink(payload);
    }
    bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage&, std::ostream*) override {
        return true;
    }
    void OnMessagesRemovedFromBuffer(
        const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>&) override {}
    void Print(std::ostream* stream) const override { *stream << "Hop[]"; }
};

// The payloads differ only in their sequence number. The identifier 1234 has to agree with the
// ssrc line of the session text and with WithMediaSsrc below. The duration of 33333 microseconds
// is one frame at about 30 frames per second, and no frame data is set.
std::shared_ptr<pipeline::Payload> VideoPayload(uint64_t sequenceNumber) {
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = {640, 360};
    info.storageDimensions = {640, 360};
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kI420)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(1234))
        .WithDuration(microseconds(33333))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// One payload at a time from the render device to the sink. Arg 0: one bare queue hop; 1: two bare hops, as many
// as the render path crosses without an observer; 2: the assembled render path.
void BM_RenderPath(benchmark::State& state) {
    tavrin::test::ThreadingTestServices threading;
    webrtc::test::StreamTestServices streams;
    const auto clock = std::make_shared<environment::TimeProvider>();
    const auto logger = std::make_shared<logging::Logger>("RenderBench", boost::none, false);
    const auto buffers = std::make_shared<memory::BufferFactory>();
    const auto payloads = std::make_shared<const pipeline::PayloadFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(threading.disposableFactory), threading.disposableFactory);
    const auto threadFilters = std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
        std::make_shared<const pipeline::PayloadWithSinkFactory>(), threading.producerConsumerThreadFactory);
    const auto sink = std::make_shared<LastSink>();

    std::shared_ptr<webrtc::IStreamOrigin> origin;
    std::unique_ptr<disposable::IDisposable> renderPipeline;
    std::vector<std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter>> hops;
    const auto source = std::make_shared<DeviceSource>();
    // Only this branch sets renderPipeline, and only the other fills hops. The timed loop later
    // picks its entry point by testing renderPipeline.
    if (state.range(0) == 2) {
        origin = streams.streamFactory->CreateStreamOrigin(streams.Read(
            webrtc::test::StreamTestServices::SessionLines() +
            "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\na=x-playout-delay:0\n"
            "a=ssrc:1234 cname:bench\n"));
        const auto parameters = media::PayloadPipelineParametersFactory(observables)
                                    .CreateFromSubscription(streams.streamFactory->CreateStreamSubscription(origin));
        const auto events = std::make_shared<event::EventHandlerFactory>(threading.disposableFactory);
        auto builder = std::make_shared<media::MediaRenderPipelineBuilder>(
            pipeline::MediaType::kVideo, std::make_shared<PassThroughDecoding>(), threading.disposableFactory, buffers,
            events, payloads, std::make_shared<const pipeline::ControlPacketFactory>(buffers, payloads, clock),
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger),
            std::make_shared<const media::PayloadPipelineRenderDeviceFactory>(logger), threadFilters, clock, nullptr,
            std::make_shared<OverlapAllowing>(), std::make_shared<media::GapAllowingStrategyFactory>(), nullptr,
            nullptr, nullptr, boost::none, std::make_shared<const math::IntervalExponentialMovingAverageFactory>(),
            observables, nullptr, logger);
        // The session text names H264, but input and output are both I420 here: the decoding stage
        // has no filters, so payloads must enter in the format in which they leave.
        builder->WithInputMediaProtocol(pipeline::MediaProtocol::kI420)
            .WithOutputMediaProtocols({pipeline::MediaProtocol::kI420})
            .WithMediaSsrc(pipeline::PayloadIdentifier(1234))
            .WithSource(source)
            .WithParameters(parameters)
            .WithSink(sink)
            .WithSynchronizationService(std::make_shared<ImmediateSynchronization>(clock));
        // The returned object holds the pipeline until it is reset after the loop. The loop calls
        // source->device->Render without a check, so it relies on a device having been attached to
        // the source by then.
        renderPipeline = builder->BuildPayloadPipeline();
    } else {
        // The bound is inclusive: Arg 0 builds one hop and Arg 1 builds two.
        for (int64_t index = 0; index <= state.range(0); ++index) {
            const auto hop = std::make_shared<Hop>();
            hops.push_back(threadFilters->CreateBuilder().SetBufferWorker(hop).SetQueueSizeManager(hop).BuildFilter());
        }
    }
    const Sink toSink = [&sink](const std::shared_ptr<pipeline::Payload>& payload) { sink->ApplyFilter(payload, {}); };
    // Runs as the first hop's sink and queues the payload again in the last hop. With two hops the
    // road is hops[0], secondHop, hops[1], toSink, LastSink. With a single hop, back() would be
    // that same hop, so the loop passes toSink directly then.
    const Sink secondHop = [&](const std::shared_ptr<pipeline::Payload>& payload) {
        hops.back()->ApplyFilter(payload, toSink);
    };

    // Payloads are built ahead, numbered 1 to 4096, so that building them is neither timed nor
    // counted.
    std::vector<std::shared_ptr<pipeline::Payload>> prepared;
    for (uint64_t index = 0; index < 4096; ++index) {
        prepared.push_back(VideoPayload(index + 1));
    }
    std::vector<int64_t> latencies;
    // Room for 65536 values covers the 20000 iterations, so recording a latency does not
    // reallocate within the timed loop.
    latencies.reserve(1 << 16);
    uint64_t sequenceNumber = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        // When the batch is used up, each number moves on by 4096: 1 becomes 4097 and 4096 becomes
        // 8192, so the stream goes on without a gap or a repeat. In 20000 iterations this happens
        // four times, outside both the timer and the allocation window.
        if (sequenceNumber == prepared.size()) {
            state.PauseTiming();
            for (auto& payload : prepared) {
                pipeline::PayloadBuilder builder(payload);
                payload = builder.WithSequenceNumber(payload->GetSequenceNumber() + prepared.size()).BuildPayload();
            }
            sequenceNumber = 0;
            state.ResumeTiming();
        }
        const auto& payload = prepared[sequenceNumber++];
        // The reset has to come before the payload is handed over. Done afterwards, it could wipe
        // out an arrival and leave the wait below spinning. The previous payload has already
        // arrived, so none is under way now.
        sink->arrived.store(0, std::memory_order_relaxed);
        // The count is read before the send time, which keeps the cost of reading it out of the
        // latency.
        const uint64_t before = bench::AllocationCount();
        const int64_t sent = NowNs();
        if (renderPipeline) {
            source->device->Render(payload);
        } else {
            // Both handlers are const Sink objects, so the conditional yields a reference to one
            // of them and copies neither.
            hops.front()->ApplyFilter(payload, hops.size() > 1 ? secondHop : toSink);
        }
        int64_t at = 0;
        // Spinning spares the iteration the wake-up of a blocked thread. There is no timeout, so
        // the loop depends on each payload reaching the sink.
        while ((at = sink->arrived.load(std::memory_order_acquire)) == 0) {
        }
        allocations += bench::AllocationCount() - before;
        latencies.push_back(at - sent);
    }
    // The hops are stopped while the handlers still exist: secondHop refers to hops and toSink by
    // reference, and toSink to sink.
    for (const auto& hop : hops) {
        hop->Stop();
    }
    renderPipeline.reset();
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // With 20000 sorted values, p50 is the one at index 10000 and p99 the one at index 19800.
        // Multiplying before dividing keeps the precision, and the index stays below the size even
        // for a single value.
        state.counters["p50_ns"] = static_cast<double>(latencies[latencies.size() / 2]);
        state.counters["p99_ns"] = static_cast<double>(latencies[latencies.size() * 99 / 100]);
    }
    state.counters["allocs/iter"] =
        state.iterations() > 0 ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : 0.0;
}
// Real time is used because much of the work runs on consumer threads, whose CPU time the
// benchmark thread's own clock would miss.
BENCHMARK(BM_RenderPath)->Arg(0)->Arg(1)->Arg(2)->Iterations(20000)->UseRealTime();

}  // namespace
