// The camera's frame copy into a payload against a bare memcpy of the same bytes, and the 720p display
// path (pool pixel buffer, NV12 copy, sample buffer, enqueue) against a libyuv NV12 copy, same run.
#include "Platform/Display/SampleBufferDisplayLayer.h"
#include "Video/Apple/AvFoundationVideoRenderDevice.h"
#include "Video/Apple/AvFoundationVideoSource.h"

#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <benchmark/benchmark.h>
#include <libyuv/planar_functions.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;

constexpr size_t kWidth = 1280;
constexpr size_t kHeight = 720;
// A camera row padded past the picture, as pixel buffers are.
constexpr size_t kStride = 1344;

// Builds a video source just to reach its frame copy. Several collaborators are null, which is
// enough here because the benchmark calls GetBufferFromMemoryWithLayout and never starts a
// capture.
std::shared_ptr<media::video::apple::AvFoundationVideoSource> Camera() {
    return std::make_shared<media::video::apple::AvFoundationVideoSource>(
        nullptr, nullptr, pipeline::PayloadIdentifier(1), std::make_shared<memory::BufferFactory>(),
        std::make_shared<pipeline::PayloadFactory>(), nullptr, nullptr, pipeline::video::Dimensions{kWidth, kHeight},
        30, media::video::VideoSourceRotationMode::Automatic, media::video::AutoFocusMode::Automatic,
        std::make_shared<logging::Logger>("Bench", boost::none, false));
}

// Copies the two NV12 planes as separate calls. Chroma has half the rows but the same row width,
// because U and V bytes alternate: 720 rows of 1280 bytes, then 360 rows of 1280. Each source row
// carries 64 bytes of padding, which the layout arguments tell apart from the picture.
void BM_CameraNv12FrameCopy720p(benchmark::State& state) {
    const auto camera = Camera();
    std::vector<uint8_t> luma(kStride * kHeight, 100);
    std::vector<uint8_t> chroma(kStride * kHeight / 2, 128);
    for (auto _ : state) {
        auto y = camera->GetBufferFromMemoryWithLayout(luma.data(), kStride, kWidth, kHeight);
        auto uv = camera->GetBufferFromMemoryWithLayout(chroma.data(), kStride, kWidth, kHeight / 2);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(uv);
    }
    // Counts picture bytes without the row padding, 1280 * 720 * 3 / 2 = 1382400 per frame, so the
    // throughput compares directly with the memcpy benchmark.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWidth * kHeight * 3 / 2));
}
BENCHMARK(BM_CameraNv12FrameCopy720p);

void BM_MemcpyNv12Frame720p(benchmark::State& state) {
    std::vector<uint8_t> source(kWidth * kHeight * 3 / 2, 100);
    for (auto _ : state) {
        // A new vector each time puts the allocation into the figure, as a payload copy needs a
        // new buffer as well. The vector also zero-fills its bytes before memcpy overwrites them,
        // and that is timed too.
        std::vector<uint8_t> destination(source.size());
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_MemcpyNv12Frame720p);

// The benchmark's thread is the main thread: layer work runs at once.
class InlineDispatcher final : public threading::IDispatcher {
public:
    // The work has finished by the time this returns, so a render call's layer work falls inside
    // the timed iteration instead of piling up on a queue.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    // True for whichever thread asks, in keeping with work being run on the caller's own thread.
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "InlineDispatcher"; }
};

// Both planes sit in one buffer without padding: 921600 bytes of luma followed by 460800 of
// chroma. Storage and display dimensions are therefore equal; giving a padded storage size would
// require a larger buffer.
std::shared_ptr<pipeline::Payload> Nv12Frame() {
    const auto buffers = std::make_shared<memory::BufferFactory>();
    const size_t size = kWidth * kHeight * 3 / 2;
    auto buffer = buffers->CreateBuffer(size, buffers->CalculateBufferCapacity(size));
    std::memset(buffer->GetDirectPointer()->GetPointer(), 100, size);
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = {kWidth, kHeight};
    info.storageDimensions = {kWidth, kHeight};
    return pipeline::PayloadBuilder()
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kNv12)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

void BM_DisplayNv12Frame720p(benchmark::State& state) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    const auto futures = std::make_shared<threading::FutureFactory>(
        disposables, std::make_shared<event::EventHandlerFactory>(disposables),
        std::make_shared<environment::TimeProvider>());
    // The device wants a waitable, thread-safe dispatcher, so the inline one is wrapped twice; the
    // work still ends up in InlineDispatcher and runs at once.
    const auto dispatcher = std::make_shared<threading::WaitableDispatcher<threading::ThreadsafeDispatcher>>(
        std::make_shared<threading::ThreadsafeDispatcher>(std::make_shared<InlineDispatcher>()), futures);
    const auto device = media::video::apple::AvFoundationVideoRenderDevice::CreateWithCallback(
        boost::none, false, [](void*) {},
        std::make_shared<media::video::apple::AppleVideoPayloadToNativeFrameConverterStrategy>(
            std::make_shared<memory::BufferFactory>(), std::make_shared<pipeline::PayloadFactory>(),
            std::make_shared<logging::Logger>("Bench", boost::none, false)),
        std::make_shared<memory::BufferFactory>(), nullptr, nullptr, dispatcher, observables,
        std::make_shared<logging::Logger>("Bench", boost::none, false));
    // One frame is built up front and rendered again and again, which keeps payload construction
    // out of the timing.
    const auto frame = Nv12Frame();
    for (auto _ : state) {
        device->Render(frame);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWidth * kHeight * 3 / 2));
    // Shows how many frames the layer really received. Compare it with the iteration count: a much
    // smaller number would mean that the time is partly for frames that were never enqueued.
    state.counters["shown"] = static_cast<double>(device->GetRenderLayer()->GetEnqueuedCount());
}
BENCHMARK(BM_DisplayNv12Frame720p);

void BM_LibyuvNv12Copy720p(benchmark::State& state) {
    std::vector<uint8_t> source(kWidth * kHeight * 3 / 2, 100);
    for (auto _ : state) {
        // A fresh destination each frame, as the pool's buffers are.
        std::vector<uint8_t> destination(kStride * kHeight * 3 / 2);
        // Each chroma plane starts after 720 luma rows at its own side's stride: offset 1280 * 720
        // = 921600 in the tightly packed source and 1344 * 720 = 967680 in the padded destination.
        // Mixing up the two strides would shift the chroma.
        libyuv::NV12Copy(source.data(), kWidth, source.data() + kWidth * kHeight, kWidth, destination.data(), kStride,
                         destination.data() + kStride * kHeight, kStride, kWidth, kHeight);
        benchmark::DoNotOptimize(destination.data());
    }
    // Uses the size of the unpadded source, 1382400 bytes, the same amount that the display
    // benchmark reports per frame.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_LibyuvNv12Copy720p);

}  // namespace
