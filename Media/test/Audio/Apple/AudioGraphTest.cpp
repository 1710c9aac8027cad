/*
 * Runs an audio graph against simulated audio hardware and checks what it asks of the platform,
 * what it plays and what it captures. Asking the fixture for the graph sets it up. Registering a
 * render source or subscribing a capture sink starts it, and disposing of the last of them stops
 * it and gives up the audio session. Hardware calls are recorded as strings, so the tests compare
 * both their order and their count. Most tests move time by hand: one hardware step renders 512
 * frames, and a separate clock supplies capture time stamps. Faults are injected before the call
 * that should meet them.
 */
#include "Audio/Apple/AudioOptions.h"
#include "AudioGraphFixture.h"

#include "Common/Memory/IBuffer.h"
#include "Common/System/TavrinException.h"
#include "Platform/AudioToolbox/WaveFile.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/PayloadInfo.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <thread>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace test {
namespace {

using platform::audiotoolbox::AudioHardware;
using platform::audiotoolbox::AudioSession;

using AudioGraphTest = AudioGraphFixture;

// Builds the exact call log of a set-up, in order. A unit is written by its short type name, so
// the 33 converters look alike here and are told apart by position. Any reordering in the graph's
// set-up must be repeated here, because the comparison is element by element.
std::vector<std::string> ExpectedSetupCalls() {
    std::vector<std::string> calls = {"NewAUGraph", "AUGraphAddNode rioc", "AUGraphAddNode mcmx"};
    // One converter goes between the mixer and the I/O unit and 32 feed the mixer inputs: 1 + 32 =
    // 33. With the I/O unit and the mixer that makes 35 nodes, the number the removal checks below
    // expect.
    for (int i = 0; i < 33; ++i) {
        calls.push_back("AUGraphAddNode conv");
    }
    // Connections name the source first, then the destination and its input. The output side is
    // joined before the 32 mixer inputs, which take the numbers 0 to 31.
    calls.push_back("AUGraphConnectNodeInput mcmx conv 0");
    calls.push_back("AUGraphConnectNodeInput conv rioc 0");
    for (int i = 0; i < 32; ++i) {
        calls.push_back("AUGraphConnectNodeInput conv mcmx " + std::to_string(i));
    }
    // After the call and the unit come the property or parameter number, the scope and the
    // element, and for some calls the value written. Property 2003 is the I/O switch: its
    // writability is queried before each write, then output (element 0) goes on and input (element
    // 1) goes off, as nothing captures yet.
    const std::vector<std::string> io = {"AUGraphOpen",
                                         "AUGraphNodeInfo rioc",
                                         "AudioUnitSetProperty rioc 8 1 0",
                                         "AudioUnitGetPropertyInfo rioc 2003 2 0",
                                         "AudioUnitSetProperty rioc 2003 2 0 =1",
                                         "AudioUnitSetProperty rioc 2005 0 1",
                                         "AudioUnitSetProperty rioc 8 2 1",
                                         "AudioUnitSetProperty rioc 51 2 1 =0",
                                         "AudioUnitGetPropertyInfo rioc 2003 1 1",
                                         "AudioUnitSetProperty rioc 2003 1 1 =0",
                                         "AUGraphNodeInfo mcmx",
                                         "AudioUnitSetProperty mcmx 14 0 0 =4096",
                                         "AudioUnitSetParameter mcmx 0 2 0 =1",
                                         "AudioUnitSetProperty mcmx 11 1 0 =32"};
    calls.insert(calls.end(), io.begin(), io.end());
    // Parameter 1 is the on switch of a mixer input. It starts at 0 for all 32 inputs and becomes
    // 1 when a source is registered for that input.
    for (int i = 0; i < 32; ++i) {
        calls.push_back("AudioUnitSetParameter mcmx 0 1 " + std::to_string(i) + " =1");
        calls.push_back("AudioUnitSetParameter mcmx 1 1 " + std::to_string(i) + " =0");
    }
    // These calls belong to the converter between mixer and I/O unit. The mixer and the I/O unit
    // are read just before the converter is written, so both must be configured by then.
    const std::vector<std::string> converter = {"AUGraphNodeInfo conv",
                                                "AudioUnitGetProperty mcmx 8 2 0",
                                                "AudioUnitSetProperty conv 8 1 0",
                                                "AudioUnitGetProperty rioc 8 1 0",
                                                "AudioUnitSetProperty conv 8 2 0",
                                                "AudioUnitSetProperty conv 14 0 0 =4096"};
    calls.insert(calls.end(), converter.begin(), converter.end());
    // The input converters are handled one at a time, four calls each, with the callback installed
    // before property 8 is written. That adds 32 x 4 = 128 entries.
    for (int i = 0; i < 32; ++i) {
        calls.push_back("AUGraphNodeInfo conv");
        calls.push_back("AudioUnitSetProperty conv 14 0 0 =4096");
        calls.push_back("AUGraphSetNodeInputCallback");
        calls.push_back("AudioUnitSetProperty conv 8 1 0");
    }
    // Set-up ends with the update. Initialising and starting are absent, because they wait for the
    // first source or subscriber.
    calls.push_back("AUGraphUpdate");
    return calls;
}

// Compares the beginning of the log with the expected list, then checks how much follows it and
// how the graph is taken apart.
TEST_F(AudioGraphTest, SetsUpTheRenderChainInItsCallOrderAndTearsItDown) {
    Graph();
    const auto calls = Calls();
    const auto expected = ExpectedSetupCalls();
    // Guards the iterator arithmetic below: with a shorter log, begin plus the expected size would
    // point past the end.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(expected.size())), expected);
    // The formats read back for the log, then nothing else.
    EXPECT_EQ(calls.size(), expected.size() + 8);

    // Clears the set-up entries so that front, back and the counts describe the teardown alone.
    AudioHardware::Instance().ClearCalls();
    Graph().reset();
    const auto teardown = Calls();
    EXPECT_EQ(CountCalls(teardown, "AUGraphRemoveNode"), 35u);
    EXPECT_EQ(teardown.front(), "AUGraphRemoveNode conv");  // de-interleaving converters first
    EXPECT_EQ(teardown[teardown.size() - 2], "AUGraphClose");
    EXPECT_EQ(teardown.back(), "DisposeAUGraph");
    EXPECT_EQ(CountCalls(teardown, "AUGraphUninitialize"), 0u);  // never initialised
}

// Makes set-up fail at different stages and checks that the exception still leaves no node or
// graph behind. Since a failed set-up yields no graph, each pass starts a new one.
TEST_F(AudioGraphTest, AFailedSetUpStepRaisesAndRemovesTheNodesAdded) {
    // The number of nodes to remove depends on how far set-up came. Opening, connecting and
    // property 14 come after all 35 nodes were added, while a failing first add leaves 0.
    struct Case {
        std::string fault;
        size_t nodesRemoved;
    };
    for (const auto& c : {Case{"AUGraphOpen", 35}, Case{"AudioUnitSetProperty 14", 35},
                          Case{"AUGraphConnectNodeInput", 35}, Case{"AUGraphAddNode", 0}}) {
        SCOPED_TRACE(c.fault);
        AudioHardware::Instance().ClearCalls();
        AudioHardware::Instance().InjectFault(c.fault, -50);
        try {
            Graph();
            // Reached when set-up does not raise. It returns from the test, so the remaining cases
            // are not run.
            FAIL() << "no exception";
        } catch (const system::TavrinException& error) {
            // The injected -50 is not shown as a number: it reaches the message as the media
            // status Failed.
            EXPECT_THAT(error.what(), ::testing::HasSubstr("Failed to set up audio unit graph with status [Failed]"));
        }
        const auto calls = Calls();
        EXPECT_EQ(CountCalls(calls, "AUGraphRemoveNode"), c.nodesRemoved);
        // The graph object itself exists before the first node, so it must be disposed of even
        // when no node was added.
        EXPECT_EQ(calls.back(), "DisposeAUGraph");
    }
}

// The writability query decides whether the I/O switch is written. If it says no, the write is
// left out and set-up goes on, so the count of writes to 2003 is zero.
TEST_F(AudioGraphTest, AnOutputSwitchThePlatformDoesNotLetBeSetIsNoFailure) {
    AudioHardware::Instance().SetPropertyWritable(platform::audiotoolbox::kAudioUnitSubType_RemoteIO,
                                                  platform::audiotoolbox::kAudioOutputUnitProperty_EnableIO, false);
    ASSERT_NE(Graph(), nullptr);
    EXPECT_EQ(CountCalls(Calls(), "AudioUnitSetProperty rioc 2003"), 0u);
}

// Follows a tone from a registered source through resampling and mixing to the 16-bit stereo
// output, then checks that removing the source restores the session.
TEST_F(AudioGraphTest, PlaysAToneFromAPullSourceAtTheRenderRate) {
    Graph();
    // The third argument is the number of stereo frames the source holds, at 4 bytes a frame. It
    // has to outlast the 40 steps, or silence would spoil the measurements.
    auto tone = std::make_shared<TonePullSource>(1000.0, 0.5, 48000);
    // Forty steps give 40 x 512 = 20480 frames, or 40960 samples. The size check below needs all
    // of them to be kept.
    AudioHardware::Instance().SetPlayoutCapacity(44100);
    // The returned object keeps the source registered, so it must stay alive while the tone is
    // measured.
    auto registration = Graph()->RegisterAudioRenderSource(tone);
    ASSERT_TRUE(IsRunning());
    EXPECT_EQ(AudioSession::SharedInstance().GetCategory(), AudioSession::kCategoryPlayAndRecord);
    EXPECT_TRUE(AudioSession::SharedInstance().IsActive());
    const auto calls = Calls();
    // The first source takes mixer input 0. The reaction writes the switch of the other inputs
    // again, which is why input 1 shows 0 twice.
    EXPECT_EQ(CountCalls(calls, "AudioUnitSetParameter mcmx 1 1 0 =1"), 1u);
    EXPECT_EQ(CountCalls(calls, "AudioUnitSetParameter mcmx 1 1 1 =0"), 2u);  // set-up, then the reaction

    ASSERT_TRUE(AudioHardware::Instance().Step(40));  // 40 x 512 frames at 44100 Hz
    const auto played = AudioHardware::Instance().GetPlayout();
    ASSERT_EQ(AudioHardware::Instance().GetPlayoutChannels(), 2u);
    ASSERT_EQ(AudioHardware::Instance().GetPlayoutSampleRate(), 44100u);
    ASSERT_EQ(played.size(), 40u * 512 * 2);
    // After the resampler's start: the source's tone, in both channels, at its frequency and level.
    size_t crossings = 0;
    double energy = 0;
    // Skips the resampler's start, and also keeps the look-back to frame f - 1 inside the buffer.
    const size_t first = 1000;
    const size_t frames = played.size() / 2 - first;
    for (size_t f = first; f < first + frames; ++f) {
        EXPECT_EQ(played[2 * f], played[2 * f + 1]);
        energy += std::pow(played[2 * f] / 32768.0, 2);
        // Counts sign changes of the left channel between neighbouring frames. A sine has two per
        // period, hence the division by 2 below: 1000 Hz over 19480 frames (0.4417 s) gives about
        // 883 changes, and one change more or less shifts the result by about 1.1 Hz.
        crossings += (played[2 * f - 2] < 0) != (played[2 * f] < 0) ? 1 : 0;
    }
    const double seconds = frames / 44100.0;
    EXPECT_NEAR(crossings / 2.0 / seconds, 1000.0, 5.0);
    // The root mean square of a sine is its amplitude divided by the square root of 2, here about
    // 0.354. A wrong mixer or converter gain would show up in this value.
    EXPECT_NEAR(std::sqrt(energy / frames), 0.5 / std::sqrt(2.0), 0.01);

    // This was the last source, so its removal stops the graph, deactivates the session and
    // returns the category to solo ambient.
    registration.reset();
    EXPECT_FALSE(IsRunning());
    EXPECT_FALSE(AudioSession::SharedInstance().IsActive());
    EXPECT_EQ(AudioSession::SharedInstance().GetCategory(), AudioSession::kCategorySoloAmbient);
}

TEST_F(AudioGraphTest, TheClockedIoThreadPlaysInRealTime) {
    // With the manual clock off the hardware renders on its own thread, so this test waits for
    // output instead of stepping.
    AudioHardware::Instance().SetManualClock(false);
    AudioHardware::Instance().SetPlayoutCapacity(44100);
    Graph();
    auto tone = std::make_shared<TonePullSource>(1000.0, 0.5, 48000);
    auto registration = Graph()->RegisterAudioRenderSource(tone);
    ASSERT_TRUE(IsRunning());
    const auto start = std::chrono::steady_clock::now();
    // The playout holds interleaved stereo samples, so 8820 frames are 17640 entries.
    ASSERT_TRUE(tavrin::test::WaitUntil([] { return AudioHardware::Instance().GetPlayout().size() >= 2 * 8820; }));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(elapsed, 0.15);  // 8820 frames are 200 ms: the clock does not run ahead
    const auto played = AudioHardware::Instance().GetPlayout();
    // The source began with 48000 x 4 bytes. Fewer bytes left proves that the render thread drew
    // from it.
    EXPECT_LT(tone->GetNumberOfBytesAvailable(), 48000u * 4);
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](int16_t sample) { return sample != 0; }));
    registration.reset();
    EXPECT_FALSE(IsRunning());
    const size_t stopped = AudioHardware::Instance().GetPlayout().size();
    // At 44100 Hz, 50 ms are about 2205 frames, so a thread that still rendered would make the
    // playout grow noticeably.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(AudioHardware::Instance().GetPlayout().size(), stopped);
}

