/*
 * Tests the life of a camera source: starting, switching cameras, failed attachments, stopping and
 * runtime errors. Start answers before the camera is attached, because that work runs on the
 * source's own queue, so the tests poll with WaitFor before they look at the session. TestSource
 * stands in for a real output set-up and lets a test choose how it ends. The fixture registers two
 * cameras in the process-wide directory and keeps a log sink whose lines the tests search.
 */
#include "Apple/AvFoundationMediaSource.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/SourceDeviceInfo.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceDirectory.h"
#include "Platform/Capture/CaptureSession.h"
#include "Platform/Capture/CaptureVideoDataOutput.h"
#include "Platform/Capture/DispatchQueue.h"
#include "Platform/Capture/PixelFormatType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tavrin {
namespace media {
namespace apple {
namespace {

using platform::capture::CaptureDevice;
using platform::capture::CaptureDeviceDirectory;
using platform::capture::CaptureDevicePosition;
using platform::capture::CaptureSession;
using platform::capture::CaptureVideoDataOutput;
using platform::capture::DispatchQueue;

// Adds a bare output, or fails with the status it is told to.
class TestSource final : public AvFoundationMediaSource {
public:
    using AvFoundationMediaSource::AvFoundationMediaSource;
    using AvFoundationMediaSource::GetCaptureSession;

    // Tests change this after the first attachment, so that the next set-up fails with the chosen
    // status.
    MediaStatus setupStatus = MediaStatus::OK;
    // When false, the set-up still returns its status but leaves the output slot empty, which the
    // source has to notice by itself.
    bool storesOutput = true;
    // Counts attachments that got as far as the output set-up.
    int setups = 0;

protected:
    MediaStatus SetupCaptureOutput(const std::shared_ptr<DispatchQueue>& queue,
                                   const std::shared_ptr<CaptureSession>& session,
                                   const std::shared_ptr<CaptureDevice>&,
                                   const std::shared_ptr<const ISourceDeviceInfo>&,
                                   std::shared_ptr<CaptureVideoDataOutput>* outputSlot) override {
        ++setups;
        // Set-up has to run on the source's queue, whichever thread asked for it.
        EXPECT_TRUE(queue->RunningInThisThread());
        // A depth of 1 means that the session is inside exactly one open configuration, so input
        // and output change together.
        EXPECT_EQ(session->GetConfigurationDepth(), 1);
        if (storesOutput) {
            *outputSlot = std::make_shared<CaptureVideoDataOutput>();
            session->AddOutput(*outputSlot);
        }
        return setupStatus;
    }
};

class AvFoundationMediaSourceTest : public testing::Test {
protected:
    AvFoundationMediaSourceTest() {
        back_ = Camera("back", CaptureDevicePosition::Back);
        front_ = Camera("front", CaptureDevicePosition::Front);
        // The back camera is the default and also the one that MakeSource picks.
        CaptureDeviceDirectory::Instance().Replace({back_, front_}, back_);
    }
    // Empties the singleton so that the next test does not see these cameras.
    ~AvFoundationMediaSourceTest() override { CaptureDeviceDirectory::Instance().Reset(); }

    // The " camera" suffix must match the one in Device, since tests compare device names and
    // search the log for them.
    static std::shared_ptr<CaptureDevice> Camera(const std::string& id, CaptureDevicePosition position) {
        return std::make_shared<CaptureDevice>(id, id + " camera", position,
                                               std::vector<uint32_t>{platform::capture::PixelFormatType::k32BGRA});
    }

    // Builds a description without consulting the directory, so a test can ask for a camera that
    // does not exist, such as "missing".
    std::shared_ptr<const ISourceDeviceInfo> Device(const std::string& id) const {
        return std::make_shared<SourceDeviceInfo>(id + " camera", pipeline::MediaType::kVideo,
                                                  strategy_->ComposeDeviceId(MediaSourceType::AvFoundation, id),
                                                  pipeline::SourceDeviceType::kPhysical);
    }

    std::shared_ptr<TestSource> MakeSource(const std::string& id = "back") {
        return std::make_shared<TestSource>(Device(id), strategy_, logger_);
    }

    // Declared first, so it is created before the logger and destroyed after it.
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("CameraTest", boost::none, false);
    std::shared_ptr<IDeviceIdCompositionStrategy> strategy_ = std::make_shared<DeviceIdCompositionStrategy>();
    std::shared_ptr<CaptureDevice> back_;
    std::shared_ptr<CaptureDevice> front_;
};

// Polls every millisecond and gives up after about five seconds, so a hang becomes a failed
// assertion. The condition is tested before the deadline, so one that already holds succeeds at
// once.
bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Counts matching lines rather than merely finding one, so a test can tell a second report from
// the first.
size_t CountLines(const tavrin::test::CapturingLogSink& log, const std::string& text) {
    const auto lines = log.Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&text](const auto& line) {
        return line.message.find(text) != std::string::npos;
    }));
}

