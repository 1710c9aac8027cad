/*
 * Tests the control and build side of a camera video source at two levels. The first group drives
 * VideoSourceController over a scripted camera that logs each request, so a test can check which
 * calls arrived, in what order, and what a failing call stops. The second group builds real
 * pipelines through AvFoundationVideoSourceBuilder: a source is built, a render device attached,
 * the controls started, and the test waits for frames that arrive asynchronously before it
 * inspects them. The last test joins such a source to the default display device and reads back
 * frame numbers from its layer. Builder tests share the capture device directory singleton, which
 * their fixture resets.
 */
#include "MediaSourceStartStopController.h"
#include "Video/FrameDropFrameRateConversionStrategy.h"
#include "Video/VideoSourceController.h"

#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/FixedSourceDeviceEnumerator.h"
#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/SourceDeviceInfo.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/Apple/AppleVideoRenderDeviceBuilder.h"
#include "Media/Video/Apple/AvFoundationVideoSourceBuilder.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceDirectory.h"
#include "Platform/Capture/SyntheticFrameGenerator.h"
#include "Platform/Display/SampleBufferDisplayLayer.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "MediaTest/LastDisplayedImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using V = boost::optional<SourceDeviceConstraintValue>;

// Records what the controls ask of the camera.
class FakeCamera {
public:
    // The count rises before the pause, and the 5 ms keep the call in progress long enough for
    // starts from other threads to overlap with it.
    MediaStatus Start() {
        ++starts;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return startStatus;
    }
    MediaStatus Stop() {
        ++stops;
        return MediaStatus::OK;
    }
    // The request is logged before the configured status is returned, so a refused call still
    // shows up in Calls(). The same holds for the other Update methods.
    MediaStatus UpdateSource(const std::shared_ptr<const ISourceDeviceInfo>& device) {
        Record("UpdateSource " + device->GetId());
        return updateSourceStatus;
    }
    MediaStatus UpdateFlashMode(const SourceDeviceFlashMode& mode) {
        Record("Flash " + std::to_string(static_cast<int>(mode)));
        return status;
    }
    MediaStatus UpdateResolutionConstraints(const SourceDeviceConstraintSet&, const SourceDeviceConstraintSet&) {
        Record("Resolution");
        return status;
    }
    // The output is written only on OK. On failure the caller's variable keeps whatever it held,
    // so a caller must look at the status before using the rate.
    MediaStatus UpdateFrameRateConstraints(const SourceDeviceConstraintSet&, uint64_t* framesPerSecond) {
        Record("Frame Rate");
        if (status == MediaStatus::OK) {
            *framesPerSecond = reportedFramesPerSecond;
        }
        return status;
    }
    MediaStatus UpdateAutoFocusModeConstraints(const SourceDeviceConstraintSet&) {
        Record("Auto Focus Mode");
        return status;
    }
    MediaStatus UpdateOrientation(const os::event::Orientation& orientation) {
        Record("Orientation " + std::to_string(static_cast<int>(orientation)));
        return orientationStatus;
    }
    void UpdateUiOrientation(const os::event::Orientation& orientation) {
        Record("UI " + std::to_string(static_cast<int>(orientation)));
    }

    // Returns a copy made under the lock, so the caller can compare it while further calls are
    // being recorded.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }

