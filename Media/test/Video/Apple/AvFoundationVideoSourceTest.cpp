/*
 * Drives AvFoundationVideoSource against simulated cameras, from choosing a format to the payloads
 * it renders. A test registers cameras in the process-wide CaptureDeviceDirectory, builds a source
 * through the fixture, starts it, and then changes settings or pushes synthetic frames into its
 * capture output. The source works on a queue of its own, so tests synchronise through
 * UpdateSource or by polling with WaitUntil before they look at results. Results are read from the
 * camera objects, the recording render device and the captured log. The settable clock makes the
 * expected time stamps exact.
 */
#include "Video/Apple/AvFoundationVideoSource.h"
#include "Video/Apple/FrameRateConstraintHelper.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/WaitUntil.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/IRenderDevice.h"
#include "Media/SourceDeviceInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Platform/Capture/CaptureConnection.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceDirectory.h"
#include "Platform/Capture/CaptureSession.h"
#include "Platform/Capture/CaptureVideoDataOutput.h"
#include "Platform/Capture/PixelBuffer.h"
#include "Platform/Capture/PixelFormatType.h"
#include "Platform/Capture/SyntheticFrameGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using platform::capture::AutoFocusSystem;
using platform::capture::CaptureDevice;
using platform::capture::CaptureDeviceDirectory;
using platform::capture::CaptureDeviceFormat;
using platform::capture::CaptureDevicePosition;
using platform::capture::CaptureSession;
using platform::capture::FrameRateRange;
using platform::capture::MediaTime;
using platform::capture::PixelBuffer;
using platform::capture::PixelFormatType;
using platform::capture::SampleBuffer;
using platform::capture::SyntheticFrameGenerator;

// Keeps the payloads it is given, in order of arrival. Rendering can happen on the source's queue
// while the test thread polls Count, so the mutex guards each access to the vector.
class RecordingRenderDevice : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    // There is no state or control to offer, so this getter and the next return null.
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_.size();
    }
    // The bounds-checked at() throws std::out_of_range for a payload that has not arrived, so wait
    // for the count before asking for an index.
    std::shared_ptr<pipeline::Payload> At(size_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_.at(index);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

// Joins the segments of a buffer in order, so that a comparison does not depend on how the buffer
// is split up.
std::vector<uint8_t> Bytes(const memory::IBuffer& buffer) {
    std::vector<uint8_t> bytes;
    for (const auto& segment : buffer.GetSegments()) {
        bytes.insert(bytes.end(), segment.data, segment.data + segment.length);
    }
    return bytes;
}

// The rows of one plane without their padding.
std::vector<uint8_t> PackedRows(const PixelBuffer::Plane& plane, size_t bytesPerRow) {
    // The two row lengths differ: plane.bytesPerRow is the distance between row starts, while the
    // parameter is the part that holds pixels and must not exceed it. With 37 useful bytes in rows
    // of 64, row 1 starts at byte 64 and contributes bytes 64 to 100.
    std::vector<uint8_t> bytes;
    for (size_t row = 0; row < plane.height; ++row) {
        const auto* begin = plane.bytes.data() + row * plane.bytesPerRow;
        bytes.insert(bytes.end(), begin, begin + bytesPerRow);
    }
    return bytes;
}

// The defaults, no HDR and contrast detection, describe the plainer camera format. The tie cases
// of the format test override them to make one candidate better than another.
CaptureDeviceFormat Format(size_t width, size_t height, std::vector<FrameRateRange> ranges, bool hdr = false,
                           AutoFocusSystem autoFocus = AutoFocusSystem::ContrastDetection) {
    return CaptureDeviceFormat{width, height, std::move(ranges), hdr, autoFocus};
}

// Gives each test two cameras and the collaborators a source needs. The directory is a singleton
// shared by the whole process, so the destructor resets it to keep cameras from leaking into the
// next test.
class AvFoundationVideoSourceTest : public testing::Test {
protected:
    AvFoundationVideoSourceTest() {
        // The two cameras offer different pixel formats on purpose: after a switch from back to
        // front the payload protocol changes from I420 to NV12, which shows that frames really
        // come from the other camera.
        back_ = Camera("back", CaptureDevicePosition::Back, {PixelFormatType::k420YpCbCr8Planar});
        front_ = Camera("front", CaptureDevicePosition::Front, {PixelFormatType::k420YpCbCr8BiPlanarVideoRange});
        CaptureDeviceDirectory::Instance().Replace({back_, front_}, back_);
    }
    ~AvFoundationVideoSourceTest() override { CaptureDeviceDirectory::Instance().Reset(); }

    // The name is built as the id plus " camera", and the expected log texts depend on it: "back"
    // appears there as "back camera [back]". Tests that need other formats replace the two set
    // here.
    static std::shared_ptr<CaptureDevice> Camera(const std::string& id, CaptureDevicePosition position,
                                                 std::vector<uint32_t> pixelFormats) {
        auto camera = std::make_shared<CaptureDevice>(id, id + " camera", position, std::move(pixelFormats));
        camera->SetFormats(
            {Format(640, 480, {FrameRateRange::Make(1, 30)}), Format(1280, 720, {FrameRateRange::Make(1, 30)})});
        return camera;
    }

    // The id is composed with the same strategy object that MakeSource hands to the source, so
    // both sides agree on its form. The facing mode is independent of the camera's position: it
    // stays environment facing, even for the front camera, unless the caller passes another one.
    std::shared_ptr<const ISourceDeviceInfo> Device(
        const std::string& id,
        pipeline::SourceDeviceFacingMode facingMode = pipeline::SourceDeviceFacingMode::kEnvironmentFacing) const {
        return std::make_shared<SourceDeviceInfo>(id + " camera", pipeline::MediaType::kVideo,
                                                  strategy_->ComposeDeviceId(MediaSourceType::AvFoundation, id),
                                                  pipeline::SourceDeviceType::kPhysical, facingMode);
    }

    // Attaches whatever renderDevice_ points to at the time of the call. A test that wants a fresh
    // recorder must replace renderDevice_ before making the source. The source comes back not yet
    // started, so settings can still be passed to it ahead of the set-up.
    std::shared_ptr<AvFoundationVideoSource> MakeSource(
        const std::string& id = "back", pipeline::video::Dimensions dimensions = {1280, 720},
        uint64_t framesPerSecond = 30, VideoSourceRotationMode rotationMode = VideoSourceRotationMode::Automatic,
        AutoFocusMode autoFocusMode = AutoFocusMode::Automatic) {
        auto source = std::make_shared<AvFoundationVideoSource>(Device(id), strategy_, pipeline::PayloadIdentifier(7),
                                                                buffers_, payloads_, clock_, nullptr, dimensions,
                                                                framesPerSecond, rotationMode, autoFocusMode, logger_);
        source->SetAttachedRenderDevice(renderDevice_);
        return source;
    }

    // Starts the source and waits until its camera captures; the status of the capture set-up.
    MediaStatus StartAndWait(const std::shared_ptr<AvFoundationVideoSource>& source, const std::string& id = "back") {
        // Start only queues its work, so the status has to come from the second call. The set-up
        // therefore runs again here, which lets a test change the session or lock the camera
        // between the two steps and see the effect.
        source->Start();
        // A switch to the same camera runs on the source's queue after the start and reports its set-up.
        return source->UpdateSource(Device(id));
    }

    // expectedCount is the total the recorder should hold, not the number of new frames, so a test
    // that delivers several frames passes a growing count. The ASSERT macros need a function
    // returning void, and a failure leaves only this helper, not the calling test.
    void DeliverAndWait(const std::shared_ptr<AvFoundationVideoSource>& source, SampleBuffer sample,
                        size_t expectedCount) {
        const auto output = source->GetCaptureOutput();
        ASSERT_NE(output, nullptr);
        output->Deliver(std::move(sample));
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return renderDevice_->Count() >= expectedCount; }));
    }

    // Declared ahead of the logger, so it is constructed first and destroyed last and can still
    // take what is logged while the other members go away.
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("CameraTest", boost::none, false);
    std::shared_ptr<IDeviceIdCompositionStrategy> strategy_ = std::make_shared<DeviceIdCompositionStrategy>();
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    // The starting value is in microseconds, that is 5 s. The time stamp test repeats it as its
    // start constant, so the two must be changed together.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
    // Held through a shared pointer so that a test can swap in an empty recorder between cases.
    std::shared_ptr<RecordingRenderDevice> renderDevice_ = std::make_shared<RecordingRenderDevice>();
    std::shared_ptr<CaptureDevice> back_;
    std::shared_ptr<CaptureDevice> front_;
};

