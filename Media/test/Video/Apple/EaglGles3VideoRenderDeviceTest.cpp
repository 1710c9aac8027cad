/*
 * Drives an OpenGL ES 3 render device with synthetic YUV frames and judges it by what its layer
 * presented: pixels, the presentation count, the logged lines and whether the device counts as set
 * up. The main queue is bound to the test's thread, so queued work runs when a test calls
 * RunPending. A device is built with a callback that receives its layer, the test places that
 * layer under a host layer, and then it renders; one test instead hands the host layer over and
 * lets the device attach itself. Application life cycle events are raised by calling the listeners
 * that the fake application kept at registration.
 */
#include "Video/Apple/EaglGles3VideoRenderDevice.h"

#include "Platform/Display/Layer.h"
#include "Platform/Gl/EaglContext.h"
#include "Platform/Gl/EaglLayer.h"

#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ThreadingTestServices.h"

#include "CommonTest/HostCapability.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

// Not built under ThreadSanitizer: Mesa's software renderer holds more locks at once than it can track,
// and its threads are not instrumented.
#if !defined(__SANITIZE_THREAD__)

using pipeline::MediaProtocol;
using platform::display::Layer;
using platform::gl::EaglLayer;

// Each registration overwrites the stored listener, so one instance serves one device at a time.
// The null handles mean that nothing clears a listener when the device goes; a test calls them
// while the device is still alive.
class LifeCycleApplication : public tavrin::test::FakeApplicationStatus {
public:
    std::unique_ptr<disposable::IDisposable> RegisterWillResignActiveNotificationHandler(
        const ListenerType& listener) const override {
        resign = listener;
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType& listener) const override {
        background = listener;
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidBecomeActiveNotificationHandler(
        const ListenerType& listener) const override {
        active = listener;
        return nullptr;
    }
    // Mutable because the registration methods that fill them are const.
    mutable ListenerType resign;
    mutable ListenerType background;
    mutable ListenerType active;
};

// Channel values of 0 to 255, widened from the bytes of the presented image.
struct Rgba {
    int r, g, b, a;
};

class EaglGles3VideoRenderDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // A context is created just to probe the machine; without one the test is skipped before
        // any device exists.
        if (!platform::gl::EaglContext::Create()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("No OpenGL ES 3 context on this machine");
        }
        threading::apple::MainQueue::Instance().BindToCallingThread();
        // Drains what an earlier test may have left on the process-wide queue, so that it does not
        // run in the middle of this one.
        threading::apple::MainQueue::Instance().RunPending();
    }
    // The failure switch is static and would outlive a test that ended early with it on, breaking
    // the tests after it.
    void TearDown() override { platform::gl::EaglContext::FailSetCurrent(false); }

    // The callback has run by the time this returns, so shown_ can be compared with the device's
    // layer at once.
    std::shared_ptr<EaglGles3VideoRenderDevice> CallbackDevice(const boost::optional<AspectRatioMode>& mode,
                                                               bool mirroring = false) {
        auto device = EaglGles3VideoRenderDevice::CreateEaglGles3VideoRenderDeviceWithCallback(
            mode, mirroring, [this](void* layer) { shown_ = static_cast<Layer*>(layer); },
            std::make_shared<NullPayloadToNativeFrameConverterStrategy>(), buffers_, nullptr, application_,
            Dispatcher(), observables_, logger_);
        return device;
    }

    // Wraps from the inside out: the GUI thread dispatcher, then thread safety, then the ability
    // to wait. Each call makes a new chain.
    std::shared_ptr<EaglGles3VideoRenderDevice::Dispatcher> Dispatcher() const {
        return threading_.dispatcherFactory->CreateWaitableDispatcher(threading_.dispatcherFactory->EnsureThreadSafety(
            threading_.dispatcherFactory->CreateGuiThreadDispatcher()));
    }

    // The application puts the layer into its tree, 32 by 16 points (64 by 32 pixels).
    void Show(const EaglGles3VideoRenderDevice& device, double width = 32, double height = 16) {
        host_->AddSublayer(device.GetEaglLayer());
        device.GetEaglLayer()->SetFrame({0, 0, width, height});
    }

    // Luma bright on the left half and dark on the right, neutral chroma.
    std::shared_ptr<pipeline::Payload> Frame(
        MediaProtocol protocol, size_t width, size_t height,
        pipeline::SourceDeviceFacingMode facing = pipeline::SourceDeviceFacingMode::kEnvironmentFacing) const {
        // 4:2:0 takes one luma byte per pixel and half as many chroma bytes: 64 by 32 gives 2048 +
        // 1024 = 3072. The chroma bytes are all equal, so the same buffer reads alike as NV12 or
        // I420.
        const size_t size = width * height * 3 / 2;
        auto buffer = buffers_->CreateBuffer(size, buffers_->CalculateBufferCapacity(size));
        uint8_t* bytes = buffer->GetDirectPointer()->GetPointer();
        for (size_t index = 0; index < size; ++index) {
            // The first width * height bytes are luma. At width 64, columns 0 to 31 get 235 and
            // columns 32 to 63 get 16, the two ends of video range.
            bytes[index] = index < width * height ? (index % width < width / 2 ? 235 : 16) : 128;
        }
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, height};
        // Storage equals display size, so the rows carry no padding.
        info.storageDimensions = {width, height};
        info.sourceDeviceFacingMode = facing;
        return pipeline::PayloadBuilder()
            .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // A pixel of the last presented image, counted from the top left.
    Rgba Pixel(const EaglGles3VideoRenderDevice& device, size_t x, size_t y) const {
        size_t width = 0;
        size_t height = 0;
        const auto image = device.GetEaglLayer()->GetPresentedImage(&width, &height);
        // The image is stored bottom row first, so y is flipped. In a 64 by 32 image, the pixel
        // (8, 16) is at ((32 - 1 - 16) * 64 + 8) * 4 = 3872. Something must have been presented,
        // and x and y must lie inside it, as nothing is checked here.
        const size_t offset = ((height - 1 - y) * width + x) * 4;
        return {image[offset], image[offset + 1], image[offset + 2], image[offset + 3]};
    }

    size_t Count(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : log_.Lines()) {
            // The comparison adds 0 or 1, so a line counts once however often it holds the text.
            // Lines add up over the whole test.
            count += line.message.find(text) != std::string::npos;
        }
        return count;
    }

    tavrin::test::ThreadingTestServices threading_;
    tavrin::test::CapturingLogSink log_;
    // Declared before the observable factory, whose initializer uses it; members are initialized
    // in declaration order.
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<LifeCycleApplication> application_ = std::make_shared<LifeCycleApplication>();
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("GlesTest", boost::none, false);
    // Plays the application's layer, the parent of the device's layer.
    std::shared_ptr<Layer> host_ = std::make_shared<Layer>();
    // Not owned: it is compared with the device's layer and not followed.
    Layer* shown_ = nullptr;
};

