// Seeking a paused replay of an HLS recording to a time and playing until the first picture of that
// time is rendered, through the time-shift manager of the recording's playlist URL, against ffmpeg
// seeking the same playlist over the same nginx to its first decoded frame. Both report p50 and p95.
#include "Api/Kovra/TimeShift.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Api/Kovra/TimeShiftManagerFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "HlsTestRecording.h"
#include "LoopbackNginx.h"
#include "Media/NullRenderDevice.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Pipeline/Payload.h"
#include "SpawnedProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// SeekBenchTargetSeconds depends on this length without referring to it: its targets reach 15 s,
// so a shorter recording would need a smaller range there.
constexpr int kSeekBenchSeconds = 20;
constexpr int kSeekBenchRepetitions = 15;

// Polls the condition on the calling thread and tests it before the clock, so a condition that
// already holds succeeds whatever the timeout. The 1 ms sleep is also the granularity of the
// replay's seek times, as both waits in that benchmark go through here.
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
        // Control payloads must not count, or one of them would end a wait for a picture with
        // nothing rendered.
        if (payload->GetMediaType() != tavrin::pipeline::MediaType::kControl) {
            ++count;
        }
    }
    std::shared_ptr<tavrin::media::IRenderDeviceState> GetState() const override { return null_.GetState(); }
    std::shared_ptr<tavrin::media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // Atomic because the benchmark thread polls it while Render adds to it. It is never reset: a
    // waiter notes the value first and waits for it to grow.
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
            // Registered once, inside the initializer of the static. The object is still alive
            // when the handler runs because nothing deletes it, so Release can reach it through
            // Get.
            std::atexit([] { Get().Release(); });
            return made;
        }();
        return *replay;
    }

    bool Ready() const { return ready_; }
    // The rendition playlist goes to ffmpeg directly, while StartReplay opens the primary playlist
    // of the same recording. This dereferences nginx_, so it must not be called after Release.
    std::string PlaylistUri() const {
        return nginx_->Uri(std::string("/vod/") + tavrin::sdk::test::HlsTestRecording::kRenditionPlaylist);
    }
    const std::shared_ptr<tavrin::kovra::TimeShift>& GetTimeShift() const { return timeShift_; }
    const std::shared_ptr<SeekBenchVideoDevice>& GetVideo() const { return video_; }

    void Release() { nginx_.reset(); }

private:
    SeekBenchReplay() {
        // The order matters: the recording is written under the server's root, so the server is
        // asked first whether it started. A failure of either leaves ready_ false, and both
        // benchmarks then skip with an error.
        if (!nginx_->Started() ||
            !tavrin::sdk::test::HlsTestRecording::Make(nginx_->Root() + "/vod", kSeekBenchSeconds)) {
            return;
        }
        StartReplay();
    }

    void StartReplay() {
        context_ = tavrin::sdk::api::SdkContextProvider::instance_->GetOrCreateContext(
            tavrin::sdk::api::SdkContext::Options::kDefault, nullptr);
        // The context's timers run while someone holds it started, as a renderer does from its creation on;
        // the replay holds it for the run.
        context_->StartIfStopped();
        const auto& observables = context_->GetObservableFactory();
        tavrin::kovra::TimeShiftOptions options;
        options.viewportSizeBasedRenditionSelectionEnabled = false;
        options.lowerBandwidthWhileSeekingEnabled = false;
        const auto manager = context_->GetTimeShiftManagerFactory()->TryCreateTimeShiftManager(
            nginx_->Uri(std::string("/vod/") + tavrin::sdk::test::HlsTestRecording::kPrimaryPlaylist), boost::none, "",
            "seek-bench",
            tavrin::observable::ObservableOperators::Just<milliseconds, std::exception>(*observables, milliseconds(10)),
            options, tavrin::kovra::HardwareAcceleratedDecodingMode{}, nullptr,
            tavrin::observable::ObservableOperators::Just<std::string, std::exception>(*observables, std::string()),
            tavrin::system::Uri(nginx_->Uri("/")));
        if (!manager) {
            return;
        }
        manager_ = *manager;
        manager_->SetRenderers(std::shared_ptr<tavrin::media::IRenderDevice>(audio_),
                               std::shared_ptr<tavrin::media::video::IVideoRenderDevice>(video_));
        muted_ = observables->CreateBehaviorSubject<bool, std::exception>(false);
        // The replay is created at offset zero from the beginning and is not played until it
        // reports that it is ready, for which it has 30 s.
        timeShift_ =
            manager_->CreateNewTimeShiftAtOffset(milliseconds(0), tavrin::kovra::SeekOrigin::Beginning, {}, {}, muted_);
        const auto readiness = timeShift_->GetObservableReadyForPlaybackStatus();
        if (!SeekBenchWaitUntil([&readiness] { return readiness->GetValueOrDefault(); }, milliseconds(30000))) {
            return;
        }
        // Plays once until a picture arrives, so the first rendering of this replay falls outside
        // the measured seeks and a replay that cannot render is found here. The pause follows
        // whether or not a picture came, as the benchmark expects to begin from a paused replay.
        const size_t before = video_->count.load();
        timeShift_->Play();
        ready_ = SeekBenchWaitUntil([this, before] { return video_->count.load() > before; }, milliseconds(10000));
        timeShift_->Pause();
    }

    std::unique_ptr<tavrin::sdk::test::LoopbackNginx> nginx_ = std::make_unique<tavrin::sdk::test::LoopbackNginx>();
    std::shared_ptr<tavrin::sdk::api::SdkContext> context_;
    std::shared_ptr<tavrin::sdk::api::kovra::TimeShiftManager> manager_;
    std::shared_ptr<SeekBenchVideoDevice> video_ = std::make_shared<SeekBenchVideoDevice>();
    std::shared_ptr<tavrin::media::NullRenderDevice> audio_ = std::make_shared<tavrin::media::NullRenderDevice>();
    std::shared_ptr<tavrin::observable::ISubject<bool, std::exception>> muted_;
    std::shared_ptr<tavrin::kovra::TimeShift> timeShift_;
    // Becomes true only when StartReplay has seen a picture rendered; each early return leaves it
    // false.
    bool ready_ = false;
};

