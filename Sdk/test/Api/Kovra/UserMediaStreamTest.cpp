/*
 * Drives a UserMediaStream obtained through a UserMedia request and checks what reaches the camera
 * and microphone controls, the log and the application's callbacks. Capture builds a UserMedia on
 * the fixture's current publisher and makes the request, so a test swaps the publisher or its
 * video control first. After that a test calls the stream from the application's side, or plays
 * the capture side by calling the observers the publisher recorded for the video and audio tracks.
 * The controls record calls as text in order, and setup calls are recorded too, so checks skip a
 * known or measured number of them. The log is shared by the whole test, which matters wherever a
 * loop captures several streams.
 */
#include "FakeRenderer.h"
#include "UserMediaFixture.h"

#include "Api/Kovra/NullRendererFactory.h"
#include "Api/Kovra/RendererWithMediaStreamReference.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Api/Kovra/DeviceCapabilityConstraintHelper.h"
#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Media/INativeFrameNotification.h"
#include "Sdk/Media/MediaStatus.h"

#include "Common/System/TavrinException.h"
#include "Media/ILatencyMonitor.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using pipeline::control::ControlPayloadInfo;
using pipeline::control::ControlPayloadType;
using tavrin::common::RequestStatus;
using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::DeviceCapabilityConstraints;
using tavrin::kovra::DeviceConstraint;
using tavrin::kovra::UserMediaOptions;
using Strings = std::vector<std::string>;

// Both media are enabled and unconstrained by default. The arguments run audio before video, in
// the constraints and in the flags alike, so Options({}, {}, false) turns off audio and leaves
// video on.
UserMediaOptions Options(DeviceCapabilityConstraints audio = {}, DeviceCapabilityConstraints video = {},
                         bool audioEnabled = true, bool videoEnabled = true) {
    UserMediaOptions options;
    options.audio.enabled = audioEnabled;
    options.audio.capabilityConstraints = std::move(audio);
    options.video.enabled = videoEnabled;
    options.video.capabilityConstraints = std::move(video);
    return options;
}

// Makes a map with a single entry, whose list holds a single exact constraint. Rows that need
// several capabilities merge such maps with Joined.
template <typename T>
DeviceCapabilityConstraints Exact(DeviceCapability capability, const T& value) {
    return {{capability, {DeviceConstraint(ConstraintType::Exact, value)}}};
}

// Works on its own copy of left, so the shared constants in the tests stay as they are. insert
// does not overwrite a key that is already there; the callers join different capabilities, so no
// value is lost.
DeviceCapabilityConstraints Joined(DeviceCapabilityConstraints left, const DeviceCapabilityConstraints& right) {
    left.insert(right.begin(), right.end());
    return left;
}

// How the capture side prints the set that one constraint makes.
template <typename T>
std::string SetText(DeviceCapability capability, const T& value) {
    std::ostringstream text;
    // The map from Exact is a temporary that lives until the end of this full expression. Reading
    // its first entry and printing the result therefore have to stay in one statement.
    text << DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(Exact(capability, value).begin()->second);
    return text.str();
}

// The text for a capability that carries no constraint. A request for a width alone, for instance,
// reaches the camera as the width's set followed by this one for the height.
std::string EmptySetText() {
    std::ostringstream text;
    text << DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet({});
    return text.str();
}

// HasCurrentOptions sends both the stream and the expected options through here, so the two sides
// of its search are formatted alike, flags included.
template <typename T>
std::string Text(const T& value) {
    std::ostringstream text;
    text << std::boolalpha << value;
    return text.str();
}

// Returns the calls after the first count ones: with five recorded and a count of three, the last
// two. The count is capped at the size, so a count that is too large gives an empty list and not
// an iterator past the end. Both iterators come from one local copy.
Strings CallsSince(const sdk::test::SourceControlRecord& control, size_t count) {
    const auto calls = control.Calls();
    return Strings(calls.begin() + static_cast<std::ptrdiff_t>(std::min(count, calls.size())), calls.end());
}

// Adds the step that most tests here begin with, a successful capture, and a way to read which
// options a stream regards as current.
class UserMediaStreamTest : public UserMediaFixture {
public:
    // Uses whatever publisher_ holds at this moment, so controls have to be replaced before the
    // call. A failed request is reported with EXPECT because ASSERT cannot be used in a function
    // that returns a value; a caller that must not go on with a null stream checks the result
    // itself.
    std::shared_ptr<UserMediaStream> Capture(const UserMediaOptions& options) {
        userMedia_ = BuildPublishing();
        std::shared_ptr<UserMediaStream> stream;
        EXPECT_EQ(Request(*userMedia_, options, &stream), RequestStatus::kOk);
        return stream;
    }

    // The current options, as the stream prints them.
    static bool HasCurrentOptions(const UserMediaStream& stream, const UserMediaOptions& options) {
        // The two closing brackets are part of the search: one ends the options, the other the
        // stream's print. They tie the match to the end of the text, so options that merely begin
        // like the expected ones do not pass.
        return Text(static_cast<const system::IPrintable&>(stream)).find("CurrentOptions=[" + Text(options) + "]]") !=
               std::string::npos;
    }

    // Replaced by each Capture. Holding it here keeps the UserMedia alive after Capture returns,
    // for as long as the test works with the stream.
    std::shared_ptr<UserMedia> userMedia_;
};