// Checks the source's own order of preference among pixel formats. In the rows with two formats
// the expected one is listed second, so simply taking the camera's first offer would fail. The
// last row offers a format the source does not handle and expects the set-up to fail.
TEST_F(AvFoundationVideoSourceTest, ChoosesThePreferredPixelFormatTheCameraOffers) {
    struct Case {
        std::vector<uint32_t> offered;
        MediaStatus status;
        uint32_t pixelFormat;
        pipeline::MediaProtocol protocol;
    };
    // The preferences shown are planar before bi-planar, video range before full range, 4:2:2
    // before BGRA, and ARGB before RGBA. In the failing row the pixel format is 0 because none
    // gets set, and the protocol is a filler that is not compared.
    const Case cases[] = {
        {{PixelFormatType::k32BGRA}, MediaStatus::OK, PixelFormatType::k32BGRA, pipeline::MediaProtocol::kBgra},
        {{PixelFormatType::k420YpCbCr8BiPlanarVideoRange, PixelFormatType::k420YpCbCr8Planar},
         MediaStatus::OK,
         PixelFormatType::k420YpCbCr8Planar,
         pipeline::MediaProtocol::kI420},
        {{PixelFormatType::k420YpCbCr8BiPlanarFullRange, PixelFormatType::k420YpCbCr8BiPlanarVideoRange},
         MediaStatus::OK,
         PixelFormatType::k420YpCbCr8BiPlanarVideoRange,
         pipeline::MediaProtocol::kNv12},
        {{PixelFormatType::k32BGRA, PixelFormatType::k422YpCbCr8},
         MediaStatus::OK,
         PixelFormatType::k422YpCbCr8,
         pipeline::MediaProtocol::kUyvy},
        {{PixelFormatType::k32RGBA, PixelFormatType::k32ARGB},
         MediaStatus::OK,
         PixelFormatType::k32ARGB,
         pipeline::MediaProtocol::kArgb},
        {{platform::capture::FourCharCode('a', 'b', 'c', 'd')}, MediaStatus::Failed, 0, pipeline::MediaProtocol::kI420},
    };
    // The failed set-up also fails the start queued before it.
    tavrin::test::ExpectedDebugAssertions expectedAssertions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelFormat);
        auto camera = Camera("only", CaptureDevicePosition::Back, c.offered);
        // The directory has to hold the new camera before the source starts, since the source is
        // given only an id. Making it the default as well leaves a single camera to choose from.
        CaptureDeviceDirectory::Instance().Replace({camera}, camera);
        const auto source = MakeSource("only");
        EXPECT_EQ(StartAndWait(source, "only"), c.status);
        const auto output = source->GetCaptureOutput();
        // The output stays in its slot even when the set-up fails.
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->GetPixelFormat(), c.pixelFormat);
        // Late frames must be kept, whichever way the set-up ends.
        EXPECT_FALSE(output->GetAlwaysDiscardsLateVideoFrames());
        // Checked for the failing row too: an early exit from the set-up must still release the
        // configuration lock, or later updates would find the camera busy.
        EXPECT_FALSE(camera->IsLockedForConfiguration());
        if (c.status == MediaStatus::OK) {
            EXPECT_EQ(source->GetMediaProtocol(), c.protocol);
        } else {
            EXPECT_TRUE(
                log_.Contains("Unable to find a suitable pixel format from source [<CaptureDevice: only camera "
                              "[only]>]"));
        }
    }
}