// A render needs far more than the 100 frames on offer. The graph does not take a partial block:
// it plays silence, and all 100 x 4 = 400 bytes stay in the source for later.
TEST_F(AudioGraphTest, AnUnderflowPlaysSilenceAndLeavesTheSourceItsBytes) {
    Graph();
    auto tone = std::make_shared<TonePullSource>(1000.0, 0.5, 100);
    AudioHardware::Instance().SetPlayoutCapacity(4096);
    auto registration = Graph()->RegisterAudioRenderSource(tone);
    ASSERT_TRUE(IsRunning());
    ASSERT_TRUE(AudioHardware::Instance().Step(2));
    const auto played = AudioHardware::Instance().GetPlayout();
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](int16_t sample) { return sample == 0; }));
    EXPECT_EQ(tone->GetNumberOfBytesAvailable(), 400u);
}

// Two equal tones run in phase, so their peaks add up to 1.6 and must stop at full scale instead
// of wrapping to negative values.
TEST_F(AudioGraphTest, MixesSourcesWithClippingAndStopsOnlyWhenTheLastGoes) {
    Graph();
    AudioHardware::Instance().SetPlayoutCapacity(44100);
    auto a = std::make_shared<TonePullSource>(500.0, 0.8, 48000);
    auto b = std::make_shared<TonePullSource>(500.0, 0.8, 48000);
    auto first = Graph()->RegisterAudioRenderSource(a);
    auto second = Graph()->RegisterAudioRenderSource(b);
    ASSERT_TRUE(IsRunning());
    ASSERT_TRUE(AudioHardware::Instance().Step(10));
    const auto played = AudioHardware::Instance().GetPlayout();
    const auto peak = *std::max_element(played.begin(), played.end());
    EXPECT_EQ(peak, 32767);  // 0.8 + 0.8 clips at full scale
    // One source remains registered, so the graph has to keep running until the second goes too.
    first.reset();
    EXPECT_TRUE(IsRunning());
    second.reset();
    EXPECT_FALSE(IsRunning());
}

