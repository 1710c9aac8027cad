#include "AvMeasurement.h"
#include "MediaSessionFixture.h"

#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A stretch of the run and the loss on the subscriber's path during it.
struct Phase {
    std::chrono::milliseconds duration;
    float rate = 0;
    uint32_t packetsAtATime = 1;
};

// A phase as it was played.
struct Span {
    Clock::time_point begin;
    Clock::time_point end;
    float rate = 0;
};

// The numbers after "key=" in a line of the backend program, summed over the lines.
int64_t SumOf(const std::vector<std::string>& lines, const std::string& key) {
    int64_t sum = 0;
    for (const auto& line : lines) {
        const auto at = line.find(" " + key + "=");
        if (at != std::string::npos) {
            sum += std::stoll(line.substr(at + key.size() + 2));
        }
    }
    return sum;
}

// What one run measured.
struct LossRun {
    std::vector<Span> spans;
    std::vector<VideoFrameLog::Frame> captured;
    std::vector<VideoFrameLog::Frame> presented;
    std::vector<int16_t> playout;
    uint32_t rate = 0;
    size_t channels = 0;
    std::vector<int64_t> capturedOnsets;
    // Steady-clock microseconds at which each playout frame left the playback.
    std::function<int64_t(uint64_t)> pulledAt;
    int64_t dropped = 0;
    int64_t sent = 0;
    int64_t recovered = 0;
    int64_t recoveredByFec = 0;
    // Audio packets forwarded with in-band FEC.
    int64_t fecCarriers = 0;
    // From a drop to its resend, microseconds.
    int64_t resendDelayMean = 0;
    int64_t resendDelayMax = 0;
    std::vector<std::string> feedback;
};

// The presented frames with the capture time of the captured frame of the nearest picture (none when no
// captured picture is near).
struct Matched {
    Clock::time_point arrived;
    int64_t captureTime = 0;
    double latency = 0;  // ms
};

std::vector<Matched> Match(const LossRun& run, size_t* unmatched) {
    std::vector<Matched> matched;
    *unmatched = 0;
    for (const auto& frame : run.presented) {
        double best = INFINITY;
        const VideoFrameLog::Frame* source = nullptr;
        for (const auto& candidate : run.captured) {
            const double distance = Distance(frame.fingerprint, candidate.fingerprint);
            if (distance < best) {
                best = distance;
                source = &candidate;
            }
        }
        if (source == nullptr || best > 3.0) {
            ++*unmatched;
            continue;
        }
        matched.push_back(
            {frame.arrived, source->timeStamp, static_cast<double>(frame.timeStamp - source->timeStamp) / 1000.0});
    }
    return matched;
}