// Checks which session preset stands for a requested size. The request is judged by its longer and
// shorter side, so 720x1280 gives the same preset as 1280x720.
TEST_F(AvFoundationVideoSourceTest, ChoosesTheSessionPresetFromTheLongAndShortSide) {
    struct Case {
        pipeline::video::Dimensions requested;
        std::vector<std::string> supported;
        const char* preset;
    };
    const std::vector<std::string> all = {CaptureSession::kPresetHigh, CaptureSession::kPreset1920x1080,
                                          CaptureSession::kPreset1280x720, CaptureSession::kPreset640x480,
                                          CaptureSession::kPreset352x288};
    // The preset is not always at least as large as the request: 1280x1080 goes up to 1920x1080,
    // but 1080x640 goes down to 640x480. When 1280x720 is not supported, the same request falls
    // back to 640x480. 320x240 ends at the high preset although 352x288 is on offer.
    const Case cases[] = {
        {{1280, 720}, all, CaptureSession::kPreset1280x720},
        {{720, 1280}, all, CaptureSession::kPreset1280x720},
        {{1280, 720}, {CaptureSession::kPresetHigh, CaptureSession::kPreset640x480}, CaptureSession::kPreset640x480},
        {{1920, 1080}, all, CaptureSession::kPreset1920x1080},
        {{1280, 1080}, all, CaptureSession::kPreset1920x1080},
        {{1080, 640}, all, CaptureSession::kPreset640x480},
        {{352, 100}, all, CaptureSession::kPreset352x288},
        {{320, 240}, all, CaptureSession::kPresetHigh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested.width) + "x" + std::to_string(c.requested.height));
        const auto source = MakeSource("back", c.requested);
        // The supported presets belong to the session, which exists only once the start has run.
        // So the source is started first, the list is set, and the switch to the same camera
        // repeats the set-up, which then chooses from the new list.
        source->Start();
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return source->GetCaptureSession() != nullptr; }));
        source->GetCaptureSession()->SetSupportedPresets(c.supported);
        ASSERT_EQ(source->UpdateSource(Device("back")), MediaStatus::OK);
        EXPECT_EQ(source->GetCaptureSession()->GetSessionPreset(), c.preset);
    }
}

// Delivers one padded frame for each pixel format and compares the payload byte for byte with the
// rows packed by the test. It covers both layouts, separate planes and a single packed image, and
// the metadata of the payload.
TEST_F(AvFoundationVideoSourceTest, FramesAreCopiedWithoutRowPaddingInTheCamerasOwnFormat) {
    struct Case {
        uint32_t pixelFormat;
        pipeline::MediaProtocol protocol;
        // Bytes per pixel of each plane; one entry for a packed format.
        std::vector<size_t> bytesPerPixel;
    };
    // The second plane of the bi-planar format interleaves two chroma samples, hence 2 bytes per
    // pixel there. For the 37x19 frame below both 4:2:0 layouts come to 703 luma bytes plus 380
    // chroma bytes, 1083 in all, while the BGRA frame takes 148 x 19 = 2812.
    const Case cases[] = {
        {PixelFormatType::k420YpCbCr8Planar, pipeline::MediaProtocol::kI420, {1, 1, 1}},
        {PixelFormatType::k420YpCbCr8BiPlanarVideoRange, pipeline::MediaProtocol::kNv12, {1, 2}},
        {PixelFormatType::k422YpCbCr8, pipeline::MediaProtocol::kUyvy, {2}},
        {PixelFormatType::k32BGRA, pipeline::MediaProtocol::kBgra, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelFormat);
        auto camera = Camera("only", CaptureDevicePosition::Front, {c.pixelFormat});
        CaptureDeviceDirectory::Instance().Replace({camera}, camera);
        // A new recorder makes the count start at 0 for each case, so waiting for one frame cannot
        // be satisfied by the previous case. It must be in place before MakeSource attaches it.
        renderDevice_ = std::make_shared<RecordingRenderDevice>();
        const auto source = MakeSource("only");
        ASSERT_EQ(StartAndWait(source, "only"), MediaStatus::OK);
        // An odd size: chroma rounds up and every row is padded to 64 bytes.
        const auto sample = SyntheticFrameGenerator::MakeFrame(c.pixelFormat, 37, 19, 5, 30);
        DeliverAndWait(source, sample, 1);

        const auto payload = renderDevice_->At(0);
        EXPECT_EQ(payload->GetMediaProtocol(), c.protocol);
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kVideo);
        std::vector<uint8_t> expected;
        const auto& pixels = *sample.imageBuffer;
        // A plane count of 0 marks a packed image, which is read through GetPacked. Its row length
        // comes from the frame width, 37, while each plane below brings its own width, for example
        // 19 for chroma.
        if (pixels.GetPlaneCount() == 0) {
            expected = PackedRows(pixels.GetPacked(), 37 * c.bytesPerPixel[0]);
        } else {
            ASSERT_EQ(pixels.GetPlaneCount(), c.bytesPerPixel.size());
            for (size_t plane = 0; plane < pixels.GetPlaneCount(); ++plane) {
                const auto rows =
                    PackedRows(pixels.GetPlane(plane), pixels.GetPlane(plane).width * c.bytesPerPixel[plane]);
                // The payload is expected to hold the planes back to back, in the image's own
                // plane order and with no gap between them.
                expected.insert(expected.end(), rows.begin(), rows.end());
            }
        }
        EXPECT_EQ(Bytes(*payload->GetMediaData()), expected);
        const auto& info = payload->GetPayloadInfo().GetVideoInfo();
        EXPECT_EQ(info.displayDimensions, (pipeline::video::Dimensions{37, 19}));
        EXPECT_EQ(info.storageDimensions, info.displayDimensions);
        // The video info carries no frame number. The order of frames is found in the payload's
        // sequence number instead.
        EXPECT_EQ(info.frameNumber, -1);
        // The camera sits at the front, yet the payload says environment facing: the value comes
        // from the device info given to the source, not from the camera's position.
        EXPECT_EQ(info.sourceDeviceFacingMode, pipeline::SourceDeviceFacingMode::kEnvironmentFacing);
        EXPECT_EQ(payload->GetPayloadIdentifier(), pipeline::PayloadIdentifier(7));
        // The source unlocks the camera's buffer once the frame has been delivered.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return pixels.GetLockCount() == 0u; }));
    }
}

