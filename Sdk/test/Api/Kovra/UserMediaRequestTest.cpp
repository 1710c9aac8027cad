/*
 * Sends requests for camera and microphone through the fixture and checks the status, the chosen
 * devices, the calls those devices receive and the stream handed back. Three of the tests build
 * with BuildPublishing(), where a publisher records what it is given and the devices log their
 * calls and can be told how to answer. A failing choice of devices or a failing description ends a
 * request before anything is published; after that the tracks are published, the sources set up
 * and then started, video before audio. The last test builds with Build() instead and waits for
 * payloads. Within a test the order is build, arrange, request, inspect.
 */
#include "UserMediaFixture.h"

#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Media/MediaStatus.h"

#include "Media/EmptySourceDeviceEnumerator.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamSubscription.h"

#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using tavrin::common::RequestStatus;
using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::DeviceCapabilityConstraints;
using tavrin::kovra::DeviceConstraint;
using tavrin::kovra::UserMediaOptions;
using Strings = std::vector<std::string>;

// Omitted constraints stay empty, so Options(true, true) asks for both tracks and leaves the
// choice of devices to the defaults. The constraint arguments are taken by value and moved into
// the result.
UserMediaOptions Options(bool audio, bool video, DeviceCapabilityConstraints audioConstraints = {},
                         DeviceCapabilityConstraints videoConstraints = {}) {
    UserMediaOptions options;
    options.audio.enabled = audio;
    options.audio.capabilityConstraints = std::move(audioConstraints);
    options.video.enabled = video;
    options.video.capabilityConstraints = std::move(videoConstraints);
    return options;
}

// Holds a single exact facing-mode constraint. Used as the video constraints it picks the camera
// and, unless the audio options ask for a location themselves, also steers the microphone's data
// source.
DeviceCapabilityConstraints CameraFacing(tavrin::kovra::FacingMode facingMode) {
    return {{DeviceCapability::FacingMode, {DeviceConstraint(ConstraintType::Exact, facingMode)}}};
}

class UserMediaRequestTest : public UserMediaFixture {};