// Registers and removes sources while the dispatcher cannot accept work. Neither may throw, and
// the graph has to catch up with the registered sources once there is room.
TEST_F(AudioGraphTest, PullSourceChangesOnAFullDispatcherNeverThrowAndTheLastStateWins) {
    Graph();
    // The test holds this mutex, so the first dispatched task blocks the dispatcher's thread until
    // the unlock further down.
    std::mutex gate;
    std::unique_lock<std::mutex> hold(gate);
    // The dispatcher's thread waits; its queue is filled to capacity.
    dispatcher->GetDispatcher()->Dispatch([&gate] { std::lock_guard<std::mutex> lock(gate); }, "block");
    // A full queue is recognised by the exception from the dispatch. The limit of 20 bounds the
    // loop, so the test relies on a queue that fills up within that many fillers.
    size_t queued = 0;
    while (queued < 20) {
        try {
            dispatcher->GetDispatcher()->Dispatch([] {}, "filler");
            ++queued;
        } catch (const std::exception&) {
            break;
        }
    }
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::vector<std::shared_ptr<TonePullSource>> sources;
    {
        // Failed dispatches raise debug assertions. They are expected as long as this object
        // lives, which therefore spans both the changes and the draining.
        tavrin::test::ExpectedDebugAssertions expected;
        for (int i = 0; i < 5; ++i) {
            sources.push_back(std::make_shared<TonePullSource>(1000.0, 0.1, 48000));
            // A registration is handed out even though the graph could not be told about it, so
            // the caller can still remove the source later.
            EXPECT_NO_THROW(registrations.push_back(Graph()->RegisterAudioRenderSource(sources.back())));
        }
        // Four of the five sources remain. This removal meets the full queue as well, and it
        // happens while an object is being destroyed, where a throw would be especially harmful.
        EXPECT_NO_THROW(registrations.pop_back());
        // Lets the blocked task finish, after which the fillers can run.
        hold.unlock();
        // The queue drains; until it has room, a dispatch fails.
        ASSERT_TRUE(tavrin::test::WaitUntil([this] {
            try {
                dispatcher->Dispatch<void>([] {}, "sync")->Wait();
                return true;
            } catch (const std::exception&) {
                return false;
            }
        }));
    }
    // A change after the queue drained brings the graph to the registry's state.
    EXPECT_NO_THROW(registrations.pop_back());
    // Three sources are left. The removal just made is itself no reason to start, so a running
    // graph shows that the reaction looks at the whole registry and not at the single change.
    EXPECT_TRUE(IsRunning());
    registrations.clear();
    EXPECT_FALSE(IsRunning());
}