// Checks the two clocks a payload reports. The local time stamp is the steady clock when the frame
// arrives, while the media time stamp starts from the steady clock at the first frame and then
// moves only with the camera's presentation times. With the advances below, local times run
// 5000000, 5040000, 5045000, 5050000, but time stamps run 5000000, 5033366, 5066633, 5099966.
TEST_F(AvFoundationVideoSourceTest, TimeStampsFollowTheCaptureClockFromTheSteadyClockAtTheFirstFrame) {
    const auto source = MakeSource();
    ASSERT_EQ(StartAndWait(source), MediaStatus::OK);
    struct Frame {
        MediaTime presentationTime;
        MediaTime duration;
        // How far the steady clock moves before this frame is delivered. The values are
        // deliberately unlike the frame spacing, so mixing up the two clocks would show.
        int64_t advanceMicroseconds;
        int64_t timeStampFromFirst;
        int64_t duration_us;
        // The presentation time in units of 1/90000 s, without the anchor: the first frame has
        // 3003, not 0, and 1/10 s gives 9000.
        uint64_t rtpTimeStamp;
    };
    // Microseconds are cut off, not rounded up: 3003/90000 s is 33366.67 and is expected as 33366.
    // The difference is taken before that: the second frame lies 66733.33 - 33366.67 = 33366.67
    // after the first, whereas subtracting two values already cut off would give 33367.
    const Frame frames[] = {
        {MediaTime::Make(3003, 90000), MediaTime::Make(3003, 90000), 0, 0, 33366, 3003},
        {MediaTime::Make(6006, 90000), MediaTime::Make(3003, 90000), 40000, 33366, 33366, 6006},
        // Without a duration of its own a frame lasts the camera's frame duration (1/30 s).
        {MediaTime::Make(1, 10), MediaTime::Invalid(), 5000, 66633, 33333, 9000},
        {MediaTime::Make(4, 30), MediaTime::Zero(), 5000, 99966, 33333, 12000},
    };
    const int64_t start = 5000000;
    // The test's own copy of the steady clock, moved in step with clock_.
    int64_t now = start;
    size_t count = 0;
    for (const auto& frame : frames) {
        // The clock must move before the delivery, because the local time stamp is read while the
        // frame is handled.
        clock_->Advance(std::chrono::microseconds(frame.advanceMicroseconds));
        now += frame.advanceMicroseconds;
        auto sample = SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8Planar, 16, 16, 0, 30);
        sample.presentationTime = frame.presentationTime;
        sample.duration = frame.duration;
        // The count is raised first, so it is the total expected after this frame, and the frame's
        // index and sequence number are count - 1.
        DeliverAndWait(source, sample, ++count);
        const auto payload = renderDevice_->At(count - 1);
        SCOPED_TRACE(count);
        EXPECT_EQ(payload->GetLocalTimeStamp().count(), now);
        EXPECT_EQ(payload->GetSegmentStartTimeStamp().count(), now);
        EXPECT_EQ(payload->GetTimeStamp().count(), start + frame.timeStampFromFirst);
        EXPECT_EQ(payload->GetDuration().count(), frame.duration_us);
        EXPECT_EQ(payload->GetRtpTimeStamp(), frame.rtpTimeStamp);
        EXPECT_EQ(payload->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kCapture);
        EXPECT_EQ(payload->GetSequenceNumber(), count - 1);
    }
    EXPECT_TRUE(log_.Contains("AVF source for device [<CaptureDevice: back camera [back]>] received first frame  ["));

    // A switch re-anchors the time base on the steady clock; the sequence numbers go on.
    ASSERT_EQ(source->UpdateSource(Device("front", pipeline::SourceDeviceFacingMode::kUserFacing)), MediaStatus::OK);
    clock_->Advance(std::chrono::microseconds(1000000));
    auto sample = SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8BiPlanarVideoRange, 16, 16, 0, 30);
    // A presentation time of 30 s is far from the last frame's. Measured from the old anchor it
    // would give a time stamp of 34966633; with the new anchor it is the clock at this frame,
    // 5050000 + 1000000 = 6050000.
    sample.presentationTime = MediaTime::Make(900, 30);
    DeliverAndWait(source, sample, ++count);
    const auto afterSwitch = renderDevice_->At(count - 1);
    EXPECT_EQ(afterSwitch->GetTimeStamp().count(), now + 1000000);
    EXPECT_EQ(afterSwitch->GetSequenceNumber(), count - 1);
    EXPECT_EQ(afterSwitch->GetMediaProtocol(), pipeline::MediaProtocol::kNv12);
    EXPECT_EQ(afterSwitch->GetPayloadInfo().GetVideoInfo().sourceDeviceFacingMode,
              pipeline::SourceDeviceFacingMode::kUserFacing);
}

// Delivers a frame whose buffer cannot be locked, one without a valid presentation time, and then
// a good one. The first two must be dropped with a log entry and must not stop the capture.
TEST_F(AvFoundationVideoSourceTest, FramesThatCannotBeReadAreDroppedWithAnError) {
    const auto source = MakeSource();
    ASSERT_EQ(StartAndWait(source), MediaStatus::OK);
    const auto output = source->GetCaptureOutput();

    auto locked = SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8Planar, 16, 16, 0, 30);
    locked.imageBuffer->FailLocks(true);
    output->Deliver(locked);
    auto untimed = SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8Planar, 16, 16, 1, 30);
    untimed.presentationTime = MediaTime::Invalid();
    output->Deliver(untimed);
    // The good frame goes last because it is the only one whose arrival can be waited for. With
    // frames handled in order of delivery, the two bad ones have been dealt with by then.
    DeliverAndWait(source, SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8Planar, 16, 16, 2, 30), 1);

    EXPECT_EQ(renderDevice_->Count(), 1u);
    // A dropped frame uses up no sequence number, so the first frame to get through still has 0.
    EXPECT_EQ(renderDevice_->At(0)->GetSequenceNumber(), 0u);
    EXPECT_TRUE(log_.Contains("Unable to lock video frame received from [<CaptureDevice: back camera [back]>]"));
    EXPECT_TRUE(log_.Contains("Unable to extract presentation timestamp from frame"));
    // Dropping a frame for its missing time must not leave its buffer locked.
    EXPECT_EQ(untimed.imageBuffer->GetLockCount(), 0u);
}

// The test keeps its own reference to the capture output, which therefore outlives the source. A
// frame delivered to it afterwards must neither reach the recorder nor touch the destroyed source.
TEST_F(AvFoundationVideoSourceTest, FramesAfterTheSourceHasGoneAreIgnored) {
    auto source = MakeSource();
    ASSERT_EQ(StartAndWait(source), MediaStatus::OK);
    const auto output = source->GetCaptureOutput();
    // Gives up the test's only reference to the source, which is why this variable is not const as
    // in the other tests.
    source.reset();
    output->Deliver(SyntheticFrameGenerator::MakeFrame(PixelFormatType::k420YpCbCr8Planar, 16, 16, 0, 30));
    EXPECT_EQ(renderDevice_->Count(), 0u);
}