TEST_F(AvFoundationMediaSourceTest, StartRunsTheSessionOnTheInitialCameraAndSwitchesWhileRunning) {
    auto source = MakeSource();
    // A search from position 0 that returns 0 is a prefix test; the address after it differs
    // between runs.
    EXPECT_EQ(source->GetQueueName().rfind("AvFoundationMediaSource@0x", 0), 0u);
    ASSERT_EQ(source->Start(), MediaStatus::OK);
    // Start returning OK does not yet mean a running session. The null test is needed because the
    // session may not exist yet.
    ASSERT_TRUE(WaitFor([&] {
        const auto session = source->GetCaptureSession();
        return session && session->IsRunning();
    }));
    EXPECT_EQ(source->GetCurrentSourceDevice()->GetName(), "back camera");

    // The results are checked without waiting, so the switch must be complete when UpdateSource
    // returns.
    EXPECT_EQ(source->UpdateSource(Device("front")), MediaStatus::OK);
    const auto session = source->GetCaptureSession();
    // A single input shows that the old camera was taken out rather than kept beside the new one.
    ASSERT_EQ(session->GetInputs().size(), 1u);
    EXPECT_EQ(session->GetOutputs().size(), 1u);
    EXPECT_TRUE(session->IsRunning());
    // Back at 0, each configuration that was opened has been closed again.
    EXPECT_EQ(session->GetConfigurationDepth(), 0);
    EXPECT_EQ(source->GetCurrentSourceDevice()->GetName(), "front camera");

    // Stop then start re-attaches the camera attached last, not the initial one.
    source->Stop();
    source->Start();
    // Comparing with the old session matters: otherwise the wait could end on the session that the
    // stop is still taking down.
    ASSERT_TRUE(WaitFor([&] {
        const auto restarted = source->GetCaptureSession();
        return restarted && restarted != session && restarted->IsRunning();
    }));
    EXPECT_EQ(source->GetCurrentSourceDevice()->GetName(), "front camera");
    // One set-up each for the first start, the switch and the restart.
    EXPECT_EQ(source->setups, 3);
}

// Each case first attaches the back camera successfully, then breaks something and tries to
// switch, so the failure belongs to the switch and not to the start.
TEST_F(AvFoundationMediaSourceTest, AttachFailuresReportTheirStatusAndLeaveTheCurrentDevice) {
    struct Case {
        const char* name;
        std::function<void(TestSource&)> arrange;
        std::string device;
        MediaStatus status;
        // Null when the case expects no particular log text.
        const char* warning;
    };
    // The first case needs no arrangement, since "missing" is not in the directory. In the last
    // one the set-up reports OK but stores no output, and the source must turn that into Failed.
    const Case cases[] = {
        {"gone", [](TestSource&) {}, "missing", MediaStatus::DeviceNotFound, "which does not appear to exist anymore"},
        {"disconnected", [this](TestSource&) { front_->SetConnected(false); }, "front", MediaStatus::DeviceNotConnected,
         "which is currently not connected"},
        {"held elsewhere", [this](TestSource&) { front_->SetHeldElsewhere(true); }, "front", MediaStatus::DeviceBusy,
         "because it appears to be busy. Error reported: "},
        {"set-up fails", [](TestSource& s) { s.setupStatus = MediaStatus::DeviceBusy; }, "front",
         MediaStatus::DeviceBusy, nullptr},
        {"no output", [](TestSource& s) { s.storesOutput = false; }, "front", MediaStatus::Failed,
         "No AVFoundation capture output object created for device [front camera]"},
    };
    for (const auto& c : cases) {
        // The front camera is shared by all cases, so the changes of the previous one are undone
        // first. A new source resets the set-up switches in the same way.
        front_->SetConnected(true);
        front_->SetHeldElsewhere(false);
        auto source = MakeSource();
        source->Start();
        // Waits for the first attachment; arranging the failure earlier could make the start fail
        // instead.
        ASSERT_TRUE(WaitFor([&] { return source->GetCurrentSourceDevice() != nullptr; })) << c.name;
        c.arrange(*source);
        EXPECT_EQ(source->UpdateSource(Device(c.device)), c.status) << c.name;
        if (c.warning != nullptr) {
            EXPECT_TRUE(log_.Contains(c.warning)) << c.name;
        }
        // The old device is checked just for these two statuses; for the other failures the test
        // makes no claim about the current device.
        if (c.status == MediaStatus::DeviceNotFound || c.status == MediaStatus::DeviceNotConnected) {
            EXPECT_EQ(source->GetCurrentSourceDevice()->GetName(), "back camera") << c.name;
        }
        // A failed switch must close its configuration too, or the session would stay inside it.
        EXPECT_EQ(source->GetCaptureSession()->GetConfigurationDepth(), 0) << c.name;
    }
}

