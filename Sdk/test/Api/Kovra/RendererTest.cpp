/*
 * Drives a renderer through recording fakes inherited from RendererFixture: a test builds a stream
 * with chosen numbers of audio and video tracks, creates a renderer over it, and then compares
 * returned statuses, captured log lines and the calls the fakes recorded. Input enters from both
 * ends, through the renderer's public methods and through the payload pipeline observers, timers,
 * latency source and application status that the fixture exposes. Callbacks of the renderer mostly
 * run on a dispatcher, so tests call Drain() before they read what a callback wrote. The later
 * tests go around the fixture's creation helper and build renderers through the factory or over
 * the real SDK context, to check thread naming, destruction on the dispatcher's own thread and the
 * context's start count.
 */
#include "Api/Kovra/MediaStreamTrack.h"
#include "Api/Kovra/Renderer.h"
#include "Api/Kovra/RendererFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"

#include "RendererFixture.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "Common/Threading/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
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

using tavrin::kovra::RendererOptions;
using tavrin::kovra::RendererStartStatus;
using Milliseconds = std::chrono::milliseconds;

// googletest constructs a new object of this class for each test, so the fixture members a test
// replaces, such as audioDevice_ or services_, are back at their initial state in the next one.
class RendererTest : public ::testing::Test, public RendererFixture {
public:
    // Start failures are logged with the renderer's own printed form as prefix, so the table test
    // uses this to build the exact text it expects instead of guessing the address and mute state
    // in it.
    std::string Printed(const api::kovra::Renderer& renderer) {
        std::ostringstream stream;
        renderer.Print(&stream);
        return stream.str();
    }

    // One and the same line must contain the text and carry the level; a match on the text at
    // another level does not count. The whole log is searched, so a line from an earlier step of
    // the test can satisfy a later check unless a new sink is made. Levels are compared as int
    // because the captured line stores a number.
    bool Logged(const tavrin::test::CapturingLogSink& log, const std::string& text, logging::LogLevel level) {
        for (const auto& line : log.Lines()) {
            if (line.message.find(text) != std::string::npos && line.level == static_cast<int>(level)) {
                return true;
            }
        }
        return false;
    }
};

// The other options keep their defaults. Tests with video tracks mostly ask for the null video
// device, because a start with a real one needs a surface or a surface callback and is otherwise
// answered with BadRequest.
RendererOptions NullDevices(bool audio, bool video) {
    RendererOptions options;
    options.useNullAudioDevice = audio;
    options.useNullVideoDevice = video;
    return options;
}

