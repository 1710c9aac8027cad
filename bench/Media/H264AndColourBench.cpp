// H.264 RTP packetizing and depacketizing against a plain split-and-copy, and colour conversion
// and scaling against libyuv called directly: ns and allocations per item in the same run.
#include "Media/Video/ColorSpaceConversionFilter.h"
#include "Media/Video/FrameScaler.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264PayloadDefragmentizer.h"
#include "Media/Video/H264PayloadFragmentizer.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"
#include "Media/Video/ScalingFilter.h"
#include "Media/Video/YuvData.h"
#include "Media/Video/YuvUtilities.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;

constexpr size_t kNalSize = 5000;  // an IDR slice of five FU-A fragments
// Largest packet, including the two FU-A bytes, which leaves 1048 bytes for NAL unit data.
constexpr size_t kLimit = 1050;

// Makes a payload filled with 0x5A whose first byte is then replaced by header, so size must be at
// least 1. For H.264 that byte is the NAL unit header; for raw frames it is merely the first luma
// sample. The dimensions stay 0 x 0 unless given, which the H.264 callers rely on.
std::shared_ptr<pipeline::Payload> MakePayload(const std::shared_ptr<memory::BufferFactory>& factory, size_t size,
                                               uint8_t header, pipeline::MediaProtocol protocol, uint64_t width = 0,
                                               uint64_t height = 0) {
    auto buffer = factory->CreateBuffer(size, size);
    std::memset(buffer->GetDirectPointer()->GetPointer(), 0x5A, size);
    buffer->GetDirectPointer()->GetPointer()[0] = header;
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = {width, height};
    info.storageDimensions = {width, height};
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// The floor for packetizing: the same number and sizes of packets made with plain vectors, without
// payload objects or any parsing.
void BM_PlainSplitAndCopy(benchmark::State& state) {
    const std::vector<uint8_t> nal(kNalSize, 0x5A);
    std::vector<std::vector<uint8_t>> packets;
    // Constructed after the input is built, so the setup's allocations stay outside the scope.
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // Frees the previous packets but keeps the outer vector's capacity, so after the first
        // pass the allocations are those of the packets alone.
        packets.clear();
        // Starts at 1 because FU-A does not repeat the NAL unit header byte; its fields travel in
        // the two bytes in front of each fragment. The offsets are 1, 1049, 2097, 3145 and 4193,
        // so the fifth packet carries the remaining 807 bytes.
        for (size_t offset = 1; offset < kNalSize; offset += kLimit - 2) {
            const size_t length = std::min(kLimit - 2, kNalSize - offset);
            std::vector<uint8_t> packet(length + 2);
            // 0x7C holds the importance bits of the original header and type 28, which is FU-A;
            // the 0x05 after it names the fragmented type, an IDR slice.
            packet[0] = 0x7C;
            packet[1] = 0x05;
            std::memcpy(packet.data() + 2, nal.data() + offset, length);
            packets.push_back(std::move(packet));
        }
        benchmark::DoNotOptimize(packets.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainSplitAndCopy);

// Sends one NAL unit through both directions: the packets go from the fragmentizer into the
// defragmentizer through a handler, and what comes out is counted. The same pair of objects serves
// the whole run, so any state the defragmentizer keeps carries over from one unit to the next.
void BM_H264PacketizeAndDepacketize(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    const auto fragmentizer = std::make_shared<media::video::H264PayloadFragmentizer>(payloadFactory, bufferFactory);
    const auto defragmentizer = std::make_shared<media::video::H264PayloadDefragmentizer>(
        payloadFactory, bufferFactory,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory,
                                                         std::make_shared<environment::TimeProvider>()),
        logger, std::make_shared<media::video::H264BitStreamParser>(logger, nullptr, nullptr),
        std::make_shared<media::video::H264StapASubNalUnitsVisitor>(bufferFactory, logger));
    // 0x65 is an IDR slice header: the low five bits give type 5. At 5000 bytes it is over the
    // size of one packet and must be fragmented.
    const auto nal = MakePayload(bufferFactory, kNalSize, 0x65, pipeline::MediaProtocol::kH264);
    size_t joined = 0;
    // Counts whatever the defragmentizer passes on. One output per NAL unit makes the joined
    // counter equal to the number of iterations; a lower value shows that units were not put
    // together.
    const pipeline::SharedPayloadSinkHandler count([&joined](pipeline::SharedPayloadFlow) { ++joined; });
    // Captures the defragmentizer and count by reference, so both must outlive the loop that uses
    // this handler.
    const pipeline::SharedPayloadSinkHandler depacketize(
        [&](pipeline::SharedPayloadFlow payload) { defragmentizer->ApplyFilter(payload, count); });
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        fragmentizer->ApplyFilter(nal, depacketize);
    }
    // An item here is a whole NAL unit, as in the plain split above, so the two rates can be
    // compared directly.
    state.SetItemsProcessed(state.iterations());
    state.counters["joined"] = static_cast<double>(joined);
}
BENCHMARK(BM_H264PacketizeAndDepacketize);