TEST_F(AvFoundationMediaSourceTest, StartFromAnotherThreadAnswersOkAndOnlyWarnsWhenTheCameraIsMissing) {
    // Declared before the source, so it is still there when the source is destroyed.
    tavrin::test::ExpectedDebugAssertions assertions;
    auto source = MakeSource("missing");
    // The answer is OK although the camera is missing, because the attachment is tried later on
    // the queue; its failure shows up as an assertion and a warning.
    EXPECT_EQ(source->Start(), MediaStatus::OK);
    ASSERT_TRUE(WaitFor([&] {
        return assertions.CountContaining("Expected StartInternal to succeed, but got status [DeviceNotFound]") == 1;
    }));
    EXPECT_TRUE(log_.Contains("Unable to attach to device [missing camera]"));
    // The start task holds the source until its queue lets it go; the source must end here, on the
    // test's thread, not on its queue after the fixture's log sink is gone.
    EXPECT_TRUE(WaitFor([&] { return source.use_count() == 1; }));
}

TEST_F(AvFoundationMediaSourceTest, UpdateWhileStoppedIsBusyAndStoppingTwiceIsHarmless) {
    auto source = MakeSource();
    // This source was not started, so the update is refused as busy even though the front camera
    // exists and is free.
    EXPECT_EQ(source->UpdateSource(Device("front")), MediaStatus::DeviceBusy);
    EXPECT_TRUE(log_.Contains("Unable to attach capture input for source ["));
    EXPECT_EQ(source->Stop(), MediaStatus::OK);
    EXPECT_EQ(source->Stop(), MediaStatus::OK);
    // A null device is a caller's mistake and throws, unlike the failures above, which come back
    // as a status.
    EXPECT_THROW(source->UpdateSource(nullptr), system::TavrinException);
    EXPECT_EQ(source->GetCaptureSession(), nullptr);
}

// A runtime error of the running session is reported while the source exists; after a stop, or once the
// source is gone, the session's errors reach nobody.
TEST_F(AvFoundationMediaSourceTest, ARuntimeErrorOfTheRunningSessionIsReportedUntilTheSourceStops) {
    auto source = MakeSource();
    ASSERT_EQ(source->Start(), MediaStatus::OK);
    ASSERT_TRUE(WaitFor([&] {
        const auto session = source->GetCaptureSession();
        return session && session->IsRunning();
    }));
    // Holding the session here allows errors to be posted on it after the source has let go of it.
    const auto session = source->GetCaptureSession();
    const std::string report = "Capture session runtime error for source device [";
    // Another session's errors are not this source's.
    CaptureSession().PostRuntimeError();
    EXPECT_EQ(CountLines(log_, report), 0u);
    // The count is checked right after posting, so the report has to be logged before
    // PostRuntimeError returns.
    session->PostRuntimeError();
    EXPECT_EQ(CountLines(log_, report), 1u);
    // The report must name the attached camera, not merely say that an error occurred.
    for (const auto& line : log_.Lines()) {
        if (line.message.find(report) != std::string::npos) {
            EXPECT_NE(line.message.find("back camera"), std::string::npos) << line.message;
        }
    }

    source->Stop();
    // Waits until the source has dropped its session, so that the next error falls after the stop
    // has taken effect.
    ASSERT_TRUE(WaitFor([&] { return source->GetCaptureSession() == nullptr; }));
    session->PostRuntimeError();
    EXPECT_EQ(CountLines(log_, report), 1u) << "the handler is unregistered by the stop";

    // A source dropped while running: its handler holds it weakly and reports nothing.
    auto dropped = MakeSource();
    ASSERT_EQ(dropped->Start(), MediaStatus::OK);
    ASSERT_TRUE(WaitFor([&] {
        const auto running = dropped->GetCaptureSession();
        return running && running->IsRunning();
    }));
    // Keeps the session alive beyond its source; otherwise there would be nothing left to post the
    // error on.
    const auto orphan = dropped->GetCaptureSession();
    // No Stop comes first, so the handler has not been removed by an explicit stop.
    dropped.reset();
    orphan->PostRuntimeError();
    // The count is still 1 from the first source, so the orphaned session added no line.
    EXPECT_EQ(CountLines(log_, report), 1u);
}

}  // namespace
}  // namespace apple
}  // namespace media
}  // namespace tavrin