// What each start returns for its stream, options and surface, and which devices it built on which path.
TEST_F(RendererTest, StartsChooseTheirPathAndDevicesFromTheTracksTheOptionsAndTheSurface) {
    struct Case {
        const char* name;
        int audio;
        int video;
        // When false, the stream's descriptions map no payload type. Such a stream is still
        // expected to start, but on the streaming path and without a single device builder call.
        bool renderable;
        boost::optional<RendererOptions> options;
        const void* surface;
        RendererStartStatus status;
        // Compared as a whole vector, so the order of the calls counts as well as their content.
        std::vector<std::string> builderCalls;
        bool pipelinesBuilt;
        // Looked at only when pipelinesBuilt is true; in the other cases its value has no effect.
        bool streaming;
    };
    // An arbitrary non-null address that only serves as a value to pass along. The expected layer
    // text is made by streaming the same pointer, so the test does not depend on how the platform
    // prints addresses.
    const void* const surface = reinterpret_cast<const void*>(0x1234);
    std::ostringstream layer;
    layer << "video layer " << surface;
    // Changes three video settings at once. Compared with the default surface case, the builder
    // calls gain "video aspect 2" and "video type 1", and "video mirroring" disappears because
    // auto mirroring is off.
    RendererOptions letterbox;
    letterbox.aspectRatioMode = tavrin::kovra::AspectRatioMode::Letterbox;
    letterbox.autoMirroringEnabled = false;
    letterbox.preferredVideoRenderDeviceType = tavrin::kovra::VideoRenderDeviceType::OpenGLES;
    RendererOptions echoOff;
    echoOff.audioEchoCancelationMode = tavrin::kovra::AudioEchoCancelationMode::Off;
    // Expected for the case without surface or callback. Audio is set up before video, so its
    // complete list of calls is recorded even though the video step then makes the start return
    // BadRequest and no pipelines are built.
    const std::vector<std::string> defaultAudio = {"audio channels 2", "audio rate 48000", "audio fps 25",
                                                   "audio echo 0", "audio build"};
    // The cases differ from one another in few inputs so that a changed call list points at its
    // cause. For example, a null video device replaces the layer, mirroring and build calls with
    // the single entry "null video", and replacing audio too leaves just "null audio" and "null
    // video".
    const Case cases[] = {
        {"audio and video on a surface",
         1,
         1,
         true,
         boost::none,
         surface,
         RendererStartStatus::Ok,
         {"audio channels 2", "audio rate 48000", "audio fps 25", "audio echo 0", "audio build", layer.str(),
          "video mirroring", "video build"},
         true,
         false},
        {"video without surface or callback", 1, 1, true, boost::none, nullptr, RendererStartStatus::BadRequest,
         defaultAudio, false, false},
        {"null video device needs no surface",
         1,
         1,
         true,
         NullDevices(false, true),
         nullptr,
         RendererStartStatus::Ok,
         {"audio channels 2", "audio rate 48000", "audio fps 25", "audio echo 0", "audio build", "null video"},
         true,
         false},
        {"null devices only",
         1,
         1,
         true,
         NullDevices(true, true),
         nullptr,
         RendererStartStatus::Ok,
         {"null audio", "null video"},
         true,
         false},
        {"options set the video device",
         0,
         1,
         true,
         letterbox,
         surface,
         RendererStartStatus::Ok,
         {layer.str(), "video aspect 2", "video type 1", "video build"},
         true,
         false},
        {"echo cancellation without a control",
         1,
         0,
         true,
         echoOff,
         nullptr,
         RendererStartStatus::Ok,
         {"audio channels 2", "audio rate 48000", "audio fps 25", "audio echo 2", "audio build"},
         true,
         false},
        {"descriptions map no payload type",
         1,
         1,
         false,
         boost::none,
         surface,
         RendererStartStatus::Ok,
         {},
         true,
         true},
        {"no tracks", 0, 0, true, boost::none, nullptr, RendererStartStatus::Failed, {}, false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Made anew for each case, so that the warning of an earlier failed start cannot satisfy
        // the check of a later one.
        tavrin::test::CapturingLogSink log;
        // The pipeline fake is shared by the cases and keeps appending, so it is emptied here for
        // the count of 0 or 1 below to speak of this case alone.
        pipelines_->calls.clear();
        const auto renderer = Create(Stream(testCase.audio, testCase.video, testCase.renderable), testCase.options);
        EXPECT_EQ(renderer->Start(testCase.surface), testCase.status);
        EXPECT_EQ(builderCalls_->Take(), testCase.builderCalls);
        // An ASSERT, because calls[0] is read next and must exist. A mismatch ends the whole test,
        // so the remaining cases are not run.
        ASSERT_EQ(pipelines_->calls.size(), testCase.pipelinesBuilt ? 1u : 0u);
        if (testCase.pipelinesBuilt) {
            EXPECT_EQ(pipelines_->calls[0].streaming, testCase.streaming);
        }
        if (testCase.status != RendererStartStatus::Ok) {
            std::ostringstream failed;
            // The status goes into the text as its number, unlike the suspended start, whose
            // refusal is logged with the name Conflict.
            failed << "[" << Printed(*renderer) << "] setup failed [" << static_cast<int>(testCase.status) << "]";
            EXPECT_TRUE(Logged(log, failed.str(), logging::LogLevel::Warn)) << failed.str();
        }
        // A failed start leaves the renderer started: the next start needs a stop first.
        EXPECT_EQ(renderer->Start(testCase.surface), RendererStartStatus::Conflict);
        renderer->Stop();
    }
}

// A single sink covers the whole test and its lines add up. The check that the "No support" line
// is absent therefore has to come before the start with a null audio device, which writes that
// line.
TEST_F(RendererTest, TheWarningsOfAFailedStartNameWhatIsMissing) {
    tavrin::test::CapturingLogSink log;
    const auto noTracks = Create(Stream(0, 0));
    EXPECT_EQ(noTracks->Start(), RendererStartStatus::Failed);
    EXPECT_TRUE(Logged(log, "Don't know how to render stream with no tracks", logging::LogLevel::Warn));
    const auto noSurface = Create(Stream(0, 1));
    EXPECT_EQ(noSurface->Start(), RendererStartStatus::BadRequest);
    EXPECT_TRUE(
        Logged(log, "Render setup failed due to missing render surface ready callback", logging::LogLevel::Warn));
    EXPECT_TRUE(Logged(log, "Failed to setup video renderer [400]", logging::LogLevel::Warn));

    // An audio device whose control sits under another control receives the mode; without one it is logged.
    RendererOptions echoOn;
    echoOn.audioEchoCancelationMode = tavrin::kovra::AudioEchoCancelationMode::On;
    // Set before Create(), as the renderer started next is to receive this device. The recording
    // control is nested inside a wrapping one, so the mode arrives only if the renderer's call
    // gets through the outer control.
    audioDevice_ = std::make_shared<DeviceWithControl>(
        std::make_shared<WrappingControl>(std::make_shared<RecordingAudioControl>(builderCalls_)));
    EXPECT_EQ(Create(Stream(1, 0), echoOn)->Start(), RendererStartStatus::Ok);
    const auto calls = builderCalls_->Take();
    // Only the last two entries matter: the mode is set first and applied second, after whatever
    // the device builder recorded. Taking end() - 2 needs at least two recorded calls.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"control mode 1", "control apply"}));
    EXPECT_FALSE(Logged(log, "No support for audio renderer controls", logging::LogLevel::Info));
    audioDevice_ = std::make_shared<media::NullRenderDevice>();
    EXPECT_EQ(Create(Stream(1, 0), echoOn)->Start(), RendererStartStatus::Ok);
    EXPECT_TRUE(Logged(log,
                       "No support for audio renderer controls, will not be able to dynamically update audio renderer "
                       "settings",
                       logging::LogLevel::Info));
}

// Two starts times two notifiers give four events. The second start returns Conflict, so the
// report must be made before or regardless of the check that refuses it.
TEST_F(RendererTest, EveryStartReportsItselfToBothTelemetryNotifiersAsRealTime) {
    const auto renderer = Create(Stream(1, 0));
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Ok);
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Conflict);
    const auto events = telemetry_->Events();
    ASSERT_EQ(events.size(), 4u) << "the refused start is reported too";
    for (const auto& event : events) {
        EXPECT_EQ(static_cast<uint32_t>(event.type), 0u);
        // The kind is optional and is dereferenced on the next line, hence the ASSERT.
        ASSERT_TRUE(event.kind);
        EXPECT_EQ(static_cast<uint32_t>(*event.kind), 1u);
    }
}

// An exception is handled differently from a failing status. After a status such as BadRequest the
// renderer counts as started and refuses the next start with Conflict, whereas an exception from
// the pipeline factory must leave it stopped, so the next Start() returns Ok at once. The further
// stop and start show that the recovered start can be torn down normally.
TEST_F(RendererTest, AStartThatThrowsGivesItsFlagsBackSoTheNextStartRuns) {
    const auto renderer = Create(Stream(1, 0));
    pipelines_->throwOnCreate = true;
    EXPECT_THROW(renderer->Start(), std::runtime_error);
    pipelines_->throwOnCreate = false;
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Ok) << "neither refused nor left waiting";
    renderer->Stop();
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Ok);
}

