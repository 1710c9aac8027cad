// The subscriber data monitor's work per received RTP payload: the stream bus delivers one payload to the
// monitor's handler (running byte total and publication on its track's byte subject), against the same
// delivery to a handler that only adds the payload's size to an atomic, in the same run; allocations per
// payload for both.
#include "Api/Express/ExpressSubscriberMonitor.h"
#include "Api/Kovra/MediaStreamTrack.h"
#include "ExpressFakeProtocol.h"
#include "FakeWebrtcMediaStream.h"
#include "Sdk/Kovra/MediaStream.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamIdGenerator.h"
#include "Webrtc/StreamSubscriptionFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tavrin {
namespace {

using PayloadPointer = std::shared_ptr<pipeline::Payload>;
using Tracks = std::vector<std::shared_ptr<kovra::MediaStreamTrack>>;

// Members are initialised in the order they are declared, and the later ones take the earlier ones
// as arguments: the event factory needs the disposables, the subscription factory needs the ids,
// logger, events and disposables, and the stream factory needs the subscriptions. Moving one above
// what it uses would pass on a pointer that isn't yet constructed.
struct ExpressMonitorBenchServices {
    std::shared_ptr<const disposable::DisposableFactory> disposables =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const event::EventHandlerFactory> events =
        std::make_shared<const event::EventHandlerFactory>(disposables);
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("ExpressMonitorBench", boost::none, false);
    // Both the subscription factory and the stream factory hold this one generator, so their ids
    // come from the same source.
    std::shared_ptr<webrtc::StreamIdGenerator> ids = std::make_shared<webrtc::StreamIdGenerator>(1);
    std::shared_ptr<webrtc::StreamSubscriptionFactory> subscriptions =
        std::make_shared<webrtc::StreamSubscriptionFactory>(ids, logger, events, disposables);
    std::shared_ptr<webrtc::StreamFactory> streams =
        std::make_shared<webrtc::StreamFactory>(ids, subscriptions, events, disposables, logger);
    std::shared_ptr<const observable::ObservableFactory> observables =
        std::make_shared<const observable::ObservableFactory>(
            std::make_shared<const observable::ObservableUtilities>(disposables), disposables);
};

// A stream of one track over the origin; it never ends.
class ExpressMonitorBenchStream : public kovra::MediaStream {
    // Drops the handler and returns a null disposable, so a subscriber is never called and has
    // nothing to dispose of. HasValue is false, and both getters return a default-made value.
    class NeverEnds : public common::Observable<kovra::MediaStreamEndedInfo> {
    public:
        std::unique_ptr<common::Disposable> Subscribe(
            const std::function<void(const common::ObservableChange<kovra::MediaStreamEndedInfo>&)>&) override {
            return nullptr;
        }
        bool HasValue() const override { return false; }
        kovra::MediaStreamEndedInfo GetValue() const override { return {}; }
        kovra::MediaStreamEndedInfo GetValueOrDefault() const override { return {}; }
        void SetValue(const kovra::MediaStreamEndedInfo&) override {}
    };

public:
    explicit ExpressMonitorBenchStream(Tracks video) : video_(std::move(video)) {}
    void Stop(const std::string&) override {}
    void SetStreamEndedCallback(const StreamEndedCallback&) override {}
    std::shared_ptr<kovra::Renderer> CreateRenderer() const override { return nullptr; }
    std::shared_ptr<kovra::Renderer> CreateRenderer(const kovra::RendererOptions&) const override { return nullptr; }
    // With no audio tracks and GetTracks equal to the video list, the one track is met once,
    // whether a caller takes all tracks together or audio and video in turn.
    Tracks GetAudioTracks() const override { return {}; }
    Tracks GetVideoTracks() const override { return video_; }
    Tracks GetTracks() const override { return video_; }
    kovra::StreamEndedState HasEnded() const override { return kovra::StreamEndedState::NotEnded; }
    std::shared_ptr<common::Observable<kovra::MediaStreamEndedInfo>> GetObservableEndedInfo() const override {
        return endedInfo_;
    }

private:
    const Tracks video_;
    const std::shared_ptr<NeverEnds> endedInfo_ = std::make_shared<NeverEnds>();
};

// Replaces the fake's stream with the row's own origin, so that a handler registered through the
// track hears what the row publishes on that origin. The id is fixed, with a first byte of 0x42
// and the other fifteen zero, so it is the same in every run.
class ExpressMonitorBenchTrack : public sdk::test::FakeWebrtcTrack {
public:
    explicit ExpressMonitorBenchTrack(std::shared_ptr<webrtc::IStreamOrigin> origin)
        : FakeWebrtcTrack(protocol::sdp::SdpMediaValueType::kVideo, boost::uuids::uuid{{0x42}}),
          origin_(std::move(origin)) {}
    std::shared_ptr<webrtc::IStream> GetIStream() const override { return origin_; }

private:
    const std::shared_ptr<webrtc::IStreamOrigin> origin_;
};

// A 1,000-byte video payload.
PayloadPointer ExpressMonitorBenchPayload() {
    // The size has to agree with the 1000 in Finish, which works out the byte rate from the
    // iteration count and not from the payload. Each row makes one payload and publishes it again
    // in every pass, so building it isn't timed.
    memory::BufferFactory buffers;
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaData(buffers.CreateBuffer(1000, 1000))
        .BuildPayload();
}

// Called after the loop, when the iteration count is final. The product is taken in 64 bits:
// 3,000,000 passes make 3,000,000,000 bytes, more than a signed 32-bit integer holds.
void Finish(benchmark::State& state, uint64_t total) {
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}

// Reference: the same delivery to a handler that only adds the payload's size to an atomic.
void BM_ReferenceAtomicAddHandler(benchmark::State& state) {
    ExpressMonitorBenchServices services;
    const auto origin = services.streams->CreateStreamOrigin(nullptr);
    const auto subscription = services.streams->CreateStreamSubscription(origin);
    std::atomic<uint64_t> total{0};
    // Held in a local until the row ends, since the handler has to stay registered for every
    // publish in the loop.
    const auto registration = subscription->RegisterRtpMessageHandler(
        [&total](const PayloadPointer& payload) {
            const auto& data = payload->GetMediaData();
            // A payload without media data adds 0. Relaxed order is enough because the total is
            // the only thing shared; no other data is published through it.
            total.fetch_add(data ? data->GetSize() : 0, std::memory_order_relaxed);
            return true;
        },
        "bench");
    const auto payload = ExpressMonitorBenchPayload();
    {
        // The inner block ends the allocation scope with the loop, so neither the set-up above nor
        // the reporting below falls within it.
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            origin->PublishRtpMessage(payload);
        }
    }
    Finish(state, total.load());
}

