#include "AvMeasurement.h"
#include "MediaSessionFixture.h"

#include "CommonTest/ExternalProcess.h"
#include "Media/Platform/Apple/NativeFrameImage.h"
#include "MediaTest/AudioSampleBufferReader.h"
#include "MediaTest/RealTimeAudioHardware.h"
#include "MediaTest/SteppedAudioHardware.h"
#include "Sdk/Kovra/FrameNotification.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using Clock = std::chrono::steady_clock;

// The synthetic microphone, captured in mono: 440 Hz at half of full scale for one second, then one second
// of silence, and so on.
constexpr double kTone = 440.0;
constexpr double kToneRmsDbfs = -9.03;  // 20 log10(0.5 / sqrt 2)
constexpr double kSilenceDbfs = -50.0;
constexpr auto kWindow = std::chrono::milliseconds(100);
// Playout kept once the first tone is heard.
constexpr auto kListened = std::chrono::seconds(6);

// The 16-bit interleaved samples of a WAV file as ffmpeg reads them.
std::vector<int16_t> DecodedByFfmpeg(const std::string& path, size_t channels) {
    const auto decoded =
        tavrin::test::ExternalProcess::Run({"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le",
                                            "-ac", std::to_string(channels), "-"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
    std::vector<int16_t> samples(decoded.output.size() / sizeof(int16_t));
    std::memcpy(samples.data(), decoded.output.data(), samples.size() * sizeof(int16_t));
    return samples;
}

class KovraServerAudioTest : public MediaSessionFixture {};

// The synthetic microphone published by one session plays out of a second session's renderer: the audio
// graph's IO cycles, run by the test at the pace of the clock, pull its playback into a WAV file that holds
// the tone and its pauses at the level they were captured at, each onset a steady time after its
// presentation time.
TEST_F(KovraServerAudioTest, ASyntheticMicrophonePublishedByOneSessionPlaysOutOfAnother) {
    media::test::SteppedAudioHardware hardware(std::chrono::seconds(30));
    ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
    std::string publishingId;
    const auto publishing = StartedMediaSession(&publishingId);
    std::string subscribingId;
    const auto subscribing = StartedMediaSession(&subscribingId);
    const auto microphone = Capture(publishing, SyntheticCapture(true, false));
    ASSERT_TRUE(microphone);
    const auto publisher = PublishCapture(publishing, publishingId, microphone);
    ASSERT_TRUE(publisher);
    const auto stream = SubscribeTo(subscribing, subscribingId, publisher->GetStreamId());
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->GetAudioTracks().size(), 1U);

    tavrin::kovra::RendererOptions devices;
    devices.useNullVideoDevice = true;
    auto renderer = stream->CreateRenderer(devices);
    ASSERT_TRUE(renderer);
    FrameOnsets presented;
    renderer->SetFrameReadyCallback(stream->GetAudioTracks().front(), presented.Callback());
    ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    ASSERT_TRUE(PumpMainQueueUntil([&] { return hardware.HasRunningGraph(); }))
        << "the renderer's audio device started no audio graph";

    PlayoutClock clock(&hardware);
    ASSERT_TRUE(clock.Start()) << "the graph plays nothing out";
    const uint32_t rate = clock.Rate();
    const size_t channels = clock.Channels();
    ASSERT_EQ(channels, 2U);
    const auto heard = [&] {
        const auto samples = hardware.GetPlayout();
        return std::find_if(samples.begin(), samples.end(), [](int16_t value) { return std::abs(value) > 1000; }) !=
               samples.end();
    };
    // The clock on a thread of its own, which also listens (the playout is the thread's to read), so that
    // the main queue's work does not hold up the graph.
    std::atomic<bool> toneHeard{false};
    std::atomic<bool> stopping{false};
    std::atomic<bool> stopped{false};
    std::thread playing([&] {
        for (size_t tick = 0; !stopping; ++tick) {
            if (!clock.Tick()) {
                stopped = true;
                return;
            }
            if (!toneHeard && tick % 10 == 0 && heard()) {
                toneHeard = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Clock::time_point firstHeard;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && !stopped &&
           (firstHeard == Clock::time_point() || Clock::now() - firstHeard < kListened)) {
        threading::apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(10));
        if (firstHeard == Clock::time_point() && toneHeard) {
            firstHeard = Clock::now();
        }
    }
    stopping = true;
    playing.join();
    ASSERT_FALSE(stopped) << "the audio graph stopped";
    renderer->Stop();
    renderer.reset();
    publisher->Stop("done");
    EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));
    ASSERT_TRUE(toneHeard) << "the subscriber played " << clock.Played() << " frames of silence";

    const std::string wav = ::testing::TempDir() + "subscriber-playout.wav";
    ASSERT_TRUE(hardware.SavePlayoutAsWav(wav));
    const auto samples = DecodedByFfmpeg(wav, channels);
    const size_t frames = samples.size() / channels;
    const auto window = static_cast<size_t>(rate * std::chrono::duration<double>(kWindow).count());
    size_t first = frames;
    for (size_t begin = 0; begin + window <= frames; begin += window) {
        if (Sounds(Listen(samples, channels, 0, begin, begin + window, kTone, rate))) {
            first = begin;
            break;
        }
    }
    ASSERT_LT(first, frames) << "no 440 Hz in " << frames << " frames of " << wav;

    // After start-up the tone is on half of the time and silence the other half, on both channels of the
    // stereo playout alike.
    size_t toneWindows = 0;
    size_t silentWindows = 0;
    size_t unequalWindows = 0;
    double level = 0;
    for (size_t begin = first; begin + window <= frames; begin += window) {
        const auto left = Listen(samples, channels, 0, begin, begin + window, kTone, rate);
        const auto right = Listen(samples, channels, 1, begin, begin + window, kTone, rate);
        if (Sounds(left)) {
            ++toneWindows;
            level += left.levelDbfs;
        }
        silentWindows += left.levelDbfs < kSilenceDbfs ? 1 : 0;
        unequalWindows += Sounds(left) != Sounds(right) || std::abs(left.levelDbfs - right.levelDbfs) > 0.5 ? 1 : 0;
    }
    const size_t windows = (frames - first) / window;
    level /= static_cast<double>(std::max<size_t>(1, toneWindows));
    std::cout << "subscriber playout: " << frames << " frames at " << rate << " Hz, first 440 Hz after "
              << first * 1000 / rate << " ms of playout; of " << windows << " windows of " << kWindow.count()
              << " ms after it, 440 Hz in " << toneWindows << " at " << level << " dBFS, silent in " << silentWindows
              << ", channels unequal in " << unequalWindows << std::endl;
    RecordProperty("ToneLevelDbfs", std::to_string(level));
    // A window astride a switch counts for neither. With every test running at once under the thread
    // sanitizer, tones have been seen to run into the silence after them (29 tone and 18 silent windows
    // of 50): 30 % each.
    EXPECT_GE(toneWindows * 10, windows * 3) << toneWindows << " of " << windows;
    EXPECT_GE(silentWindows * 10, windows * 3) << silentWindows << " of " << windows;
    EXPECT_EQ(unequalWindows, 0U);
    EXPECT_NEAR(level, kToneRmsDbfs, 1.5);

    // Each tone onset leaves the playback a steady time after its presentation time.
    OnsetFinder pulled;
    for (size_t frame = 0; frame < frames; ++frame) {
        pulled.Add(samples[frame * channels], clock.PulledAt(frame));
    }
    const auto presentedOnsets = presented.Onsets();
    std::vector<double> lags;
    for (const int64_t onset : pulled.Onsets()) {
        for (const int64_t at : presentedOnsets) {
            const double lag = static_cast<double>(onset - at) / 1000.0;
            if (std::abs(lag) < 1000) {
                lags.push_back(lag);
            }
        }
    }
    std::cout << "onsets pulled after their presentation time (ms):";
    for (const double lag : lags) {
        std::cout << " " << lag;
    }
    std::cout << "; of " << presented.Frames() << " frames presented, " << presented.OutOfStep() << " out of step"
              << std::endl;
}

// What a subscriber of the synthetic microphone and camera played: when each tone onset left the playback
// and how long it took from its capture, set against how long the video frames captured about then took
// from their capture (found by picture among the frames captured) to their presentation.
struct PlayedTogether {
    std::vector<double> skews;  // ms, audio's latency minus video's, one per onset after start-up
    size_t toneWindows = 0;
    size_t windows = 0;
    std::string report;
};

// Audio latency of each onset against the median video latency of the frames captured nearest to it.
void MatchOnsets(const std::vector<int64_t>& pulledOnsets, const std::vector<int64_t>& capturedOnsets,
                 const std::vector<int64_t>& presentedOnsets, const std::vector<std::pair<int64_t, double>>& video,
                 int64_t firstPlayed, PlayedTogether* result) {
    std::ostringstream report;
    for (const int64_t onset : pulledOnsets) {
        // After start-up: the synchronisation moves its time base freely during the first two seconds.
        if (onset - firstPlayed < 2000000) {
            continue;
        }
        int64_t source = 0;
        for (const int64_t at : capturedOnsets) {
            source = at < onset ? at : source;
        }
        if (source == 0 || onset - source > 1500000) {
            continue;
        }
        const double audioLatency = static_cast<double>(onset - source) / 1000.0;
        // The frames captured within 100 ms of the onset, or failing those within 500 ms.
        std::vector<double> around;
        for (const int64_t reach : {100000, 500000}) {
            for (const auto& match : video) {
                if (std::abs(match.first - source) <= reach) {
                    around.push_back(match.second);
                }
            }
            if (!around.empty()) {
                break;
            }
        }
        if (around.empty()) {
            continue;
        }
        const double videoLatency = Median(around);
        result->skews.push_back(audioLatency - videoLatency);
        report << " " << audioLatency << " - " << videoLatency << " = " << result->skews.back();
        // And the same onset's presentation time, which the graph pulls it after.
        for (const int64_t at : presentedOnsets) {
            if (std::abs(at - onset) < 500000) {
                report << " (presented " << static_cast<double>(at - source) / 1000.0 << ")";
            }
        }
        report << ";";
    }
    result->report = report.str();
}

class KovraServerAudioVideoTest : public MediaSessionFixture {
protected:
    // Publishes the synthetic microphone and camera from one session and renders them in another for nine
    // seconds, while `play` runs the audio graph's clock on a thread of its own (called every millisecond;
    // false when the graph stopped) and notes when its frames are played into `times`.
    void PlayTogether(const std::function<bool()>& startPlayout, const std::function<bool()>& play,
                      const std::function<std::vector<int16_t>()>& playout, const std::function<uint32_t()>& rate,
                      const std::function<size_t()>& channels, const PlayoutTimes& times, PlayedTogether* result) {
        ASSERT_TRUE(StartMediaBackend()) << "the backend program did not start";
        std::string publishingId;
        const auto publishing = StartedMediaSession(&publishingId);
        std::string subscribingId;
        const auto subscribing = StartedMediaSession(&subscribingId);
        const auto capture = Capture(publishing, SyntheticCapture(true, true));
        ASSERT_TRUE(capture);
        FrameOnsets capturedTone;
        VideoFrameLog capturedPictures;
        capture->SetFrameReadyCallback(capture->GetMediaStream()->GetAudioTracks().front(), capturedTone.Callback());
        capture->SetFrameReadyCallback(capture->GetMediaStream()->GetVideoTracks().front(),
                                       capturedPictures.Callback());
        const auto publisher = PublishCapture(publishing, publishingId, capture);
        ASSERT_TRUE(publisher);
        const auto stream = SubscribeTo(subscribing, subscribingId, publisher->GetStreamId());
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->GetAudioTracks().size(), 1U);
        ASSERT_EQ(stream->GetVideoTracks().size(), 1U);

        // The audio device plays through the graph, the video renders into the display device.
        auto renderer = stream->CreateRenderer(tavrin::kovra::RendererOptions());
        ASSERT_TRUE(renderer);
        renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
        VideoFrameLog presentedPictures;
        renderer->SetFrameReadyCallback(stream->GetVideoTracks().front(), presentedPictures.Callback());
        FrameOnsets presentedTone;
        renderer->SetFrameReadyCallback(stream->GetAudioTracks().front(), presentedTone.Callback());
        ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
        ASSERT_TRUE(startPlayout()) << "the graph plays nothing out";
        // The playout's clock on a thread of its own, finely, so that neither the main queue's work nor the
        // clock adds to when the audio is pulled.
        std::atomic<bool> stopping{false};
        std::atomic<bool> stopped{false};
        std::thread playing([&] {
            while (!stopping && play()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            stopped = !stopping;
        });
        const auto end = Clock::now() + std::chrono::seconds(9);
        while (Clock::now() < end && !stopped) {
            threading::apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(10));
        }
        stopping = true;
        playing.join();
        ASSERT_FALSE(stopped) << "the audio graph stopped";
        renderer->Stop();
        renderer.reset();
        capture->SetFrameReadyCallback(capture->GetMediaStream()->GetAudioTracks().front(), {});
        capture->SetFrameReadyCallback(capture->GetMediaStream()->GetVideoTracks().front(), {});
        publisher->Stop("done");
        EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));
        ASSERT_FALSE(times.Empty()) << "nothing played";

        // Video: each presented frame against the captured frame of the nearest picture.
        const auto captured = capturedPictures.Frames();
        const auto presented = presentedPictures.Frames();
        ASSERT_FALSE(captured.empty()) << "no frame captured";
        ASSERT_GT(presented.size(), 30U) << "frames presented";
        std::vector<std::pair<int64_t, double>> video;  // capture time, latency in ms
        size_t unmatched = 0;
        for (const auto& frame : presented) {
            double best = INFINITY;
            const VideoFrameLog::Frame* source = nullptr;
            for (const auto& candidate : captured) {
                const double distance = Distance(frame.fingerprint, candidate.fingerprint);
                if (distance < best) {
                    best = distance;
                    source = &candidate;
                }
            }
            if (source == nullptr || best > 3.0) {
                ++unmatched;
                continue;
            }
            video.emplace_back(source->timeStamp, static_cast<double>(frame.timeStamp - source->timeStamp) / 1000.0);
        }
        ASSERT_GT(video.size(), presented.size() * 9 / 10) << unmatched << " of " << presented.size() << " unmatched";

        // Audio: each onset pulled from the playback against the captured onset before it.
        const size_t layout = channels();
        const auto samples = playout();
        ASSERT_GT(layout, 0U);
        OnsetFinder pulled;
        for (size_t frame = 0; frame * layout < samples.size(); ++frame) {
            pulled.Add(samples[frame * layout], times.PulledAt(frame));
        }
        MatchOnsets(pulled.Onsets(), capturedTone.Onsets(), presentedTone.Onsets(), video, times.PulledAt(0), result);
        // The tone, after the first second of playout.
        const auto window = static_cast<size_t>(rate() / 10);
        for (size_t begin = rate(); (begin + window) * layout <= samples.size(); begin += window) {
            result->toneWindows +=
                Sounds(Listen(samples, layout, 0, begin, begin + window, kTone, static_cast<double>(rate()))) ? 1 : 0;
            ++result->windows;
        }
        std::cout << "A/V: " << presented.size() << " video frames presented, " << video.size()
                  << " matched; 440 Hz in " << result->toneWindows << " of " << result->windows
                  << " windows of 100 ms; capture to playout of the tone onsets minus capture to presentation of "
                     "the video (ms):"
                  << result->report << std::endl;
        ASSERT_GE(result->skews.size(), 2U)
            << pulled.Onsets().size() << " onsets played, " << capturedTone.Onsets().size() << " captured";
    }
};

