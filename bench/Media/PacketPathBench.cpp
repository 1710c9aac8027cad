// Per-packet stages at the two ends of the media layer: RTP decoding of a subscription, fragment
// marking of received video packets, and a capture pipeline around no codec filters; ns and
// allocations per packet, against a bare event trigger (what a stream subscription costs to reach
// its handler) in the same run.
#include "Video/FragmentMarkerGeneratorFilter.h"

#include "Media/IMediaSource.h"
#include "Media/IPayloadPipelineBuilder.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/RtpDecoderFilter.h"
#include "Media/Video/FragmentMarkerGeneratorFilterFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;

const std::shared_ptr<memory::BufferFactory> kBuffers = std::make_shared<memory::BufferFactory>();
const std::shared_ptr<pipeline::PayloadFactory> kPayloads = std::make_shared<pipeline::PayloadFactory>();
const std::shared_ptr<logging::Logger> kLogger = std::make_shared<logging::Logger>("Bench", boost::none, false);

// A 1,200-byte VP8 RTP packet: 12-byte header, the payload descriptor with S set, an inter frame.
std::shared_ptr<Payload> Vp8RtpPacket(uint64_t sequenceNumber) {
    constexpr size_t kSize = 1200;
    auto buffer = kBuffers->CreateBuffer(kSize, kBuffers->CalculateBufferCapacity(kSize));
    const uint8_t header[] = {0x80, 0xe0, 0x12, 0x34, 0, 0, 0x0b, 0xb8, 0xde, 0xad, 0xbe, 0xef, 0x10, 0x51};
    for (size_t index = 0; index < kSize; ++index) {
        buffer->SetBytesAsIntegralType<uint8_t>(index, index < sizeof(header) ? header[index] : 0x5a);
    }
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 96;
    info.headerSize = 12;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kRtp)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(3000)
        .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
        .WithMediaData(buffer)
        .WithPayloadInfo(pipeline::PayloadInfo(info, MediaType::kRtp))
        .BuildPayload();
}

std::vector<std::shared_ptr<Payload>> Packets() {
    std::vector<std::shared_ptr<Payload>> packets;
    for (uint64_t index = 0; index < 256; ++index) {
        packets.push_back(Vp8RtpPacket(index));
    }
    return packets;
}

template <typename Step>
void Run(benchmark::State& state, const Step& step) {
    const auto packets = Packets();
    size_t index = 0;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        step(packets[index]);
        index = (index + 1) % packets.size();
    }
}

void BM_BareEventTrigger(benchmark::State& state) {
    const auto handler = event::EventHandlerFactory(std::make_shared<const disposable::DisposableFactory>())
                             .CreateEventHandler<event::EventHandler<const std::shared_ptr<Payload>&>>();
    uint64_t received = 0;
    const auto registration = handler->AddListener(
        [&received](const std::shared_ptr<Payload>&) {
            ++received;
            return true;
        },
        "bench");
    Run(state, [&handler](const std::shared_ptr<Payload>& packet) { handler->Trigger(packet); });
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_BareEventTrigger);

void BM_RtpDecoding(benchmark::State& state) {
    media::RtpDecoderFilter decoder(MediaType::kVideo, {{96, MediaProtocol::kVp8}}, kPayloads, kLogger);
    uint64_t received = 0;
    const pipeline::SharedPayloadSinkHandler sink([&received](pipeline::SharedPayloadFlow) { ++received; });
    Run(state, [&](const std::shared_ptr<Payload>& packet) { decoder.ApplyFilter(packet, sink); });
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_RtpDecoding);

void BM_FragmentMarking(benchmark::State& state) {
    const media::video::FragmentMarkerGeneratorFilterFactory factory(kBuffers, kPayloads);
    const auto marker = factory.CreateFragmentMarkerGeneratorFilter({{96, MediaProtocol::kVp8}}, boost::none, kLogger);
    uint64_t received = 0;
    const pipeline::SharedPayloadSinkHandler sink([&received](pipeline::SharedPayloadFlow) { ++received; });
    Run(state, [&](const std::shared_ptr<Payload>& packet) { marker->ApplyFilter(packet, sink); });
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_FragmentMarking);

class NoCodecFilters final : public media::IPipelineFiltersFactory {
public:
    Filters CreateCodecFilters(const MediaProtocol&, const std::unordered_set<MediaProtocol>&,
                               const pipeline::PayloadIdentifier&) const override {
        return {};
    }
    Filters CreatePrePlaybackProcessingFilters() const override { return {}; }
};

class HeldSource final : public media::IMediaSource {
public:
    void Attach(const std::weak_ptr<media::IRenderDevice>& device) override { device_ = device.lock(); }
    void Detach() override { device_.reset(); }
    std::shared_ptr<media::IMediaSourceControl> GetControls() const override { return nullptr; }
    media::IRenderDevice& Device() const { return *device_; }

private:
    std::shared_ptr<media::IRenderDevice> device_;
};

class CountingSink final : public pipeline::ISharedPayloadFilter {
public:
    void ApplyFilter(pipeline::SharedPayloadFlow, const pipeline::SharedPayloadSinkHandler&) override { ++received; }
    void Print(std::ostream* stream) const override { *stream << "CountingSink"; }
    uint64_t received = 0;
};

// The two latency monitors each stamp a new segment start, so each builds a payload of its own.
void BM_CapturePipelineWithoutCodecFilters(benchmark::State& state) {
    const auto disposables = std::make_shared<disposable::DisposableFactory>();
    const media::MediaCapturePipelineBuilderFactory factory(
        disposables, kBuffers, std::make_shared<event::EventHandlerFactory>(disposables), kPayloads,
        std::make_shared<environment::TimeProvider>(), nullptr,
        std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), kLogger);
    const auto source = std::make_shared<HeldSource>();
    const auto sink = std::make_shared<CountingSink>();
    const auto builder = factory.Create(std::make_shared<NoCodecFilters>());
    builder->WithInputMediaProtocol(MediaProtocol::kI420)
        .WithOutputMediaProtocols({MediaProtocol::kVp8})
        .WithSource(source)
        .WithSink(sink);
    const auto pipeline = builder->BuildPayloadPipeline();
    Run(state, [&](const std::shared_ptr<Payload>& packet) { source->Device().Render(packet); });
    benchmark::DoNotOptimize(sink->received);
}
BENCHMARK(BM_CapturePipelineWithoutCodecFilters);

}  // namespace