// Counts registrations on objects that outlive a start. The application status goes from 0 to 2
// listeners and back to 0, and the observer's dimension listeners from 0 to 1 and back. A stop
// that missed one would leave it behind, and the next start would add to it.
TEST_F(RendererTest, StopTearsDownWhatTheStartBuiltAndARendererStartsAgain) {
    const auto renderer = Create(Stream(1, 1), NullDevices(false, true));
    renderer->Stop();
    EXPECT_EQ(applicationStatus_->Listeners(), 0u) << "a stop before any start does nothing";
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    EXPECT_EQ(applicationStatus_->Listeners(), 2u);
    EXPECT_EQ(observers_.front()->GetDimensionsListenerCount(), 1u);
    renderer->Stop();
    EXPECT_EQ(applicationStatus_->Listeners(), 0u);
    EXPECT_EQ(observers_.front()->GetDimensionsListenerCount(), 0u);
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Ok);
    // Two entries for two successful starts: pipelines are built anew each time and are not kept
    // through a stop.
    EXPECT_EQ(pipelines_->calls.size(), 2u);
}

// The mute state has two sources. Before a start and after a stop the renderer answers from a
// cached flag; while started it asks its audio pipelines. Muting before the start has to fill the
// cache and then be applied to the subscriptions that the start creates.
TEST_F(RendererTest, MuteBeforeAStartHoldsFromTheFirstPipelineAndTheCacheAnswersWhenStopped) {
    tavrin::test::CapturingLogSink log;
    const auto renderer = Create(Stream(2, 1), NullDevices(false, true));
    renderer->MuteAudio();
    EXPECT_TRUE(renderer->IsAudioMuted());
    EXPECT_TRUE(
        Logged(log, "]: Muting audio on stream with label [22000000-0000-0000-0000-000000000000], has started: [false]",
               logging::LogLevel::Info));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    ASSERT_EQ(pipelines_->audioSubscriptions.size(), 2u);
    for (const auto& subscription : pipelines_->audioSubscriptions) {
        EXPECT_EQ(subscription->GetMuteState(), webrtc::StreamMuteState::kMuted);
    }
    renderer->UnmuteAudio();
    EXPECT_FALSE(renderer->IsAudioMuted());
    EXPECT_TRUE(Logged(log, "]: Unmuting audio on stream with label [", logging::LogLevel::Info));
    // Set on the subscription directly, past the renderer. The cached flag is false after
    // UnmuteAudio(), so the true answer that follows can only come from asking the pipelines.
    pipelines_->audioSubscriptions[1]->SetMuteState(webrtc::StreamMuteState::kMuted);
    EXPECT_TRUE(renderer->IsAudioMuted()) << "one muted audio pipeline is enough";

    // Separates the two sources: the cache says muted, but a started renderer with only video has
    // no audio pipeline that could be muted and answers false. Once stopped, it falls back to the
    // cache and answers true again.
    const auto videoOnly = Create(Stream(0, 1), NullDevices(false, true));
    videoOnly->MuteAudio();
    ASSERT_EQ(videoOnly->Start(), RendererStartStatus::Ok);
    EXPECT_FALSE(videoOnly->IsAudioMuted()) << "a started renderer answers from its pipelines";
    videoOnly->Stop();
    EXPECT_TRUE(videoOnly->IsAudioMuted());
}

TEST_F(RendererTest, DataQualityIsReportedOnceOnTheDispatcherReplayedToANewCallbackAndDroppedOnceTheStreamEnded) {
    const auto renderer = Create(Stream(0, 1), NullDevices(false, true));
    std::mutex mutex;
    std::vector<std::string> seen;
    // Builds a callback that tags its entries, which shows whether the old or the new callback was
    // called. The name is captured by value because the parameter is gone when the callback runs;
    // the test's locals are captured by reference. The mutex is needed since the callback runs on
    // the dispatcher while the test thread reads the list.
    const auto record = [&](const std::string& name) {
        return [&, name](const std::shared_ptr<tavrin::kovra::Renderer>& from,
                         const tavrin::kovra::DataQualityStatus& status, const tavrin::kovra::DataQualityReason&) {
            EXPECT_EQ(from, renderer);
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(name + " " + std::to_string(static_cast<int>(status)));
        };
    };
    renderer->SetDataQualityChangedCallback(record("first"));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    // The cast to the fake gives access to the underlying stream, through which the test publishes
    // data states as if they came from the network.
    const auto track = std::dynamic_pointer_cast<FakeWebrtcTrack>(webrtcStream_->GetVideoTracks()[0]);
    // Publishes the same state three times and moves the fixture's timers by a second after each.
    // Repeats may not produce equal neighbours in the list, though differing qualities in a row
    // are allowed, so the test does not fix how many entries arrive.
    for (int report = 0; report < 3; ++report) {
        track->stream->PublishStreamDataStateChange(webrtc::StreamDataState::kData);
        timers_->AdvanceBy(std::chrono::seconds(1));
        Drain();
    }
    std::vector<std::string> firstRound;
    {
        // The copy is made in a scope of its own so that the lock is released before Drain(). The
        // callback takes the same mutex, and holding it while waiting for the dispatcher would
        // leave both sides waiting.
        std::lock_guard<std::mutex> lock(mutex);
        firstRound = seen;
    }
    ASSERT_FALSE(firstRound.empty());
    for (size_t index = 1; index < firstRound.size(); ++index) {
        EXPECT_NE(firstRound[index], firstRound[index - 1]) << "the same quality again is not reported again";
    }
    renderer->SetDataQualityChangedCallback(record("second"));
    Drain();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(seen.size(), firstRound.size() + 1);
        // "first" has five characters, so substr(5) keeps the space and the number: an entry
        // "first 1" becomes " 1", and the replay must read "second 1".
        EXPECT_EQ(seen.back(), "second" + firstRound.back().substr(5))
            << "the last quality is replayed to a new callback";
    }
    // The stream has to end before the new state is published. The ten seconds that follow give a
    // report driven by a timer the chance to appear, which makes the unchanged size meaningful.
    webrtcStream_->EndByItself();
    track->stream->PublishStreamDataStateChange(webrtc::StreamDataState::kNone);
    timers_->AdvanceBy(std::chrono::seconds(10));
    Drain();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen.size(), firstRound.size() + 1) << "nothing after the stream ended";
}