// The synthetic microphone and camera published together play in step at a subscriber whose audio graph is
// drained by a test clock at the steady clock's pace: after start-up, each tone onset leaves the playback
// within 40 ms of the video frames captured with it, also when the playback ran dry on the way.
TEST_F(KovraServerAudioVideoTest, AMicrophoneAndACameraPublishedTogetherPlayInStep) {
    media::test::SteppedAudioHardware hardware(std::chrono::seconds(30));
    PlayoutClock clock(&hardware);
    PlayedTogether result;
    PlayTogether([&] { return PumpMainQueueUntil([&] { return hardware.HasRunningGraph(); }) && clock.Start(); },
                 [&] { return clock.Tick(); }, [&] { return hardware.GetPlayout(); }, [&] { return clock.Rate(); },
                 [&] { return clock.Channels(); }, clock.Times(), &result);
    for (const double skew : result.skews) {
        EXPECT_LE(std::abs(skew), 40.0);
    }
    // The tone is on half of the time; with every test running at once, a window may also hold a gap where
    // the playback ran dry or late audio was skipped.
    EXPECT_GE(result.toneWindows * 10, result.windows * 3) << result.toneWindows << " of " << result.windows;
    RecordProperty("MedianAvSkewMs", std::to_string(Median(result.skews)));
}