// A failing start is reported as a debug assertion instead of reaching the caller of the
// registration. The registration is still valid, and disposing of it must leave nothing running.
TEST_F(AudioGraphTest, AFailingStartIsReportedAndLeavesTheGraphStopped) {
    struct Case {
        std::string fault;
        std::string report;
    };
    // In this order: a failed initialisation counts as done, so later starts do not initialise.
    for (const auto& c : {Case{"AUGraphIsRunning", "[EnsureStarted()] failed with status [DeviceBusy]"},
                          Case{"AUGraphInitialize", "Failed to initialize audio graph"},
                          Case{"AUGraphStart", "[EnsureStarted()] failed with status [DeviceBusy]"}}) {
        SCOPED_TRACE(c.fault);
        Graph();
        // The fault has to be in place before the registration, because registering is what
        // triggers the start.
        AudioHardware::Instance().InjectFault(c.fault, -50);
        tavrin::test::ExpectedDebugAssertions expected;
        auto registration = Graph()->RegisterAudioRenderSource(std::make_shared<TonePullSource>(1000, 0.1, 4800));
        // Waiting for an empty task makes sure that work queued before it on the dispatcher is
        // done before the assertions are counted.
        dispatcher->Dispatch<void>([] {}, "sync")->Wait();
        EXPECT_EQ(expected.CountContaining(c.report), 1u);
        registration.reset();
        dispatcher->Dispatch<void>([] {}, "sync")->Wait();
        EXPECT_FALSE(AudioHardware::Instance().HasRunningGraph());
    }
}