// Four sizes are reported in all. 640x360 arrives twice and is passed on once, 640x480 is passed
// on and then replayed to the second callback, and 1280x720 arrives when no callback is set. That
// gives three entries, while the getter still follows to 1280x720.
TEST_F(RendererTest, DisplayDimensionsAreReportedOnChangeAndReplayedToANewCallback) {
    const auto renderer = Create(Stream(0, 1), NullDevices(false, true));
    EXPECT_EQ(renderer->GetVideoDisplayDimensions().width, 0u);
    std::vector<std::string> seen;
    std::mutex mutex;
    const auto record = [&](const std::string& name) {
        return [&, name](const std::shared_ptr<tavrin::kovra::Renderer>& from, const tavrin::kovra::Dimensions& size) {
            EXPECT_EQ(from, renderer);
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(name + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
        };
    };
    renderer->SetVideoDisplayDimensionsChangedCallback(record("first"));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    auto& observer = *observers_.front();
    observer.OnVideoDisplayDimensionsChanged({640, 360});
    observer.OnVideoDisplayDimensionsChanged({640, 360});
    observer.OnVideoDisplayDimensionsChanged({640, 480});
    // Has to finish before the callback is replaced. Otherwise changes still queued could reach
    // the second callback and carry the wrong tag.
    Drain();
    renderer->SetVideoDisplayDimensionsChangedCallback(record("second"));
    Drain();
    // A null callback turns the notifications off but not the bookkeeping: the next change is
    // still stored.
    renderer->SetVideoDisplayDimensionsChangedCallback(nullptr);
    observer.OnVideoDisplayDimensionsChanged({1280, 720});
    Drain();
    EXPECT_EQ(seen, (std::vector<std::string>{"first 640x360", "first 640x480", "second 640x480"}));
    EXPECT_EQ(renderer->GetVideoDisplayDimensions().width, 1280u);
    EXPECT_EQ(renderer->GetVideoDisplayDimensions().height, 720u);
}

TEST_F(RendererTest, TheLastFrameIsRequestedOfTheFirstVideoObserverAndAnsweredAsANativeFrame) {
    tavrin::test::CapturingLogSink log;
    const auto renderer = Create(Stream(0, 2), NullDevices(false, true));
    std::vector<void*> frames;
    renderer->SetLastVideoFrameRenderedReceivedCallback(
        [&frames](const std::shared_ptr<tavrin::kovra::Renderer>&, void* frame) { frames.push_back(frame); });
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    // With two video tracks, only the observer at index 0 gets the request. The second observer's
    // count stays 0.
    renderer->RequestLastVideoFrameRendered();
    EXPECT_EQ(observers_[0]->lastFrameRequests, 1);
    EXPECT_EQ(observers_[1]->lastFrameRequests, 0);

    // A null payload means that there was no frame to deliver. It results in a warning and no call
    // of the callback, as the frame list checked further down holds a single entry.
    observers_[0]->OnLastFrameCapturedOrRendered(nullptr);
    EXPECT_TRUE(Logged(log, "]: Last video frame rendered callback triggered before any frame was rendered",
                       logging::LogLevel::Warn));
    observers_[0]->OnLastFrameCapturedOrRendered(pipeline::test::MakeVideo(77));
    Drain();
    // The value is the handle the fixture's conversion hands out and not something taken from
    // payload 77. It is compared as an address and never read through.
    EXPECT_EQ(frames, std::vector<void*>{reinterpret_cast<void*>(0x4000)});
    // Makes the conversion fail for the next payload. That frame is dropped with a warning, so the
    // application is not called with a null or stale frame.
    framesConvert_ = false;
    observers_[0]->OnLastFrameCapturedOrRendered(pipeline::test::MakeVideo(78));
    Drain();
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_TRUE(Logged(log, "Unable to convert video payload [", logging::LogLevel::Warn));
}

// An override lasts as long as the handle returned for it, so the variables must be kept. Both are
// alive at the start, and the pipelines see 400 only.
TEST_F(RendererTest, AnOverrideMadeBeforeTheStartReachesThePipelinesAndTheNewestWins) {
    const auto renderer = Create(Stream(1, 0));
    auto older = renderer->OverridePlayoutDelay(Milliseconds(250));
    auto newer = renderer->OverridePlayoutDelay(Milliseconds(400));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    EXPECT_EQ(pipelines_->OverridesSeen(), std::vector<int64_t>{400});
    // Releasing both handles adds a single entry, -1, which is how the fake records that no
    // override applies. 250 never appears: the older override is not brought back when the newer
    // one ends.
    newer.reset();
    older.reset();
    EXPECT_EQ(pipelines_->OverridesSeen(), (std::vector<int64_t>{400, -1}));
    // The renderer is running, so 90 reaches the current pipelines at once. The handle stays alive
    // through the stop, and the new pipelines receive 90 again, which explains the repeated last
    // entry.
    auto again = renderer->OverridePlayoutDelay(Milliseconds(90));
    renderer->Stop();
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    EXPECT_EQ(pipelines_->OverridesSeen(), (std::vector<int64_t>{400, -1, 90, 90}))
        << "an override kept through a stop reaches the new pipelines";
}

// The property can be obtained and subscribed to before the start and has no value until the
// pipelines report. Following the numbers: 120 goes to the early subscriber and, on subscribing,
// to the late one; the stop sends 0 to both; 130 comes after the stop and reaches neither.
TEST_F(RendererTest, ThePlayoutDelayPropertyRelaysThePipelinesDelayAndAStopReportsZero) {
    const auto renderer = Create(Stream(1, 0));
    const auto property = renderer->GetObservablePlayoutDelay();
    EXPECT_FALSE(property->HasValue());
    {
        // Asking a property of this kind for its value raises a debug assertion as well as a
        // failure. The guard declares it expected, and its scope is kept small so that assertions
        // elsewhere in the test still count.
        const tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_NE(tavrin::test::FailureOf([&] {
                      property->GetValue();
                  }).find("ColdObservableProperty does not support synchronous GetValue()"),
                  std::string::npos);
    }
    std::vector<int64_t> early;
    auto earlySubscription =
        property->Subscribe([&early](const tavrin::common::ObservableChange<Milliseconds>& change) {
            early.push_back(change.value.count());
        });
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    EXPECT_TRUE(early.empty()) << "nothing before the pipelines report";
    pipelines_->effectiveDelay->OnNext(Milliseconds(120));
    std::vector<int64_t> late;
    auto lateSubscription = property->Subscribe([&late](const tavrin::common::ObservableChange<Milliseconds>& change) {
        late.push_back(change.value.count());
    });
    renderer->Stop();
    pipelines_->effectiveDelay->OnNext(Milliseconds(130));
    EXPECT_EQ(early, (std::vector<int64_t>{120, 0}));
    EXPECT_EQ(late, (std::vector<int64_t>{120, 0})) << "a late subscriber receives the last delay at once";
}

// The latency subscription exists from creation and not from the start, since 42 is taken up while
// the renderer has never run. A stop ends it but leaves the last value in place, so the later 50
// is ignored and 42 stays.
TEST_F(RendererTest, TheLatencyIsKeptThroughStopsAndStarts) {
    const auto renderer = Create(Stream(1, 1), NullDevices(false, true));
    EXPECT_EQ(renderer->GetStats().lag, Milliseconds(0));
    latency_->Report(Milliseconds(42));
    EXPECT_EQ(renderer->GetStats().lag, Milliseconds(42));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    ASSERT_EQ(pipelines_->calls.size(), 1u);
    EXPECT_TRUE(pipelines_->calls[0].videoMonitorIsTheRenderers);
    EXPECT_FALSE(pipelines_->calls[0].audioMonitorIsTheRenderers) << "with video, audio gets a null monitor";
    renderer->Stop();
    latency_->Report(Milliseconds(50));
    EXPECT_EQ(renderer->GetStats().lag, Milliseconds(42)) << "the stop ended the latency subscription";
}

TEST_F(RendererTest, SeekingGoesToTheTimeShiftManagerOrGivesANullTimeShift) {
    const auto renderer = Create(Stream(1, 1));
    EXPECT_FALSE(renderer->IsSeekable());
    {
        // Seeking without a manager raises a debug assertion, yet callers still get a non-null
        // time shift, so they need no null check of their own.
        const tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_NE(renderer->Seek(Milliseconds(5), tavrin::kovra::SeekOrigin::End), nullptr);
        EXPECT_NE(renderer->Seek(tavrin::kovra::Renderer::TimePoint(std::chrono::microseconds(9))), nullptr);
        EXPECT_GE(expected.CountContaining("] does not support seeking"), 1u);
    }

    // Serves as an identity marker: the seeks below must return this same object, which shows that
    // the renderer passes on the manager's answer and does not wrap or replace it.
    const auto timeShift = std::make_shared<api::kovra::NullTimeShift>(
        disposables_, std::make_shared<const api::common::ObservablePropertyFactory>(observables_));
    const auto manager = std::make_shared<FakeTimeShiftManager>(timeShift);
    const auto seekable =
        Create(Stream(1, 1), NullDevices(false, true), std::shared_ptr<api::kovra::TimeShiftManager>(manager));
    EXPECT_TRUE(seekable->IsSeekable());
    EXPECT_EQ(seekable->Seek(Milliseconds(5), tavrin::kovra::SeekOrigin::End), timeShift);
    EXPECT_EQ(seekable->Seek(tavrin::kovra::Renderer::TimePoint(std::chrono::microseconds(9))), timeShift);
    EXPECT_EQ(manager->seeks, (std::vector<std::string>{"offset 5 origin 2 video 1 audio 1", "at 9 video 1 audio 1"}));
    ASSERT_EQ(seekable->Start(), RendererStartStatus::Ok);
    // Starting hands the manager an audio and a video device, one per kind of track in the stream.
    // Stopping the renderer then ends the manager's time shifts with one call.
    EXPECT_EQ(manager->renderers, std::vector<std::string>{"audio/video"});
    seekable->Stop();
    EXPECT_EQ(manager->stopAlls, 1);
}

// Records what reaches it and on which thread.
class RecordingRenderDevice : public media::IRenderDevice {
public:
    // Called from a filter's thread while the test thread waits in WaitFor(). Both vectors grow
    // under one lock and so always have the same length, with entry n of each describing the same
    // payload.
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        rendered_.push_back(payload->GetSequenceNumber());
        threads_.push_back(std::this_thread::get_id());
        changed_.notify_all();
    }
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // The sequence numbers rendered once `count` have arrived (or what arrived in 5 s).
    std::vector<uint64_t> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return rendered_.size() >= count; });
        return rendered_;
    }
    std::vector<std::thread::id> Threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<uint64_t> rendered_;
    std::vector<std::thread::id> threads_;
};