// The packetizer alone: five FU-A payloads per NAL unit.
void BM_H264Packetize(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto fragmentizer = std::make_shared<media::video::H264PayloadFragmentizer>(
        std::make_shared<pipeline::PayloadFactory>(), bufferFactory);
    const auto nal = MakePayload(bufferFactory, kNalSize, 0x65, pipeline::MediaProtocol::kH264);
    size_t packets = 0;
    // Only counts and lets go of each payload, so the packets of one unit do not pile up during
    // the run.
    const pipeline::SharedPayloadSinkHandler count([&packets](pipeline::SharedPayloadFlow) { ++packets; });
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        fragmentizer->ApplyFilter(nal, count);
    }
    // Items are the packets that came out, not the NAL units that went in. At five per unit, the
    // rate reads five times that of a benchmark counting units.
    state.SetItemsProcessed(static_cast<int64_t>(packets));
}
BENCHMARK(BM_H264Packetize);

// Converts the same NV12 frame again and again through the filter; its cost over the direct libyuv
// call below is that of the payload, buffer and filter handling.
void BM_Nv12ToI420Filter(benchmark::State& state) {
    const auto width = static_cast<uint64_t>(state.range(0));
    const auto height = static_cast<uint64_t>(state.range(1));
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    // I420 is the only accepted output, so an NV12 input has to be converted. The list type is
    // spelled out because make_shared cannot deduce it from bare braces.
    const auto filter = std::make_shared<media::video::ColorSpaceConversionFilter>(
        bufferFactory, std::make_shared<pipeline::PayloadFactory>(),
        std::make_shared<logging::Logger>("Bench", boost::none, false),
        std::initializer_list<pipeline::MediaProtocol>{pipeline::MediaProtocol::kI420});
    // NV12 and I420 both take width * height * 3 / 2 bytes: 1,382,400 at 720p and 3,110,400 at
    // 1080p.
    const auto frame =
        MakePayload(bufferFactory, width * height * 3 / 2, 0, pipeline::MediaProtocol::kNv12, width, height);
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter->Convert(frame));
    }
}
BENCHMARK(BM_Nv12ToI420Filter)->Args({1280, 720})->Args({1920, 1080});

void BM_Nv12ToI420Libyuv(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint8_t> in(width * height * 3 / 2, 0x5A);
    for (auto _ : state) {
        // A new output per frame, as the filter makes one.
        std::vector<uint8_t> out(width * height * 3 / 2);
        // NV12 has one interleaved chroma plane, whose lines are as long as the luma lines, hence
        // the stride of width. The output splits it into two planes of half that stride: at 1280 x
        // 720 U starts at byte 921,600 and V at 1,152,000. The new vector is zeroed before libyuv
        // writes to it, and that cost is part of each pass.
        libyuv::NV12ToI420(in.data(), width, in.data() + width * height, width, out.data(), width,
                           out.data() + width * height, width / 2, out.data() + width * height * 5 / 4, width / 2,
                           width, height);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Nv12ToI420Libyuv)->Args({1280, 720})->Args({1920, 1080});

// Source and destination are made once, before the loop, so only the scaling call is measured. The
// source's pixels are not filled in here, as scaling does the same work whatever they hold.
void BM_ScaleI420Utilities(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const media::video::YuvData source(pipeline::video::Dimensions{uint64_t(state.range(0)), uint64_t(state.range(1))},
                                       bufferFactory, nullptr);
    const media::video::YuvData destination(pipeline::video::Dimensions{640, 360}, bufferFactory, nullptr);
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(media::video::YuvUtilities::TryScaleYuvFrame(source, destination));
    }
}
BENCHMARK(BM_ScaleI420Utilities)->Args({1280, 720})->Args({1920, 1080});

