// Cutting a 720p H.264 access unit into MPEG-TS packets through the packetizer filter: ns and
// allocations per transport packet, against libavformat's MPEG-TS muxer writing the same access unit
// into memory, and against bare copies of its bytes into 188-byte packets.
#include "Media/MpegTs/H264PackagingStrategy.h"
#include "Media/MpegTs/PacketizerFilter.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/H264BitStreamParser.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include "Support/AllocationCounter.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <benchmark/benchmark.h>
#include <boost/none.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;

// A 720p frame of a few megabits per second.
constexpr size_t kAccessUnitSize = 60000;
constexpr size_t kPacketSize = 188;
constexpr size_t kPacketRoom = 184;

// An access unit delimiter, then one non-IDR slice; no start code inside the pattern (it never holds two
// zero bytes in a row).
std::vector<uint8_t> AccessUnitBytes() {
    std::vector<uint8_t> bytes(kAccessUnitSize);
    for (size_t index = 0; index < kAccessUnitSize; ++index) {
        bytes[index] = static_cast<uint8_t>(index * 7 + 1);
    }
    const uint8_t head[] = {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x41};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    return bytes;
}

std::shared_ptr<pipeline::Payload> AccessUnit(const std::shared_ptr<memory::BufferFactory>& factory) {
    const std::vector<uint8_t> bytes = AccessUnitBytes();
    auto data = factory->CreateBuffer(bytes.size(), factory->CalculateBufferCapacity(bytes.size()));
    data->CopyDataToBuffer(0, bytes.data(), bytes.size());
    pipeline::video::VideoPayloadInfo info;
    info.marker = pipeline::video::VideoMediaMarker::kFirstPayloadInAccessUnit;
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264AnnexB)
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(data))
        .BuildPayload();
}

void BM_PacketizeH264AccessUnit(benchmark::State& state) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    const auto logger = std::make_shared<logging::Logger>("MpegTsBench", boost::none, false);
    media::mpegts::PacketizerFilter filter(
        std::make_unique<media::mpegts::H264PackagingStrategy>(
            32, std::make_shared<media::video::H264BitStreamParser>(logger, nullptr, nullptr), factory, logger,
            std::make_shared<media::video::H264AnnexBParsingIteratorFactory>(factory)),
        logger, factory);
    const auto accessUnit = AccessUnit(factory);
    size_t packets = 0;
    const pipeline::SharedPayloadSinkHandler sink([&packets](pipeline::SharedPayloadFlow payload) {
        benchmark::DoNotOptimize(payload.get());
        ++packets;
    });
    // Each access unit leaves when the next one starts.
    filter.ApplyFilter(accessUnit, sink);
    packets = 0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        filter.ApplyFilter(accessUnit, sink);
    }
    state.counters["packets/iter"] = static_cast<double>(packets) / static_cast<double>(state.iterations());
    state.counters["allocs/packet"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(packets);
    state.counters["ns/packet"] = benchmark::Counter(static_cast<double>(packets) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PacketizeH264AccessUnit);

// The reference: libavformat's MPEG-TS muxer writes the same access unit, one AVPacket per iteration,
// into an AVIOContext whose write callback only counts the bytes. Its buffers come from av_malloc, which
// the operator new counter does not see.
int CountBytes(void* opaque, uint8_t*, int size) {
    *static_cast<size_t*>(opaque) += static_cast<size_t>(size);
    return size;
}

void BM_LibavformatMpegTsMuxerH264AccessUnit(benchmark::State& state) {
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, "mpegts", nullptr) < 0) {
        state.SkipWithError("no mpegts muxer");
        return;
    }
    constexpr int kIoBufferSize = 32768;
    size_t bytes = 0;
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    context->pb = avio_alloc_context(ioBuffer, kIoBufferSize, 1, &bytes, nullptr, &CountBytes, nullptr);
    AVStream* stream = avformat_new_stream(context, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_H264;
    stream->codecpar->width = 1280;
    stream->codecpar->height = 720;
    stream->time_base = AVRational{1, 90000};
    if (avformat_write_header(context, nullptr) < 0) {
        state.SkipWithError("the mpegts muxer did not start");
        return;
    }
    std::vector<uint8_t> accessUnit = AccessUnitBytes();
    AVPacket* packet = av_packet_alloc();
    int64_t time = 0;
    const auto write = [&] {
        packet->data = accessUnit.data();
        packet->size = static_cast<int>(accessUnit.size());
        packet->stream_index = 0;
        packet->pts = packet->dts = time;
        time += 3600;
        av_write_frame(context, packet);
    };
    write();
    avio_flush(context->pb);
    bytes = 0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        write();
    }
    avio_flush(context->pb);
    const double packets = static_cast<double>(bytes) / kPacketSize;
    state.counters["packets/iter"] = packets / static_cast<double>(state.iterations());
    state.counters["allocs/packet"] = static_cast<double>(bench::AllocationCount() - before) / packets;
    state.counters["ns/packet"] =
        benchmark::Counter(packets * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    av_write_trailer(context);
    av_packet_free(&packet);
    av_freep(&context->pb->buffer);
    avio_context_free(&context->pb);
    avformat_free_context(context);
}
BENCHMARK(BM_LibavformatMpegTsMuxerH264AccessUnit);

// The floor: the same bytes copied, 184 at a time, behind a 4-byte header into 188-byte packets that
// already exist.
void BM_CopyIntoPackets(benchmark::State& state) {
    const std::vector<uint8_t> accessUnit = AccessUnitBytes();
    const size_t count = (kAccessUnitSize + kPacketRoom - 1) / kPacketRoom;
    std::vector<uint8_t> packets(count * kPacketSize);
    size_t written = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t* packet = packets.data() + i * kPacketSize;
            packet[0] = 0x47;
            const size_t chunk = std::min(kPacketRoom, kAccessUnitSize - i * kPacketRoom);
            std::memcpy(packet + 4, accessUnit.data() + i * kPacketRoom, chunk);
        }
        benchmark::DoNotOptimize(packets.data());
        benchmark::ClobberMemory();
        written += count;
    }
    state.counters["ns/packet"] = benchmark::Counter(static_cast<double>(written) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyIntoPackets);

}  // namespace
