/*
 * Runs a source of black video frames from its builder to a render device and checks the pixels,
 * timestamps and identifiers that arrive. The fixture makes a builder with valid defaults, and a
 * test adds or overrides settings before it builds. Once a device is attached and the source
 * started, payloads reach the device's Render while the test polls a locked copy of them. Further
 * tests cover the settings that make the build fail and the render device that discards its input.
 */
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IRenderDevice.h"
#include "Media/IRenderDeviceState.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/SourceDeviceInfo.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Media/Video/NullVideoRenderDeviceBuilder.h"
#include "Media/Video/NullVideoSourceBuilder.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include "CommonTest/FailureOf.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using ::testing::EndsWith;

// Keeps what is rendered into it.
class CollectingDevice final : public IRenderDevice {
public:
    // May run on another thread than the test, hence the lock. Holding the shared pointer keeps
    // the frame alive after the source has stopped.
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // Returns a copy made under the lock, so the caller can walk through it while Render goes on
    // adding frames. The payloads themselves are shared, not copied.
    std::vector<std::shared_ptr<pipeline::Payload>> Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    // Mutable because Get is const and still has to lock.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

class NullVideoSourceBuilderTest : public ::testing::Test {
protected:
    // Leaves the output sample types and the identifier to the test. Frame rate and dimensions get
    // valid defaults, and a later call on the builder can replace them, as the refusal test does
    // with the frame rate.
    std::shared_ptr<NullVideoSourceBuilder> Builder(
        pipeline::SourceDeviceType deviceType = pipeline::SourceDeviceType::kNull) const {
        const auto builder = std::make_shared<NullVideoSourceBuilder>(
            std::make_shared<DrawingPrimitiveFactory>(), buffers_, events_, payloads_,
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
            std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_), clock_,
            std::make_shared<const MediaFrameReaderWorkerFactory>(clock_, threading_.threadFactory), logger_);
        builder->WithSourceDevice(std::make_shared<const SourceDeviceInfo>("Null Video", pipeline::MediaType::kVideo,
                                                                           "nullVideo", deviceType));
        builder->WithDisplayDimensions({64, 48});
        builder->WithFramesPerSecond(30);
        return builder;
    }

    ::tavrin::test::ThreadingTestServices threading_;
    // Comes before events_, whose initializer uses it.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<event::EventHandlerFactory> events_ =
        std::make_shared<event::EventHandlerFactory>(disposables_);
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("NullVideo", boost::none, false);
    const std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    // This is the real clock, so the frame test waits for real time to pass.
    const std::shared_ptr<environment::ITimeProvider> clock_ = std::make_shared<environment::TimeProvider>();
};