TEST_F(EaglGles3VideoRenderDeviceTest, FramesAreDrawnIntoTheViewportOfTheModeAndMirroredWhenAsked) {
    struct Case {
        MediaProtocol protocol;
        boost::optional<AspectRatioMode> mode;
        bool mirroring;
        size_t frameHeight;
        bool barsAboveAndBelow;
        bool brightOnTheLeft;
    };
    using F = pipeline::SourceDeviceFacingMode;
    // All three cases draw into 64 by 32 pixels. The first two frames have that same shape and
    // cover it; the third is 64 by 16, which at full width leaves 32 - 16 = 16 rows, 8 above and 8
    // below.
    const Case cases[] = {
        {MediaProtocol::kNv12, boost::none, false, 32, false, true},
        {MediaProtocol::kI420, AspectRatioMode::Fill, true, 32, false, false},
        // A 4:1 picture letterboxed into a 2:1 layer.
        {MediaProtocol::kI420, AspectRatioMode::Letterbox, false, 16, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.protocol));
        const auto device = CallbackDevice(c.mode, c.mirroring);
        ASSERT_EQ(shown_, device->GetEaglLayer().get());
        EXPECT_TRUE(device->GetEaglLayer()->IsOpaque());
        Show(*device);
        // Every frame is marked as user facing, so the unmirrored cases show that the facing alone
        // does not flip the picture.
        device->Render(Frame(c.protocol, 64, c.frameHeight, F::kUserFacing));
        ASSERT_TRUE(device->IsDeviceSetUp());
        ASSERT_EQ(device->GetEaglLayer()->GetPresentedCount(), 1u);
        // Columns 8 and 56 are far from the edge at column 32, and row 16 lies inside the picture
        // even when it is letterboxed to rows 8 to 23.
        const auto left = Pixel(*device, 8, 16);
        const auto right = Pixel(*device, 56, 16);
        // Luma 235 and 16 with neutral chroma are white and black.
        EXPECT_GE((c.brightOnTheLeft ? left : right).g, 250);
        EXPECT_LE((c.brightOnTheLeft ? right : left).g, 4);
        EXPECT_EQ(left.a, 255);
        // Row 2 is sampled on the bright side, so black there can only be a bar and not the dark
        // half of the picture.
        const auto top = Pixel(*device, c.brightOnTheLeft ? 8 : 56, 2);
        if (c.barsAboveAndBelow) {
            EXPECT_EQ(top.r + top.g + top.b, 0);
            EXPECT_EQ(device->GetViewportParameters()->height, 16);
        } else {
            EXPECT_GE(top.g, 250);
        }
    }
}

