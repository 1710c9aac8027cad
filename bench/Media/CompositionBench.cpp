// Four 720p I420 sources composed into one 1280 x 720 grid frame, against libyuv's I420Scale writing
// straight into a preallocated frame after a blank fill: time and allocations per composed frame.
#include "Media/Video/GridInsertionInfoStrategy.h"
#include "Video/UseBlankStaticFrameAsBackgroundStrategy.h"
#include "Video/YuvFrameCompositionStrategy.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include "Support/GradientVideoFrames.h"
#include "Support/Race.h"

#include <benchmark/benchmark.h>
#include <libyuv/scale.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;

constexpr int kCompositionBenchWidth = 1280;
constexpr int kCompositionBenchHeight = 720;

// Builds the four I420 payloads that both contestants read. Only the frame count is set on the
// gradient, so its own default size has to agree with the 1280 x 720 written into each payload's
// info; the reference below also reads that many bytes from each buffer.
std::vector<std::shared_ptr<pipeline::Payload>> FourSources(const std::shared_ptr<memory::BufferFactory>& factory) {
    bench::GradientVideoFrames gradient;
    gradient.frames = 4;
    const auto buffers = gradient.Make(*factory);
    std::vector<std::shared_ptr<pipeline::Payload>> frames;
    for (size_t i = 0; i < buffers.size(); ++i) {
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {kCompositionBenchWidth, kCompositionBenchHeight};
        info.storageDimensions = info.displayDimensions;
        pipeline::PayloadBuilder builder;
        // Each source gets its own identifier, 100 to 103, so the composition sees four distinct
        // streams and not one stream repeated.
        frames.push_back(builder.WithMediaType(pipeline::MediaType::kVideo)
                             .WithMediaProtocol(pipeline::MediaProtocol::kI420)
                             .WithMediaData(std::shared_ptr<const memory::IBuffer>(buffers[i]))
                             .WithPayloadIdentifier(pipeline::PayloadIdentifier(100 + i))
                             .WithPayloadInfo(pipeline::PayloadInfo(info))
                             .BuildPayload());
    }
    return frames;
}

void BM_FourSourcesIntoOneGridFrame(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto frames = FourSources(bufferFactory);
    // The blank background is made once here, before any timing, and handed to the strategy for
    // all compositions.
    media::video::YuvFrameCompositionStrategy strategy(
        bufferFactory, std::make_shared<media::video::GridInsertionInfoStrategy>(),
        std::make_shared<media::video::UseBlankStaticFrameAsBackgroundStrategy>(
            media::video::UseBlankStaticFrameAsBackgroundStrategy::CreateBackgroundPayload(
                bufferFactory, payloadFactory, {kCompositionBenchWidth, kCompositionBenchHeight})));

    // The reference: blank a frame kept across calls and scale each source straight into its quadrant.
    const int w = kCompositionBenchWidth;
    const int h = kCompositionBenchHeight;
    // I420 takes one and a half bytes per pixel: 1280 x 720 x 3 / 2 = 1,382,400 bytes. The cast
    // comes first so that the whole product is computed in size_t.
    std::vector<uint8_t> output(static_cast<size_t>(w) * h * 3 / 2);
    std::vector<const uint8_t*> sources;
    for (const auto& frame : frames) {
        // These are borrowed pointers. They stay valid because frames holds the payloads, and so
        // their buffers, until the function ends.
        sources.push_back(frame->GetMediaData()->GetDirectPointer()->GetPointer());
    }
    const auto reference = [&](uint64_t) {
        uint8_t* y = output.data();
        uint8_t* u = y + w * h;
        // The planes lie back to back: U starts at byte 921,600 and V 230,400 bytes later, at
        // 1,152,000.
        uint8_t* v = u + (w / 2) * (h / 2);
        std::memset(y, 0, static_cast<size_t>(w) * h);
        // One fill covers both chroma planes, since V directly follows U and together they take w
        // * h / 2 bytes. Chroma 128 is neutral, so with luma 0 the frame is black.
        std::memset(u, 128, static_cast<size_t>(w) * h / 2);
        for (int i = 0; i < 4; ++i) {
            const uint8_t* sy = sources[i];
            const uint8_t* su = sy + w * h;
            const uint8_t* sv = su + (w / 2) * (h / 2);
            // Source 3 goes to x = 640, row = 360: luma offset 360 x 1280 + 640 = 461,440, and
            // chroma offset 180 x 640 + 320 = 115,520.
            const int x = (i % 2) * (w / 2);
            const int row = (i / 2) * (h / 2);
            // The destination strides are those of the whole frame, not of the quadrant, so each
            // scaled line steps over the neighbouring quadrant.
            libyuv::I420Scale(sy, w, su, w / 2, sv, w / 2, w, h, y + row * w + x, w, u + (row / 2) * (w / 2) + x / 2,
                              w / 2, v + (row / 2) * (w / 2) + x / 2, w / 2, w / 2, h / 2, libyuv::kFilterBilinear);
        }
        benchmark::DoNotOptimize(output.data());
    };
    const auto ours = [&](uint64_t) { benchmark::DoNotOptimize(strategy.GetFrameComposition(frames)); };
    bench::RaceReference(state, ours, reference, 4);
    // The race leaves its results in nanoseconds, so these lines have to follow it; 2,500,000 ns
    // becomes 2.5 ms.
    state.counters["ours_ms_per_frame"] = state.counters["ours_ns"] / 1e6;
    state.counters["reference_ms_per_frame"] = state.counters["reference_ns"] / 1e6;
}
// With manual time the library reports the durations handed to it, not the time the loop body
// takes.
BENCHMARK(BM_FourSourcesIntoOneGridFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