// Checks what the set-up writes to the camera besides formats. Automatic and Continuous lead to
// the same focus mode, 2, while smooth focus, exposure mode and low light boost are the same
// whichever focus mode was asked for.
TEST_F(AvFoundationVideoSourceTest, SetupAppliesFocusExposureAndLowLightBoost) {
    struct Case {
        AutoFocusMode mode;
        int32_t focusMode;
    };
    const Case cases[] = {{AutoFocusMode::Locked, 0},
                          {AutoFocusMode::AutoThenLocked, 1},
                          {AutoFocusMode::Automatic, 2},
                          {AutoFocusMode::Continuous, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const auto source = MakeSource("back", {1280, 720}, 30, VideoSourceRotationMode::Automatic, c.mode);
        ASSERT_EQ(StartAndWait(source), MediaStatus::OK);
        EXPECT_EQ(back_->GetFocusMode(), c.focusMode);
        EXPECT_TRUE(back_->IsSmoothAutoFocusEnabled());
        EXPECT_EQ(back_->GetExposureMode(), 2);
        EXPECT_TRUE(back_->GetAutomaticallyEnablesLowLightBoost());
    }
}

// The test takes the configuration lock itself, as another user of the camera would. The set-up
// must then report DeviceBusy and log the reason instead of waiting for the lock.
TEST_F(AvFoundationVideoSourceTest, SetupReportsALockedCameraAsBusy) {
    const auto source = MakeSource();
    source->Start();
    // The lock is taken only after the start has produced an output, so that the start gets that
    // far undisturbed and the switch below is the call that meets the lock.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return source->GetCaptureOutput() != nullptr; }));
    std::string error;
    ASSERT_TRUE(back_->LockForConfiguration(&error));
    EXPECT_EQ(source->UpdateSource(Device("back")), MediaStatus::DeviceBusy);
    EXPECT_TRUE(log_.Contains("Unable to lock capture device [<CaptureDevice: back camera [back]>]: "));
    back_->UnlockForConfiguration();
}

// Checks how device and interface orientation combine into the orientation of the capture
// connection. From the table, portrait gives 1, upside down 2, landscape left 3 and landscape
// right 4.
TEST_F(AvFoundationVideoSourceTest, OrientationFollowsTheRotationMode) {
    struct Case {
        VideoSourceRotationMode mode;
        os::event::Orientation device;
        os::event::Orientation ui;
        bool supported;
        int32_t expected;  // 0: never set
    };
    using O = os::event::Orientation;
    // The device orientation wins in the automatic and device modes as long as it names a
    // direction. If neither side does, as with FaceDown and an unknown interface, or if the
    // connection does not support orientation, nothing is written.
    const Case cases[] = {
        {VideoSourceRotationMode::Automatic, O::LandscapeLeft, O::Portrait, true, 3},
        {VideoSourceRotationMode::Automatic, O::LandscapeRight, O::Portrait, true, 4},
        {VideoSourceRotationMode::FollowDeviceRotation, O::PortraitUpsideDown, O::Portrait, true, 2},
        // Lying flat or unknown: the interface decides.
        {VideoSourceRotationMode::Automatic, O::FaceUp, O::Portrait, true, 1},
        {VideoSourceRotationMode::Automatic, O::Unknown, O::LandscapeRight, true, 4},
        {VideoSourceRotationMode::Automatic, O::FaceDown, O::Unknown, true, 0},
        // The interface locked to portrait while the device turns.
        {VideoSourceRotationMode::FollowUiRotation, O::LandscapeLeft, O::Portrait, true, 1},
        {VideoSourceRotationMode::Automatic, O::LandscapeLeft, O::Portrait, false, 0},
    };
    for (const auto& c : cases) {
        // Joins the two orientations into one number, device first, to name the failing row.
        SCOPED_TRACE(static_cast<int>(c.device) * 10 + static_cast<int>(c.ui));
        back_->SetSupportsVideoOrientation(c.supported);
        const auto source = MakeSource("back", {1280, 720}, 30, c.mode);
        // Both orientations are given before the start, so the value found after StartAndWait was
        // applied by the set-up and not by a later update.
        source->UpdateUiOrientation(c.ui);
        // Not capturing yet: nothing to update, and the orientation is kept for the set-up.
        EXPECT_EQ(source->UpdateOrientation(c.device), MediaStatus::OK);
        ASSERT_EQ(StartAndWait(source), MediaStatus::OK);
        const auto connection = source->GetCaptureOutput()->GetConnection();
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(connection->GetVideoOrientation(), c.expected);
        // The set count separates a connection that was never written to from one that was written
        // with 0.
        EXPECT_EQ(connection->GetVideoOrientationSetCount() > 0, c.expected != 0);
        // Repeats the update while capturing, where it does reach the connection, and expects the
        // same orientation as from the set-up.
        EXPECT_EQ(source->UpdateOrientation(c.device), MediaStatus::OK);
        EXPECT_EQ(connection->GetVideoOrientation(), c.expected);
    }
}

// Follows UpdateOrientation through its other outcomes: DeviceBusy while the camera is locked
// elsewhere, an exception for a value outside the enumeration, and OK with nothing done once the
// source has stopped.
TEST_F(AvFoundationVideoSourceTest, OrientationUpdatesFailWhenTheCameraIsBusyOrTheOrientationIsUnknown) {
    const auto source = MakeSource();
    ASSERT_EQ(StartAndWait(source), MediaStatus::OK);
    std::string error;
    ASSERT_TRUE(back_->LockForConfiguration(&error));
    EXPECT_EQ(source->UpdateOrientation(os::event::Orientation::Portrait), MediaStatus::DeviceBusy);
    EXPECT_TRUE(
        log_.Contains("Unable to lock device [<CaptureDevice: back camera [back]>]. Cannot update orientation. "
                      "Error: "));
    // The test's lock has to go before the next step, otherwise the check for a released lock
    // further down would see this one.
    back_->UnlockForConfiguration();

    EXPECT_THROW(source->UpdateOrientation(static_cast<os::event::Orientation>(7)), system::TavrinException);
    EXPECT_TRUE(log_.Contains("Unexpected device orientation found: [7]"));
    // The exception must not leave the camera locked.
    EXPECT_FALSE(back_->IsLockedForConfiguration());
    // The unknown orientation is not kept: the next capture set-up still succeeds.
    EXPECT_EQ(source->UpdateSource(Device("front")), MediaStatus::OK);

    // Stopped: no output, nothing to do.
    source->Stop();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return source->GetCaptureOutput() == nullptr; }));
    EXPECT_EQ(source->UpdateOrientation(os::event::Orientation::Portrait), MediaStatus::OK);
}

