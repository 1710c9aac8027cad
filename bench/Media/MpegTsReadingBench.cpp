// Reading a transport stream that ffmpeg made (H.264 with B-frames and AAC, 188-byte packets in memory),
// in the same run:
// - the packet reader with a PSI tracker, ns and allocations per packet, its payload view sharing or
//   borrowing the packet's buffer, against a bare loop over the same bytes that checks only each sync byte
//   and takes each PID;
// - the demultiplexer and a depacketizer per output, MB/s and allocations per packet, against
//   libavformat's MPEG-TS demuxer (av_read_frame) over the same bytes in memory.
#include "Media/MpegTs/DepacketizerFilter.h"
#include "Media/MpegTs/MpegTsDemultiplexerFilter.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PsiTracker.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include "Support/AllocationCounter.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin;

constexpr size_t kReadingBenchPacketSize = 188;

// Two seconds of 720p H.264 with B-frames and mono AAC, as ffmpeg writes MPEG-TS.
const std::string& FfmpegTransportStream() {
    static const std::string stream =
        environment::ProcessUtilities().RunAndReadOutput({{"ffmpeg",    "-hide_banner",
                                                           "-loglevel", "error",
                                                           "-f",        "lavfi",
                                                           "-i",        "testsrc=size=1280x720:rate=30",
                                                           "-f",        "lavfi",
                                                           "-i",        "sine=frequency=1000:sample_rate=48000",
                                                           "-t",        "2",
                                                           "-c:v",      "libx264",
                                                           "-preset",   "ultrafast",
                                                           "-bf",       "2",
                                                           "-b:v",      "3M",
                                                           "-c:a",      "aac",
                                                           "-ac",       "1",
                                                           "-f",        "mpegts",
                                                           "-"}});
    return stream;
}

std::vector<std::shared_ptr<const memory::IBuffer>> PacketsOf(const std::string& stream) {
    const memory::BufferFactory factory;
    std::vector<std::shared_ptr<const memory::IBuffer>> packets;
    for (size_t at = 0; at + kReadingBenchPacketSize <= stream.size(); at += kReadingBenchPacketSize) {
        auto buffer = factory.CreateBuffer(kReadingBenchPacketSize, kReadingBenchPacketSize);
        buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(stream.data()) + at, kReadingBenchPacketSize);
        packets.push_back(std::move(buffer));
    }
    return packets;
}