TEST_F(EaglGles3VideoRenderDeviceTest, AFrameOfTheSameSourceTakesTheFastPathAndANewSourceSetsUpAgain) {
    const auto device = CallbackDevice(boost::none);
    Show(*device);
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 2u);
    // The first frame's set-up does not count as a change of source either.
    EXPECT_EQ(Count("Source properties changed"), 0u);
    // Both the size and the pixel format differ, yet one line is logged, and the frame that causes
    // the new set-up is itself presented.
    device->Render(Frame(MediaProtocol::kI420, 32, 16));
    EXPECT_EQ(Count("Source properties changed. Dimensions [32x16], pixel format [I420]"), 1u);
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 3u);
    // Other payloads are ignored.
    device->Render(pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kAudio).BuildPayload());
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 3u);
}

TEST_F(EaglGles3VideoRenderDeviceTest, FramesWaitForAnAttachedLayerOfSomeSize) {
    const auto device = CallbackDevice(boost::none);
    // The layer has no parent yet, so the frame is dropped with a log line and no exception.
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_FALSE(device->IsDeviceSetUp());
    EXPECT_EQ(Count("Unable to set up render device (render layer may not be currently attached). Frame will be "
                    "dropped: Payload "),
              1u);
    // Now attached but 0 by 0, which is refused for a different reason with its own message.
    Show(*device, 0, 0);
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_EQ(Count("Cannot setup device as layer has zero sized dimension [0x0]"), 1u);
    EXPECT_FALSE(device->IsDeviceSetUp());
    device->GetEaglLayer()->SetFrame({0, 0, 32, 16});
    // An earlier refusal is not final: the next frame tries the set-up again.
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_TRUE(device->IsDeviceSetUp());
}

TEST_F(EaglGles3VideoRenderDeviceTest, TheApplicationsLifeCycleStopsReleasesAndResumesDrawing) {
    const auto device = CallbackDevice(boost::none);
    Show(*device);
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    application_->resign();
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    // Still the count from before resigning: the frame rendered while inactive was not presented.
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 1u);
    // Resign and come back without the background: still set up, the next frame takes the fast path.
    application_->active();
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 2u);
    EXPECT_TRUE(device->IsDeviceSetUp());

    application_->resign();
    // Going to the background releases the device, which resigning alone did not do. The listeners
    // are called in the order in which iOS sends these events.
    application_->background();
    EXPECT_FALSE(device->IsDeviceSetUp());
    application_->active();
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_TRUE(device->IsDeviceSetUp());
    // Three of the four frames were presented; the one rendered after the first resign is the
    // missing one.
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 3u);
}