// With a time-shift manager, replays enter a dedicated-thread filter in front of the device and live media
// passes the switcher's main-stream filter first, so a replay that plays silences the live stream.
TEST_F(RendererTest, ATimeShiftManagerPutsAThreadAndItsSwitcherInFrontOfEachDevice) {
    const auto device = std::make_shared<RecordingRenderDevice>();
    audioDevice_ = device;
    // No time shift is supplied because nothing here seeks; the fake is needed only to capture the
    // devices and the switcher it is given.
    const auto manager = std::make_shared<FakeTimeShiftManager>(nullptr);
    const auto renderer = Create(Stream(1, 0), boost::none, std::shared_ptr<api::kovra::TimeShiftManager>(manager));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    ASSERT_EQ(pipelines_->calls.size(), 1u);
    // The two entrances to the same device: live is what the render pipelines received, and replay
    // is what the manager received. Comparing pointers shows that they are different filters, and
    // rendering through both shows that they end in the same device.
    const auto live = pipelines_->calls.back().audioDevice;
    const auto replay = manager->audioDevice;
    ASSERT_TRUE(live && replay);
    EXPECT_NE(replay, device) << "replays render through the dedicated-thread filter";
    EXPECT_NE(live, replay) << "live media passes the switcher first";
    EXPECT_EQ(manager->videoDevice, nullptr) << "no video track, no video device";

    live->Render(pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 1));
    replay->Render(pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 2));
    EXPECT_EQ(device->WaitFor(2), (std::vector<uint64_t>{1, 2}));
    for (const auto& thread : device->Threads()) {
        EXPECT_NE(thread, std::this_thread::get_id()) << "the device is fed from the filter's own thread";
    }

    // A replay takes the switcher: live payloads are dropped, replayed ones still arrive.
    const auto insertion = manager->audioSwitcher->AddInsertionStreamFilter();
    // Payload 3 passes through the insertion filter and on to the replay entrance, and from then
    // on the switcher favours the replay. Live payload 4 is dropped at the switcher, while 5 goes
    // in behind it and arrives, leaving 1, 2, 3, 5.
    insertion->ApplyFilter(
        pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 3, 9),
        [&replay](const std::shared_ptr<pipeline::Payload>& payload) { replay->Render(payload); });
    live->Render(pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 4));
    replay->Render(pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 5));
    // Payload 4 was sent before 5, so had it got through, it would be among the first four entries
    // and the comparison would fail. Waiting for four is therefore enough, with no extra delay to
    // prove an absence.
    EXPECT_EQ(device->WaitFor(4), (std::vector<uint64_t>{1, 2, 3, 5}));
    renderer->Stop();

    // Without a manager the pipelines feed the device itself.
    const auto plain = Create(Stream(1, 0));
    ASSERT_EQ(plain->Start(), RendererStartStatus::Ok);
    EXPECT_EQ(pipelines_->calls.back().audioDevice, device);
}