// Checks that the wish to play survives both kinds of stop: the source stays registered
// throughout, so lifting the stop is enough to start again.
TEST_F(AudioGraphTest, BackgroundStopsTheGraphWithoutPermissionAndForegroundStartsItAgain) {
    Graph();
    auto registration = Graph()->RegisterAudioRenderSource(std::make_shared<TonePullSource>(1000, 0.1, 48000));
    ASSERT_TRUE(IsRunning());
    // The permission is consulted at each background event: the same event leaves the graph
    // running with it and stops the graph without it.
    permissions->playInBackground = true;
    application->background->Trigger();
    EXPECT_TRUE(IsRunning());
    permissions->playInBackground = false;
    application->background->Trigger();
    EXPECT_FALSE(IsRunning());
    application->foreground->Trigger();
    EXPECT_TRUE(IsRunning());
    // An explicit stop holds although a source is registered, until AllowStarted lifts it and the
    // graph starts again.
    EXPECT_EQ(Graph()->EnsureIsStopped(), MediaStatus::OK);
    EXPECT_FALSE(IsRunning());
    EXPECT_EQ(Graph()->AllowStarted(), MediaStatus::OK);
    EXPECT_TRUE(IsRunning());
}

// Collects captured payloads for later inspection. The subscriber keeps a pointer to the sink, so
// the sink must outlive the subscription; the tests declare it first so that it is destroyed last.
class CaptureSink {
public:
    observable::Subscriber<std::shared_ptr<pipeline::Payload>, MediaStatus> Subscriber() {
        return observable::Subscriber<std::shared_ptr<pipeline::Payload>, MediaStatus>(
            [this](const std::shared_ptr<pipeline::Payload>& payload) {
                std::lock_guard<std::mutex> lock(mutex_);
                payloads_.push_back(payload);
            });
    }
    // Returns a copy made under the lock, so a test can walk the list without holding up the
    // capture path.
    std::vector<std::shared_ptr<pipeline::Payload>> Payloads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    // Guards payloads_, which the delivering side appends to and the test reads.
    std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

// Copies the media data into 16-bit samples, two bytes each. It relies on a direct pointer to the
// whole data, which stays in a local variable during the copy.
std::vector<int16_t> Samples(const pipeline::Payload& payload) {
    const auto& data = payload.GetMediaData();
    // Host-order samples, as the platform renders them.
    std::vector<int16_t> samples(data->GetSize() / 2);
    const auto direct = data->GetDirectPointer();
    std::memcpy(samples.data(), direct->GetPointer(), samples.size() * 2);
    return samples;
}

// Gives the sample the simulated microphone is expected to deliver for a capture frame: 1000 Hz at
// half of full scale. Frame 0 gives 0, and frame 11, almost a quarter period at 44100 Hz, gives
// 16384.
int16_t Sine(uint64_t frame) {
    constexpr double kTwoPi = 6.283185307179586;
    return static_cast<int16_t>(std::lround(0.5 * std::sin(kTwoPi * 1000.0 * frame / 44100.0) * 32768.0));
}

// Checks three captured blocks in full: numbering, both time bases, format and signal. The samples
// must run on from block to block without a jump.
TEST_F(AudioGraphTest, CapturesTheMicrophoneAsPcmPayloadsWithContinuousTimeStamps) {
    Graph();
    CaptureSink sink;
    auto subscription = Graph()->Subscribe(sink.Subscriber());
    ASSERT_TRUE(IsRunning());
    EXPECT_TRUE(Graph()->IsCaptureEnabled());
    // Nothing asked of the microphone and no voice processing of its own: the voice-processing
    // unit, with echo cancellation off as nothing asked for it.
    EXPECT_EQ(Graph()->GetIoUnitType(), AudioGraph::InputOutputUnitType::VoiceProcessing);
    // Property 2100 is 1 while echo cancellation is off and 0 while it is on, as the test of the
    // requests below shows.
    EXPECT_EQ(CountCalls(Calls(), "AudioUnitSetProperty vpio 2100 0 0 =1"), 1u);
    EXPECT_EQ(AudioSession::SharedInstance().GetMode(), AudioSession::kModeVideoRecording);
    EXPECT_EQ(AudioSession::SharedInstance().GetPreferredSampleRate(), 48000.0);  // matched to the hardware

    // Read before the first step, as the first payload takes its time stamp from this clock.
    const int64_t start = clock->GetSteadyClockTimePoint().time_since_epoch().count();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(AudioHardware::Instance().Step(1));
        // A block of 512 frames at 44100 Hz lasts 11609.98 microseconds, cut to 11609. Moving the
        // clock by the same amount keeps the capture free of discontinuities.
        clock->Advance(std::chrono::microseconds(11609));
    }
    const auto payloads = sink.Payloads();
    ASSERT_EQ(payloads.size(), 3u);
    for (size_t i = 0; i < payloads.size(); ++i) {
        const auto& payload = *payloads[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(payload.GetMediaProtocol(), pipeline::MediaProtocol::kPcm);
        EXPECT_EQ(payload.GetSequenceNumber(), i + 1);  // the first number is skipped
        EXPECT_EQ(payload.GetRtpTimeStamp(), 512 * i);
        EXPECT_EQ(payload.GetDuration().count(), 11609);
        // The expected time comes from the total frame count, so cut-off fractions do not add up:
        // for i = 2 it is 23219 after the start, whereas two durations of 11609 would give 23218.
        EXPECT_EQ(payload.GetTimeStamp().count(), start + static_cast<int64_t>(512 * i * 1000000 / 44100));
        const auto& info = payload.GetPayloadInfo().GetAudioInfo();
        EXPECT_EQ(info.channels, pipeline::audio::AudioChannels::kMono);
        EXPECT_EQ(info.sampleRate, 44100u);
        EXPECT_EQ(info.samples, 512u);
        const auto samples = Samples(payload);
        ASSERT_EQ(samples.size(), 512u);
        for (size_t s = 0; s < samples.size(); ++s) {
            // Sample s of payload i is capture frame 512 x i + s, so a lost or repeated frame
            // breaks the phase. The tolerance of 1 covers rounding.
            ASSERT_NEAR(samples[s], Sine(512 * i + s), 1) << s;
        }
    }
    EXPECT_EQ(payloads[0]->GetTimeStamp(), payloads[0]->GetLocalTimeStamp());

    // Ending the only subscription also undoes the switch to voice processing and the session
    // mode, besides stopping the graph.
    subscription.reset();
    EXPECT_FALSE(IsRunning());
    EXPECT_FALSE(Graph()->IsCaptureEnabled());
    EXPECT_EQ(Graph()->GetIoUnitType(), AudioGraph::InputOutputUnitType::Regular);
    EXPECT_EQ(AudioSession::SharedInstance().GetMode(), AudioSession::kModeDefault);
}

// Feeds a recording made by ffmpeg through the microphone path, so the test needs that program on
// the machine. The file has 0.2 x 44100 = 8820 samples, more than the 5120 that ten steps consume.
TEST_F(AudioGraphTest, CapturesTheSamplesOfAWavFileMadeByFfmpeg) {
    tavrin::test::ScratchDirectory scratch("capture");
    const std::string tone = scratch.File("tone.wav");
    ASSERT_EQ(tavrin::test::ExternalProcess::Run({"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "sine=frequency=697:sample_rate=44100:duration=0.2", "-c:a",
                                                  "pcm_s16le", tone})
                  .exitCode,
              0);
    std::vector<int16_t> samples;
    uint32_t channels = 0;
    uint32_t rate = 0;
    ASSERT_TRUE(platform::audiotoolbox::WaveFile::Read(tone, &samples, &channels, &rate));
    ASSERT_EQ(channels, 1u);
    // Replaces the default microphone signal before anything is captured.
    AudioHardware::Instance().SetCaptureSamples(samples, rate);
    Graph();
    CaptureSink sink;
    auto subscription = Graph()->Subscribe(sink.Subscriber());
    ASSERT_TRUE(AudioHardware::Instance().Step(10));
    std::vector<int16_t> captured;
    for (const auto& payload : sink.Payloads()) {
        const auto part = Samples(*payload);
        captured.insert(captured.end(), part.begin(), part.end());
    }
    ASSERT_EQ(captured.size(), 5120u);
    // Exact equality, unlike the tolerance for the computed sine: the capture path must pass
    // samples on unchanged.
    EXPECT_EQ(captured, std::vector<int16_t>(samples.begin(), samples.begin() + 5120));
}

// Two disturbances in a row: a failed render, which still has to fill its slot with silence, and
// lost input, which has to show up in the numbering and the RTP time.
TEST_F(AudioGraphTest, AFailedRenderPublishesSilenceAndADiscontinuityMovesTheRtpClockByTheWallClock) {
    Graph();
    CaptureSink sink;
    auto subscription = Graph()->Subscribe(sink.Subscriber());
    ASSERT_TRUE(IsRunning());
    {
        tavrin::test::ExpectedDebugAssertions expected;
        AudioHardware::Instance().InjectRenderFault(-50);
        ASSERT_TRUE(AudioHardware::Instance().Step(1));
        EXPECT_EQ(expected.CountContaining("Unable to execute [AudioUnitRender("), 1u);
    }
    // The wall clock moves on by one block plus 200 ms, while the hardware below skips just 4410
    // frames, or 100 ms. The two differ on purpose, so the RTP check can tell which one is
    // followed.
    clock->Advance(std::chrono::microseconds(11609 + 200000));
    AudioHardware::Instance().SkipCaptureFrames(4410);
    ASSERT_TRUE(AudioHardware::Instance().Step(1));
    const auto payloads = sink.Payloads();
    ASSERT_EQ(payloads.size(), 2u);
    const auto silent = Samples(*payloads[0]);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t sample) { return sample == 0; }));
    EXPECT_EQ(payloads[0]->GetRtpTimeStamp(), 0u);
    // The number rises by 2 instead of 1, so a receiver can see that something is missing between
    // the payloads.
    EXPECT_EQ(payloads[1]->GetSequenceNumber(), payloads[0]->GetSequenceNumber() + 2);
    // The first block accounts for 512 and the extra 200 ms for 0.2 x 44100 = 8820. Following the
    // skipped frames would have added 4410.
    EXPECT_EQ(payloads[1]->GetRtpTimeStamp(), 512u + 8820u);
    // After a discontinuity the time stamp is taken from the local clock again instead of being
    // counted on from the earlier frames.
    EXPECT_EQ(payloads[1]->GetTimeStamp(), payloads[1]->GetLocalTimeStamp());
}