void ReportPerPacket(benchmark::State& state, size_t packets, uint64_t allocations) {
    state.counters["packets"] = static_cast<double>(packets) / static_cast<double>(state.iterations());
    state.counters["allocs/packet"] = static_cast<double>(allocations) / static_cast<double>(packets);
    state.counters["ns/packet"] = benchmark::Counter(static_cast<double>(packets) * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reads every packet with a fresh tracker per pass, as a filter has per stream; its first PAT is part of
// the work. read(reader, packet, tracker) reads one packet.
template <typename Read>
void ReadPacketsOfFfmpegStream(benchmark::State& state, const Read& read) {
    const auto packets = PacketsOf(FfmpegTransportStream());
    if (packets.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    const auto logger = std::make_shared<logging::Logger>("MpegTsReadingBench", boost::none, false);
    const media::mpegts::parsing::PacketReader reader(logger);
    size_t readCount = 0;
    size_t total = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto tracker = std::make_shared<media::mpegts::PsiTracker>(logger);
        state.ResumeTiming();
        const uint64_t before = bench::AllocationCount();
        for (const auto& packet : packets) {
            const auto parsed = read(reader, packet, tracker);
            readCount += parsed ? 1 : 0;
            benchmark::DoNotOptimize(parsed);
        }
        allocations += bench::AllocationCount() - before;
        total += packets.size();
    }
    state.counters["read"] = static_cast<double>(readCount) / static_cast<double>(total);
    ReportPerPacket(state, total, allocations);
}

// The packet as a value of its own: its payload view shares the packet's buffer.
void BM_MpegTsPacketReaderFfmpegStream(benchmark::State& state) {
    ReadPacketsOfFfmpegStream(state, [](const media::mpegts::parsing::PacketReader& reader,
                                        const std::shared_ptr<const memory::IBuffer>& packet,
                                        const std::shared_ptr<media::mpegts::PsiTracker>& tracker) {
        return reader.TryParse(packet, *tracker, boost::none);
    });
}
BENCHMARK(BM_MpegTsPacketReaderFfmpegStream);

// The packet used while its buffer is held, as a filter reads the payload it is given: every field and
// the payload view as above, the view borrowing the buffer.
void BM_MpegTsPacketReaderBorrowingFfmpegStream(benchmark::State& state) {
    ReadPacketsOfFfmpegStream(state, [](const media::mpegts::parsing::PacketReader& reader,
                                        const std::shared_ptr<const memory::IBuffer>& packet,
                                        const std::shared_ptr<media::mpegts::PsiTracker>& tracker) {
        return reader.TryParseBorrowing(*packet, *tracker, boost::none);
    });
}
BENCHMARK(BM_MpegTsPacketReaderBorrowingFfmpegStream);

// The floor: each packet's sync byte checked and its PID taken from the same buffers.
void BM_MpegTsBareSyncAndPidLoopFfmpegStream(benchmark::State& state) {
    const auto packets = PacketsOf(FfmpegTransportStream());
    if (packets.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    size_t total = 0;
    uint64_t allocations = 0;
    uint64_t pids = 0;
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        for (const auto& packet : packets) {
            if (packet->GetUInt8(0) == 0x47) {
                pids += packet->GetUInt16(1) & 0x1FFF;
            }
        }
        benchmark::DoNotOptimize(pids);
        allocations += bench::AllocationCount() - before;
        total += packets.size();
    }
    ReportPerPacket(state, total, allocations);
}
BENCHMARK(BM_MpegTsBareSyncAndPidLoopFfmpegStream);

// The demultiplexer, then the depacketizer of each output, as the socket head and its processing chains
// apply them; the input payloads exist before the run, as the reassembling filter hands them on.
void BM_MpegTsDemultiplexAndDepacketizeFfmpegStream(benchmark::State& state) {
    const std::string& stream = FfmpegTransportStream();
    const auto packets = PacketsOf(stream);
    if (packets.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    const auto logger = std::make_shared<logging::Logger>("MpegTsReadingBench", boost::none, false);
    const auto buffers = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto clock = std::make_shared<environment::TimeProvider>();
    const auto controls = std::make_shared<pipeline::ControlPacketFactory>(buffers, payloadFactory, clock);
    std::vector<std::shared_ptr<pipeline::Payload>> input;
    for (const auto& packet : packets) {
        input.push_back(pipeline::PayloadBuilder()
                            .WithMediaType(pipeline::MediaType::kUndefined)
                            .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
                            .WithMediaData(packet)
                            .BuildPayload());
    }
    const pipeline::PayloadIdentifier videoId{1};
    const pipeline::PayloadIdentifier audioId{2};
    size_t units = 0;
    size_t unitBytes = 0;
    const pipeline::SharedPayloadSinkHandler count([&units, &unitBytes](pipeline::SharedPayloadFlow payload) {
        if (payload->GetMediaType() != pipeline::MediaType::kControl) {
            ++units;
            unitBytes += payload->GetMediaData()->GetSize();
        }
    });
    size_t total = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        media::mpegts::MpegTsDemultiplexerFilter demultiplexer(
            buffers, payloadFactory, controls, std::make_shared<media::mpegts::parsing::PacketReader>(logger), logger,
            false);
        demultiplexer.RegisterVideoPayloadIdentifier(videoId);
        demultiplexer.RegisterAudioPayloadIdentifier(audioId);
        media::mpegts::DepacketizerFilter video(buffers, payloadFactory, clock, logger, videoId);
        media::mpegts::DepacketizerFilter audio(buffers, payloadFactory, clock, logger, audioId);
        const pipeline::SharedPayloadSinkHandler split([&](pipeline::SharedPayloadFlow payload) {
            if (payload->GetMediaType() == pipeline::MediaType::kControl) {
                return;
            }
            (payload->GetPayloadIdentifier() == videoId ? video : audio).ApplyFilter(payload, count);
        });
        state.ResumeTiming();
        const uint64_t before = bench::AllocationCount();
        for (const auto& payload : input) {
            demultiplexer.ApplyFilter(payload, split);
        }
        allocations += bench::AllocationCount() - before;
        total += input.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(total * kReadingBenchPacketSize));
    state.counters["units/pass"] = static_cast<double>(units) / static_cast<double>(state.iterations());
    state.counters["unitBytes/pass"] = static_cast<double>(unitBytes) / static_cast<double>(state.iterations());
    ReportPerPacket(state, total, allocations);
}
BENCHMARK(BM_MpegTsDemultiplexAndDepacketizeFfmpegStream);

struct ReadingBenchMemoryInput {
    const std::string* bytes;
    size_t position;
};

int ReadingBenchReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<ReadingBenchMemoryInput*>(opaque);
    const size_t left = input->bytes->size() - input->position;
    if (left == 0) {
        return AVERROR_EOF;
    }
    const size_t count = std::min(left, static_cast<size_t>(size));
    std::memcpy(buffer, input->bytes->data() + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

// The reference: libavformat's MPEG-TS demuxer reads the same bytes from memory with av_read_frame, which
// gives every PES packet of both streams whole (no parsing of the elementary streams). Its buffers come
// from av_malloc, which the operator new counter does not see.
void BM_LibavformatMpegTsDemuxerFfmpegStream(benchmark::State& state) {
    const std::string& stream = FfmpegTransportStream();
    if (stream.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    const AVInputFormat* format = av_find_input_format("mpegts");
    size_t total = 0;
    size_t units = 0;
    size_t unitBytes = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReadingBenchMemoryInput input{&stream, 0};
        constexpr int kIoBufferSize = 32768;
        auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
        AVIOContext* io =
            avio_alloc_context(ioBuffer, kIoBufferSize, 0, &input, &ReadingBenchReadPacket, nullptr, nullptr);
        AVFormatContext* context = avformat_alloc_context();
        context->pb = io;
        AVPacket* packet = av_packet_alloc();
        state.ResumeTiming();
        const uint64_t before = bench::AllocationCount();
        // Opening reads the PAT and PMT: part of the work, as for the filters.
        if (avformat_open_input(&context, nullptr, format, nullptr) < 0) {
            state.SkipWithError("libavformat did not open the stream");
            break;
        }
        while (av_read_frame(context, packet) >= 0) {
            ++units;
            unitBytes += static_cast<size_t>(packet->size);
            av_packet_unref(packet);
        }
        allocations += bench::AllocationCount() - before;
        state.PauseTiming();
        av_packet_free(&packet);
        avformat_close_input(&context);
        av_freep(&io->buffer);
        avio_context_free(&io);
        state.ResumeTiming();
        total += stream.size() / kReadingBenchPacketSize;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total * kReadingBenchPacketSize));
    state.counters["units/pass"] = static_cast<double>(units) / static_cast<double>(state.iterations());
    state.counters["unitBytes/pass"] = static_cast<double>(unitBytes) / static_cast<double>(state.iterations());
    ReportPerPacket(state, total, allocations);
}
BENCHMARK(BM_LibavformatMpegTsDemuxerFfmpegStream);

}  // namespace