// Checks the choice of camera format and frame rate by calling SetResolutionAndFrameRateOnDevice
// directly. The source is never started: the method works on the camera passed in, so one source
// serves all the rows.
TEST_F(AvFoundationVideoSourceTest, TheFormatClosestToTheRequestWinsAndRatesWithin30FpsAreMultiplied) {
    struct Case {
        const char* name;
        std::vector<CaptureDeviceFormat> formats;
        uint64_t width;
        uint64_t height;
        double framesPerSecond;
        size_t chosen;            // index into formats
        MediaTime frameDuration;  // invalid: left as the camera had it
    };
    const auto upTo30 = std::vector<FrameRateRange>{FrameRateRange::Make(2, 30)};
    // In the halving row the formats are 100 and 150 pixels wider than asked; the second holds 30
    // fps, counts as 75 and wins. Rates are raised to a multiple the range can hold: 15 becomes
    // 30, 24 stays because 48 exceeds 30, and 50 becomes 200 because 250 exceeds 240. When no
    // range fits, or the rate is 0, the frame durations are left alone.
    const Case cases[] = {
        {"exact match",
         {Format(1280, 720, upTo30), Format(1920, 1080, upTo30)},
         1280,
         720,
         30,
         0,
         MediaTime::Make(1, 30)},
        {"portrait format",
         {Format(1920, 1080, upTo30), Format(720, 1280, upTo30)},
         1280,
         720,
         30,
         1,
         MediaTime::Make(1, 30)},
        {"tie goes to HDR and phase detection",
         {Format(1280, 720, upTo30), Format(1280, 720, upTo30, true, AutoFocusSystem::PhaseDetection)},
         1280,
         720,
         30,
         1,
         MediaTime::Make(1, 30)},
        {"tie without a better format keeps the first",
         {Format(1280, 720, upTo30, true), Format(1280, 720, upTo30)},
         1280,
         720,
         30,
         0,
         MediaTime::Make(1, 30)},
        {"a range holding 30 fps halves the distance",
         {Format(1380, 720, {FrameRateRange::Make(60, 120)}), Format(1430, 720, upTo30)},
         1280,
         720,
         30,
         1,
         MediaTime::Make(1, 30)},
        {"15 fps runs at 30", {Format(1280, 720, upTo30)}, 1280, 720, 15, 0, MediaTime::Make(1, 30)},
        {"24 fps stays", {Format(1280, 720, upTo30)}, 1280, 720, 24, 0, MediaTime::Make(1, 24)},
        {"60 fps on a 60 fps range",
         {Format(1280, 720, {FrameRateRange::Make(3, 60)})},
         1280,
         720,
         60,
         0,
         MediaTime::Make(1, 60)},
        {"50 fps on a 240 fps range",
         {Format(1280, 720, {FrameRateRange::Make(2, 240)})},
         1280,
         720,
         50,
         0,
         MediaTime::Make(1, 200)},
        {"no range holds 30 fps",
         {Format(1280, 720, {FrameRateRange::Make(60, 120)})},
         1280,
         720,
         30,
         0,
         MediaTime::Invalid()},
        {"a rate of 0", {Format(1280, 720, upTo30)}, 1280, 720, 0, 0, MediaTime::Invalid()},
    };
    const auto source = MakeSource();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto camera = Camera("probe", CaptureDevicePosition::Back, {PixelFormatType::k32BGRA});
        camera->SetFormats(c.formats);
        // A duration that no row expects, so a frame duration left alone can be told from one that
        // was written.
        const auto untouched = MediaTime::Make(1, 7);
        camera->SetActiveVideoMinFrameDuration(untouched);
        camera->SetActiveVideoMaxFrameDuration(untouched);
        source->SetResolutionAndFrameRateOnDevice(*camera, c.width, c.height, c.framesPerSecond);
        const auto active = camera->GetActiveFormat();
        ASSERT_TRUE(active.has_value());
        EXPECT_EQ(active->GetDescription(), c.formats[c.chosen].GetDescription());
        // In the tie rows both formats have the same size and only one has HDR, so this flag shows
        // which of them was taken.
        EXPECT_EQ(active->videoHdrSupported, c.formats[c.chosen].videoHdrSupported);
        const auto expected = c.frameDuration.valid ? c.frameDuration : untouched;
        // Compared as times, so equal durations with different time scales count as the same.
        // Minimum and maximum are both set to one value, which pins the camera to a single rate.
        EXPECT_EQ(MediaTime::Compare(camera->GetActiveVideoMinFrameDuration(), expected), 0)
            << camera->GetActiveVideoMinFrameDuration().Seconds();
        EXPECT_EQ(MediaTime::Compare(camera->GetActiveVideoMaxFrameDuration(), expected), 0);
    }
    // With no formats to choose from, the method must return without choosing one.
    const auto empty = Camera("empty", CaptureDevicePosition::Back, {PixelFormatType::k32BGRA});
    empty->SetFormats({});
    source->SetResolutionAndFrameRateOnDevice(*empty, 1280, 720, 30);
    EXPECT_FALSE(empty->GetActiveFormat().has_value());
}

