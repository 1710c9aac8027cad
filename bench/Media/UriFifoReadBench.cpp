// 1080p I420 frames (3,110,400 bytes) through a FIFO, in the same run: a bare read() loop on a FIFO
// against the URI reader turning its own video FIFO into payloads. The reader probes a 1080p file
// made by ffmpeg but does not start the decoder ("dontRunFfmpeg"): a writer thread of this benchmark
// feeds both of its FIFOs as fast as they take bytes, so the figures are the reading side's, not a
// decoder's. Reported: frames per second, the reading thread's CPU per frame, and what one stream at
// 30 frames/s costs in percent of a core.
#include "Media/IUriAudioSourceReader.h"
#include "Media/IUriVideoSourceReader.h"
#include "Media/UriMediaSourceReader.h"
#include "Media/UriMediaSourceReaderFactory.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tavrin;

constexpr size_t kWidth = 1920;
constexpr size_t kHeight = 1080;
constexpr size_t kFrameSize = kWidth * kHeight * 3 / 2;

int64_t ThreadCpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string MakeFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/fifo-bench-XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    return ::mkdtemp(text.data()) != nullptr ? std::string(text.data()) : std::string();
}

// Writes the same bytes into a FIFO over and over until stopped or until the reader goes.
class FifoWriter {
public:
    FifoWriter(std::string path, size_t chunk) : path_(std::move(path)), bytes_(chunk, 0x80) {
        thread_ = std::thread([this] {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                return;
            }
            while (!stop_.load(std::memory_order_relaxed)) {
                if (::write(fd, bytes_.data(), bytes_.size()) < 0) {
                    break;
                }
            }
            ::close(fd);
        });
    }
    ~FifoWriter() {
        stop_.store(true);
        thread_.join();
    }

private:
    const std::string path_;
    const std::vector<uint8_t> bytes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void Report(benchmark::State& state, int64_t cpuNanoseconds) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["cpu_us/frame"] = static_cast<double>(cpuNanoseconds) / 1000.0 / frames;
    state.counters["core%_at_30fps"] = static_cast<double>(cpuNanoseconds) / frames * 30.0 / 1e7;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameSize));
}

void BM_FifoRawReadLoop1080p(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string folder = MakeFolder();
    const std::string path = folder + "/raw";
    if (folder.empty() || ::mkfifo(path.c_str(), 0600) != 0) {
        state.SkipWithError("no FIFO");
        return;
    }
    std::vector<uint8_t> frame(kFrameSize);
    int64_t cpu = 0;
    {
        FifoWriter writer(path, kFrameSize);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const int64_t start = ThreadCpuNanoseconds();
        for (auto _ : state) {
            for (size_t done = 0; done < kFrameSize;) {
                const ssize_t count = ::read(fd, frame.data() + done, kFrameSize - done);
                if (count <= 0) {
                    state.SkipWithError("read failed");
                    break;
                }
                done += static_cast<size_t>(count);
            }
            benchmark::DoNotOptimize(frame.data());
        }
        cpu = ThreadCpuNanoseconds() - start;
        ::close(fd);
    }
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    Report(state, cpu);
}
BENCHMARK(BM_FifoRawReadLoop1080p)->UseRealTime()->MinTime(2.0);

void BM_FifoUriReaderIntoPayloads1080p(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    const std::string folder = MakeFolder();
    const std::string file = folder + "/probe.mp4";
    const environment::ProcessUtilities processes;
    processes.RunAndReadOutput(
        {{"ffmpeg",  "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",   "testsrc=size=1920x1080:rate=30",
          "-f",      "lavfi",        "-i",        "sine",  "-t", "0.2",   "-c:v", "libx264",
          "-preset", "ultrafast",    "-c:a",      "aac",   "-y", file}});

    auto options = std::make_shared<media::UriMediaSourceCommandLineOptions::Options>();
    media::MediaUri::TryCreateMediaUri("file://" + file, &options->uri);
    options->dontRunFfmpeg = true;
    options->prerollDelay = std::chrono::milliseconds(0);
    // The frames come far faster than their media time: neither track may stop the other for it.
    options->maximumDriftBetweenTracks = std::chrono::hours(1000);
    const auto buffers = std::make_shared<memory::BufferFactory>();
    const auto clock = std::make_shared<environment::TimeProvider>();
    const auto logger = std::make_shared<logging::Logger>("FifoBench", boost::none, false);
    media::UriMediaSourceReaderFactory factory(
        std::make_shared<pipeline::PayloadFactory>(),
        std::make_shared<pipeline::ControlPacketFactory>(buffers, std::make_shared<pipeline::PayloadFactory>(), clock),
        buffers, clock, std::make_shared<const environment::ProcessUtilities>(), logger);
    const auto video = factory.GetVideoSourceReader(options, pipeline::PayloadIdentifier(1), {kWidth, kHeight},
                                                    pipeline::FramesPerSecond::from_value(30));
    const auto audio = factory.GetAudioSourceReader(
        options, pipeline::PayloadIdentifier(2), pipeline::audio::AudioChannels::kMono,
        pipeline::FramesPerSecond::from_value(48000), pipeline::FramesPerSecond::from_value(50));
    // The probe and the pipes: the first video read announces the frame rate.
    if (video->ReadVideo()->GetMediaType() != pipeline::MediaType::kControl) {
        state.SkipWithError("no announcement");
        return;
    }
    const auto* reader = dynamic_cast<const media::UriMediaSourceReader*>(video.get());
    if (reader->GetWidth() != kWidth || reader->GetHeight() != kHeight) {
        state.SkipWithError("the probe did not find the 1080p file");
        return;
    }
    int64_t cpu = 0;
    {
        FifoWriter videoWriter(reader->GetVideoPipePath(), kFrameSize);
        FifoWriter audioWriter(reader->GetAudioPipePath(), 1920);
        std::atomic<bool> stop{false};
        std::thread audioReader([&] {
            while (!stop.load() && audio->ReadAudio()->GetMediaType() == pipeline::MediaType::kAudio) {
            }
        });
        const int64_t start = ThreadCpuNanoseconds();
        for (auto _ : state) {
            const auto payload = video->ReadVideo();
            if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
                payload->GetMediaData()->GetSize() != kFrameSize) {
                state.SkipWithError("no frame");
                break;
            }
        }
        cpu = ThreadCpuNanoseconds() - start;
        stop.store(true);
        video->StopReading();
        audioReader.join();
    }
    ::unlink(file.c_str());
    Report(state, cpu);
    // The reader removes its pipes and their folder; this one held only the probed file.
    ::rmdir(folder.c_str());
}
BENCHMARK(BM_FifoUriReaderIntoPayloads1080p)->UseRealTime()->MinTime(2.0);

}  // namespace
