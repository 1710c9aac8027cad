// Seeking a paused replay of an HLS recording to a time and playing until the first picture of that
// time is rendered, through the time-shift manager of the recording's playlist URL, against ffmpeg
// seeking the same playlist over the same nginx to its first decoded frame. Both report p50 and p95.
#include "Api/Kovra/TimeShift.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Api/Kovra/TimeShiftManagerFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Common/Observable/ObservableOperators.h"

#include "Common/Observable/ObservableFactory.h"
#include "Media/NullRenderDevice.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Pipeline/Payload.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kSeekBenchSeconds = 20;
constexpr int kSeekBenchRepetitions = 15;

pid_t SeekBenchSpawn(const std::vector<std::string>& arguments, bool quiet) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int SeekBenchRun(const std::vector<std::string>& arguments) {
    const pid_t pid = SeekBenchSpawn(arguments, true);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint16_t SeekBenchFreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool SeekBenchAccepts(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

template <typename Condition>
bool SeekBenchWaitUntil(Condition condition, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

// Counts the pictures that reach it.
class SeekBenchVideoDevice final : public tavrin::media::video::IVideoRenderDevice {
public:
    void Render(const std::shared_ptr<tavrin::pipeline::Payload>& payload) override {
        if (payload->GetMediaType() != tavrin::pipeline::MediaType::kControl) {
            ++count;
        }
    }
    std::shared_ptr<tavrin::media::IRenderDeviceState> GetState() const override { return null_.GetState(); }
    std::shared_ptr<tavrin::media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::atomic<size_t> count{0};

private:
    tavrin::media::NullRenderDevice null_;
};

// A recording of 20 s in 2 s segments (a key frame every second) served by an unprivileged nginx on a free
// loopback port, and one paused replay of it; made once for the run.
class SeekBenchReplay {
public:
    // Never destroyed, as the context's threads may outlive static destruction; nginx and the scratch
    // directory go at exit.
    static SeekBenchReplay& Get() {
        static SeekBenchReplay* const replay = [] {
            auto* made = new SeekBenchReplay();
            std::atexit([] { Get().Release(); });
            return made;
        }();
        return *replay;
    }

    bool Ready() const { return ready_; }
    std::string PlaylistUri() const { return uri_ + "/vod/hd.m3u8"; }
    const std::shared_ptr<tavrin::kovra::TimeShift>& GetTimeShift() const { return timeShift_; }
    const std::shared_ptr<SeekBenchVideoDevice>& GetVideo() const { return video_; }

    void Release() {
        if (nginx_ > 0) {
            kill(nginx_, SIGTERM);
            waitpid(nginx_, nullptr, 0);
            nginx_ = -1;
        }
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }

private:
    SeekBenchReplay() {
        char pattern[] = "/tmp/tavrin-seek-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) {
            return;
        }
        dir_ = made;
        const std::string html = dir_ + "/html/vod";
        std::filesystem::create_directories(html);
        for (const char* folder : {"body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            std::filesystem::create_directories(dir_ + "/" + folder);
        }
        if (SeekBenchRun({"ffmpeg",
                          "-hide_banner",
                          "-loglevel",
                          "error",
                          "-y",
                          "-f",
                          "lavfi",
                          "-i",
                          "testsrc=size=320x240:rate=25",
                          "-f",
                          "lavfi",
                          "-i",
                          "sine=frequency=440:sample_rate=48000",
                          "-t",
                          std::to_string(kSeekBenchSeconds),
                          "-c:v",
                          "libx264",
                          "-bf",
                          "0",
                          "-g",
                          "25",
                          "-sc_threshold",
                          "0",
                          "-pix_fmt",
                          "yuv420p",
                          "-c:a",
                          "aac",
                          "-ac",
                          "1",
                          "-f",
                          "hls",
                          "-hls_time",
                          "2",
                          "-hls_list_size",
                          "0",
                          "-hls_flags",
                          "program_date_time",
                          "-hls_segment_filename",
                          html + "/hd_%03d.ts",
                          html + "/hd.m3u8"}) != 0) {
            return;
        }
        std::ofstream(html + "/vod-primary.m3u8")
            << "#EXTM3U\n#EXT-X-VERSION:3\n"
               "#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"avc1.42c00d,mp4a.40.2\",AVERAGE-BANDWIDTH=800000,"
               "FRAME-RATE=25.000,RESOLUTION=320x240\nhd.m3u8\n";
        if (!StartNginx()) {
            return;
        }
        StartReplay();
    }

    bool StartNginx() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const uint16_t port = SeekBenchFreePort();
            std::ostringstream conf;
            conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                 << "pid " << dir_ << "/nginx.pid;\nerror_log " << dir_ << "/error.log;\n"
                 << "events { worker_connections 128; }\n"
                 << "http {\n  types { application/x-mpegURL m3u8; video/mp2t ts; }\n  access_log off;\n"
                 << "  client_body_temp_path " << dir_ << "/body;\n  proxy_temp_path " << dir_ << "/proxy;\n"
                 << "  fastcgi_temp_path " << dir_ << "/fastcgi;\n  uwsgi_temp_path " << dir_ << "/uwsgi;\n"
                 << "  scgi_temp_path " << dir_ << "/scgi;\n  root " << dir_ << "/html;\n"
                 << "  server {\n    listen 127.0.0.1:" << port << ";\n  }\n}\n";
            std::ofstream(dir_ + "/nginx.conf") << conf.str();
            nginx_ = SeekBenchSpawn({"nginx", "-p", dir_, "-c", dir_ + "/nginx.conf", "-e", dir_ + "/error.log"}, true);
            if (nginx_ > 0 && SeekBenchWaitUntil([port] { return SeekBenchAccepts(port); }, milliseconds(5000))) {
                uri_ = "http://127.0.0.1:" + std::to_string(port);
                return true;
            }
            if (nginx_ > 0) {
                kill(nginx_, SIGTERM);
                waitpid(nginx_, nullptr, 0);
                nginx_ = -1;
            }
        }
        return false;
    }

    void StartReplay() {
        context_ = tavrin::sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
            tavrin::sdk::api::SdkContext::Options::kDefault, nullptr);
        const auto& observables = context_->GetObservableFactory();
        tavrin::kovra::TimeShiftOptions options;
        options.viewportSizeBasedRenditionSelectionEnabled = false;
        options.lowerBandwidthWhileSeekingEnabled = false;
        const auto manager = context_->GetTimeShiftManagerFactory()->TryCreateTimeShiftManager(
            uri_ + "/vod/vod-primary.m3u8", boost::none, "", "seek-bench",
            tavrin::observable::ObservableOperators::Just<milliseconds, std::exception>(*observables, milliseconds(10)),
            options, tavrin::kovra::HardwareAcceleratedDecodingMode{}, nullptr,
            tavrin::observable::ObservableOperators::Just<std::string, std::exception>(*observables, std::string()),
            tavrin::system::Uri(uri_ + "/"));
        if (!manager) {
            return;
        }
        manager_ = *manager;
        manager_->SetRenderers(std::shared_ptr<tavrin::media::IRenderDevice>(audio_),
                               std::shared_ptr<tavrin::media::video::IVideoRenderDevice>(video_));
        muted_ = observables->CreateBehaviorSubject<bool, std::exception>(false);
        timeShift_ =
            manager_->CreateNewTimeShiftAtOffset(milliseconds(0), tavrin::kovra::SeekOrigin::Beginning, {}, {}, muted_);
        const auto readiness = timeShift_->GetObservableReadyForPlaybackStatus();
        if (!SeekBenchWaitUntil([&readiness] { return readiness->GetValueOrDefault(); }, milliseconds(30000))) {
            return;
        }
        const size_t before = video_->count.load();
        timeShift_->Play();
        ready_ = SeekBenchWaitUntil([this, before] { return video_->count.load() > before; }, milliseconds(10000));
        timeShift_->Pause();
    }

    std::string dir_;
    std::string uri_;
    pid_t nginx_ = -1;
    std::shared_ptr<tavrin::sdk::api::SdkContext> context_;
    std::shared_ptr<tavrin::sdk::api::kovra::TimeShiftManager> manager_;
    std::shared_ptr<SeekBenchVideoDevice> video_ = std::make_shared<SeekBenchVideoDevice>();
    std::shared_ptr<tavrin::media::NullRenderDevice> audio_ = std::make_shared<tavrin::media::NullRenderDevice>();
    std::shared_ptr<tavrin::observable::ISubject<bool, std::exception>> muted_;
    std::shared_ptr<tavrin::kovra::TimeShift> timeShift_;
    bool ready_ = false;
};