// Adding and removing capture changes the I/O unit and the session mode underneath a playing
// source. The graph must be running again after both changes, and the session stays active until
// playout ends too.
TEST_F(AudioGraphTest, CaptureJoinsAndLeavesPlayoutWithoutStoppingIt) {
    Graph();
    auto registration = Graph()->RegisterAudioRenderSource(std::make_shared<TonePullSource>(1000, 0.1, 480000));
    ASSERT_TRUE(IsRunning());
    CaptureSink sink;
    auto subscription = Graph()->Subscribe(sink.Subscriber());
    EXPECT_TRUE(IsRunning());
    EXPECT_EQ(AudioSession::SharedInstance().GetMode(), AudioSession::kModeVideoRecording);
    ASSERT_TRUE(AudioHardware::Instance().Step(1));
    EXPECT_EQ(sink.Payloads().size(), 1u);
    subscription.reset();
    EXPECT_TRUE(IsRunning());
    EXPECT_EQ(Graph()->GetIoUnitType(), AudioGraph::InputOutputUnitType::Regular);
    ASSERT_TRUE(AudioHardware::Instance().Step(1));
    // The count stays at 1: the step after the unsubscription rendered playout but delivered no
    // capture.
    EXPECT_EQ(sink.Payloads().size(), 1u);
    EXPECT_TRUE(AudioSession::SharedInstance().IsActive());
    registration.reset();
    EXPECT_FALSE(IsRunning());
    EXPECT_FALSE(AudioSession::SharedInstance().IsActive());
}