TEST_F(RendererTest, ASuspendedStartNeedsATimeShiftManagerAndBuildsNoPipelines) {
    tavrin::test::CapturingLogSink log;
    const auto live = Create(Stream(1, 1));
    // A suspended start without a manager fails before the renderer counts as started. This
    // differs from a failed Start(), after which the next start would be refused with Conflict
    // until a stop.
    EXPECT_EQ(live->StartSuspended(), RendererStartStatus::Failed);
    // The stream has a video track, so an address is passed to keep the missing surface from
    // deciding the result.
    EXPECT_EQ(live->Start(reinterpret_cast<const void*>(0x10)), RendererStartStatus::Ok) << "no flag was changed";

    const auto manager = std::make_shared<FakeTimeShiftManager>(nullptr);
    const auto replay = Create(Stream(1, 1), boost::none, std::shared_ptr<api::kovra::TimeShiftManager>(manager));
    const size_t pipelinesBefore = pipelines_->calls.size();
    EXPECT_EQ(replay->StartSuspended(), RendererStartStatus::Ok);
    EXPECT_EQ(manager->renderers, std::vector<std::string>{"audio/-"})
        << "video is skipped without surface or callback";
    // Only the devices are prepared and given to the manager. Live media does not flow, but the
    // renderer does count as started, as the Conflict on the next call shows.
    EXPECT_EQ(pipelines_->calls.size(), pipelinesBefore);
    EXPECT_EQ(replay->StartSuspended(), RendererStartStatus::Conflict);
    EXPECT_TRUE(Logged(log, "] setup failed [Conflict]", logging::LogLevel::Warn));

    // Without tracks a suspended start returns Conflict even on a renderer that never ran, where
    // an ordinary Start() returns Failed.
    const auto noMedia = Create(Stream(0, 0), boost::none, std::shared_ptr<api::kovra::TimeShiftManager>(manager));
    EXPECT_EQ(noMedia->StartSuspended(), RendererStartStatus::Conflict);
}

// The state is probed through Start(): Conflict means still running, Ok means stopped. With
// permission the background event changes nothing; without it the renderer stops and removes its
// listeners, and the return to the foreground does not restart it.
TEST_F(RendererTest, EnteringTheBackgroundStopsUnlessAudioMayPlayThere) {
    const auto renderer = Create(Stream(1, 0));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    permissions_->canPlayAudioInBackground = true;
    applicationStatus_->EnterBackground();
    // The reaction to the status change runs on the dispatcher, so without this wait the probe
    // could come too early and pass for the wrong reason.
    Drain();
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Conflict) << "still started";
    permissions_->canPlayAudioInBackground = false;
    applicationStatus_->EnterBackground();
    Drain();
    applicationStatus_->EnterForeground();
    Drain();
    EXPECT_EQ(applicationStatus_->Listeners(), 0u);
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Ok)
        << "stopped in the background, started again by the application";
}

// The device receives a relay at the start and not the application's callback itself. The relay
// looks up the current callback on each report, so a callback replaced after the start is the one
// called, and "set at start" never shows up.
TEST_F(RendererTest, TheRenderSurfaceRelayCallsTheCallbackSetWhenTheDeviceReports) {
    auto renderer = Create(Stream(0, 1));
    std::vector<std::string> seen;
    renderer->SetRenderSurfaceReadyCallback([&](const std::shared_ptr<tavrin::kovra::Renderer>& from, const void*) {
        EXPECT_EQ(from, renderer);
        seen.push_back("set at start");
    });
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    ASSERT_TRUE(*surfaceReady_);
    renderer->SetRenderSurfaceReadyCallback([&](const std::shared_ptr<tavrin::kovra::Renderer>&, const void* layer) {
        seen.push_back(layer == reinterpret_cast<const void*>(0x99) ? "replaced" : "wrong layer");
        // An exception from the application must not travel into the device that reports the
        // surface. The relay catches it and logs its text as an error.
        throw std::runtime_error("application fault");
    });
    tavrin::test::CapturingLogSink log;
    (*surfaceReady_)(reinterpret_cast<void*>(0x99));
    EXPECT_TRUE(
        Logged(log, "]: The render surface ready callback failed [application fault]", logging::LogLevel::Error));
    renderer->SetRenderSurfaceReadyCallback(nullptr);
    (*surfaceReady_)(reinterpret_cast<void*>(0x99));
    // The copy stays callable after the renderer is gone. The relay must not own the renderer, or
    // the weak pointer below would not expire while the device still holds it; called afterwards,
    // it does nothing.
    const auto relay = *surfaceReady_;
    const std::weak_ptr<api::kovra::Renderer> weak = renderer;
    renderer.reset();
    EXPECT_TRUE(weak.expired());
    relay(reinterpret_cast<void*>(0x99));
    EXPECT_EQ(seen, (std::vector<std::string>{"replaced"}));
}