double SeekBenchPercentile(const std::vector<double>& values, double fraction) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        return 0;
    }
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())))];
}

// Targets walk through the recording, one second apart, away from its last segment.
int SeekBenchTargetSeconds(int64_t repetition) {
    return 2 + static_cast<int>(repetition % 14);
}

void BM_TimeShiftSeekToFirstFrame(benchmark::State& state) {
    auto& replay = SeekBenchReplay::Get();
    if (!replay.Ready()) {
        state.SkipWithError("the replay did not start");
        return;
    }
    const auto& timeShift = replay.GetTimeShift();
    static int64_t repetition = 0;
    for (auto _ : state) {
        const auto target = timeShift->GetStartTime() + std::chrono::seconds(SeekBenchTargetSeconds(repetition++));
        const auto started = Clock::now();
        const auto answer = timeShift->Seek(target);
        if (!SeekBenchWaitUntil([&answer] { return answer->HasValue(); }, milliseconds(20000))) {
            state.SkipWithError("the seek was not answered");
            return;
        }
        const size_t before = replay.GetVideo()->count.load();
        timeShift->Play();
        if (!SeekBenchWaitUntil([&replay, before] { return replay.GetVideo()->count.load() > before; },
                                milliseconds(20000))) {
            state.SkipWithError("no picture after the seek");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        timeShift->Pause();
        std::this_thread::sleep_for(milliseconds(100));
    }
}

void BM_FfmpegSeekToFirstFrame(benchmark::State& state) {
    auto& replay = SeekBenchReplay::Get();
    if (!replay.Ready()) {
        state.SkipWithError("the replay did not start");
        return;
    }
    static int64_t repetition = 0;
    for (auto _ : state) {
        const std::string target = std::to_string(SeekBenchTargetSeconds(repetition++));
        const auto started = Clock::now();
        const int exit = SeekBenchRun({"ffmpeg", "-hide_banner", "-loglevel", "error", "-ss", target, "-i",
                                       replay.PlaylistUri(), "-frames:v", "1", "-f", "null", "-"});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        if (exit != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}

void SeekBenchStatistics(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kSeekBenchRepetitions)
        ->ComputeStatistics("p50", [](const std::vector<double>& v) { return SeekBenchPercentile(v, 0.5); })
        ->ComputeStatistics("p95", [](const std::vector<double>& v) { return SeekBenchPercentile(v, 0.95); });
}

}  // namespace

BENCHMARK(BM_TimeShiftSeekToFirstFrame)->Apply(SeekBenchStatistics);
BENCHMARK(BM_FfmpegSeekToFirstFrame)->Apply(SeekBenchStatistics);