// A request made without capture is merely remembered and touches no hardware; it is applied when
// capture begins. While capturing, a change is applied at once.
TEST_F(AudioGraphTest, EchoCancelationRequestsActOnlyOnAChange) {
    Graph();
    Graph()->EnsureAudioEchoCancelationIsDisabled();  // before any enabling: nothing
    EXPECT_FALSE(Graph()->IsEchoCancelationRequested());
    AudioHardware::Instance().ClearCalls();
    Graph()->EnsureAudioEchoCancelationIsEnabled();
    Graph()->EnsureAudioEchoCancelationIsEnabled();
    EXPECT_TRUE(Graph()->IsEchoCancelationRequested());
    EXPECT_TRUE(Calls().empty());  // no capture: only the request is kept
    CaptureSink sink;
    auto subscription = Graph()->Subscribe(sink.Subscriber());
    // Enabling writes the pair 2100 = 0 and 2101 = 1, and disabling writes the reverse. A count of
    // 1 shows that the repeated request had no further effect.
    EXPECT_EQ(CountCalls(Calls(), "AudioUnitSetProperty vpio 2100 0 0 =0"), 1u);
    EXPECT_EQ(CountCalls(Calls(), "AudioUnitSetProperty vpio 2101 0 0 =1"), 1u);
    AudioHardware::Instance().ClearCalls();
    Graph()->EnsureAudioEchoCancelationIsDisabled();
    EXPECT_EQ(CountCalls(Calls(), "AudioUnitSetProperty vpio 2100 0 0 =1"), 1u);
    EXPECT_EQ(CountCalls(Calls(), "AudioUnitSetProperty vpio 2101 0 0 =0"), 1u);
}