    // The two counters are atomic because Start and Stop do not take the mutex, and the start test
    // calls in from several threads.
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    // Fails by default, which lets the start test tell the camera's own answer from the OK its
    // result slots begin with.
    MediaStatus startStatus = MediaStatus::DeviceBusy;
    MediaStatus updateSourceStatus = MediaStatus::OK;
    // Shared by flash, resolution, frame rate and auto focus. Switching the source and changing
    // the orientation have their own status, so either can be made to fail alone.
    MediaStatus status = MediaStatus::OK;
    MediaStatus orientationStatus = MediaStatus::OK;
    uint64_t reportedFramesPerSecond = 30;

private:
    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

// Both controllers receive the same instance of this pair, and the fixture keeps it too, so a test
// can read the frame dropper's interval after a call on the controller.
struct FakeCameraWithFrameDropper {
    std::shared_ptr<FakeCamera> source;
    std::shared_ptr<FrameDropFrameRateConversionStrategy> frameDropper;
};

// The id doubles as the display name, which is why a log line about the camera "back" contains
// Name=back.
std::shared_ptr<const ISourceDeviceInfo> Camera(const std::string& id, pipeline::SourceDeviceFacingMode facingMode) {
    return std::make_shared<SourceDeviceInfo>(id, pipeline::MediaType::kVideo, id,
                                              pipeline::SourceDeviceType::kPhysical, facingMode);
}

class VideoSourceControllerTest : public testing::Test {
protected:
    // Each call makes a new controller with its own start and stop state, but all of them act on
    // the fixture's one camera. Recorded calls therefore carry over from one controller to the
    // next until Clear() is called.
    std::shared_ptr<VideoSourceController<FakeCameraWithFrameDropper>> Controller(
        std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices) {
        const auto startStop = std::make_shared<MediaSourceStartStopController<FakeCameraWithFrameDropper>>(pair_);
        return std::make_shared<VideoSourceController<FakeCameraWithFrameDropper>>(
            pair_, startStop, std::make_shared<FixedSourceDeviceEnumerator>(std::move(devices)), nullptr, logger_);
    }

    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("ControlTest", boost::none, false);
    std::shared_ptr<FakeCamera> camera_ = std::make_shared<FakeCamera>();
    // Copies camera_ while the fixture is being constructed, so camera_ has to stay declared above
    // it.
    std::shared_ptr<FakeCameraWithFrameDropper> pair_ = std::make_shared<FakeCameraWithFrameDropper>(
        FakeCameraWithFrameDropper{camera_, std::make_shared<FrameDropFrameRateConversionStrategy>(
                                                std::make_shared<pipeline::PayloadFactory>(), 30)});
};

// Four simultaneous starts must reach the camera once and all receive that one result. The start
// fails with DeviceBusy, yet it still counts as a start: the next Stop reaches the camera, the one
// after it does not, and a later Start runs the camera a second time.
TEST_F(VideoSourceControllerTest, StartAndStopRunTheCameraOncePerRequest) {
    const auto controller = Controller({});
    // A stop before any start touches nothing.
    EXPECT_EQ(controller->Stop(), MediaStatus::OK);
    EXPECT_EQ(camera_->stops.load(), 0);

    std::vector<std::thread> threads;
    // Filled with OK, which differs from the camera's DeviceBusy, so a thread that was not given
    // the shared result is noticed.
    std::vector<MediaStatus> results(4, MediaStatus::OK);
    for (size_t index = 0; index < results.size(); ++index) {
        // The index is captured by value because the loop variable changes while the threads run.
        // Each thread writes its own element, and the results are read only after the joins, so no
        // lock is needed.
        threads.emplace_back([&, index] { results[index] = controller->Start(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(camera_->starts.load(), 1);
    for (const auto result : results) {
        EXPECT_EQ(result, MediaStatus::DeviceBusy);
    }
    EXPECT_EQ(controller->Stop(), MediaStatus::OK);
    EXPECT_EQ(controller->Stop(), MediaStatus::OK);
    EXPECT_EQ(camera_->stops.load(), 1);
    controller->Start();
    EXPECT_EQ(camera_->starts.load(), 2);
    EXPECT_EQ(controller->Unwrap(), controller);
}

// First a table of device lists and preferences, each row with a new controller and no stored
// settings; then one controller with every setting stored, to see what a switch re-applies.
TEST_F(VideoSourceControllerTest, PreferredFacingModeSwitchesToTheFirstMatchingCameraAndReappliesTheConstraints) {
    using F = pipeline::SourceDeviceFacingMode;
    struct Case {
        std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices;
        boost::optional<F> facingMode;
        MediaStatus status;
        std::string chosen;  // empty: no switch
        // Read only for rows that choose no camera; the others leave it null.
        const char* warning;
    };
    const auto back = Camera("back", F::kEnvironmentFacing);
    const auto front = Camera("front", F::kUserFacing);
    // With back listed before front, both an absent preference and kUndefined take the first
    // device, back. Asking for user-facing skips back and takes front.
    const Case cases[] = {
        {{back, front}, boost::none, MediaStatus::OK, "back", nullptr},
        {{back, front}, F::kUndefined, MediaStatus::OK, "back", nullptr},
        {{back, front}, F::kUserFacing, MediaStatus::OK, "front", nullptr},
        // Only a back camera: it is taken for the front one.
        {{back}, F::kUserFacing, MediaStatus::OK, "back", nullptr},
        {{},
         boost::none,
         MediaStatus::DeviceNotFound,
         "",
         "No device found when attempting to set preferred facing mode to [N/A]"},
        {{},
         F::kUserFacing,
         MediaStatus::DeviceNotFound,
         "",
         "No device found when attempting to set preferred facing mode to [user-facing]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        camera_->Clear();
        const auto controller = Controller(c.devices);
        EXPECT_EQ(controller->SetPreferredFacingMode(c.facingMode), c.status);
        const auto calls = camera_->Calls();
        // The log is shared by all rows, but the two warnings differ in their bracketed mode, so
        // the second cannot be satisfied by the message of the first.
        if (c.chosen.empty()) {
            EXPECT_TRUE(calls.empty());
            EXPECT_TRUE(log_.Contains(c.warning));
        } else {
            // Exactly one call: with nothing stored, a switch sends the new device and no
            // settings. The assertion also guards the index below.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0], "UpdateSource " + c.chosen);
        }
    }

    // Stored settings follow the switch in a fixed order, whatever each returns; a failing switch stops there.
    camera_->Clear();
    const auto controller = Controller({back, front});
    // From here every setting is refused by the camera. The controller must keep the values all
    // the same and send them again after the switch, which itself still reports OK.
    camera_->status = MediaStatus::DeviceNotFound;
    // The settings are made in the reverse of the order expected after the switch, which shows
    // that the order comes from the controller and not from the caller.
    controller->SetAutoFocusModeConstraints(SourceDeviceConstraintSet(V(), V(), V(AutoFocusMode::Locked), V()));
    controller->SetFrameRateConstraints(SourceDeviceConstraintSet(V(), V(), V(15.0), V()));
    controller->SetResolutionConstraints(SourceDeviceConstraintSet(V(), V(), V(640ul), V()),
                                         SourceDeviceConstraintSet(V(), V(), V(480ul), V()));
    controller->SetPreferredFlashMode(SourceDeviceFlashMode::kAlwaysOn);
    // Drops whatever the setters themselves sent, leaving only the calls caused by the switch.
    camera_->Clear();
    EXPECT_EQ(controller->SetPreferredFacingMode(F::kUserFacing), MediaStatus::OK);
    // "Flash 2" is the numeric value of kAlwaysOn, as the fake camera logs the mode cast to an
    // integer.
    EXPECT_EQ(camera_->Calls(), (std::vector<std::string>{"UpdateSource front", "Flash 2", "Resolution", "Frame Rate",
                                                          "Auto Focus Mode"}));
    camera_->Clear();
    // Now the switch itself fails: its status is returned, and none of the four stored settings is
    // sent to the camera.
    camera_->updateSourceStatus = MediaStatus::DeviceBusy;
    EXPECT_EQ(controller->SetPreferredFacingMode(F::kEnvironmentFacing), MediaStatus::DeviceBusy);
    EXPECT_EQ(camera_->Calls(), (std::vector<std::string>{"UpdateSource back"}));
    // The message is matched in two pieces so that the rest of the device description between them
    // is left open.
    EXPECT_TRUE(log_.Contains("Unable to update source to use device [SourceDeviceInfo[Name=back"));
    EXPECT_TRUE(log_.Contains("], error [DeviceBusy]"));
}

// The interval is a million divided by the reported rate, rounded down: 1000000 / 30 gives 33333
// and 1000000 / 15 gives 66666. A reported rate of 0 gives an interval of 0 instead of a division.
TEST_F(VideoSourceControllerTest, AnAppliedFrameRateSetsTheFrameDroppersInterval) {
    struct Case {
        MediaStatus status;
        uint64_t reported;
        int64_t interval;
    };
    // The row order matters, because all rows share one controller and one frame dropper. The two
    // failing rows expect the 0 left by the row before them; had their rate of 10 been applied,
    // the interval would be 100000.
    const Case cases[] = {
        {MediaStatus::OK, 30, 33333},
        {MediaStatus::OK, 15, 66666},
        {MediaStatus::OK, 0, 0},
        // Not applied: the interval stays.
        {MediaStatus::DeviceNotFound, 10, 0},
        {MediaStatus::SettingNotSupported, 10, 0},
    };
    const auto controller = Controller({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        camera_->status = c.status;
        camera_->reportedFramesPerSecond = c.reported;
        // The constraint asks for 15 in every row, so the first row's 33333 shows that the
        // interval follows the rate the camera reports, not the one requested.
        EXPECT_EQ(controller->SetFrameRateConstraints(SourceDeviceConstraintSet(V(), V(), V(15.0), V())), c.status);
        EXPECT_EQ(pair_->frameDropper->GetDesiredFrameDuration(), c.interval);
    }
}

// The trailing numbers in the expected calls are the enum values: Portrait is 1, LandscapeLeft 3
// and LandscapeRight 4. Without a stored flash mode only the orientation is sent; with one, the
// flash follows it.
TEST_F(VideoSourceControllerTest, OrientationChangesReapplyTheTorchOrAreReported) {
    const auto controller = Controller({});
    controller->OnDeviceOrientationChanged(os::event::Orientation::Portrait);
    EXPECT_EQ(camera_->Calls(), (std::vector<std::string>{"Orientation 1"}));

    controller->SetPreferredFlashMode(SourceDeviceFlashMode::kAlwaysOn);
    camera_->Clear();
    controller->OnDeviceOrientationChanged(os::event::Orientation::LandscapeLeft);
    EXPECT_EQ(camera_->Calls(), (std::vector<std::string>{"Orientation 3", "Flash 2"}));

    camera_->Clear();
    // When the camera refuses the orientation, the stored flash mode is not sent again and the
    // failure is logged.
    camera_->orientationStatus = MediaStatus::DeviceBusy;
    controller->OnDeviceOrientationChanged(os::event::Orientation::LandscapeRight);
    EXPECT_EQ(camera_->Calls(), (std::vector<std::string>{"Orientation 4"}));
    EXPECT_TRUE(
        log_.Contains("Unable to update video source to new device orientation [LandscapeRight], error [DeviceBusy]"));
}

// An application whose orientations the test reports.
class OrientationReportingApplication : public tavrin::test::FakeApplicationStatus {
public:
    // A behavior subject hands its current value to each new subscriber, so observers begin with
    // LandscapeLeft for the device and Portrait for the interface before a test reports anything.
    explicit OrientationReportingApplication(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : device(factory->CreateBehaviorSubject<os::event::Orientation, std::exception>(
              os::event::Orientation::LandscapeLeft)),
          ui(factory->CreateBehaviorSubject<os::event::Orientation, std::exception>(os::event::Orientation::Portrait)) {
    }

    ObservablePointer<os::event::Orientation> GetObservableDeviceOrientation() const override { return device; }
    ObservablePointer<os::event::Orientation> GetObservableUiOrientation() const override { return ui; }

    // Public so that a test can push a new orientation with OnNext. The pointers are const, so
    // existing subscribers stay tied to the same subjects.
    const std::shared_ptr<observable::ISubject<os::event::Orientation, std::exception>> device;
    const std::shared_ptr<observable::ISubject<os::event::Orientation, std::exception>> ui;
};

// Serves as both the provider and the information it provides: GetDeviceInfo returns the object
// itself, so that reference is valid only as long as the provider lives. Only the model varies
// between tests.
class FixedDeviceInfo : public environment::IDeviceInfo, public environment::IDeviceInfoProvider {
public:
    explicit FixedDeviceInfo(std::string model) : model_(std::move(model)) {}
    std::string GetManufacturer() const override { return "Example"; }
    std::string GetModel() const override { return model_; }
    std::string GetOperatingSystem() const override { return "iOS"; }
    std::string GetOperatingSystemVersion() const override { return "12.1"; }
    std::string GetId() const override { return "device"; }
    const environment::IDeviceInfo& GetDeviceInfo() const override { return *this; }

private:
    const std::string model_;
};

// Keeps every rendered payload alive for later inspection. Frames can arrive on another thread
// while the test polls Count(), so all access goes through the mutex.
class RecordingRenderDevice : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_.size();
    }
    // Throws when the index is out of range, so callers first wait until Count() is above it.
    std::shared_ptr<pipeline::Payload> At(size_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_.at(index);
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

class AvFoundationVideoSourceBuilderTest : public testing::Test {
protected:
    // The directory is reached through a static instance and outlives the fixture. The reset runs
    // in the destructor body, before the fixture's members are destroyed.
    ~AvFoundationVideoSourceBuilderTest() override { platform::capture::CaptureDeviceDirectory::Instance().Reset(); }

    // The device enumerator is empty, since Build() hands the builder its device directly. The
    // model string is what decides whether the resolution is capped.
    std::shared_ptr<AvFoundationVideoSourceBuilder> Builder(const std::string& model) {
        return std::make_shared<AvFoundationVideoSourceBuilder>(
            std::make_shared<FixedSourceDeviceEnumerator>(std::vector<std::shared_ptr<const ISourceDeviceInfo>>{}),
            std::make_shared<DeviceIdCompositionStrategy>(), std::make_shared<DrawingPrimitiveFactory>(), buffers_,
            events_, payloads_,
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
            std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_), clock_,
            std::make_shared<const MediaFrameReaderWorkerFactory>(clock_, threading_.threadFactory), application_,
            threading_.dispatcherFactory, std::make_shared<FixedDeviceInfo>(model), logger_);
    }

    // The rate and the sample type are fixed at 30 and I420, so a test varies only the device and
    // the display size.
    std::shared_ptr<IMediaSource> Build(AvFoundationVideoSourceBuilder& builder,
                                        const std::shared_ptr<const ISourceDeviceInfo>& device,
                                        pipeline::video::Dimensions dimensions) {
        builder.WithSourceDevice(device);
        builder.WithFramesPerSecond(30);
        builder.WithAcceptableOutputSampleTypes({pipeline::MediaProtocol::kI420});
        builder.WithDisplayDimensions(dimensions);
        return builder.BuildMediaSource();
    }

    tavrin::test::ThreadingTestServices threading_;
    tavrin::test::CapturingLogSink log_;
    // The members below are built from one another in declaration order: this factory feeds
    // observables_ and events_, and observables_ feeds application_. Moving one above what it uses
    // would pass a null pointer or an unconstructed object.
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<OrientationReportingApplication> application_ =
        std::make_shared<OrientationReportingApplication>(observables_);
    std::shared_ptr<event::EventHandlerFactory> events_ = std::make_shared<event::EventHandlerFactory>(disposables_);
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("BuilderTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<environment::ITimeProvider> clock_ = std::make_shared<environment::TimeProvider>();
};

TEST_F(AvFoundationVideoSourceBuilderTest, AModelWithoutBaselineLevel42IsHeldTo720p) {
    struct Case {
        const char* model;
        pipeline::video::Dimensions display;
        size_t capturedWidth;
        bool constrained;
    };
    // The second row is portrait, 720 wide and 1280 high. It is held to 1280x720 as well, and the
    // frames come out 1280 wide, not 720. A request of 640x480 already fits, so it passes
    // unchanged and nothing is logged, even on the limited model.
    const Case cases[] = {
        {"iPhone6,1", {1920, 1080}, 1280, true},
        {"iPhone6,1", {720, 1280}, 1280, true},
        {"iPhone6,1", {640, 480}, 640, false},
        {"iPhone7,1", {1920, 1080}, 1920, false},
    };
    const auto backCamera = std::make_shared<SourceDeviceInfo>(
        "Back Camera", pipeline::MediaType::kVideo, platform::capture::CaptureDeviceDirectory::kBackCameraId,
        pipeline::SourceDeviceType::kPhysical, pipeline::SourceDeviceFacingMode::kEnvironmentFacing);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.display.width));
        // A fresh sink for each row, so a constraint message from an earlier row cannot count for
        // this one. The fixture's log_ goes on collecting alongside it, which the check after the
        // loop relies on.
        tavrin::test::CapturingLogSink log;
        const auto builder = Builder(c.model);
        EXPECT_EQ(builder->GetMaximumResolution().has_value(), std::string(c.model) == "iPhone6,1");
        const auto source = Build(*builder, backCamera, c.display);
        // Checked before the source starts, because the size is settled and logged while the
        // source is being built.
        EXPECT_EQ(log.Contains("Constraining resolution to [1280]x[720]"), c.constrained);
        const auto renderDevice = std::make_shared<RecordingRenderDevice>();
        source->Attach(renderDevice);
        ASSERT_EQ(source->GetControls()->Start(), MediaStatus::OK);
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return renderDevice->Count() > 0; }));
        EXPECT_EQ(renderDevice->At(0)->GetPayloadInfo().GetVideoInfo().displayDimensions.width, c.capturedWidth);
        // Every row uses the same back camera, so it is stopped before the next row starts it with
        // another size.
        source->GetControls()->Stop();
    }
    EXPECT_TRUE(
        log_.Contains("Device model [iPhone6,1] does not support H264 Baseline Profile with Level 4.2. Will constrain "
                      "video to 720p."));
}

TEST_F(AvFoundationVideoSourceBuilderTest, ANullDeviceGivesBlackFramesWithoutCameraControls) {
    const auto builder = Builder("iPhone7,1");
    const auto source = Build(*builder,
                              std::make_shared<SourceDeviceInfo>("Null Video", pipeline::MediaType::kVideo, "nullVideo",
                                                                 pipeline::SourceDeviceType::kNull),
                              {64, 48});
    // The null source still has controls that start and stop it; they just do not offer the
    // camera-specific interface.
    EXPECT_EQ(std::dynamic_pointer_cast<IVideoSourceControl>(source->GetControls()), nullptr);
    const auto renderDevice = std::make_shared<RecordingRenderDevice>();
    source->Attach(renderDevice);
    source->GetControls()->Start();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return renderDevice->Count() > 0; }));
    source->GetControls()->Stop();
    const auto payload = renderDevice->At(0);
    // I420 stores the whole luma plane first, so byte 0 is the brightness of the top left pixel.
    EXPECT_EQ(payload->GetMediaProtocol(), pipeline::MediaProtocol::kI420);
    EXPECT_EQ(payload->GetMediaData()->GetUInt8(0), 16);  // black luma
}