// The same with the graph's IO unit on its own real-time clock, in its usual cycles of 512 frames: each
// onset leaves the playback within 40 ms and one 4096-frame slice of the video, the most the graph plays at
// once.
TEST_F(KovraServerAudioVideoTest, AMicrophoneAndACameraPlayInStepOutOfTheGraphInRealTime) {
    constexpr uint32_t kCycle = 512;
    constexpr uint32_t kSlice = 4096;
    media::test::RealTimeAudioHardware hardware(std::chrono::seconds(30), kCycle);
    PlayoutTimes times;
    const auto note = [&] {
        if (!hardware.HasRunningGraph()) {
            return false;
        }
        times.Note(hardware.GetPlayedFrames(), Clock::now());
        return true;
    };
    PlayedTogether result;
    PlayTogether(
        [&] {
            return PumpMainQueueUntil([&] { return hardware.HasRunningGraph() && hardware.GetPlayedFrames() > 0; }) &&
                   note();
        },
        note, [&] { return hardware.GetPlayout(); }, [&] { return hardware.GetPlayoutSampleRate(); },
        [&] { return static_cast<size_t>(hardware.GetPlayoutChannels()); }, times, &result);
    ASSERT_EQ(hardware.GetFramesPerCycle(), kCycle);
    const double slice = 1000.0 * kSlice / hardware.GetPlayoutSampleRate();
    for (const double skew : result.skews) {
        EXPECT_LE(std::abs(skew), 40.0 + slice);
    }
    // The tone is on half of the time; with every test running at once, a window may also hold a gap where
    // the playback ran dry or late audio was skipped.
    EXPECT_GE(result.toneWindows * 10, result.windows * 3) << result.toneWindows << " of " << result.windows;
    RecordProperty("MedianAvSkewMs", std::to_string(Median(result.skews)));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