// A USB input is captured through the regular I/O unit, unlike the default microphone, and becomes
// the session's preferred input. It has to be available before the subscription, which makes the
// choice.
TEST_F(AudioGraphTest, AUsbMicrophoneKeepsThePlainIoUnit) {
    auto usb = std::make_shared<platform::audiotoolbox::AudioSessionPort>();
    usb->uid = "usb-1";
    usb->name = "USB Interface";
    usb->portType = AudioSession::kPortUsbAudio;
    AudioSession::SharedInstance().SetAvailableInputs({usb});
    Graph();
    CaptureSink sink;
    auto subscription = Graph()->Subscribe(sink.Subscriber());
    ASSERT_TRUE(IsRunning());
    EXPECT_EQ(Graph()->GetIoUnitType(), AudioGraph::InputOutputUnitType::Regular);
    EXPECT_EQ(AudioSession::SharedInstance().GetPreferredInput(), usb);
    EXPECT_THROW(Graph()->TryGetInputDeviceiOS(nullptr), system::TavrinException);
}

// Unset means false and empty means true. Otherwise the text must be a whole number equal to 0 or
// 1, where a sign and leading zeros are allowed: "001" is true and "-0" is false. Other text, such
// as "10" or " 1", gives false and one debug assertion.
TEST(AudioOptionsTest, ReadsTheVoiceProcessingOverrideAsABoolean) {
    struct Case {
        const char* value;
        bool result;
        bool warns;
    };
    for (const auto& c :
         {Case{nullptr, false, false}, Case{"", true, false}, Case{"1", true, false}, Case{"+1", true, false},
          Case{"001", true, false}, Case{"0", false, false}, Case{"+0", false, false}, Case{"-0", false, false},
          Case{"000", false, false}, Case{"-1", false, true}, Case{"10", false, true}, Case{"true", false, true},
          Case{" 1", false, true}}) {
        SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
        // A null value stands for an unset variable and needs its own branch, because setenv
        // requires a string.
        if (c.value == nullptr) {
            unsetenv(AudioOptions::kForceVoiceProcessingOutputUnit);
        } else {
            setenv(AudioOptions::kForceVoiceProcessingOutputUnit, c.value, 1);
        }
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(AudioOptions::GetForceVoiceProcessingOutputUnit(), c.result);
        EXPECT_EQ(expected.CountContaining("to bool"), c.warns ? 1u : 0u);
    }
    // The environment belongs to the whole process, so a value left behind would change the I/O
    // unit in later graph tests.
    unsetenv(AudioOptions::kForceVoiceProcessingOutputUnit);
}

// The variable is removed right after set-up, so it must have been read while the graph was built.
// The graph still reports the regular type: it names the type requested, not the unit the override
// put in.
TEST_F(AudioGraphTest, TheOverrideAddsTheVoiceProcessingUnitForARegularRequest) {
    setenv(AudioOptions::kForceVoiceProcessingOutputUnit, "1", 1);
    Graph();
    unsetenv(AudioOptions::kForceVoiceProcessingOutputUnit);
    // Entry 0 is the creation of the graph, so entry 1 is the I/O unit, the first node added.
    EXPECT_EQ(Calls()[1], "AUGraphAddNode vpio");
    EXPECT_EQ(Graph()->GetIoUnitType(), AudioGraph::InputOutputUnitType::Regular);
}

}  // namespace
}  // namespace test
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