// Each row captures with one set of options, applies another and compares the status, the device
// calls, the options left in force and the log. Together the rows separate three outcomes: refused
// before anything is accepted, accepted and then undone because a later step failed, and accepted
// for good.
TEST_F(UserMediaStreamTest, ApplyOptionsChecksAcceptsAndPushesChangesOrUndoesThem) {
    const auto userCamera = Exact(DeviceCapability::FacingMode, tavrin::kovra::FacingMode::User);
    const auto environmentCamera = Exact(DeviceCapability::FacingMode, tavrin::kovra::FacingMode::Environment);
    const auto width = Exact(DeviceCapability::Width, 1280.0);
    const auto frameRate = Exact(DeviceCapability::FrameRate, 15.0);
    const auto echoOn = Exact(DeviceCapability::AudioEchoCancelationMode, tavrin::kovra::AudioEchoCancelationMode::On);
    const auto lower = Exact(DeviceCapability::Location, tavrin::kovra::Location::Lower);
    // The microphone call that closes an accepted change, even one that concerns the camera alone.
    // Equal options do not lead to it, and neither does a change that the camera refuses, since
    // the microphone's turn comes after the camera's.
    const std::string applied = "EnsurePendingUpdatesApplied()";
    // The call lists hold only what ApplyOptions adds to the calls made during capture, and their
    // order counts. nextIsCurrent tells which of the two option sets must be in force afterwards.
    struct Case {
        const char* what;
        UserMediaOptions current;
        UserMediaOptions next;
        std::function<void(UserMediaStreamTest&)> arrange;  // before the request
        RequestStatus status;
        Strings cameraCalls;
        Strings microphoneCalls;
        bool nextIsCurrent;
        std::string logged;  // after the stream's print, empty for none
    };
    // The middle of a log line: the stream's print and an opening bracket come before it, the
    // refused options after it.
    const std::string refused = "]: Unable to apply new User Media options [";
    // The rows show who chooses the microphone. Turning the camera to the environment selects
    // (environment-facing, kUpper, kSubcardioid), and dropping a location while the user camera
    // runs selects (user-facing, kUpper, kCardioid), so the camera decides. A new location of
    // Lower gives (undefined, kLower, kUnknown): the audio options decide and the camera's
    // direction is left out. Echo cancellation alone makes no selection.
    const std::vector<Case> cases =
        {
            {"equal options",
             Options({}, userCamera),
             Options({}, userCamera),
             nullptr,
             RequestStatus::kOk,
             {},
             {},
             true,
             ""},
            {"a new video device id",
             Options({}, userCamera),
             Options({}, Joined(userCamera, Exact(DeviceCapability::DeviceId, std::string("AvFoundation#backCamera")))),
             nullptr,
             RequestStatus::kBadRequest,
             {},
             {},
             false,
             "]. Reason: Changing video constraint for capability [device id] is not supported"},
            {"a new video rotation mode",
             Options(),
             Options({}, Exact(DeviceCapability::VideoSourceRotationMode,
                               tavrin::kovra::VideoSourceRotationMode::FollowUiRotation)),
             nullptr,
             RequestStatus::kBadRequest,
             {},
             {},
             false,
             "]. Reason: Changing video constraint for capability [video source rotation mode] is not supported"},
            {"a new audio frame rate",
             Options(),
             Options(frameRate),
             nullptr,
             RequestStatus::kBadRequest,
             {},
             {},
             false,
             "]. Reason: Changing audio constraint for capability [frame rate] is not supported"},
            {"audio enabled that was disabled, with a new frame rate beside it",
             Options({}, {}, false),
             Options({}, frameRate),
             nullptr,
             RequestStatus::kBadRequest,
             {},
             {},
             false,
             "]. Reason: Cannot change enabled state for audio. Consider muting the audio track instead"},
            {"video disabled and audio enabled: the video flag is reported first",
             Options({}, {}, false),
             Options({}, {}, true, false),
             nullptr,
             RequestStatus::kBadRequest,
             {},
             {},
             false,
             "]. Reason: Cannot change enabled state for video. Consider muting the video track instead"},
            {"the camera turned from the user to the environment: the microphone follows",
             Options({}, userCamera),
             Options({}, environmentCamera),
             nullptr,
             RequestStatus::kOk,
             {"SetPreferredFacingMode(environment-facing)"},
             {"SelectDataSourceBasedOnProperties(environment-facing, kUpper, kSubcardioid)", applied},
             true,
             "]: Updated video facing mode from [user-facing] to [environment-facing]"},
            {"the user-facing constraint removed: not recognised, undone",
             Options({}, userCamera),
             Options(),
             nullptr,
             RequestStatus::kFailed,
             {},
             {},
             false,
             "]: Facing mode [undefined] not recognized"},
            {"the camera takes the new facing mode and refuses the resolution: undone, the device keeps the mode",
             Options({}, userCamera),
             Options({}, Joined(environmentCamera, width)),
             [](UserMediaStreamTest& test) {
                 // The facing mode is sent first and succeeds, then the resolution is refused. The
                 // expected camera calls end there: undoing restores the stream's options but
                 // sends no second facing mode to the device, and the microphone is not touched.
                 test.Camera().Answer("SetResolutionConstraints", media::MediaStatus::SettingNotSupported);
             },
             RequestStatus::kFailed,
             {"SetPreferredFacingMode(environment-facing)",
              "SetResolutionConstraints(" + SetText(DeviceCapability::Width, 1280.0) + ", " + EmptySetText() + ")"},
             {},
             false,
             "]: Unable to update video resolution constraint to [" + SetText(DeviceCapability::Width, 1280.0) +
                 "] x [" + EmptySetText() + "]. Status is [SettingNotSupported]"},
            {"flash, frame rate and auto focus in their fixed order",
             Options(),
             Options({},
                     Joined(Joined(Exact(DeviceCapability::FlashMode, tavrin::kovra::FlashMode::AlwaysOff), frameRate),
                            Exact(DeviceCapability::AutoFocusMode, tavrin::kovra::AutoFocusMode::Continuous))),
             nullptr,
             RequestStatus::kOk,
             {"SetPreferredFlashMode(always-off)",
              "SetFrameRateConstraints(" + SetText(DeviceCapability::FrameRate, 15.0) + ")",
              "SetAutoFocusModeConstraints(" +
                  SetText(DeviceCapability::AutoFocusMode, tavrin::kovra::AutoFocusMode::Continuous) + ")"},
             {applied},
             true,
             "]: Updated video frame rate constraint from [" + EmptySetText() + "] to [" +
                 SetText(DeviceCapability::FrameRate, 15.0) + "]"},
            {"echo cancellation alone: no microphone choice",
             Options(),
             Options(echoOn),
             nullptr,
             RequestStatus::kOk,
             {},
             {"SelectAudioEchoCancelationMode(On)", applied},
             true,
             ""},
            {"a new frame rate without a camera control",
             Options(),
             Options({}, frameRate),
             [](UserMediaStreamTest& test) {
                 // With nothing behind the decorator the frame rate cannot be delivered. This is
                 // the one row that ends in kBadRequest after the options were accepted, so it
                 // logs an undo and no reason, unlike the other bad requests.
                 test.publisher_->videoControl_ = std::make_shared<sdk::test::DecoratingSourceControl>(nullptr);
             },
             RequestStatus::kBadRequest,
             {},
             {},
             false,
             "], will undo"},
            {"a microphone location dropped while video runs: the microphone follows the camera",
             Options(lower, userCamera),
             Options({}, userCamera),
             nullptr,
             RequestStatus::kOk,
             {},
             {"SelectDataSourceBasedOnProperties(user-facing, kUpper, kCardioid)", applied},
             true,
             ""},
            {"a new microphone location: the audio options choose",
             Options({}, userCamera),
             Options(lower, userCamera),
             nullptr,
             RequestStatus::kOk,
             {},
             {"SelectDataSourceBasedOnProperties(undefined, kLower, kUnknown)", applied},
             true,
             ""},
            {"pending microphone updates fail: undone",
             Options(),
             Options(echoOn),
             [](UserMediaStreamTest&
                    test) { test.Microphone().Answer("EnsurePendingUpdatesApplied", media::MediaStatus::Failed); },
             RequestStatus::kFailed,
             {},
             {"SelectAudioEchoCancelationMode(On)", applied},
             false,
             "]: Unable to apply audio source updates. Status [Failed]"},
        };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // A new publisher for each row, so that neither recorded calls nor prepared answers carry
        // over from the row before.
        publisher_ = std::make_shared<RecordingMediaSourcePublisher>();
        if (testCase.arrange) {
            // Has to run before Capture, because a row may exchange the video control that the
            // stream is then built on.
            testCase.arrange(*this);
        }
        const auto stream = Capture(testCase.current);
        ASSERT_NE(stream, nullptr);
        // A row may have put in a control that keeps no record, in which case the cast gives null
        // and the camera's calls are not compared.
        auto* camera = dynamic_cast<sdk::test::SourceControlRecord*>(publisher_->videoControl_.get());
        // Capturing already makes calls on the devices, such as setting the flash mode and
        // starting. These counts mark where the calls of ApplyOptions begin.
        const size_t cameraBefore = camera != nullptr ? camera->Calls().size() : 0;
        const size_t microphoneBefore = Microphone().Calls().size();
        // Unlike the publisher, the log is not renewed for each row. Without this mark a line from
        // an earlier row could satisfy a later one, or break a check that a line is absent.
        const size_t linesBefore = log_.Lines().size();

        EXPECT_EQ(stream->ApplyOptions(testCase.next), testCase.status);
        if (camera != nullptr) {
            EXPECT_EQ(CallsSince(*camera, cameraBefore), testCase.cameraCalls);
        }
        EXPECT_EQ(CallsSince(Microphone(), microphoneBefore), testCase.microphoneCalls);
        // Checked for every outcome: after a refusal or an undo the stream must print the options
        // it had before the call, not a mixture of the two sets.
        EXPECT_TRUE(HasCurrentOptions(*stream, testCase.nextIsCurrent ? testCase.next : testCase.current));

        const auto lines = log_.Lines();
        // Looks for a piece of text within the lines written since linesBefore, so the rest of a
        // line does not matter.
        const auto logged = [&](const std::string& text) {
            for (size_t index = linesBefore; index < lines.size(); ++index) {
                if (lines[index].message.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        // Printed after the call, yet it matches a line written during it when the request was
        // refused at once, because the current options did not change in between. It supplies the
        // opening bracket that the start of refused closes.
        const std::string prefix = "[" + Text(static_cast<const system::IPrintable&>(*stream));
        // Written while the refused options were still current, so without the print of the stream now.
        const std::string undoLine = refused + Text(testCase.next) + "], will undo";
        // The status alone does not decide this: the row without a camera control also returns
        // kBadRequest, but only after its options had been accepted. Its expected text marks it as
        // an undo.
        const bool refusedAtOnce = testCase.status == RequestStatus::kBadRequest && testCase.logged != "], will undo";
        if (refusedAtOnce) {
            // The options and the reason in one line; nothing was accepted, so nothing is undone.
            EXPECT_TRUE(logged(prefix + refused + Text(testCase.next) + testCase.logged));
        } else if (!testCase.logged.empty()) {
            EXPECT_TRUE(logged(testCase.logged));
        }
        // Checks both directions. A kFailed row gives true here and must have logged the undo; an
        // accepted row and one refused at once give false and must not have.
        EXPECT_EQ(logged(undoLine), !testCase.nextIsCurrent && !refusedAtOnce);
        if (testCase.status == RequestStatus::kOk) {
            // An accepted change must leave no refusal of any kind, whether with a reason or with
            // an undo.
            EXPECT_FALSE(logged(refused));
        }
    }
}

// A camera whose frame-rate setting waits until it is let go, then refuses.
class GatedCamera final : public media::video::IVideoSourceControl, public sdk::test::SourceControlRecord {
public:
    // The overrides of this camera record their name without arguments, so the expected calls read
    // like "SetFrameRateConstraints()", with empty brackets.
    media::MediaStatus Start() override { return Record("Start"); }
    media::MediaStatus Stop() override { return Record("Stop"); }
    std::shared_ptr<media::IMediaSourceControl> Unwrap() override { return nullptr; }
    media::MediaStatus SetPreferredFacingMode(const boost::optional<pipeline::SourceDeviceFacingMode>&) override {
        return Record("SetPreferredFacingMode");
    }
    media::MediaStatus SetPreferredFlashMode(media::SourceDeviceFlashMode) override {
        return Record("SetPreferredFlashMode");
    }
    media::MediaStatus SetResolutionConstraints(const media::SourceDeviceConstraintSet&,
                                                const media::SourceDeviceConstraintSet&) override {
        return Record("SetResolutionConstraints");
    }
    // Only the first call waits and refuses.
    media::MediaStatus SetFrameRateConstraints(const media::SourceDeviceConstraintSet&) override {
        // Recorded before the wait, so the call keeps its place in the order even though it
        // returns much later.
        Record("SetFrameRateConstraints");
        // exchange returns the value from before: false for the first call, which goes on to wait,
        // and true for later ones, which leave here. They must not go further, because a promise
        // accepts a value only once and hands out its future only once.
        if (gated_.exchange(true)) {
            return media::MediaStatus::OK;
        }
        entered.set_value();
        release.get_future().wait();
        return media::MediaStatus::SettingNotSupported;
    }
    media::MediaStatus SetAutoFocusModeConstraints(const media::SourceDeviceConstraintSet&) override {
        return Record("SetAutoFocusModeConstraints");
    }

    // Set by the camera once the first frame-rate call is inside, and awaited by the test.
    std::promise<void> entered;
    // The opposite direction: set by the test, awaited inside the camera. The promise keeps its
    // value, so it does not matter which side gets there first.
    std::promise<void> release;

private:
    std::atomic<bool> gated_{false};
};

// The first call is held inside the camera and then refused, while a second call with other
// options is started. If the two overlapped, the first one's undo could put back the options from
// before both and lose what the second had set.
TEST_F(UserMediaStreamTest, ConcurrentApplyOptionsRunOneAfterTheOtherSoAnUndoNeverDropsAnotherCallsOptions) {
    const auto camera = std::make_shared<GatedCamera>();
    publisher_->videoControl_ = camera;
    const auto stream = Capture(Options());
    // The two requests constrain different capabilities, so the recorded calls show which request
    // each came from.
    const auto refusedByTheCamera = Options({}, Exact(DeviceCapability::FrameRate, 15.0));
    const auto accepted = Options({}, Exact(DeviceCapability::Width, 640.0));

    // The async policy is needed for a thread of its own. A deferred task would not start before
    // get, and the wait for entered below would never end.
    auto first = std::async(std::launch::async, [&] { return stream->ApplyOptions(refusedByTheCamera); });
    // Ensures that the first call is the one inside the camera before the second is started, which
    // fixes their order.
    camera->entered.get_future().wait();
    auto second = std::async(std::launch::async, [&] { return stream->ApplyOptions(accepted); });
    // The second call is under way while the first waits in the camera.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Has to come before first.get(), since the first call cannot return until the camera is let
    // go.
    camera->release.set_value();

    EXPECT_EQ(first.get(), RequestStatus::kFailed);
    EXPECT_EQ(second.get(), RequestStatus::kOk);
    // Each call was checked against the options before it: the second changed only the width.
    EXPECT_TRUE(HasCurrentOptions(*stream, accepted));
    // The first two calls, the flash mode and the start, belong to the capture. Then comes one
    // call for each request. A second frame-rate call would mean that the later request had been
    // compared with the refused 15 frames, or that the undo had reached the device.
    EXPECT_EQ(CallsSince(*camera, 2), (Strings{"SetFrameRateConstraints()", "SetResolutionConstraints()"}));
}

// Video ends first and audio second in each row. The stream may stop only after the second end,
// once, and with a reason drawn from both.
TEST_F(UserMediaStreamTest, TheLastTrackToEndStopsTheStreamOnceWithTheFirstReasonAnEndCarried) {
    struct Case {
        const char* what;
        ControlPayloadInfo firstEnd;
        ControlPayloadInfo secondEnd;
        std::string reason;
    };
    // Takes a plain character pointer so that a row can also pass a null text.
    const auto end = [](const char* text) { return ControlPayloadInfo(ControlPayloadType::kEndOfStream, text); };
    // "End of File", "Failed" and "Timeout" are translated to pipe reasons, and other text passes
    // unchanged. "Ok", a missing value, a number and a null text carry no reason. So "Ok" then
    // "Timeout" gives pipe-read-timeout, as the first end left the reason open, while "Failed"
    // then "End of File" keeps pipe-read-error. If neither end carries one, media-stream-ended is
    // used. Lower-case "ok" is not the known word and counts as a text of its own.
    const std::vector<Case> cases = {
        {"end of file, then failed", end("End of File"), end("Failed"), "pipe-ended"},
        {"failed, then end of file", end("Failed"), end("End of File"), "pipe-read-error"},
        {"ok, then a time-out", end("Ok"), end("Timeout"), "pipe-read-timeout"},
        {"ok, then a value that is no text", end("Ok"),
         ControlPayloadInfo(ControlPayloadType::kEndOfStream, uint64_t{7}), "media-stream-ended"},
        {"no value, then a null text", ControlPayloadInfo(ControlPayloadType::kEndOfStream),
         end(static_cast<const char*>(nullptr)), "media-stream-ended"},
        {"a text of its own comes through unchanged", end("camera unplugged"), end("Failed"), "camera unplugged"},
        {"the comparison is exact", end("ok"), end("Timeout"), "ok"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        publisher_ = std::make_shared<RecordingMediaSourcePublisher>();
        const auto stream = Capture(Options());
        Strings reasons;
        // Registered before the first end is reported, so a stop that came too early would be seen
        // as well.
        const auto registration = InnerStream(*stream)->RegisterOnStoppedHandler(
            [&reasons](const std::shared_ptr<MediaStream>&, const std::string& reason) {
                reasons.push_back(reason);
                return true;
            });
        const auto& video = publisher_->Of(pipeline::MediaType::kVideo);
        const auto& audio = publisher_->Of(pipeline::MediaType::kAudio);

        video.observer->OnEndOfStreamReceivedForTrack(video.track, testCase.firstEnd);
        // One of the two tracks is still running, so the stream must not have stopped yet.
        EXPECT_TRUE(reasons.empty());
        audio.observer->OnEndOfStreamReceivedForTrack(audio.track, testCase.secondEnd);
        // Comparing the whole list checks the reason and also that the handler ran exactly once.
        EXPECT_EQ(reasons, Strings{testCase.reason});
        // The last end came from the audio track, but the stop reaches both sources.
        EXPECT_EQ(Camera().Calls().back(), "Stop()");
        EXPECT_EQ(Microphone().Calls().back(), "Stop()");

        // An end after the last is only reported.
        const tavrin::test::ExpectedDebugAssertions expected;
        // The surplus end raises a debug assertion, so the object that expects and counts it has
        // to exist before this call.
        video.observer->OnEndOfStreamReceivedForTrack(video.track, end("End of File"));
        EXPECT_EQ(reasons.size(), 1u);
        EXPECT_EQ(expected.CountContaining("when we were not expecting any more EOS events."), 1u);
    }
}

// A control whose stop throws, as a failing device layer might.
class ThrowingStopControl final : public media::IMediaSourceControl {
public:
    // Starting succeeds, so the capture goes through and the failure appears only when the stream
    // stops its sources.
    media::MediaStatus Start() override { return media::MediaStatus::OK; }
    media::MediaStatus Stop() override { throw system::TavrinException("device gone", __FILE__, __LINE__); }
    std::shared_ptr<media::IMediaSourceControl> Unwrap() override { return nullptr; }
};

// Covers two calls that enter the stream from the capture side: the end of the last track, where a
// source's stop throws, and a frame report, where the application's callback throws. In both the
// exception must end up in the log and not with the caller.
TEST_F(UserMediaStreamTest, NothingIsThrownBackIntoTheCaptureThreadsThatReportEndsAndFrames) {
    publisher_->videoControl_ = std::make_shared<ThrowingStopControl>();
    const auto converter = std::make_shared<CountingNativeFrameConverter>();
    const auto stream = Capture(Options());
    // Set after the capture and still used for the frame below, as the conversion count confirms.
    media_->videoPayloadToNativeFrameConverterStrategyFactory_ = std::make_shared<FixedConverterFactory>(converter);
    const auto& video = publisher_->Of(pipeline::MediaType::kVideo);
    const auto& audio = publisher_->Of(pipeline::MediaType::kAudio);

    // The camera's stop throws on the last track's thread: reported there, and the microphone is still stopped.
    const ControlPayloadInfo end(ControlPayloadType::kEndOfStream, "End of File");
    // The first end does not stop anything yet, so the throwing stop is reached by the audio
    // track's end on the next line.
    video.observer->OnEndOfStreamReceivedForTrack(video.track, end);
    EXPECT_NO_THROW(audio.observer->OnEndOfStreamReceivedForTrack(audio.track, end));
    EXPECT_EQ(Microphone().Calls().back(), "Stop()");
    EXPECT_TRUE(log_.Contains("]: Failed to stop video source: "));
    EXPECT_TRUE(log_.Contains("device gone"));

    // An application callback that throws on the frame report's thread.
    stream->SetLastVideoFrameCapturedReceivedCallback(
        [](const std::shared_ptr<tavrin::kovra::UserMediaStream>&, void*) { throw std::runtime_error("app fault"); });
    const auto payload = pipeline::PayloadFactory().CreatePayloadBuilder()->BuildPayload();
    EXPECT_NO_THROW(video.observer->OnLastFrameCapturedOrRendered(payload));
    // The frame had been converted before the callback threw, so the failure logged below is one
    // of delivery and not of conversion.
    EXPECT_EQ(converter->conversions, 1);
    EXPECT_TRUE(log_.Contains("]: Failed to deliver the last video frame captured: app fault"));
}

// Follows a request through the capture side and back in three states: no frame yet, a frame
// without a callback, and a frame with one.
TEST_F(UserMediaStreamTest, ARequestedLastFrameReachesTheCallbackAsANativeFrameOfThisStream) {
    const auto converter = std::make_shared<CountingNativeFrameConverter>();
    const auto stream = Capture(Options());
    media_->videoPayloadToNativeFrameConverterStrategyFactory_ = std::make_shared<FixedConverterFactory>(converter);
    const auto& observer = publisher_->Of(pipeline::MediaType::kVideo).observer;
    std::shared_ptr<const pipeline::Payload> answer;
    // Plays the camera's part by answering a request at once, on the same thread, with whatever
    // answer holds. That is why the checks can follow each request without waiting. The captured
    // locals are read at the time of the request, so assigning answer changes the next reply.
    const auto recorder = observer->RegisterLastFrameCapturedOrRenderedRequestedHandler([&] {
        observer->OnLastFrameCapturedOrRendered(answer);
        return true;
    });

    // Nothing captured yet.
    stream->RequestLastVideoFrameCaptured();
    EXPECT_TRUE(log_.Contains("]: Last video frame captured callback triggered before any frame was captured"));
    // A frame, but no callback: not converted.
    pipeline::PayloadBuilder builder;
    answer = builder.WithSequenceNumber(42).BuildPayload();
    stream->RequestLastVideoFrameCaptured();
    EXPECT_TRUE(log_.Contains("]: Received last video frame captured with SEQ# [42]"));
    // Without a callback nobody would receive the native frame, so the conversion is left out
    // although the payload itself arrived and was logged.
    EXPECT_EQ(converter->conversions, 0);

    std::shared_ptr<tavrin::kovra::UserMediaStream> receivedStream;
    void* receivedFrame = nullptr;
    stream->SetLastVideoFrameCapturedReceivedCallback(
        [&](const std::shared_ptr<tavrin::kovra::UserMediaStream>& given, void* frame) {
            receivedStream = given;
            receivedFrame = frame;
        });
    // The same payload is delivered again. The count goes from 0 to 1, so the conversion is made
    // for this request alone.
    stream->RequestLastVideoFrameCaptured();
    EXPECT_EQ(receivedStream, stream);
    // Compares pointers: the callback gets the very frame the converter produced, and the stream
    // given with it is the object the application already holds.
    EXPECT_EQ(receivedFrame, converter->frame);
    EXPECT_EQ(converter->conversions, 1);
}

TEST_F(UserMediaStreamTest, AnAudioOnlyStreamStopsOnlyItsMicrophoneAndOnlyLogsFrameRequests) {
    userMedia_ = BuildPublishing();
    std::shared_ptr<UserMediaStream> stream;
    // ASSERT ends the test on a failed request, before the null stream would be used below.
    ASSERT_EQ(Request(*userMedia_, Options({}, {}, true, false), &stream), RequestStatus::kOk);
    // There is no video track to answer, so the request must end after its log line without an
    // exception.
    EXPECT_NO_THROW(stream->RequestLastVideoFrameCaptured());
    EXPECT_TRUE(log_.Contains("]: Requesting last video frame captured"));
    stream->GetMediaStream()->Stop("done");
    // The camera must be left alone altogether, so neither a start nor a stop may be recorded. The
    // log line checked below speaks of audio and video sources even so.
    EXPECT_TRUE(Camera().Calls().empty());
    EXPECT_EQ(Microphone().Calls().back(), "Stop()");
    EXPECT_TRUE(
        log_.Contains("]: Media stream has been stopped for reason [done]. Will stop audio and video sources."));
}

// Runs twice, once destroying a running stream and once destroying a stream that was stopped
// through its media stream. The expected device calls are the same in both runs.
TEST_F(UserMediaStreamTest, DestroyingARunningStreamStopsItsSourcesAndAStoppedOneStopsNothingMore) {
    for (const bool stoppedBefore : {false, true}) {
        SCOPED_TRACE(stoppedBefore ? "stopped before" : "running");
        publisher_ = std::make_shared<RecordingMediaSourcePublisher>();
        auto stream = Capture(Options());
        if (stoppedBefore) {
            stream->GetMediaStream()->Stop("app");
        }
        // Drops the test's only pointer to the stream, so in the first run the stop has to come
        // from its destruction.
        stream.reset();
        const Strings started{"Start()", "Stop()"};
        // The camera has one setup call before its start, the microphone three, hence the
        // different counts to skip. Comparing the full remainder also rules out a second stop,
        // which would appear as a third entry.
        EXPECT_EQ(CallsSince(Camera(), 1), started);
        EXPECT_EQ(Microphone().Calls().back(), "Stop()");
        EXPECT_EQ(CallsSince(Microphone(), 3), started);
        // A stop caused by destruction has no reason, so the brackets in the message are empty. In
        // the other run this line would prove nothing, since the log still holds the one from the
        // first.
        if (!stoppedBefore) {
            EXPECT_TRUE(
                log_.Contains("]: Media stream has been stopped for reason []. Will stop audio and video sources."));
        }
    }
}

// A frame notification that only counts how often it was dropped.
class DroppableNotification final : public media::INativeFrameNotification {
public:
    pipeline::MediaType GetMediaType() const override { return pipeline::MediaType::kVideo; }
    uint64_t GetIdentifier() const override { return 1; }
    // Reading and writing do nothing, since the test looks only at whether the notification
    // arrives and is dropped.
    void Read(const std::function<void(const media::NativeFrameHolder&)>&,
              const boost::optional<pipeline::MediaProtocol>&) const override {}
    void Write(const media::NativeFrameHolder&) const override {}
    void Drop() const override { ++drops; }

    // Mutable because Drop is const and the test passes the notification on as a const object.
    mutable int drops = 0;
};

// A track has room for one frame callback. The test sets it twice, reports a frame on each track
// and then clears it.
TEST_F(UserMediaStreamTest, AFrameReadyCallbackReceivesTheCapturedFramesOfItsTrackOnly) {
    const auto stream = Capture(Options());
    const auto mediaStream = stream->GetMediaStream();
    const auto videoTracks = mediaStream->GetVideoTracks();
    ASSERT_EQ(videoTracks.size(), 1u);
    const auto& video = publisher_->Of(pipeline::MediaType::kVideo).observer;
    const auto& audio = publisher_->Of(pipeline::MediaType::kAudio).observer;
    const DroppableNotification frame;
    int first = 0;
    int second = 0;
    stream->SetFrameReadyCallback(videoTracks.front(), [&first](const tavrin::kovra::FrameNotification&) { ++first; });
    // Takes the place of the callback set just before, so first has to stay at 0.
    stream->SetFrameReadyCallback(videoTracks.front(), [&second](const tavrin::kovra::FrameNotification& notification) {
        ++second;
        notification.Drop();
    });
    video->OnNativeFrameNotification(frame);
    // A frame reported on the audio track must not reach a callback set for the video track. If it
    // did, second would be 2.
    audio->OnNativeFrameNotification(frame);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The drop was called on the notification given to the callback and has to come through to the
    // one the capture side reported.
    EXPECT_EQ(frame.drops, 1);

    // A null callback removes the one that is set. The listener count of zero below shows that the
    // observer no longer holds a listener, not merely that the listener stays silent.
    stream->SetFrameReadyCallback(videoTracks.front(), nullptr);
    video->OnNativeFrameNotification(frame);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(video->GetNativeFrameListenerCount(), 0u);
}

// Puts one NullRendererFactory in both factory places. The constructor runs before the test body
// and so before Capture builds the UserMedia.
class UserMediaStreamHandoutTest : public UserMediaStreamTest {
public:
    UserMediaStreamHandoutTest() {
        const auto renderers = std::make_shared<const NullRendererFactory>(
            std::make_shared<const api::common::ObservablePropertyFactory>(common_->observableFactory_),
            common_->disposableFactory_, common_->logger_);
        firstRendererFactory_ = renderers;
        secondRendererFactory_ = renderers;
    }
};

// Each GetMediaStream call gives a new object over the same inner stream. Ended state and ended
// callback are therefore shared, while the callback receives the object it was set on.
TEST_F(UserMediaStreamHandoutTest, EveryHandedOutStreamSharesTheInnerStreamAndPresentsItselfToTheEndedCallback) {
    const auto stream = Capture(Options());
    auto first = stream->GetMediaStream();
    const auto second = stream->GetMediaStream();
    // Two different objects, although the ended information they return is one and the same.
    ASSERT_NE(first, second);
    EXPECT_EQ(first->GetObservableEndedInfo(), second->GetObservableEndedInfo());
    EXPECT_EQ(first->GetTracks().size(), 2u);

    std::vector<std::shared_ptr<tavrin::kovra::MediaStream>> ended;
    const auto record = [&ended](const std::shared_ptr<tavrin::kovra::MediaStream>& given,
                                 tavrin::kovra::StreamEndedReason, const std::string&) { ended.push_back(given); };
    first->SetStreamEndedCallback(record);
    second->SetStreamEndedCallback(record);  // replaces the first's
    second->Stop("app");
    InnerStream(*stream)->End("app");
    // The list shows three things at once: the replaced callback did not run, the remaining one
    // ran once for the stop and the end together, and it was given second and not first.
    EXPECT_EQ(ended, std::vector<std::shared_ptr<tavrin::kovra::MediaStream>>{second});
    // The stop was made through second, and first reports it as well, because the state belongs to
    // the shared inner stream.
    EXPECT_EQ(first->HasEnded(), tavrin::kovra::StreamEndedState::EndedByStop);

    // A callback whose stream the application has let go of is not called.
    const auto other = Capture(Options());
    auto released = other->GetMediaStream();
    released->SetStreamEndedCallback(record);
    // This was the only pointer to the object the callback was set on. The inner stream goes on
    // without it, and its stop and end must then find nobody to call.
    released.reset();
    InnerStream(*other)->Stop("app");
    InnerStream(*other)->End("app");
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(UserMediaStreamHandoutTest, ARendererKeepsTheCaptureAliveAfterTheApplicationLetsGoOfEverythingElse) {
    auto stream = Capture(Options());
    // A weak pointer observes the stream without keeping it alive, so expired() tells whether
    // something else still does.
    const std::weak_ptr<UserMediaStream> watched = stream;
    auto mediaStream = stream->GetMediaStream();
    auto renderer = mediaStream->CreateRenderer();
    ASSERT_NE(std::dynamic_pointer_cast<RendererWithMediaStreamReference>(renderer), nullptr);
    mediaStream.reset();
    stream.reset();
    // The renderer is now the only object the test still holds, so it must be what keeps the
    // capture going.
    EXPECT_FALSE(watched.expired());
    // The complete list of camera calls, without a stop: letting go of both streams did not
    // disturb the running capture.
    EXPECT_TRUE(Camera().Calls() == (Strings{"SetPreferredFlashMode(automatic)", "Start()"}));
    // Releasing the renderer frees the stream within this statement, and the camera is stopped as
    // part of it.
    renderer.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(Camera().Calls().back(), "Stop()");
}

// Remembers the latency monitor each renderer of a stream is made with.
class UserMediaStreamLatencyRecordingFactory : public IRendererFactory {
public:
    std::shared_ptr<tavrin::kovra::Renderer> Create(
        const std::shared_ptr<const MediaStream>&, const std::shared_ptr<tavrin::webrtc::IMediaStream>&,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>&,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
        const std::shared_ptr<tavrin::media::ILatencyMonitor>& latencyMonitor,
        const boost::optional<tavrin::kovra::RendererOptions>&,
        const boost::optional<std::shared_ptr<tavrin::sdk::api::kovra::TimeShiftManager>>&) const override {
        // Create is const, so the list it appends to is mutable.
        monitors.push_back(latencyMonitor);
        return std::make_shared<tavrin::sdk::test::FakeRenderer>();
    }

    mutable std::vector<std::shared_ptr<tavrin::media::ILatencyMonitor>> monitors;
};

class UserMediaStreamLatencyTest : public UserMediaStreamTest {
public:
    // The same recorder takes both factory places, so the list is complete whichever of them makes
    // a renderer. renderers_ can be used here because members are initialised before the
    // constructor's body runs.
    UserMediaStreamLatencyTest() {
        firstRendererFactory_ = renderers_;
        secondRendererFactory_ = renderers_;
    }

protected:
    const std::shared_ptr<UserMediaStreamLatencyRecordingFactory> renderers_ =
        std::make_shared<UserMediaStreamLatencyRecordingFactory>();
};

// Two renderers of one media stream must be given the same monitor. Two hand-made sources then
// stand for pipelines that report their latencies to it.
TEST_F(UserMediaStreamLatencyTest, ItsRenderersShareOneLatencyMonitorThatSumsWhatThePipelinesReport) {
    const auto stream = Capture(Options());
    ASSERT_TRUE(stream);
    const auto mediaStream = stream->GetMediaStream();
    ASSERT_TRUE(mediaStream->CreateRenderer());
    ASSERT_TRUE(mediaStream->CreateRenderer());
    ASSERT_EQ(renderers_->monitors.size(), 2u);
    const auto monitor = renderers_->monitors.front();
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor, renderers_->monitors.back());

    std::vector<int64_t> reported;
    // Subscribed before a source is added, so no report can be missed. The callback writes to a
    // local list by reference.
    auto subscription =
        monitor->GetLatency()->Subscribe(tavrin::media::ILatencyMonitor::LatencyObservable::SubscriberType(
            [&reported](const std::chrono::milliseconds& latency) { reported.push_back(latency.count()); }));
    const auto capture = common_->observableFactory_->CreateSubject<std::chrono::milliseconds, std::exception>();
    const auto render = common_->observableFactory_->CreateSubject<std::chrono::milliseconds, std::exception>();
    monitor->AddSource(capture);
    monitor->AddSource(render);
    capture->OnNext(std::chrono::milliseconds(12));
    render->OnNext(std::chrono::milliseconds(30));
    // Guards the next line, as back() on an empty vector is undefined.
    ASSERT_FALSE(reported.empty());
    // 12 from the capture and 30 from the rendering make 42. Only the last value is compared, so
    // it does not matter how many partial sums were reported on the way.
    EXPECT_EQ(reported.back(), 42);
    // Ends the subscription while reported still exists. The recorder in the fixture keeps the
    // monitor beyond this function, and a later report would otherwise write to a list that is
    // gone.
    subscription->Dispose();
}
}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