// The arguments of SelectDataSourceBasedOnProperties show where the microphone's properties come
// from. With audio alone they follow the audio options, kUnknown where nothing is asked. With
// video as well they follow the camera's facing mode: user gives kUpper and kCardioid, environment
// gives kUpper and kSubcardioid, and no facing mode gives N/A twice. A location in the audio
// options takes precedence: Lower beside a user-facing camera gives undefined, kLower, kUnknown.
TEST_F(UserMediaRequestTest, OptionSetsChooseDevicesSetTheSourcesUpAndAnswerTheRequest) {
    const std::string echoUndefined = "SelectAudioEchoCancelationMode(Undefined)";
    const std::string applied = "EnsurePendingUpdatesApplied()";
    const std::string automaticFlash = "SetPreferredFlashMode(automatic)";
    // The call lists are complete and in order. An id is expected even for a refused publish: the
    // case that refuses video names the front camera, yet expects no calls on it.
    struct Case {
        const char* what;
        UserMediaOptions options;
        std::function<void(UserMediaRequestTest&)> arrange;
        RequestStatus status;
        std::string camera;      // the device published for video, empty for none
        std::string microphone;  // the same for audio
        Strings cameraCalls;
        Strings microphoneCalls;
    };
    // The two busy cases pin the start order. When the camera's Start answers DeviceBusy, the
    // microphone has been set up but lacks Start(); when the microphone's does, the camera shows
    // Start() and then Stop(), so the half that was started is undone. Both give kConflict, while
    // a refused publish gives kFailed and options that cannot be met give kBadRequest.
    const std::vector<Case> cases = {
        {"both tracks disabled", Options(false, false), nullptr, RequestStatus::kBadRequest, "", "", {}, {}},
        {"video alone: the first camera, automatic flash",
         Options(false, true),
         nullptr,
         RequestStatus::kOk,
         "AvFoundation#frontCamera",
         "",
         {automaticFlash, "Start()"},
         {}},
        {"audio alone: the microphone follows the audio options, all present",
         Options(true, false),
         nullptr,
         RequestStatus::kOk,
         "",
         "CoreAudio#upperMicrophone",
         {},
         {echoUndefined, "SelectDataSourceBasedOnProperties(undefined, kUnknown, kUnknown)", applied, "Start()"}},
        {"a user-facing camera: the upper cardioid microphone",
         Options(true, true, {}, CameraFacing(tavrin::kovra::FacingMode::User)),
         nullptr,
         RequestStatus::kOk,
         "AvFoundation#frontCamera",
         "CoreAudio#upperMicrophone",
         {automaticFlash, "Start()"},
         {echoUndefined, "SelectDataSourceBasedOnProperties(user-facing, kUpper, kCardioid)", applied, "Start()"}},
        {"an environment-facing camera: the back camera and the upper subcardioid microphone",
         Options(true, true, {}, CameraFacing(tavrin::kovra::FacingMode::Environment)),
         nullptr,
         RequestStatus::kOk,
         "AvFoundation#backCamera",
         "CoreAudio#upperMicrophone",
         {automaticFlash, "Start()"},
         {echoUndefined, "SelectDataSourceBasedOnProperties(environment-facing, kUpper, kSubcardioid)", applied,
          "Start()"}},
        {"no camera facing mode: no location and no polar pattern",
         Options(true, true),
         nullptr,
         RequestStatus::kOk,
         "AvFoundation#frontCamera",
         "CoreAudio#upperMicrophone",
         {automaticFlash, "Start()"},
         {echoUndefined, "SelectDataSourceBasedOnProperties(undefined, N/A, N/A)", applied, "Start()"}},
        {"a lower microphone asked for beside the camera: the audio options decide",
         Options(
             true, true,
             {{DeviceCapability::Location, {DeviceConstraint(ConstraintType::Exact, tavrin::kovra::Location::Lower)}}},
             CameraFacing(tavrin::kovra::FacingMode::User)),
         nullptr,
         RequestStatus::kOk,
         "AvFoundation#frontCamera",
         "CoreAudio#upperMicrophone",
         {automaticFlash, "Start()"},
         {echoUndefined, "SelectDataSourceBasedOnProperties(undefined, kLower, kUnknown)", applied, "Start()"}},
        {"echo cancellation, flash and a named microphone are passed on",
         Options(true, true,
                 {{DeviceCapability::AudioEchoCancelationMode,
                   {DeviceConstraint(ConstraintType::Exact, tavrin::kovra::AudioEchoCancelationMode::On)}},
                  {DeviceCapability::DeviceId,
                   {DeviceConstraint(ConstraintType::Exact, std::string("CoreAudio#lowerMicrophone"))}}},
                 {{DeviceCapability::FlashMode,
                   {DeviceConstraint(ConstraintType::Exact, tavrin::kovra::FlashMode::AlwaysOn)}}}),
         nullptr,
         RequestStatus::kOk,
         "AvFoundation#frontCamera",
         "CoreAudio#lowerMicrophone",
         {"SetPreferredFlashMode(always-on)", "Start()"},
         {"SelectAudioEchoCancelationMode(On)", "SelectDataSourceBasedOnProperties(undefined, N/A, N/A)", applied,
          "Start()"}},
        {"a camera device id that is not there",
         Options(true, true, {},
                 {{DeviceCapability::DeviceId,
                   {DeviceConstraint(ConstraintType::Exact, std::string("AvFoundation#sideCamera"))}}}),
         nullptr,
         RequestStatus::kBadRequest,
         "",
         "",
         {},
         {}},
        {"a camera that cannot be published: audio is not attempted",
         Options(true, true),
         [](UserMediaRequestTest& test) { test.publisher_->Refuse(pipeline::MediaType::kVideo); },
         RequestStatus::kFailed,
         "AvFoundation#frontCamera",
         "",
         {},
         {}},
        {"a busy camera: 409, and the microphone is not started",
         Options(true, true),
         [](UserMediaRequestTest& test) { test.Camera().Answer("Start", media::MediaStatus::DeviceBusy); },
         RequestStatus::kConflict,
         "AvFoundation#frontCamera",
         "CoreAudio#upperMicrophone",
         {automaticFlash, "Start()"},
         {echoUndefined, "SelectDataSourceBasedOnProperties(undefined, N/A, N/A)", applied}},
        {"a busy microphone: 409, and the camera that was started is stopped again",
         Options(true, true),
         [](UserMediaRequestTest& test) { test.Microphone().Answer("Start", media::MediaStatus::DeviceBusy); },
         RequestStatus::kConflict,
         "AvFoundation#frontCamera",
         "CoreAudio#upperMicrophone",
         {automaticFlash, "Start()", "Stop()"},
         {echoUndefined, "SelectDataSourceBasedOnProperties(undefined, N/A, N/A)", applied, "Start()"}},
        {"refused flash and microphone updates do not fail the request",
         Options(true, true),
         [](UserMediaRequestTest& test) {
             // Set-up calls may be refused, unlike Start: with both of these answers in place the
             // devices still receive Start() and the request ends in kOk.
             test.Camera().Answer("SetPreferredFlashMode", media::MediaStatus::SettingNotSupported);
             test.Microphone().Answer("EnsurePendingUpdatesApplied", media::MediaStatus::Failed);
         },
         RequestStatus::kOk,
         "AvFoundation#frontCamera",
         "CoreAudio#upperMicrophone",
         {automaticFlash, "Start()"},
         {echoUndefined, "SelectDataSourceBasedOnProperties(undefined, N/A, N/A)", applied, "Start()"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // A new publisher per case keeps records and refusals apart: the case that refuses video
        // is followed by cases that must publish it.
        publisher_ = std::make_shared<RecordingMediaSourcePublisher>();
        const auto userMedia = BuildPublishing();
        // Runs after the build, because the arrangements act on this round's publisher and
        // devices, and before the request, so that the answers are in place when the request
        // reaches them.
        if (testCase.arrange) {
            testCase.arrange(*this);
        }
        // Starts out null, so the check below tells whether the request filled it in.
        std::shared_ptr<UserMediaStream> stream;
        EXPECT_EQ(Request(*userMedia, testCase.options, &stream), testCase.status);
        // A stream is handed out exactly when the status is kOk. In the busy cases both tracks
        // have already been published, and the stream must still be null.
        EXPECT_EQ(stream != nullptr, testCase.status == RequestStatus::kOk);
        // An empty id stands for a track that must not have been published. For the others the
        // record is read only after Published() has confirmed that there is one.
        for (const auto& published : {std::make_pair(pipeline::MediaType::kVideo, testCase.camera),
                                      std::make_pair(pipeline::MediaType::kAudio, testCase.microphone)}) {
            // A mismatch here ends the whole test, remaining cases included, instead of reading a
            // record that may not exist.
            ASSERT_EQ(publisher_->Published(published.first), !published.second.empty());
            if (!published.second.empty()) {
                EXPECT_EQ(publisher_->Of(published.first).device->GetId(), published.second);
            }
        }
        // Whole logs are compared, so an extra call or another order fails as well. The audio-only
        // case expects an empty camera log right after a case that started the camera, so the logs
        // have to begin empty in each round.
        EXPECT_EQ(Camera().Calls(), testCase.cameraCalls);
        EXPECT_EQ(Microphone().Calls(), testCase.microphoneCalls);
    }
}

// Follows one request with both tracks as far as the publisher, where the SDK's facing mode must
// arrive as the pipeline's own enumeration value, and then repeats the request to tell the
// observers of two streams apart.
TEST_F(UserMediaRequestTest, PublishesEachTrackOfTheDescriptionWithItsProtocolsConstraintsAndObserver) {
    const auto userMedia = BuildPublishing();
    const auto options = Options(true, true, {}, CameraFacing(tavrin::kovra::FacingMode::Environment));
    std::shared_ptr<UserMediaStream> stream;
    ASSERT_EQ(Request(*userMedia, options, &stream), RequestStatus::kOk);

    const auto& video = publisher_->Of(pipeline::MediaType::kVideo);
    const auto& audio = publisher_->Of(pipeline::MediaType::kAudio);
    // Vector equality includes the order, so I420 before NV12 before ARGB is part of the
    // expectation.
    EXPECT_EQ(video.protocols,
              (std::vector<pipeline::MediaProtocol>{pipeline::MediaProtocol::kI420, pipeline::MediaProtocol::kNv12,
                                                    pipeline::MediaProtocol::kArgb}));
    EXPECT_EQ(audio.protocols, std::vector<pipeline::MediaProtocol>{pipeline::MediaProtocol::kPcm});
    // Makes sure the tracks are not crossed: the record filed under video must hold the video
    // track, and likewise for audio.
    EXPECT_EQ(video.track->GetKind(), tavrin::protocol::sdp::SdpMediaValueType::kVideo);
    EXPECT_EQ(audio.track->GetKind(), tavrin::protocol::sdp::SdpMediaValueType::kAudio);
    // Asserted rather than expected, because at() below throws when the key is missing.
    ASSERT_EQ(video.constraints.count(media::SourceDeviceCapability::kFacingMode), 1u);
    // kUndefined is only the fallback. If the facing mode had been lost on the way, the fallback
    // would come back and the comparison would fail.
    EXPECT_EQ(video.constraints.at(media::SourceDeviceCapability::kFacingMode)
                  .GetExactIdealOrDefault(pipeline::SourceDeviceFacingMode::kUndefined),
              pipeline::SourceDeviceFacingMode::kEnvironmentFacing);
    // Null observers have to end the test here, since the video observer is dereferenced below and
    // two null pointers would say nothing about separate observers.
    ASSERT_NE(video.observer, nullptr);
    ASSERT_NE(audio.observer, nullptr);
    EXPECT_NE(video.observer, audio.observer);

    // A second request with video gives the new stream a new observer; the first keeps its own, which still
    // answers its frame requests.
    int firstRequests = 0;
    // The handler captures the counter by reference, which holds because the counter is declared
    // before the registration and so outlives it.
    const auto registration = video.observer->RegisterLastFrameCapturedOrRenderedRequestedHandler([&firstRequests] {
        ++firstRequests;
        return true;
    });
    // Copied before the second request, because Of() answers with the newer observer afterwards.
    const auto firstObserver = video.observer;
    std::shared_ptr<UserMediaStream> second;
    ASSERT_EQ(Request(*userMedia, options, &second), RequestStatus::kOk);
    EXPECT_NE(publisher_->Of(pipeline::MediaType::kVideo).observer, firstObserver);
    // Both streams ask for a frame, but only the first observer counts. A shared observer would
    // give 2, and a first stream that had lost its observer would give 0; separate ones give 1.
    stream->RequestLastVideoFrameCaptured();
    second->RequestLastVideoFrameCaptured();
    EXPECT_EQ(firstRequests, 1);
}

// These requests stop before publishing, so besides the status each case checks the logged reason
// and that neither track reached the publisher.
TEST_F(UserMediaRequestTest, AFailingSelectionOrDescriptionAnswersTheRequestWithoutThrowingAndTouchesNoSource) {
    struct Case {
        const char* what;
        UserMediaOptions options;
        std::function<void(UserMediaRequestTest&)> arrange;
        RequestStatus status;
        std::string logged;
    };
    // Options that cannot be met, such as no track at all or an unknown device id, give
    // kBadRequest. Having no camera to offer or a description that does not parse gives kFailed.
    const std::vector<Case> cases = {
        {"both tracks disabled", Options(false, false), nullptr, RequestStatus::kBadRequest,
         "Provided user media options are not valid: Attempting to retrieve user media without audio or video "
         "enabled"},
        {"a named microphone that is not there",
         Options(true, false,
                 {{DeviceCapability::DeviceId,
                   {DeviceConstraint(ConstraintType::Exact, std::string("CoreAudio#sideMicrophone"))}}}),
         nullptr, RequestStatus::kBadRequest,
         "Requested [audio] source device with ID [CoreAudio#sideMicrophone] and facing mode [undefined] not "
         "registered"},
        {"no camera to choose from", Options(false, true),
         [](UserMediaRequestTest& test) {
             // The enumerator is swapped after BuildPublishing(), so this case relies on the
             // request reading it from media_ when it runs.
             test.media_->sourceDeviceEnumerator_ = std::make_shared<media::EmptySourceDeviceEnumerator>();
         },
         RequestStatus::kFailed, "Found no [video] devices"},
        {"a description that does not parse", Options(true, true),
         [](UserMediaRequestTest& test) { test.reader_->Refuse(); }, RequestStatus::kFailed, "Invalid SDP detected: "},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        publisher_ = std::make_shared<RecordingMediaSourcePublisher>();
        const auto userMedia = BuildPublishing();
        if (testCase.arrange) {
            testCase.arrange(*this);
        }
        std::shared_ptr<UserMediaStream> stream;
        // No case expects kOk, so if Request() threw and left this value untouched, the status
        // comparison would fail too.
        RequestStatus status = RequestStatus::kOk;
        EXPECT_NO_THROW(status = Request(*userMedia, testCase.options, &stream));
        EXPECT_EQ(status, testCase.status);
        EXPECT_EQ(stream, nullptr);
        // A part of the log is enough: for the unreadable description only the beginning of the
        // message is given, and the text after the colon is left open.
        EXPECT_TRUE(log_.Contains(testCase.logged));
        EXPECT_FALSE(publisher_->Published(pipeline::MediaType::kVideo));
        EXPECT_FALSE(publisher_->Published(pipeline::MediaType::kAudio));
    }
}

// With the system's publisher the synthetic devices are built, published and started: the stream
// origin of each track receives its media.
TEST_F(UserMediaRequestTest, WithTheSystemsPublisherTheSyntheticDevicesFeedTheirTracks) {
    const auto userMedia = Build();
    std::shared_ptr<UserMediaStream> stream;
    const auto device = [](const char* id) {
        return DeviceCapabilityConstraints{
            {DeviceCapability::DeviceId, {DeviceConstraint(ConstraintType::Exact, std::string(id))}}};
    };
    // Both devices are named by exact id, so the default choice, which would take the front camera
    // and the upper microphone, plays no part.
    ASSERT_EQ(
        Request(*userMedia, Options(true, true, device("Synthetic#syntheticAudio"), device("Synthetic#syntheticVideo")),
                &stream),
        RequestStatus::kOk);
    ASSERT_NE(stream, nullptr);
    const auto webrtcStream = InnerStream(*stream)->GetWebrtcMediaStream();
    ASSERT_NE(webrtcStream, nullptr);
    // The counters are atomic because the handler may run on another thread while the test polls
    // them. Atomics can be neither copied nor moved, so the entries live behind unique_ptr, which
    // also keeps their addresses stable as the vector grows.
    struct Received {
        std::shared_ptr<webrtc::IStreamSubscription> subscription;
        std::unique_ptr<disposable::IDisposable> registration;
        std::atomic<int> count{0};
        std::atomic<int> protocol{0};
    };
    std::vector<std::unique_ptr<Received>> received;
    // Audio comes first, so index 0 is audio and index 1 video in the checks below. Calling
    // front() needs a track of each kind, which is why both are requested.
    for (const auto& track : {webrtcStream->GetAudioTracks().front(), webrtcStream->GetVideoTracks().front()}) {
        auto entry = std::make_unique<Received>();
        // The handler keeps this raw pointer. It stays valid when the unique_ptr is moved into the
        // vector, since only the owner changes and not the object.
        auto* counts = entry.get();
        entry->subscription =
            track->GetIStream()->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
        entry->registration = entry->subscription->RegisterRtpMessageHandler(
            [counts](const std::shared_ptr<pipeline::Payload>& payload) {
                // The protocol is stored before the count goes up, so once the test sees a count
                // of 2 the protocol has been set.
                counts->protocol = static_cast<int>(payload->GetMediaProtocol());
                ++counts->count;
                return true;
            },
            "received");
        received.push_back(std::move(entry));
    }
    // Two payloads per track are awaited, so a single one followed by silence does not pass.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return received[0]->count >= 2 && received[1]->count >= 2; }));
    EXPECT_EQ(received[0]->protocol, static_cast<int>(pipeline::MediaProtocol::kPcm));
    EXPECT_EQ(received[1]->protocol, static_cast<int>(pipeline::MediaProtocol::kI420));
    // Ends the registrations while the counters their handlers write to still exist. Left to the
    // destructor, the later declared count and protocol would go before the registration.
    for (auto& entry : received) {
        entry->registration.reset();
    }
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