TEST_F(EaglGles3VideoRenderDeviceTest, FailuresOnTheRenderingThreadAreContainedAndTearTheDeviceDown) {
    const auto device = CallbackDevice(boost::none);
    Show(*device);
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    ASSERT_TRUE(device->IsDeviceSetUp());
    // No shader converts UYVY.
    EXPECT_NO_THROW(device->Render(Frame(MediaProtocol::kUyvy, 64, 32)));
    EXPECT_EQ(Count("OpenGLES video renderer failed: "), 1u);
    EXPECT_TRUE(log_.Contains("No conversion shader from [UYVY] to RGBA"));
    // The failure tears the device down, so the next good frame has to set everything up anew.
    EXPECT_FALSE(device->IsDeviceSetUp());
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_TRUE(device->IsDeviceSetUp());

    // A context that cannot be made current drops the frame and keeps the device.
    tavrin::test::ExpectedDebugAssertions expected;
    platform::gl::EaglContext::FailSetCurrent(true);
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    EXPECT_EQ(expected.CountContaining("Unable to make EAGL context current."), 1u);
    EXPECT_EQ(Count("after not being able to make EAGL context current"), 1u);
    // The count stands at the first frame and the one after the UYVY failure; neither failing
    // frame was presented.
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 2u);
    // Switched off here because the device is destroyed at the end of this body, before TearDown
    // runs.
    platform::gl::EaglContext::FailSetCurrent(false);
}

TEST_F(EaglGles3VideoRenderDeviceTest, TheHostedLayerFollowsTheApplicationsBoundsAndRedrawsTheLastFrame) {
    host_->SetBounds({0, 0, 32, 16});
    // The device gets the host layer through a reference and places its own layer under it, so no
    // test code calls Show.
    const auto device = EaglGles3VideoRenderDevice::CreateEaglGles3VideoRenderDeviceWithRenderLayer(
        AspectRatioMode::Letterbox, false, std::make_shared<NativeRenderLayerReference>(host_.get()),
        std::make_shared<NullPayloadToNativeFrameConverterStrategy>(), buffers_, nullptr, application_, Dispatcher(),
        observables_, logger_);
    // Lets work that creation queued for the main thread run before the parent is checked.
    threading::apple::MainQueue::Instance().RunPending();
    ASSERT_EQ(device->GetEaglLayer()->GetSuperlayer(), host_);
    device->Render(Frame(MediaProtocol::kNv12, 64, 32));
    ASSERT_EQ(device->GetEaglLayer()->GetPresentedCount(), 1u);

    std::vector<pipeline::video::Dimensions> sizes;
    auto subscription =
        device->GetViewportSizeObservable()->Subscribe(EaglGles3VideoRenderDevice::DimensionsObservable::SubscriberType(
            [&sizes](const pipeline::video::Dimensions& size) { sizes.push_back(size); }));
    host_->SetBounds({0, 0, 48, 12});
    // No Render call came in between: the change of bounds alone presented the last frame again.
    EXPECT_EQ(device->GetEaglLayer()->GetPresentedCount(), 2u);
    size_t width = 0;
    size_t height = 0;
    device->GetEaglLayer()->GetPresentedImage(&width, &height);
    // Two pixels per point: 48 by 12 points become 96 by 24 pixels.
    EXPECT_EQ(width, 96u);
    EXPECT_EQ(height, 24u);
    // The subscription came after the first frame, yet 64 by 32 is in the list, so a new
    // subscriber is given the current size first.
    EXPECT_EQ(sizes, (std::vector<pipeline::video::Dimensions>{{64, 32}, {96, 24}}));
    // The subscriber writes to the local vector, which is destroyed before the device, so the
    // subscription ends first.
    subscription->Dispose();
}

#endif

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