// Checks how a set of constraints becomes one frame rate. The arguments of a constraint set are
// minimum, maximum, exact and ideal, in that order, and the ranges come from the camera's active
// format.
TEST_F(AvFoundationVideoSourceTest, FrameRateConstraintsPickARateOfTheActiveFormat) {
    using V = boost::optional<SourceDeviceConstraintValue>;
    struct Case {
        const char* name;
        std::vector<FrameRateRange> ranges;
        SourceDeviceConstraintSet constraints;
        bool satisfied;
        double rate;
    };
    // Without an exact or ideal value the middle is taken: 15 to 30 gives 22.5. A missing minimum
    // behaves like 0: a maximum of 60 gives 30, and no bounds give 15, not the 15.5 between 1 and
    // 30. An ideal of 40 lies 30 from the range ending at 10 and 10 from the one starting at 50,
    // so 50 is chosen.
    const Case cases[] = {
        {"exact inside", {FrameRateRange::Make(1, 30)}, SourceDeviceConstraintSet(V(), V(), V(15.0), V()), true, 15},
        {"exact outside", {FrameRateRange::Make(1, 30)}, SourceDeviceConstraintSet(V(), V(), V(50.0), V()), false, 0},
        {"min and max",
         {FrameRateRange::Make(1, 30)},
         SourceDeviceConstraintSet(V(15.0), V(30.0), V(), V()),
         true,
         22.5},
        {"max above the range",
         {FrameRateRange::Make(1, 30)},
         SourceDeviceConstraintSet(V(), V(60.0), V(), V()),
         true,
         30},
        {"min above the range",
         {FrameRateRange::Make(1, 30)},
         SourceDeviceConstraintSet(V(40.0), V(), V(), V()),
         false,
         0},
        {"ideal wins",
         {FrameRateRange::Make(1, 30)},
         SourceDeviceConstraintSet(V(1.0), V(30.0), V(), V(24.0)),
         true,
         24},
        {"no bounds", {FrameRateRange::Make(1, 30)}, SourceDeviceConstraintSet(V(), V(), V(), V()), true, 15},
        {"closest of two ranges",
         {FrameRateRange::Make(1, 10), FrameRateRange::Make(50, 60)},
         SourceDeviceConstraintSet(V(), V(), V(), V(40.0)),
         true,
         50},
        {"no ranges", {}, SourceDeviceConstraintSet(V(), V(), V(), V(30.0)), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto camera = Camera("probe", CaptureDevicePosition::Back, {PixelFormatType::k32BGRA});
        camera->SetActiveFormat(Format(1280, 720, c.ranges));
        // A marker no row expects as a result: when the constraints cannot be met, the output must
        // be left untouched and still be -1.
        double rate = -1;
        EXPECT_EQ(FrameRateConstraintHelper::CanSatisfyConstraint(*camera, c.constraints, &rate), c.satisfied);
        EXPECT_EQ(rate, c.satisfied ? c.rate : -1);
    }
}

// Checks frame rate and resolution constraints on a running source. Before the start there is no
// camera, so the update reports DeviceNotFound and leaves the caller's value, 99, as it was.
TEST_F(AvFoundationVideoSourceTest, ConstraintUpdatesApplyToTheCapturingCamera) {
    using V = boost::optional<SourceDeviceConstraintValue>;
    const auto exact = [](double value) { return SourceDeviceConstraintSet(V(), V(), V(value), V()); };
    const auto source = MakeSource("back", {1280, 720}, 30);
    uint64_t framesPerSecond = 99;
    EXPECT_EQ(source->UpdateFrameRateConstraints(exact(15), &framesPerSecond), MediaStatus::DeviceNotFound);
    EXPECT_EQ(framesPerSecond, 99u);
    ASSERT_EQ(StartAndWait(source), MediaStatus::OK);

    struct RateCase {
        std::vector<FrameRateRange> ranges;
        SourceDeviceConstraintSet constraints;
        MediaStatus status;
        uint64_t framesPerSecond;
        // The rate the camera really runs at, against framesPerSecond, the rate reported to the
        // caller. They differ when the request is multiplied.
        double internalRate;
    };
    // The rows build on each other: the two rejected ones expect the internal rate to remain 25
    // from the row before them. 12 fps shows how the range matters: up to 30 it runs at 24, up to
    // 60 it runs at 36, the first multiple past 30.
    const RateCase rates[] = {
        {{FrameRateRange::Make(1, 30)}, exact(15), MediaStatus::OK, 15, 30},
        {{FrameRateRange::Make(1, 30)}, exact(12), MediaStatus::OK, 12, 24},
        {{FrameRateRange::Make(1, 60)}, exact(12), MediaStatus::OK, 12, 36},
        {{FrameRateRange::Make(1, 30)}, exact(25), MediaStatus::OK, 25, 25},
        {{FrameRateRange::Make(1, 30)}, exact(50), MediaStatus::SettingNotSupported, 0, 25},
        // A rate below one frame per second has no frame duration.
        {{FrameRateRange::Make(0, 30)}, exact(0.5), MediaStatus::SettingNotSupported, 0, 25},
    };
    for (const auto& c : rates) {
        SCOPED_TRACE(c.framesPerSecond);
        // Set directly on the camera, so each row brings its own ranges without a new set-up. The
        // update reads them from the active format.
        back_->SetActiveFormat(Format(1280, 720, c.ranges));
        uint64_t out = 0;
        EXPECT_EQ(source->UpdateFrameRateConstraints(c.constraints, &out), c.status);
        EXPECT_EQ(out, c.framesPerSecond);
        EXPECT_EQ(source->GetCurrentFrameRate(), c.internalRate);
        // Rejected rows set no new frame duration, so there is nothing to compare for them.
        if (c.status == MediaStatus::OK) {
            EXPECT_EQ(MediaTime::Compare(back_->GetActiveVideoMinFrameDuration(),
                                         MediaTime::Make(1, static_cast<int32_t>(c.internalRate))),
                      0);
        }
    }

    struct ResolutionCase {
        V width;
        V height;
        size_t chosenWidth;
    };
    back_->SetFormats({Format(480, 360, {FrameRateRange::Make(1, 30)}), Format(640, 480, {FrameRateRange::Make(1, 30)}),
                       Format(960, 720, {FrameRateRange::Make(1, 30)}),
                       Format(1004, 752, {FrameRateRange::Make(1, 30)})});
    // A single given side picks the format that has it: width 640 gives 640x480, height 720 gives
    // 960x720. With no sides, or both 0, the result is 480x360. From one row to the next the
    // expected width changes, so an update that did nothing would be noticed.
    const ResolutionCase resolutions[] = {
        {V(640ul), V(), 640},                               // 640 x 480
        {V(), V(720ul), 960},                               // 960 x 720
        {V(0ul), V(0ul), 480},                              // 480 x 360
        {V(1004ul), V(), 1004},                             // 1004 x 752
        {V(), V(), 480},        {V(480ul), V(640ul), 640},  // portrait asks for the landscape format
    };
    for (const auto& c : resolutions) {
        // The width goes in as an exact value and the height as an ideal one, which covers both
        // ways of stating a side.
        SCOPED_TRACE(c.chosenWidth);
        EXPECT_EQ(source->UpdateResolutionConstraints(SourceDeviceConstraintSet(V(), V(), c.width, V()),
                                                      SourceDeviceConstraintSet(V(), V(), V(), c.height)),
                  MediaStatus::OK);
        EXPECT_EQ(back_->GetActiveFormat()->width, c.chosenWidth);
    }
    EXPECT_FALSE(back_->IsLockedForConfiguration());
}

// Checks torch and focus updates before the start, while capturing, after a stop and with the
// camera locked. The source is made with Locked focus so that its own mode can be recognised when
// a constraint names none.
TEST_F(AvFoundationVideoSourceTest, FocusAndTorchUpdates) {
    using V = boost::optional<SourceDeviceConstraintValue>;
    const auto source = MakeSource("back", {1280, 720}, 30, VideoSourceRotationMode::Automatic, AutoFocusMode::Locked);
    EXPECT_EQ(source->UpdateFlashMode(SourceDeviceFlashMode::kAlwaysOn), MediaStatus::DeviceNotFound);
    ASSERT_EQ(StartAndWait(source), MediaStatus::OK);

    struct TorchCase {
        bool hasTorch;
        bool available;
        std::vector<int32_t> supported;
        SourceDeviceFlashMode mode;
        MediaStatus status;
        int32_t torchMode;
    };
    // An undefined mode counts as off. Lighting the torch needs a torch, support for the mode and
    // a torch that is available now; lacking either of the first two gives SettingNotSupported,
    // lacking only the last gives SettingTemporarilyUnavailable.
    const TorchCase torches[] = {
        {true, true, {0, 1, 2}, SourceDeviceFlashMode::kAlwaysOn, MediaStatus::OK, 1},
        {true, true, {0, 1, 2}, SourceDeviceFlashMode::kAutomatic, MediaStatus::OK, 2},
        {true, true, {0, 1, 2}, SourceDeviceFlashMode::kAlwaysOff, MediaStatus::OK, 0},
        {true, true, {0, 1, 2}, SourceDeviceFlashMode::kUndefined, MediaStatus::OK, 0},
        {false, true, {0, 1, 2}, SourceDeviceFlashMode::kAlwaysOn, MediaStatus::SettingNotSupported, 0},
        {true, true, {0}, SourceDeviceFlashMode::kAlwaysOn, MediaStatus::SettingNotSupported, 0},
        // An overheating torch cannot be lit, but can be put out.
        {true, false, {0, 1, 2}, SourceDeviceFlashMode::kAlwaysOn, MediaStatus::SettingTemporarilyUnavailable, 0},
        {true, false, {0, 1, 2}, SourceDeviceFlashMode::kAlwaysOff, MediaStatus::OK, 0},
    };
    for (const auto& c : torches) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The camera is shared by all the rows, so the torch is put out first; a rejected row then
        // expects it to be still 0.
        back_->SetTorchMode(0);
        back_->SetHasTorch(c.hasTorch);
        back_->SetTorchAvailable(c.available);
        back_->SetSupportedTorchModes(c.supported);
        EXPECT_EQ(source->UpdateFlashMode(c.mode), c.status);
        EXPECT_EQ(back_->GetTorchMode(), c.torchMode);
    }
    EXPECT_THROW(source->UpdateFlashMode(static_cast<SourceDeviceFlashMode>(9)), system::TavrinException);
    EXPECT_TRUE(log_.Contains("Unrecorgnized flash mode ["));
    // Covers all the updates so far, including the one that threw: each must have given the lock
    // back.
    EXPECT_FALSE(back_->IsLockedForConfiguration());

    struct FocusCase {
        SourceDeviceConstraintSet constraints;
        MediaStatus status;
        int32_t focusMode;
    };
    // The mode is accepted as an exact or as an ideal value. The empty set comes last, after a row
    // that left focus mode 2, so getting 0 shows that the source's Locked mode was written again.
    const FocusCase focuses[] = {
        {SourceDeviceConstraintSet(V(), V(), V(AutoFocusMode::AutoThenLocked), V()), MediaStatus::OK, 1},
        {SourceDeviceConstraintSet(V(), V(), V(), V(AutoFocusMode::Continuous)), MediaStatus::OK, 2},
        // Without a mode the source's own applies.
        {SourceDeviceConstraintSet(V(), V(), V(), V()), MediaStatus::OK, 0},
    };
    for (const auto& c : focuses) {
        EXPECT_EQ(source->UpdateAutoFocusModeConstraints(c.constraints), c.status);
        EXPECT_EQ(back_->GetFocusMode(), c.focusMode);
    }
    // Leaves the camera only focus mode 0, while Continuous needs 2.
    back_->SetSupportedFocusModes({0});
    EXPECT_EQ(
        source->UpdateAutoFocusModeConstraints(SourceDeviceConstraintSet(V(), V(), V(AutoFocusMode::Continuous), V())),
        MediaStatus::SettingNotSupported);
    EXPECT_TRUE(
        log_.Contains("Current video capture device [<CaptureDevice: back camera [back]>] does not support auto "
                      "focus mode [Continuous]"));

    // A stopped source keeps its camera, and updates still reach it.
    source->Stop();
    // Stopping happens on the source's queue, so the test waits until the output is gone before it
    // tries the update.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return source->GetCaptureOutput() == nullptr; }));
    // The last torch row left the torch unavailable. Without restoring it the update below would
    // be turned down for that reason, and would say nothing about the stopped source.
    back_->SetSupportedTorchModes({0, 1, 2});
    back_->SetTorchAvailable(true);
    EXPECT_EQ(source->UpdateFlashMode(SourceDeviceFlashMode::kAlwaysOn), MediaStatus::OK);

    std::string error;
    // Even switching the torch off needs the configuration lock, so it is refused while the test
    // holds it.
    ASSERT_TRUE(back_->LockForConfiguration(&error));
    EXPECT_EQ(source->UpdateFlashMode(SourceDeviceFlashMode::kAlwaysOff), MediaStatus::DeviceBusy);
    EXPECT_TRUE(
        log_.Contains("Unable to lock device [<CaptureDevice: back camera [back]>]. Cannot update [Flash Mode]. "
                      "Error: "));
    back_->UnlockForConfiguration();
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