// Takes the element at index fraction * size of a sorted copy, without interpolation. With 15
// values, 0.5 gives 7.5, cut to index 7, the eighth smallest; 0.95 gives 14.25, cut to index 14,
// the largest. The min keeps a fraction of 1 inside the vector.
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
    // Gives 2 to 15 s and then starts again: repetition 0 seeks to 2 s, repetition 13 to 15 s, and
    // repetition 14, the last of 15, to 2 s once more.
    return 2 + static_cast<int>(repetition % 14);
}

void BM_TimeShiftSeekToFirstFrame(benchmark::State& state) {
    auto& replay = SeekBenchReplay::Get();
    if (!replay.Ready()) {
        state.SkipWithError("the replay did not start");
        return;
    }
    const auto& timeShift = replay.GetTimeShift();
    // Static because the function is entered anew for each repetition with a single iteration; a
    // local counter would seek to the same target every time.
    static int64_t repetition = 0;
    for (auto _ : state) {
        // Seek takes a time on the replay's own time line, so the offset is added to its start
        // time.
        const auto target = timeShift->GetStartTime() + std::chrono::seconds(SeekBenchTargetSeconds(repetition++));
        const auto started = Clock::now();
        const auto answer = timeShift->Seek(target);
        if (!SeekBenchWaitUntil([&answer] { return answer->HasValue(); }, milliseconds(20000))) {
            state.SkipWithError("the seek was not answered");
            return;
        }
        // Noted after the seek is answered and before Play, so pictures rendered while the seek
        // was pending cannot end the wait below.
        const size_t before = replay.GetVideo()->count.load();
        timeShift->Play();
        if (!SeekBenchWaitUntil([&replay, before] { return replay.GetVideo()->count.load() > before; },
                                milliseconds(20000))) {
            state.SkipWithError("no picture after the seek");
            return;
        }
        // The time covers the seek, its answer, Play and the wait for the picture. The pause and
        // the sleep come after it and are not measured; the sleep gives pictures still under way
        // time to arrive before the next repetition takes its count.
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
        // With -ss ahead of -i ffmpeg seeks in the input instead of decoding everything before the
        // target, and it ends after one video frame, which the null output discards. The measured
        // time is that of the whole process, its start included.
        const int exit =
            tavrin::sdk::test::SpawnedProgram::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-ss", target, "-i",
                                                    replay.PlaylistUri(), "-frames:v", "1", "-f", "null", "-"});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        if (exit != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
}

void SeekBenchStatistics(benchmark::internal::Benchmark* benchmark) {
    // The statistics are computed over repetitions, not iterations. One iteration per repetition
    // therefore makes each value a single seek; with more, the percentiles would be taken over
    // averages.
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