// The direct counterpart of the utility: it also writes to one destination kept for the whole run,
// so neither side pays for a new frame.
void BM_ScaleI420Libyuv(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint8_t> in(width * height * 3 / 2, 0x5A);
    std::vector<uint8_t> out(640 * 360 * 3 / 2);
    for (auto _ : state) {
        // Three planes with their strides, first the source's, then those of the 640 x 360 output.
        // There U starts at byte 230,400 and V at 288,000, of 345,600 in total.
        libyuv::I420Scale(in.data(), width, in.data() + width * height, width / 2, in.data() + width * height * 5 / 4,
                          width / 2, width, height, out.data(), 640, out.data() + 640 * 360, 320,
                          out.data() + 640 * 360 * 5 / 4, 320, 640, 360, libyuv::kFilterBilinear);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ScaleI420Libyuv)->Args({1280, 720})->Args({1920, 1080});

// The scaling filter (I420 in, shorter side to 360) against libyuv's box filter into a new frame.
void BM_ScalingFilter(benchmark::State& state) {
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    // The target of 360 for the shorter side turns both input sizes into 640 x 360, the size the
    // libyuv benchmark writes. The input is already I420, the one format the colour filter is
    // given.
    const auto filter = std::make_shared<media::video::ScalingFilter>(
        logger, bufferFactory, payloadFactory,
        std::make_shared<media::video::FrameScaler>(bufferFactory, payloadFactory),
        std::make_shared<media::video::ColorSpaceConversionFilter>(
            bufferFactory, payloadFactory, logger,
            std::initializer_list<pipeline::MediaProtocol>{pipeline::MediaProtocol::kI420}),
        360, boost::none);
    const uint64_t width = static_cast<uint64_t>(state.range(0));
    const uint64_t height = static_cast<uint64_t>(state.range(1));
    const auto frame =
        MakePayload(bufferFactory, width * height * 3 / 2, 0x5A, pipeline::MediaProtocol::kI420, width, height);
    size_t scaled = 0;
    // Only payloads that really are 360 lines high count as items, so a frame passed through
    // unscaled lowers the rate instead of looking like a fast result.
    const pipeline::SharedPayloadSinkHandler sink([&scaled](pipeline::SharedPayloadFlow payload) {
        scaled += payload->GetPayloadInfo().GetVideoInfo().displayDimensions.height == 360 ? 1 : 0;
    });
    bench::AllocationScope allocations(state);
    for (auto _ : state) {
        filter->ApplyFilter(frame, sink);
    }
    state.SetItemsProcessed(static_cast<int64_t>(scaled));
}
BENCHMARK(BM_ScalingFilter)->Args({1280, 720})->Args({1920, 1080});

// Makes a new output on each pass, unlike the bilinear benchmark above, because the scaling filter
// it is compared with hands on a new frame too. The box filter averages the source pixels under
// each output pixel: 2 x 2 of them from 720p and 3 x 3 from 1080p.
void BM_ScaleI420BoxLibyuv(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<uint8_t> in(width * height * 3 / 2, 0x5A);
    for (auto _ : state) {
        std::vector<uint8_t> out(640 * 360 * 3 / 2);
        libyuv::I420Scale(in.data(), width, in.data() + width * height, width / 2, in.data() + width * height * 5 / 4,
                          width / 2, width, height, out.data(), 640, out.data() + 640 * 360, 320,
                          out.data() + 640 * 360 * 5 / 4, 320, 640, 360, libyuv::kFilterBox);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScaleI420BoxLibyuv)->Args({1280, 720})->Args({1920, 1080});

}  // namespace