void BM_ExpressSubscriberMonitorHandler(benchmark::State& state) {
    ExpressMonitorBenchServices services;
    const auto origin = services.streams->CreateStreamOrigin(nullptr);
    // The way from publisher to monitor is built from the inside out: the origin goes into the
    // bench track, that into the SDK's track, and that into the stream the monitor is given.
    const auto stream =
        std::make_shared<ExpressMonitorBenchStream>(Tracks{std::make_shared<sdk::api::kovra::MediaStreamTrack>(
            std::make_shared<ExpressMonitorBenchTrack>(origin), services.disposables, nullptr)});
    // Nothing below uses the monitor by name; the local keeps it alive while the origin publishes.
    const auto monitor = sdk::api::express::ExpressSubscriberMonitor::CreateExpressSubscriberMonitor(
        nullptr, stream, std::make_shared<sdk::test::ExpressFakeProtocol>(), nullptr, services.disposables,
        services.observables, services.logger);
    const auto payload = ExpressMonitorBenchPayload();
    {
        bench::AllocationScope allocations(state);
        for (auto _ : state) {
            origin->PublishRtpMessage(payload);
        }
    }
    // The monitor's own total isn't read here, so 0 is passed. The reported rates are unaffected,
    // because Finish computes them from the iterations alone.
    Finish(state, 0);
}

// Rows run in the order they are registered, so the reference is printed first. Neither sets a
// unit, which leaves both in the library's default of nanoseconds and directly comparable.
BENCHMARK(BM_ReferenceAtomicAddHandler);
BENCHMARK(BM_ExpressSubscriberMonitorHandler);

}  // namespace
}  // namespace tavrin
