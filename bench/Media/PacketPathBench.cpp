// Per-packet stages at the two ends of the media layer: RTP decoding of a subscription, the whole
// subscribed-source path (origin, subscription, media source, device), fragment marking of received
// video packets, and a capture pipeline around no codec filters; ns and allocations per packet,
// against a bare event trigger (what a stream subscription costs to reach its handler) in the same run.
#include "Video/FragmentMarkerGeneratorFilter.h"

#include "Media/IMediaSource.h"
#include "Media/IPayloadPipelineBuilder.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MediaStreamSourceFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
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
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;

// These three objects serve every benchmark in this file. They are built once, before main, so
// creating them falls outside the timed loops.
const std::shared_ptr<memory::BufferFactory> kBuffers = std::make_shared<memory::BufferFactory>();
const std::shared_ptr<pipeline::PayloadFactory> kPayloads = std::make_shared<pipeline::PayloadFactory>();
const std::shared_ptr<logging::Logger> kLogger = std::make_shared<logging::Logger>("Bench", boost::none, false);

// A 1,200-byte VP8 RTP packet: 12-byte header, the payload descriptor with S set, an inter frame.
std::shared_ptr<Payload> Vp8RtpPacket(uint64_t sequenceNumber) {
    constexpr size_t kSize = 1200;
    auto buffer = kBuffers->CreateBuffer(kSize, kBuffers->CalculateBufferCapacity(kSize));
    // Fourteen bytes: the 12-byte RTP header, then one descriptor byte and the first byte of the
    // frame. Some values repeat elsewhere and have to stay in step: 0x0bb8 is the 3000 given to
    // WithRtpTimeStamp, and 0xdeadbeef is the SSRC 3735928559 that the SDP of
    // BM_SubscribedSourcePath announces. The sequence number in these bytes is the same for every
    // packet; only the payload's own field varies.
    const uint8_t header[] = {0x80, 0xe0, 0x12, 0x34, 0, 0, 0x0b, 0xb8, 0xde, 0xad, 0xbe, 0xef, 0x10, 0x51};
    // The 14 listed bytes go first and the other 1,186 are filler.
    for (size_t index = 0; index < kSize; ++index) {
        buffer->SetBytesAsIntegralType<uint8_t>(index, index < sizeof(header) ? header[index] : 0x5a);
    }
    pipeline::rtp::RtpPayloadInfo info;
    // Type 96 is the key under which the decoder, the marker filter and the SDP of the benchmarks
    // below look up VP8. No media protocol is set on the payload itself, so another number here
    // would match none of them.
    info.type = 96;
    // Twelve puts the start of the RTP payload at the descriptor byte 0x10, the 13th byte of the
    // buffer.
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

// The packets carry sequence numbers 0 to 255, and each has a buffer of its own.
std::vector<std::shared_ptr<Payload>> Packets() {
    std::vector<std::shared_ptr<Payload>> packets;
    for (uint64_t index = 0; index < 256; ++index) {
        packets.push_back(Vp8RtpPacket(index));
    }
    return packets;
}

// Feeds one packet per iteration to step, going round the same 256 payloads. After packet 255
// comes packet 0 again, so a stage sees the sequence number fall back from 255 to 0 and meets
// payload objects it has already handled. A step must therefore leave its packet as it found it.
template <typename Step>
void Run(benchmark::State& state, const Step& step) {
    const auto packets = Packets();
    size_t index = 0;
    // Declared after the packets, so that it starts once they are built and ends before they are
    // freed; neither cost is counted as the step's.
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
    // The listener refers to received, so received is declared first: the registration is then
    // destroyed before the counter it writes to.
    const auto registration = handler->AddListener(
        [&received](const std::shared_ptr<Payload>&) {
            ++received;
            return true;
        },
        "bench");
    Run(state, [&handler](const std::shared_ptr<Payload>& packet) { handler->Trigger(packet); });
    // Makes the count observable, so that the compiler cannot drop the increments as unused work.
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_BareEventTrigger);

void BM_RtpDecoding(benchmark::State& state) {
    // One decoder serves all iterations, so its construction is not timed. The map ties payload
    // type 96, as set by Vp8RtpPacket, to VP8.
    media::RtpDecoderFilter decoder(MediaType::kVideo, {{96, MediaProtocol::kVp8}}, kPayloads, kLogger);
    uint64_t received = 0;
    const pipeline::SharedPayloadSinkHandler sink([&received](pipeline::SharedPayloadFlow) { ++received; });
    Run(state, [&](const std::shared_ptr<Payload>& packet) { decoder.ApplyFilter(packet, sink); });
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_RtpDecoding);

// The end of the subscribed path: it does no more than count, so nearly all the measured time
// belongs to the stages before it. It has no state or controls to offer, and both getters return
// null.
class CountingDevice final : public media::IRenderDevice {
public:
    void Render(const std::shared_ptr<Payload>&) override { ++received; }
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    uint64_t received = 0;
};

// What a received packet costs from the stream origin to the render device attached to the media
// source of its subscription: the origin's event, the subscription's, the source's pipeline with its
// RTP decoder, and the device.
void BM_SubscribedSourcePath(benchmark::State& state) {
    const auto disposables = std::make_shared<disposable::DisposableFactory>();
    const auto events = std::make_shared<event::EventHandlerFactory>(disposables);
    protocol::sdp::SdpObjectFactory sdpObjects(std::make_shared<protocol::sdp::SdpBuilderFactory>(disposables),
                                               std::make_shared<protocol::sdp::SdpMediaBuilderFactory>(disposables),
                                               std::make_shared<protocol::sdp::SdpLineFactory>(), kLogger);
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    // The description announces the stream that Vp8RtpPacket builds: payload type 96 as VP8 at 90
    // kHz, with the SSRC of the packet header in decimal. Change one and the other has to follow.
    sdpObjects.GetReader()->TryRead(
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
        "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\n"
        "a=rtpmap:96 VP8/90000\r\na=ssrc:3735928559 cname:bench\r\n",
        &sdp);
    // The subscription factory and the stream factory share this generator, so the ids of both
    // come from one sequence.
    const auto ids = std::make_shared<webrtc::StreamIdGenerator>(1);
    const auto subscriptions = std::make_shared<webrtc::StreamSubscriptionFactory>(ids, kLogger, events, disposables);
    const webrtc::StreamFactory streams(ids, subscriptions, events, disposables, kLogger);
    const auto origin = streams.CreateStreamOrigin(sdp);
    const auto subscription = streams.CreateStreamSubscription(origin);
    const media::MediaStreamSourceFactory sources(
        disposables, kBuffers, events, std::make_shared<environment::TimeProvider>(), kPayloads,
        std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(kLogger),
        std::make_shared<media::PayloadPipelineRenderDeviceFactory>(kLogger), kLogger);
    const auto source = sources.CreateSource(subscription);
    const auto device = std::make_shared<CountingDevice>();
    // The device is attached before the first packet is published, so that the whole run is
    // measured with a receiver at the end of the path.
    source->Attach(device);
    Run(state, [&origin](const std::shared_ptr<Payload>& packet) { origin->PublishRtpMessage(packet); });
    // kAvgIterations divides the count by the iterations, and each iteration publishes one packet.
    // A value of 1 means as many renders as packets, such as 1000 for 1000; a lower one means the
    // timing covers packets that never reached the device.
    state.counters["delivered"] =
        benchmark::Counter(static_cast<double>(device->received), benchmark::Counter::kAvgIterations);
    source->Detach();
}
BENCHMARK(BM_SubscribedSourcePath);

void BM_FragmentMarking(benchmark::State& state) {
    const media::video::FragmentMarkerGeneratorFilterFactory factory(kBuffers, kPayloads);
    // The filter finds the codec by payload type, so the key 96 has to equal info.type in
    // Vp8RtpPacket. The builder there sets no fragment marker.
    const auto marker = factory.CreateFragmentMarkerGeneratorFilter({{96, MediaProtocol::kVp8}}, boost::none, kLogger);
    uint64_t received = 0;
    const pipeline::SharedPayloadSinkHandler sink([&received](pipeline::SharedPayloadFlow) { ++received; });
    Run(state, [&](const std::shared_ptr<Payload>& packet) { marker->ApplyFilter(packet, sink); });
    benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_FragmentMarking);

// Answers every request with an empty set of filters, whatever the protocols, so that the pipeline
// holds only what its builder adds by itself.
class NoCodecFilters final : public media::IPipelineFiltersFactory {
public:
    Filters CreateCodecFilters(const MediaProtocol&, const std::unordered_set<MediaProtocol>&,
                               const pipeline::PayloadIdentifier&) const override {
        return {};
    }
    Filters CreatePrePlaybackProcessingFilters() const override { return {}; }
};

// Stands in for a capture source and lets the benchmark push packets straight into the device that
// the pipeline attaches. Attach turns the weak pointer into an owning one, which keeps that device
// alive until Detach. Device() dereferences it unchecked, so it may be called only between an
// Attach with a live device and the Detach.
class HeldSource final : public media::IMediaSource {
public:
    void Attach(const std::weak_ptr<media::IRenderDevice>& device) override { device_ = device.lock(); }
    void Detach() override { device_.reset(); }
    std::shared_ptr<media::IMediaSourceControl> GetControls() const override { return nullptr; }
    media::IRenderDevice& Device() const { return *device_; }

private:
    std::shared_ptr<media::IRenderDevice> device_;
};

// Ends the pipeline: it counts the payload and does not call the handler it is given, so nothing
// is passed on.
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
    // The two protocols differ, which would normally call for an encoder, but NoCodecFilters
    // supplies none. The payloads pushed in are the RTP packets from Run, not I420 frames.
    builder->WithInputMediaProtocol(MediaProtocol::kI420)
        .WithOutputMediaProtocols({MediaProtocol::kVp8})
        .WithSource(source)
        .WithSink(sink);
    // This has to come before Run: nothing else here attaches a device to the source, and
    // source->Device() needs one. The result stays in a local so that the pipeline lives through
    // the whole run.
    const auto pipeline = builder->BuildPayloadPipeline();
    Run(state, [&](const std::shared_ptr<Payload>& packet) { source->Device().Render(packet); });
    benchmark::DoNotOptimize(sink->received);
}
BENCHMARK(BM_CapturePipelineWithoutCodecFilters);

}  // namespace
