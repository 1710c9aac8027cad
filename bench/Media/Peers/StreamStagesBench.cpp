// The replay road's head: MPEG-TS chunk files made by ffmpeg read by the importer, split by the demuxer
// and turned back into H.264 and AAC payloads by one depackager each, in MB of chunk file per second and
// allocations per 188-byte packet, against libavformat's MPEG-TS demuxer reading the same files into
// packets in the same run. The pipeline runs on the importer's reader thread while the benchmark's thread
// waits, so each also reports MB per second of the process's CPU time, which a loaded machine disturbs
// less than the wall clock. Each reports its minor page faults per pass too: libavformat's buffers for
// every file opened are taken from the system again and again under glibc's default trimming, which
// costs it a large share of its time (GLIBC_TUNABLES=glibc.malloc.trim_threshold=...:mmap_threshold=...
// takes that away and shows its code alone).
#include "../../../Media/test/Stream/Exporting/StageTestServices.h"
#include "Common/Observable/Subscriber.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include "Support/AllocationCounter.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace tavrin;
namespace exporting = media::stream::exporting;

constexpr size_t kStreamStagesPacketSize = 188;

double StreamStagesProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Minor page faults of the process so far: memory the allocator gave back to the system and takes
// again costs a fault per page touched.
double StreamStagesMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// MB of chunk file per second of process CPU time, CPU milliseconds and minor page faults per pass over
// the chunks.
void StreamStagesCpuCounters(benchmark::State& state, size_t totalSize, double cpuSeconds, double faults) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["cpuMB/s"] = static_cast<double>(totalSize) * iterations / cpuSeconds / 1e6;
    state.counters["cpu ms/pass"] = cpuSeconds * 1000.0 / iterations;
    state.counters["faults/pass"] = faults / iterations;
}

// Two chunks of 4 s of 640x360 H.264 at 2 Mbit/s with AAC, the second starting 10 s before the first.
class StreamStagesChunks {
public:
    StreamStagesChunks() {
        Make("chunk-0.ts", "10");
        Make("chunk-1.ts", "0");
    }
    const std::vector<std::string>& Files() const { return files_; }
    size_t TotalSize() const { return totalSize_; }
    bool IsValid() const { return valid_; }

private:
    void Make(const std::string& name, const std::string& offset) {
        const auto path = directory_.File(name);
        const auto result = test::ExternalProcess::Run({"ffmpeg",
                                                        "-hide_banner",
                                                        "-loglevel",
                                                        "error",
                                                        "-y",
                                                        "-f",
                                                        "lavfi",
                                                        "-i",
                                                        "testsrc=size=640x360:rate=25:duration=4",
                                                        "-f",
                                                        "lavfi",
                                                        "-i",
                                                        "sine=frequency=1000:sample_rate=48000:duration=4",
                                                        "-c:v",
                                                        "libx264",
                                                        "-bf",
                                                        "0",
                                                        "-g",
                                                        "25",
                                                        "-b:v",
                                                        "2M",
                                                        "-pix_fmt",
                                                        "yuv420p",
                                                        "-c:a",
                                                        "aac",
                                                        "-ac",
                                                        "1",
                                                        "-output_ts_offset",
                                                        offset,
                                                        "-f",
                                                        "mpegts",
                                                        path},
                                                       "", std::chrono::seconds(60));
        valid_ = valid_ && result.exitCode == 0;
        files_.push_back(path);
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        totalSize_ += static_cast<size_t>(file.tellg());
    }

    test::ScratchDirectory directory_{"stream-stages-bench"};
    std::vector<std::string> files_;
    size_t totalSize_ = 0;
    bool valid_ = true;
};

const StreamStagesChunks& StreamStagesChunkFiles() {
    static const StreamStagesChunks chunks;
    return chunks;
}