// The two directions treat a full queue differently. A change coming from an observer is dropped
// and logged, as the media side must not get an exception, while a setter called by the
// application throws, so the caller learns that the callback was not changed.
TEST_F(RendererTest, AFullDispatcherDropsNotificationsButRefusesTheApplicationsSetters) {
    const auto renderer = Create(Stream(0, 1), NullDevices(false, true));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocked;
    dispatcher_->Dispatch(
        [&blocked, released] {
            blocked.set_value();
            released.wait();
        },
        "block");
    // Waits until the blocking step is running and no longer takes a place in the queue. Filling
    // earlier could leave a free place as soon as that step is picked up, and the queue would not
    // be full after all.
    blocked.get_future().wait();
    // Filled until it refuses: the data-quality notifier may have queued a step of its own meanwhile.
    bool full = false;
    // The bound of 101 attempts ends the loop even if the dispatcher never refuses, in which case
    // the ASSERT below reports it.
    for (int filler = 0; filler <= 100 && !full; ++filler) {
        try {
            dispatcher_->Dispatch([] {}, "filler");
        } catch (const system::TavrinException&) {
            full = true;
        }
    }
    ASSERT_TRUE(full);
    tavrin::test::CapturingLogSink log;
    EXPECT_NO_THROW(observers_.front()->OnVideoDisplayDimensionsChanged({320, 240}));
    EXPECT_TRUE(Logged(log, "]: Dropped [void tavrin::sdk::api::kovra::Renderer::OnVideoDisplayDimensionsChanged",
                       logging::LogLevel::Error));
    EXPECT_THROW(renderer->SetDataQualityChangedCallback(nullptr), system::TavrinException);
    // The dispatcher must be let go before Drain(), since its thread is still held by the blocking
    // step and could not get through the queue.
    release.set_value();
    Drain();
    EXPECT_EQ(renderer->GetVideoDisplayDimensions().width, 0u) << "the dropped change never ran";
}

// The held dispatcher keeps the dimensions step in the queue, and that step owns a reference.
// Resetting the test's pointer therefore does not destroy the renderer; the last reference goes
// when the step has run, so the destructor executes on the dispatcher's thread and must cope with
// that.
TEST_F(RendererTest, ARendererReleasedByItsOwnDispatchedStepIsDestroyedThere) {
    auto renderer = Create(Stream(0, 1), NullDevices(false, true));
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    const std::weak_ptr<api::kovra::Renderer> weak = renderer;
    std::promise<void> go;
    std::shared_future<void> ready = go.get_future().share();
    dispatcher_->Dispatch([ready] { ready.wait(); }, "hold");
    observers_.front()->OnVideoDisplayDimensionsChanged({1, 1});
    renderer.reset();
    EXPECT_FALSE(weak.expired()) << "the queued step holds the renderer";
    go.set_value();
    Drain();
    EXPECT_TRUE(weak.expired());
}

TEST_F(RendererTest, ObserversMadeForTracksThatChangedMeanwhileRefuseTheRenderer) {
    const auto stream = Stream(0, 1);
    // A copy of the fixture's services in which only the observer factory is exchanged. It has to
    // be put in place before Create(), because observers are made while the renderer is being
    // created.
    auto services = std::make_shared<api::kovra::RendererServices>(*services_);
    // Adds a second video track while the observer for the first is being made. The renderer then
    // holds one observer for two tracks, which are the numbers in the expected message.
    services->createPayloadPipelineObserver = [stream] {
        stream->AddTrack(
            std::make_shared<FakeWebrtcTrack>(protocol::sdp::SdpMediaValueType::kVideo, boost::uuids::uuid{{0x55}}));
        return std::make_shared<FakePayloadPipelineObserver>();
    };
    services_ = services;
    const std::string failure = tavrin::test::FailureOf([&] { Create(stream); });
    EXPECT_NE(failure.find("Sdk/src/Api/Kovra/Renderer.cpp:"), std::string::npos) << failure;
    EXPECT_NE(failure.find("Number of video payload pipeline observers [1] has to match number of video tracks [2]"),
              std::string::npos)
        << failure;
}

TEST_F(RendererTest, FrameReadyCallbacksReachTheTracksObserverOnTheDispatcher) {
    const auto stream = Stream(1, 1);
    const auto renderer = Create(stream, NullDevices(false, true));
    int frames = 0;
    const auto track =
        std::make_shared<api::kovra::MediaStreamTrack>(stream->GetVideoTracks()[0], disposables_, nullptr);
    renderer->SetFrameReadyCallback(track, [&frames](const tavrin::kovra::FrameNotification&) { ++frames; });
    // The callback is attached to the observer on the dispatcher, so a frame reported before this
    // wait could pass unnoticed.
    Drain();
    const CountingNativeFrameNotification notification(1);
    observers_[0]->OnNativeFrameNotification(notification);
    // Both observers report a frame, one belonging to the audio track and one to the video track.
    // The callback was set for the video track, so the count is 1 and not 2.
    observers_[1]->OnNativeFrameNotification(notification);
    EXPECT_EQ(frames, 1) << "only the video track's observer";
}

TEST_F(RendererTest, PrintsItsAddressAndCachedMuteState) {
    const auto renderer = Create(Stream(1, 0));
    std::ostringstream expected;
    // The pointer is cast to const void* to get the same address format as the printed text. The
    // mute flag is the cached one, which is why MuteAudio() changes it here without a start.
    expected << "Renderer[This=" << static_cast<const void*>(renderer.get()) << ",CachedAudioMuted=0]";
    EXPECT_EQ(Printed(*renderer), expected.str());
    renderer->MuteAudio();
    EXPECT_NE(Printed(*renderer).find(",CachedAudioMuted=1]"), std::string::npos);
}