// The torch serves as the visible trace of an orientation change: it is switched off directly on
// the device, and only a live subscription in the controls can switch it on again.
TEST_F(AvFoundationVideoSourceBuilderTest, TheControlsFollowTheApplicationsOrientationsUntilTheSourceGoes) {
    const auto builder = Builder("iPhone7,1");
    auto source = Build(*builder,
                        std::make_shared<SourceDeviceInfo>("Back Camera", pipeline::MediaType::kVideo,
                                                           platform::capture::CaptureDeviceDirectory::kBackCameraId,
                                                           pipeline::SourceDeviceType::kPhysical),
                        {640, 480});
    auto controls = std::dynamic_pointer_cast<IVideoSourceControl>(source->GetControls());
    ASSERT_NE(controls, nullptr);
    const auto renderDevice = std::make_shared<RecordingRenderDevice>();
    source->Attach(renderDevice);
    ASSERT_EQ(controls->Start(), MediaStatus::OK);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return renderDevice->Count() > 0; }));
    EXPECT_EQ(controls->SetPreferredFlashMode(SourceDeviceFlashMode::kAlwaysOn), MediaStatus::OK);
    const auto back = platform::capture::CaptureDeviceDirectory::Instance().GetDefaultDevice();
    EXPECT_EQ(back->GetTorchMode(), 1);
    // Turned off behind the controls' back; otherwise the 1 left by SetPreferredFlashMode would
    // pass for a re-applied torch.
    back->SetTorchMode(0);
    // An orientation change re-applies the torch.
    application_->device->OnNext(os::event::Orientation::Portrait);
    // Read without waiting, so the torch must be re-applied before OnNext returns.
    EXPECT_EQ(back->GetTorchMode(), 1);
    controls->Stop();
    // The test holds its own reference to the controls, so both pointers must be released before
    // the controls can go away and their subscription end.
    controls.reset();
    source.reset();
    // Off again, so that a 1 after the next orientation change could only come from controls that
    // were still listening.
    back->SetTorchMode(0);
    application_->device->OnNext(os::event::Orientation::LandscapeRight);
    EXPECT_EQ(back->GetTorchMode(), 0);
}