void BM_ImporterToDepackagers(benchmark::State& state) {
    const auto& chunks = StreamStagesChunkFiles();
    if (!chunks.IsValid()) {
        state.SkipWithError("ffmpeg could not make the chunks");
        return;
    }
    exporting::test::StageTestServices services;
    exporting::IImporter::Options importerOptions;
    importerOptions.lastPacketInSegmentFlaggingStrategy = media::LastPacketInSegmentFlaggingStrategy::kManual;
    const auto importer = services.MakeImporterFactory()->Create(importerOptions);
    exporting::IDemuxer::Options demuxerOptions;
    demuxerOptions.outputMediaTypes = {pipeline::MediaType::kVideo, pipeline::MediaType::kAudio};
    const auto demuxer =
        services.MakeDemuxerFactory()->Create(importer->GetOutputStream()->GetStreamId(), demuxerOptions);
    exporting::IDepackager::Options video;
    video.outputProtocols = {pipeline::MediaProtocol::kH264};
    exporting::IDepackager::Options audio;
    audio.outputProtocols = {pipeline::MediaProtocol::kMp4aLatm};
    const auto videoDepackager =
        services.MakeDepackagerFactory()->Create(demuxer->GetOutputStreams()[0]->GetStreamId(), video);
    const auto audioDepackager =
        services.MakeDepackagerFactory()->Create(demuxer->GetOutputStreams()[1]->GetStreamId(), audio);
    size_t outputs = 0;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions;
    for (const auto& depackager : {videoDepackager, audioDepackager}) {
        subscriptions.push_back(services.streams.streamManager->SubscribeToStream(depackager->GetOutputStream()));
        registrations.push_back(subscriptions.back()->RegisterRtpMessageHandler(
            [&outputs](const std::shared_ptr<pipeline::Payload>& payload) {
                benchmark::DoNotOptimize(payload.get());
                ++outputs;
                return true;
            },
            "bench"));
    }
    // A pass ends when a run of the reader that began after its start has ended: a reader that
    // finishes before the pass waits must not leave the pass waiting for a run that already went by.
    std::mutex mutex;
    std::condition_variable idleChanged;
    bool idle = true;
    uint64_t runsEnded = 0;
    const auto idleSubscription = importer->GetIsIdleObservable()->Subscribe(
        exporting::IImporter::IsIdleObservable::SubscriberType([&](bool value) {
            std::lock_guard<std::mutex> lock(mutex);
            if (value && !idle) {
                ++runsEnded;
            }
            idle = value;
            idleChanged.notify_all();
        }));
    const auto runOnce = [&] {
        uint64_t before = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            before = runsEnded;
        }
        for (const auto& file : chunks.Files()) {
            importer->EnqueueFile(file, false);
        }
        importer->Start();
        std::unique_lock<std::mutex> lock(mutex);
        if (!idleChanged.wait_for(lock, std::chrono::seconds(30), [&] { return runsEnded > before; })) {
            state.SkipWithError("the importer's reader did not finish a pass");
        }
    };
    runOnce();
    outputs = 0;
    const uint64_t before = bench::AllocationCount();
    const double cpuBefore = StreamStagesProcessCpuSeconds();
    const double faultsBefore = StreamStagesMinorFaults();
    for (auto _ : state) {
        runOnce();
    }
    StreamStagesCpuCounters(state, chunks.TotalSize(), StreamStagesProcessCpuSeconds() - cpuBefore,
                            StreamStagesMinorFaults() - faultsBefore);
    const double packets =
        static_cast<double>(chunks.TotalSize() / kStreamStagesPacketSize) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(chunks.TotalSize()) * state.iterations());
    state.counters["allocs/packet"] = static_cast<double>(bench::AllocationCount() - before) / packets;
    state.counters["outputs/iter"] = static_cast<double>(outputs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ImporterToDepackagers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: libavformat opens each chunk and reads every packet of both streams.
void BM_LibavformatMpegTsDemuxer(benchmark::State& state) {
    const auto& chunks = StreamStagesChunkFiles();
    if (!chunks.IsValid()) {
        state.SkipWithError("ffmpeg could not make the chunks");
        return;
    }
    AVPacket* packet = av_packet_alloc();
    size_t outputs = 0;
    const double cpuBefore = StreamStagesProcessCpuSeconds();
    const double faultsBefore = StreamStagesMinorFaults();
    for (auto _ : state) {
        for (const auto& file : chunks.Files()) {
            AVFormatContext* context = nullptr;
            if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) < 0) {
                state.SkipWithError("libavformat could not open a chunk");
                break;
            }
            while (av_read_frame(context, packet) >= 0) {
                benchmark::DoNotOptimize(packet->data);
                ++outputs;
                av_packet_unref(packet);
            }
            avformat_close_input(&context);
        }
    }
    StreamStagesCpuCounters(state, chunks.TotalSize(), StreamStagesProcessCpuSeconds() - cpuBefore,
                            StreamStagesMinorFaults() - faultsBefore);
    av_packet_free(&packet);
    state.SetBytesProcessed(static_cast<int64_t>(chunks.TotalSize()) * state.iterations());
    state.counters["outputs/iter"] = static_cast<double>(outputs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LibavformatMpegTsDemuxer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