// Starts and stops from several threads: each call either works or is refused, and none waits forever.
TEST_F(RendererTest, StartsAndStopsFromSeveralThreadsNeverHang) {
    const auto renderer = Create(Stream(1, 0));
    std::vector<std::thread> threads;
    std::atomic<int> oks{0};
    // Four threads make 50 calls each. The parity of round plus thread number lets even and odd
    // threads take opposite roles in a round and swap them in the next, giving 100 starts and 100
    // stops in changing order. A call that waited forever would show up as a join that does not
    // return.
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < 50; ++round) {
                if ((round + thread) % 2 == 0) {
                    const auto status = renderer->Start();
                    EXPECT_TRUE(status == RendererStartStatus::Ok || status == RendererStartStatus::Conflict);
                    oks += status == RendererStartStatus::Ok ? 1 : 0;
                } else {
                    renderer->Stop();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Which call came last depends on scheduling, so the renderer is brought to a known state
    // before the final start is expected to return Ok.
    renderer->Stop();
    EXPECT_GE(oks.load(), 1);
    EXPECT_EQ(renderer->Start(), RendererStartStatus::Ok);
}

TEST_F(RendererTest, TheFactoryGivesEachRendererADispatcherOfItsOwnNamedAfterItsStream) {
    const api::kovra::RendererFactory factory(services_, dataQualityFactory_, observerManagerFactory_, logger_);
    const auto stream = Stream(0, 1);
    std::vector<std::string> threads;
    std::vector<std::thread::id> ids;
    std::mutex mutex;
    // Keeps both renderers, and with them their dispatcher threads, alive to the end. The id of a
    // finished thread may be used again, which would make the comparison of the two ids
    // unreliable.
    std::vector<std::shared_ptr<tavrin::kovra::Renderer>> renderers;
    for (int made = 0; made < 2; ++made) {
        renderers.push_back(
            factory.Create(nullptr, stream, telemetry_, nullptr, latency_, NullDevices(false, true), boost::none));
        ASSERT_EQ(renderers.back()->Start(), RendererStartStatus::Ok);
        std::promise<void> called;
        renderers.back()->SetVideoDisplayDimensionsChangedCallback(
            [&](const std::shared_ptr<tavrin::kovra::Renderer>&, const tavrin::kovra::Dimensions&) {
                std::lock_guard<std::mutex> lock(mutex);
                threads.push_back(threading::Thread::GetThreadNameWithId(std::this_thread::get_id()));
                ids.push_back(std::this_thread::get_id());
                called.set_value();
            });
        // The newest observer belongs to the renderer just created. One report is made for each
        // renderer, as the promise of this round can be fulfilled only once.
        observers_.back()->OnVideoDisplayDimensionsChanged({2, 2});
        ASSERT_EQ(called.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
    ASSERT_EQ(threads.size(), 2u);
    // The stream's label is part of the name, so both threads carry the same one and only their
    // ids tell them apart.
    EXPECT_EQ(threads[0], "Renderer 11000000-0000-0000-0000-000000000000-consumer");
    EXPECT_EQ(threads[1], threads[0]);
    EXPECT_NE(ids[0], ids[1]) << "two renderers of one stream, two threads of one name";
}

// The factory's renderer is the only owner of its dispatcher: released by its own step, it ends that
// dispatcher on the dispatcher's thread without waiting for itself.
TEST_F(RendererTest, AFactoryRendererReleasedOnItsOwnDispatcherEndsThere) {
    const api::kovra::RendererFactory factory(services_, dataQualityFactory_, observerManagerFactory_, logger_);
    auto renderer =
        factory.Create(nullptr, Stream(0, 1), telemetry_, nullptr, latency_, NullDevices(false, true), boost::none);
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    std::promise<void> inside;
    std::promise<void> proceed;
    std::shared_future<void> proceeding = proceed.get_future().share();
    // Holds the renderer's own dispatcher inside a step until the test has given up its pointer,
    // so that the last reference is sure to be released on that thread.
    renderer->SetVideoDisplayDimensionsChangedCallback(
        [&inside, proceeding](const std::shared_ptr<tavrin::kovra::Renderer>&, const tavrin::kovra::Dimensions&) {
            inside.set_value();
            proceeding.wait();
        });
    observers_.back()->OnVideoDisplayDimensionsChanged({3, 3});
    ASSERT_EQ(inside.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::weak_ptr<tavrin::kovra::Renderer> weak = renderer;
    renderer.reset();
    proceed.set_value();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This dispatcher belongs to the renderer and not to the fixture, so Drain() cannot wait for
    // it. The weak pointer is polled instead, for at most ten seconds.
    while (!weak.expired() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(weak.expired());
}

// Over the SDK context the renderer uses its media object factory's null devices, and counts one start on the
// context for its whole life.
TEST_F(RendererTest, ARendererOverTheSdkContextCountsOneStartForItsLife) {
    const auto context =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    // The context may already have been started by others, so the test compares with this value
    // and not with zero.
    const uint64_t startsBefore = context->GetStartCount();
    const auto services = api::kovra::RendererServices::FromSdkContext(
        context, pipelines_, [] { return std::make_shared<FakePayloadPipelineObserver>(); },
        [](const std::shared_ptr<media::IPayloadPipelineObserver>& observer) { return observer; });
    auto renderer = api::kovra::Renderer::CreateRenderer(
        boost::none, context->GetRenderDeviceUtilities(), dataQualityFactory_, observerManagerFactory_, dispatcher_,
        nullptr, Stream(1, 1), telemetry_, nullptr, latency_, NullDevices(true, true), services, logger_);
    // The count goes up on creation, before Start() is called, and is back at the old value after
    // the renderer has been released.
    EXPECT_EQ(context->GetStartCount(), startsBefore + 1);
    ASSERT_EQ(renderer->Start(), RendererStartStatus::Ok);
    ASSERT_EQ(pipelines_->calls.size(), 1u);
    EXPECT_TRUE(pipelines_->calls[0].hasAudioDevice);
    EXPECT_TRUE(pipelines_->calls[0].hasVideoDevice);
    EXPECT_EQ(pipelines_->calls[0].decodeMode, media::RenderPipelineDecodeMode::kNoDefragmentizationNoDecode)
        << "both null devices decode nothing";
    renderer->Stop();
    renderer.reset();
    EXPECT_EQ(context->GetStartCount(), startsBefore);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