// The longest time without a matched frame arriving, within [begin, end].
std::chrono::milliseconds LongestFreeze(const std::vector<Matched>& matched, Clock::time_point begin,
                                        Clock::time_point end) {
    Clock::time_point last = begin;
    Clock::duration longest{0};
    for (const auto& frame : matched) {
        if (frame.arrived < begin || frame.arrived > end) {
            continue;
        }
        longest = std::max(longest, frame.arrived - last);
        last = frame.arrived;
    }
    longest = std::max(longest, end - last);
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

class KovraServerLossTest : public MediaSessionFixture {
protected:
    // Sets the loss of the subscriber's path and waits until the backend program has it.
    bool SetLoss(float rate, uint32_t packetsAtATime, uint32_t seed) {
        const size_t from = media_.LineCount();
        std::ostringstream command;
        command << "DOWNLOAD_LOSS " << rate << " " << packetsAtATime << " " << seed;
        if (!media_.Send(command.str())) {
            return false;
        }
        const auto lines = media_.AwaitLines(from, "DOWNLOAD_LOSS ");
        return !lines.empty() && lines.back().find("REFUSED") == std::string::npos;
    }

    // Publishes the synthetic microphone and camera from one session, subscribes from a second that plays them
    // out (audio through the stepped graph), and plays the phases once the first frames are presented: each
    // phase's loss on the backend's download leg only.
    void Run(const std::vector<Phase>& phases, uint32_t seed, LossRun* run) {
        media::test::SteppedAudioHardware hardware(120s);
        ASSERT_TRUE(StartMediaBackend({"--download-loss"})) << "the backend program did not start";
        std::string publishingId;
        const auto publishing = StartedMediaSession(&publishingId);
        std::string subscribingId;
        const auto subscribing = StartedMediaSession(&subscribingId);
        const auto capture = Capture(publishing, SyntheticCapture(true, true));
        ASSERT_TRUE(capture);
        FrameOnsets capturedTone;
        VideoFrameLog capturedPictures;
        const auto capturedAudio = capture->GetMediaStream()->GetAudioTracks().front();
        const auto capturedVideo = capture->GetMediaStream()->GetVideoTracks().front();
        capture->SetFrameReadyCallback(capturedAudio, capturedTone.Callback());
        capture->SetFrameReadyCallback(capturedVideo, capturedPictures.Callback());
        const auto publisher = PublishCapture(publishing, publishingId, capture);
        ASSERT_TRUE(publisher);
        const auto stream = SubscribeTo(subscribing, subscribingId, publisher->GetStreamId());
        ASSERT_TRUE(stream);
        ASSERT_EQ(stream->GetAudioTracks().size(), 1U);
        ASSERT_EQ(stream->GetVideoTracks().size(), 1U);

        auto renderer = stream->CreateRenderer(tavrin::kovra::RendererOptions());
        ASSERT_TRUE(renderer);
        renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
        VideoFrameLog presentedPictures;
        renderer->SetFrameReadyCallback(stream->GetVideoTracks().front(), presentedPictures.Callback());
        ASSERT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
        ASSERT_TRUE(PumpMainQueueUntil([&] { return hardware.HasRunningGraph(); }))
            << "the renderer's audio device started no audio graph";
        PlayoutClock clock(&hardware);
        ASSERT_TRUE(clock.Start()) << "the graph plays nothing out";
        // The playout's clock on a thread of its own, finely, so that the main queue's work does not hold up
        // the graph; stopped and joined however this ends.
        struct Playing {
            std::atomic<bool> stopping{false};
            std::atomic<bool> stopped{false};
            std::thread thread;
            ~Playing() {
                stopping = true;
                if (thread.joinable()) {
                    thread.join();
                }
            }
        } playing;
        playing.thread = std::thread([&clock, &playing] {
            while (!playing.stopping && clock.Tick()) {
                std::this_thread::sleep_for(1ms);
            }
            playing.stopped = !playing.stopping;
        });
        const auto play = [&playing](Clock::time_point until) {
            while (Clock::now() < until && !playing.stopped) {
                threading::apple::MainQueue::Instance().RunFor(10ms);
            }
            return !playing.stopped;
        };
        const auto firstFrameBy = Clock::now() + 20s;
        while (presentedPictures.Frames().empty() && Clock::now() < firstFrameBy) {
            ASSERT_TRUE(play(Clock::now() + 10ms)) << "the audio graph stopped";
        }
        ASSERT_FALSE(presentedPictures.Frames().empty()) << "no video frame presented";

        const size_t countsFrom = media_.LineCount();
        for (const auto& phase : phases) {
            ASSERT_TRUE(SetLoss(phase.rate, phase.packetsAtATime, seed)) << "the backend took no loss settings";
            const auto begin = Clock::now();
            ASSERT_TRUE(play(begin + phase.duration)) << "the audio graph stopped";
            run->spans.push_back({begin, Clock::now(), phase.rate});
        }
        ASSERT_TRUE(SetLoss(0, 1, seed));
        media_.Send("DOWNLOAD_LOSS_COUNTS");
        const auto counts = media_.AwaitLines(countsFrom, "DOWNLOAD_LOSS_COUNTS");
        run->dropped = SumOf(counts, "dropped");
        run->sent = SumOf(counts, "sent");
        run->recovered = SumOf(counts, "recovered");
        run->recoveredByFec = SumOf(counts, "recovered_by_fec");
        run->fecCarriers = SumOf(counts, "fec_carriers");
        run->resendDelayMean = SumOf(counts, "resend_delay_mean_us");
        run->resendDelayMax = SumOf(counts, "resend_delay_max_us");
        const size_t feedbackFrom = media_.LineCount();
        media_.Send("FEEDBACK");
        run->feedback = media_.AwaitLines(feedbackFrom, "FEEDBACK_END");
        playing.stopping = true;
        playing.thread.join();
        ASSERT_FALSE(playing.stopped) << "the audio graph stopped";

        renderer->Stop();
        renderer.reset();
        capture->SetFrameReadyCallback(capturedAudio, {});
        capture->SetFrameReadyCallback(capturedVideo, {});
        publisher->Stop("done");
        EXPECT_TRUE(PumpMainQueueUntil([&] { return publisher->HasEnded(); }));

        run->captured = capturedPictures.Frames();
        run->presented = presentedPictures.Frames();
        run->playout = hardware.GetPlayout();
        run->rate = clock.Rate();
        run->channels = clock.Channels();
        run->capturedOnsets = capturedTone.Onsets();
        run->pulledAt = [clock](uint64_t frame) { return clock.PulledAt(frame); };
    }
};

int64_t Microseconds(Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
}

// With 5 % of the packets to the subscriber lost at random, then with bursts in which every packet to it is
// lost, the publisher's path untouched: matched video frames come again within 1 s of each loss, the tone
// plays on through the random loss, and audio and video play in step (within 40 ms) once they have recovered.
TEST_F(KovraServerLossTest, RandomLossThenBurstsOnTheSubscribersPathAreRecoveredFrom) {
    constexpr uint32_t kSeed = 7;
    constexpr auto kBurst = 250ms;
    const std::vector<Phase> phases{
        {4s, 0, 1},     {6s, 0.05f, 1}, {1500ms, 0, 1}, {kBurst, 1, 1}, {2500ms, 0, 1},
        {kBurst, 1, 1}, {2500ms, 0, 1}, {kBurst, 1, 1}, {4500ms, 0, 1},
    };
    LossRun run;
    Run(phases, kSeed, &run);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(run.spans.size(), phases.size());
    const Span random = run.spans[1];
    std::vector<Span> bursts;
    std::copy_if(run.spans.begin(), run.spans.end(), std::back_inserter(bursts),
                 [](const Span& span) { return span.rate >= 1.0f; });
    ASSERT_EQ(bursts.size(), 3U);
    size_t unmatched = 0;
    const auto matched = Match(run, &unmatched);
    ASSERT_GT(matched.size(), run.presented.size() * 9 / 10)
        << unmatched << " of " << run.presented.size() << " presented frames unmatched";
    std::cout << "loss on the subscriber's path: " << run.dropped << " RTP packets dropped, " << run.sent << " sent, "
              << run.recovered << " of the dropped sent again, " << run.recoveredByFec
              << " carried by the next packet's FEC (" << run.fecCarriers << " packets carried FEC), resent "
              << run.resendDelayMean / 1000 << " ms after the drop (" << run.resendDelayMax / 1000 << " ms at most); "
              << run.presented.size() << " video frames presented, " << matched.size() << " matched" << std::endl;
    for (const auto& line : run.feedback) {
        std::cout << line << std::endl;
    }
    EXPECT_GT(run.dropped, 0);
    EXPECT_GT(SumOf(run.feedback, "NackCount"), 0) << "the subscriber asked for no packet again";
    EXPECT_GT(run.recovered, 0) << "no packet lost was sent again";

    // Video: during the random loss no freeze reaches 1 s, and after each burst a matched frame comes within 1 s.
    // The longest freeze before any loss, after its first second, is printed beside them.
    const auto& clean = run.spans.front();
    const auto cleanFreeze = LongestFreeze(matched, clean.begin + 1s, clean.end);
    const std::chrono::milliseconds freezeBound = 1s;
    const auto freeze = LongestFreeze(matched, random.begin, random.end);
    std::cout << "longest freeze without loss: " << cleanFreeze.count() << " ms, in 5 % loss: " << freeze.count()
              << " ms; after the bursts, first matched frame in:";
    EXPECT_LT(freeze, freezeBound);
    for (size_t index = 0; index < bursts.size(); ++index) {
        const auto& burst = bursts[index];
        const auto next = std::find_if(matched.begin(), matched.end(),
                                       [&burst](const Matched& frame) { return frame.arrived > burst.end; });
        ASSERT_NE(next, matched.end()) << "no matched frame after burst " << index;
        const auto resumed = std::chrono::duration_cast<std::chrono::milliseconds>(next->arrived - burst.end);
        std::cout << " " << resumed.count() << " ms";
        EXPECT_LT(resumed, freezeBound) << "after burst " << index;
    }
    std::cout << std::endl;

    // Audio: concealment keeps the tone through the random loss; about half of its windows hold it, near the
    // level it was captured at.
    const auto window = static_cast<size_t>(run.rate / 10);
    const size_t frames = run.playout.size() / run.channels;
    size_t windows = 0;
    size_t toneWindows = 0;
    double level = 0;
    for (size_t begin = 0; begin + window <= frames; begin += window) {
        const int64_t at = run.pulledAt(begin);
        if (at < Microseconds(random.begin + 500ms) || at > Microseconds(random.end)) {
            continue;
        }
        ++windows;
        const auto heard = Listen(run.playout, run.channels, 0, begin, begin + window, 440.0, run.rate);
        if (Sounds(heard)) {
            ++toneWindows;
            level += heard.levelDbfs;
        }
    }
    level /= static_cast<double>(std::max<size_t>(1, toneWindows));
    std::cout << "5 % loss: 440 Hz in " << toneWindows << " of " << windows << " windows of 100 ms, at " << level
              << " dBFS" << std::endl;
    ASSERT_GT(windows, 40U);
    EXPECT_GE(toneWindows * 10, windows * 35 / 10) << toneWindows << " of " << windows;
    EXPECT_NEAR(level, -9.03, 3.0);

    // In step after the last burst: each tone onset from capture to playout against the video captured about
    // then, from capture to presentation, once a second has passed; and the same before the loss, once the
    // first second has played.
    OnsetFinder pulled;
    for (size_t frame = 0; frame < frames; ++frame) {
        pulled.Add(run.playout[frame * run.channels], run.pulledAt(frame));
    }
    const auto skewsBetween = [&](int64_t from, int64_t to) {
        std::vector<double> skews;
        for (const int64_t onset : pulled.Onsets()) {
            if (onset < from || onset >= to) {
                continue;
            }
            int64_t source = 0;
            for (const int64_t at : run.capturedOnsets) {
                source = at < onset ? at : source;
            }
            if (source == 0 || onset - source > 1500000) {
                continue;
            }
            std::vector<double> around;
            for (const auto& match : matched) {
                if (std::abs(match.captureTime - source) <= 500000) {
                    around.push_back(match.latency);
                }
            }
            if (!around.empty()) {
                skews.push_back(static_cast<double>(onset - source) / 1000.0 - Median(around));
            }
        }
        return skews;
    };
    const auto before = skewsBetween(run.pulledAt(0) + 1000000, Microseconds(random.begin));
    const auto after = skewsBetween(Microseconds(bursts.back().end + 1s), INT64_MAX);
    const auto print = [](const char* label, const std::vector<double>& skews) {
        std::cout << label;
        for (const double skew : skews) {
            std::cout << " " << skew;
        }
    };
    print("A/V skew (ms) before the loss:", before);
    print("; after recovery:", after);
    std::cout << std::endl;
    ASSERT_FALSE(after.empty()) << "no tone onset played after the last burst";
    // The bound of the loss-free runs of the audio tests.
    constexpr double bound = 40.0;
    for (const double skew : after) {
        EXPECT_LE(std::abs(skew), bound);
    }
}

// The figures of one share of random loss on the subscriber's path (TAVRIN_LOSS_RATE, 0 to 1; none when
// unset), as a row of a table: run by hand (--gtest_also_run_disabled_tests), once per share.
TEST_F(KovraServerLossTest, DISABLED_FiguresAtEachShareOfRandomLoss) {
    const float rate = std::stof(std::getenv("TAVRIN_LOSS_RATE") != nullptr ? std::getenv("TAVRIN_LOSS_RATE") : "0");
    constexpr auto kLoss = 10s;
    LossRun run;
    Run({{1s, 0, 1}, {kLoss, rate, 1}, {1s, 0, 1}}, 11, &run);
    if (HasFatalFailure()) {
        return;
    }
    size_t unmatched = 0;
    const auto matched = Match(run, &unmatched);
    ASSERT_EQ(run.spans.size(), 3U);
    const auto begin = run.spans[1].begin;
    const auto end = run.spans[1].end;
    const int64_t firstCaptured = Microseconds(begin);
    const int64_t lastCaptured = Microseconds(end);
    size_t captured = 0;
    for (const auto& frame : run.captured) {
        captured += frame.timeStamp >= firstCaptured && frame.timeStamp < lastCaptured ? 1 : 0;
    }
    size_t delivered = 0;
    std::map<int64_t, bool> seen;
    for (const auto& frame : matched) {
        if (frame.captureTime >= firstCaptured && frame.captureTime < lastCaptured && !seen[frame.captureTime]) {
            seen[frame.captureTime] = true;
            ++delivered;
        }
    }
    const auto freeze = LongestFreeze(matched, begin, end);
    std::cout << std::fixed << std::setprecision(1) << "| loss " << rate * 100 << " % | frames captured " << captured
              << " | delivered and matched " << delivered << " (" << (captured ? 100.0 * delivered / captured : 0)
              << " %) | presented " << run.presented.size() << ", unmatched " << unmatched << " | RTP dropped "
              << run.dropped << " of " << run.dropped + run.sent << ", recovered by a resend " << run.recovered
              << ", by FEC " << run.recoveredByFec << " (" << run.fecCarriers << " carried FEC), resent after "
              << run.resendDelayMean / 1000 << " ms (" << run.resendDelayMax / 1000 << " at most) | NACKs "
              << SumOf(run.feedback, "NackCount") << " | packets asked again "
              << SumOf(run.feedback, "RetransmissionRequestCount") << ", no longer held "
              << SumOf(run.feedback, "NackCountForExpiredPacket") << " | PLIs "
              << SumOf(run.feedback, "PictureLossIndication") << " | longest freeze " << freeze.count() << " ms |"
              << std::endl;
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