// Black at 64 x 48 is luma 16 and chroma 128 in limited range; NV12 interleaves the two chroma planes.
TEST_F(NullVideoSourceBuilderTest, BlackFramesLeaveAtTheFrameRateInTheAcceptableSampleType) {
    struct Case {
        MediaProtocol accepted;
        MediaProtocol delivered;
    };
    for (const auto& c :
         {Case{MediaProtocol::kI420, MediaProtocol::kI420}, Case{MediaProtocol::kNv12, MediaProtocol::kNv12}}) {
        SCOPED_TRACE(static_cast<int>(c.accepted));
        const auto builder = Builder();
        builder->WithAcceptableOutputSampleTypes({c.accepted});
        builder->WithMediaSourceIdentifier(pipeline::PayloadIdentifier(12));
        const auto source = builder->BuildMediaSource();
        const auto device = std::make_shared<CollectingDevice>();
        // Attached before Start, so that the device is in place when the first frame leaves.
        source->Attach(device);
        source->GetControls()->Start();
        // Two frames are the least that give a time difference. Ending the test here on a timeout
        // also protects the access to frames[1] below.
        ASSERT_TRUE(::tavrin::test::WaitUntil([&] { return device->Get().size() >= 2; }));
        source->GetControls()->Stop();
        // The copy holds the payloads, which keeps the raw pointer taken from the first one valid
        // through the checks below.
        const auto frames = device->Get();
        // One frame at 30 per second lasts 1000000 / 30 = 33333.3 microseconds, cut to 33333.
        EXPECT_EQ((frames[1]->GetTimeStamp() - frames[0]->GetTimeStamp()).count(), 33333);
        const auto& frame = *frames[0];
        EXPECT_EQ(frame.GetMediaProtocol(), c.delivered);
        EXPECT_EQ(frame.GetPayloadIdentifier(), pipeline::PayloadIdentifier(12));
        const auto& data = frame.GetMediaData();
        // A full luma plane and two quarter-size chroma planes: 3072 + 2 * 768 = 4608 bytes.
        ASSERT_EQ(data->GetSize(), 64U * 48 * 3 / 2);
        const uint8_t* bytes = data->GetDirectPointer()->GetPointer();
        EXPECT_TRUE(std::all_of(bytes, bytes + 64 * 48, [](uint8_t y) { return y == 16; }));
        // The remaining 1536 bytes are all chroma in both formats. As both chroma values are 128,
        // the same check holds for separate and for interleaved planes.
        EXPECT_TRUE(std::all_of(bytes + 64 * 48, bytes + data->GetSize(), [](uint8_t uv) { return uv == 128; }));
    }
}

TEST_F(NullVideoSourceBuilderTest, RefusesWhatItCannotBuild) {
    struct Case {
        const char* name;
        pipeline::SourceDeviceType deviceType;
        uint64_t framesPerSecond;
        std::unordered_set<MediaProtocol> accepted;
        const char* failure;
    };
    // Each case spoils one setting and leaves the others valid, so the expected message can be
    // tied to that setting.
    const Case cases[] = {
        {"physical device",
         pipeline::SourceDeviceType::kPhysical,
         30,
         {MediaProtocol::kI420},
         "NullVideoSourceBuilder called to build [physical] source"},
        {"no frame rate",
         pipeline::SourceDeviceType::kNull,
         0,
         {MediaProtocol::kI420},
         "framesPerSecond [0] must be positive"},
        {"no sample type",
         pipeline::SourceDeviceType::kNull,
         30,
         {},
         "Need to provide at least one acceptable color space"},
        {"compressed", pipeline::SourceDeviceType::kNull, 30, {MediaProtocol::kVp8}, "is not supported for conversion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto builder = Builder(c.deviceType);
        // Replaces the 30 that Builder has set.
        builder->WithFramesPerSecond(c.framesPerSecond);
        builder->WithAcceptableOutputSampleTypes(c.accepted);
        // Just the build runs inside FailureOf. The setters above must therefore accept the bad
        // values, and the refusal has to come from BuildMediaSource. The expected text may be any
        // part of the message.
        EXPECT_THAT(::tavrin::test::FailureOf([&] { builder->BuildMediaSource(); }), ::testing::HasSubstr(c.failure));
    }
}

TEST_F(NullVideoSourceBuilderTest, EachNullVideoDeviceDropsFramesAndHasAStateOfItsOwn) {
    // Both build methods have to work with the null second argument.
    NullVideoRenderDeviceBuilder builder(events_, nullptr);
    const auto first = builder.BuildVideoRenderDevice();
    // Built through the other method of the same builder, which must return a new device and not
    // the first one again.
    const auto second = builder.BuildRenderDevice();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Checked first, since a null state on one side alone would also satisfy the inequality below.
    ASSERT_NE(first->GetState(), nullptr);
    EXPECT_NE(first->GetState(), second->GetState());
    EXPECT_EQ(first->GetRenderDeviceControls(), nullptr);
    // A null payload must be accepted, because the device drops what it gets without needing its
    // content.
    EXPECT_NO_THROW(first->Render(nullptr));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