// Each converter gets its own buffer factory, payload factory and logger, so converters share no
// state through this class.
class Converters final : public AppleVideoRenderDeviceBuilder::ConverterFactory {
public:
    std::shared_ptr<IPayloadToNativeFrameConverterStrategy> Create() const override {
        return std::make_shared<AppleVideoPayloadToNativeFrameConverterStrategy>(
            std::make_shared<memory::BufferFactory>(), std::make_shared<pipeline::PayloadFactory>(),
            std::make_shared<logging::Logger>("DisplayTest", boost::none, false));
    }
};

// The default camera's frames shown by the default display device: the frame numbers the stand-in
// camera burns in arrive on the display layer in order.
TEST_F(AvFoundationVideoSourceBuilderTest, TheDefaultCameraShowsOnTheDefaultDisplayDevice) {
    // Makes this thread the one that runs main queue work, then runs what is already waiting so
    // that it does not surface in the middle of the test.
    threading::apple::MainQueue::Instance().BindToCallingThread();
    threading::apple::MainQueue::Instance().RunPending();
    const auto cameraBuilder = Builder("iPhone7,1");
    const auto source =
        Build(*cameraBuilder,
              std::make_shared<SourceDeviceInfo>("Back Camera", pipeline::MediaType::kVideo,
                                                 platform::capture::CaptureDeviceDirectory::kBackCameraId,
                                                 pipeline::SourceDeviceType::kPhysical),
              {640, 480});
    // Borrowed, not owned: it is used only while display is still held, and not after display is
    // reset below.
    platform::display::SampleBufferDisplayLayer* layer = nullptr;
    AppleVideoRenderDeviceBuilder displayBuilder(
        buffers_, events_, payloads_,
        std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
        std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_), application_, std::make_shared<Converters>(),
        threading_.dispatcherFactory, observables_, logger_);
    // The untyped pointer is first turned back into a Layer pointer and then cast down. Going
    // straight from void* to the derived type would give a wrong address if the base did not sit
    // at its start.
    displayBuilder.WithNativeRenderLayerReadyCallback([&layer](void* shown) {
        layer =
            static_cast<platform::display::SampleBufferDisplayLayer*>(static_cast<platform::display::Layer*>(shown));
    });
    auto display = displayBuilder.BuildVideoRenderDevice();
    // The callback must already have run by the time the build returns; nothing here waits for it.
    ASSERT_NE(layer, nullptr);
    source->Attach(display);
    ASSERT_EQ(source->GetControls()->Start(), MediaStatus::OK);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return layer->GetEnqueuedCount() >= 3; }));
    std::vector<uint32_t> frameNumbers;
    for (int frame = 0; frame < 3; ++frame) {
        // Waiting for the count to pass the value just read ensures that a new frame has arrived
        // since the last sample. Several may have arrived, so the numbers can have gaps, and the
        // checks below ask only that they rise.
        const auto shownBefore = layer->GetEnqueuedCount();
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return layer->GetEnqueuedCount() > shownBefore; }));
        const auto image = tavrin::test::LastDisplayedImage(*layer);
        ASSERT_FALSE(image.planes.empty());
        const auto& luma = image.planes[0];
        EXPECT_EQ(image.width, 640u);
        // The row stride is passed apart from the width of 640, since a row in memory may be
        // longer than its visible pixels.
        frameNumbers.push_back(
            platform::capture::SyntheticFrameGenerator::ReadFrameNumber(luma.bytes.data(), luma.bytesPerRow, 640));
    }
    source->GetControls()->Stop();
    EXPECT_LT(frameNumbers[0], frameNumbers[1]);
    EXPECT_LT(frameNumbers[1], frameNumbers[2]);
    // The capture queue may still hold the display; it lets go there, and its last work reaches the main
    // queue, which runs here before the test ends.
    source->Detach();
    // Watches the display without keeping it alive, so its expiry shows that the last other owner
    // has let go.
    const std::weak_ptr<IVideoRenderDevice> weakDisplay = display;
    display.reset();
    // The queue is drained inside the condition because this thread is the one that runs it:
    // merely waiting would leave queued work, and any reference it holds to the display, in place.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        threading::apple::MainQueue::Instance().RunPending();
        return weakDisplay.expired();
    }));
    // Work may have been queued after the last drain and before the display was seen to be gone,
    // so the queue is run once more.
    threading::apple::MainQueue::Instance().RunPending();
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
