/*
 * Tests a video render device that shows frames in a sample buffer display layer, from creation to
 * destruction. A frame passes through format and size checks, a pixel buffer pool and the
 * converter before it is enqueued on the layer, and the tests look at what each stage leaves
 * behind: pool counts, log lines, observables and the enqueued sample. The device either passes
 * its layer to a callback, which the fixture records in layers_, or hosts it in a layer of the
 * application. It makes a new layer after a failure or when the application becomes active again,
 * so tests must look up the current one.
 */
#include "Video/Apple/AvFoundationVideoRenderDevice.h"

#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Capture/PixelFormatType.h"
#include "Platform/Display/Layer.h"
#include "Platform/Display/PixelBufferPool.h"
#include "Platform/Display/SampleBufferDisplayLayer.h"

#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/Platform/Apple/NativeFrameImage.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ThreadingTestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using pipeline::MediaProtocol;
using platform::display::Layer;
using platform::display::PixelBufferPool;
using platform::display::SampleBufferDisplayLayer;

// An application whose activity the test changes.
class ActivityReportingApplication : public tavrin::test::FakeApplicationStatus {
public:
    // The listener is only stored. The null handle leaves the device nothing to dispose of, so a
    // listener stays in the list for as long as this object lives, even after the device is gone.
    std::unique_ptr<disposable::IDisposable> RegisterWillResignActiveNotificationHandler(
        const ListenerType& listener) const override {
        resignActive.push_back(listener);
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDidBecomeActiveNotificationHandler(
        const ListenerType& listener) const override {
        becomeActive.push_back(listener);
        return nullptr;
    }
    // Calls the listeners in the order of registration, on the calling thread. A listener must not
    // register another one meanwhile, since growing the vector would invalidate the loop's
    // iterators.
    void ResignActive() const {
        for (const auto& listener : resignActive) {
            listener();
        }
    }
    void BecomeActive() const {
        for (const auto& listener : becomeActive) {
            listener();
        }
    }

    // Mutable because the registration methods are const. The list is public so that a test can
    // see whether a refused creation has left a listener behind.
    mutable std::vector<ListenerType> resignActive;
    mutable std::vector<ListenerType> becomeActive;
};

class AvFoundationVideoRenderDeviceTest : public testing::Test {
protected:
    AvFoundationVideoRenderDeviceTest() {
        threading::apple::MainQueue::Instance().BindToCallingThread();
        // The queue is shared by the process, so work queued by an earlier test is run before this
        // one begins.
        threading::apple::MainQueue::Instance().RunPending();
    }

    // The callback captures the fixture and appends a pointer for every layer handed over, rebuilt
    // ones included, so the newest is at the back. A device made here must not outlive the
    // fixture.
    std::shared_ptr<AvFoundationVideoRenderDevice> CallbackDevice(
        const boost::optional<AspectRatioMode>& mode = boost::none, bool autoMirroring = false) {
        return AvFoundationVideoRenderDevice::CreateWithCallback(
            mode, autoMirroring, [this](void* layer) { layers_.push_back(static_cast<Layer*>(layer)); }, converter_,
            buffers_, nullptr, application_, Dispatcher(), observables_, logger_);
    }

    // The wrapping goes from the inside out: the GUI thread dispatcher is made thread-safe first,
    // and the waitable dispatcher is put around the result. Each call builds a new chain.
    std::shared_ptr<AvFoundationVideoRenderDevice::Dispatcher> Dispatcher() const {
        return threading_.dispatcherFactory->CreateWaitableDispatcher(threading_.dispatcherFactory->EnsureThreadSafety(
            threading_.dispatcherFactory->CreateGuiThreadDispatcher()));
    }

    // An NV12 (or other) frame whose bytes count up from seed, storage padded beyond the picture.
    std::shared_ptr<pipeline::Payload> Frame(
        MediaProtocol protocol, pipeline::video::Dimensions display, pipeline::video::Dimensions storage,
        uint8_t seed = 0,
        pipeline::SourceDeviceFacingMode facing = pipeline::SourceDeviceFacingMode::kEnvironmentFacing) const {
        // Chroma rows hold two-byte pairs, so an odd width is rounded up: 37 gives 38 bytes, 40
        // gives 40. A storage area of 40 by 22 then takes 880 + 40 * 11 = 1320 bytes. YUY2 and
        // RGBA frames get the same kind of size, which is enough here because they are refused for
        // their format.
        const size_t chromaStride = (storage.width + 1) / 2 * 2;
        const size_t size = storage.width * storage.height + chromaStride * ((storage.height + 1) / 2);
        auto buffer = buffers_->CreateBuffer(size, buffers_->CalculateBufferCapacity(size));
        for (size_t index = 0; index < size; ++index) {
            // The value wraps at 256. With seed 3 and rows of 40 bytes, a row starts 280 mod 256 =
            // 24 further on, at 3, 27, 51 and so forth, and the 22 luma rows all start with
            // different bytes.
            buffer->GetDirectPointer()->GetPointer()[index] = static_cast<uint8_t>(seed + index * 7);
        }
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = display;
        info.storageDimensions = storage;
        info.sourceDeviceFacingMode = facing;
        return pipeline::PayloadBuilder()
            .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithTimeStamp(pipeline::Payload::TimeStamp(123456))
            .WithDuration(pipeline::Payload::Duration(33333))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // Needs a layer to have been handed over, since back() on an empty vector is undefined. Take
    // the reference anew after a rebuild, as the old layer may have been destroyed.
    SampleBufferDisplayLayer& LastLayer() const { return *static_cast<SampleBufferDisplayLayer*>(layers_.back()); }

    tavrin::test::ThreadingTestServices threading_;
    // Collects lines from the start of the test, so Contains also finds those of earlier steps.
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<ActivityReportingApplication> application_ = std::make_shared<ActivityReportingApplication>();
    std::shared_ptr<IPayloadToNativeFrameConverterStrategy> converter_ =
        std::make_shared<AppleVideoPayloadToNativeFrameConverterStrategy>(
            std::make_shared<memory::BufferFactory>(), std::make_shared<pipeline::PayloadFactory>(),
            std::make_shared<logging::Logger>("DisplayTest", boost::none, false));
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("DisplayTest", boost::none, false);
    // Plain pointers that own nothing; entries before the last can point to layers that no longer
    // exist.
    std::vector<Layer*> layers_;
};

// Returns what the observable delivers while Subscribe runs, such as a remembered latest value,
// and nothing that is emitted later. The subscription has to be disposed of before returning,
// because its handler writes into a local vector.
template <typename T>
std::vector<T> Values(const std::shared_ptr<observable::IObservable<T, std::exception>>& observable) {
    std::vector<T> values;
    auto subscription = observable->Subscribe(typename observable::IObservable<T, std::exception>::SubscriberType(
        [&values](const T& value) { values.push_back(value); }));
    subscription->Dispose();
    return values;
}

TEST_F(AvFoundationVideoRenderDeviceTest, TheLayerHandedToTheCallbackShowsTheModesGravity) {
    struct Case {
        boost::optional<AspectRatioMode> mode;
        AspectRatioMode observed;
        const char* gravity;
    };
    // Without a mode the device reports Fill. Automatic is reported as it was given, yet it shows
    // with the same gravity as Fill; only Letterbox keeps the whole picture in view.
    const Case cases[] = {
        {boost::none, AspectRatioMode::Fill, SampleBufferDisplayLayer::kGravityResizeAspectFill},
        {AspectRatioMode::Automatic, AspectRatioMode::Automatic, SampleBufferDisplayLayer::kGravityResizeAspectFill},
        {AspectRatioMode::Letterbox, AspectRatioMode::Letterbox, SampleBufferDisplayLayer::kGravityResizeAspect},
    };
    for (const auto& c : cases) {
        // The device of the previous case is destroyed at the end of its pass, so its layer
        // pointer is dropped here.
        layers_.clear();
        const auto device = CallbackDevice(c.mode);
        ASSERT_EQ(layers_.size(), 1u);
        EXPECT_EQ(LastLayer().GetVideoGravity(), c.gravity);
        EXPECT_EQ(LastLayer().GetContentsScale(), 2.0);
        EXPECT_EQ(LastLayer().GetRemoveAllAnimationsCount(), 1u);
        EXPECT_EQ(Values(device->GetAspectRatioModeObservable()), std::vector<AspectRatioMode>{c.observed});
        // There is no host layer to measure in callback mode, so no viewport size is reported.
        EXPECT_TRUE(Values(device->GetViewportSizeObservable()).empty());
        EXPECT_EQ(device->GetRenderDeviceControls(), nullptr);
    }
}

TEST_F(AvFoundationVideoRenderDeviceTest, FramesReachThePixelBufferByteForByteMirroredOnlyForAUserFacingCamera) {
    struct Case {
        bool autoMirroring;
        pipeline::SourceDeviceFacingMode facing;
        bool mirrored;
    };
    using F = pipeline::SourceDeviceFacingMode;
    // Mirroring needs both the option and a user-facing camera; a facing that is undefined counts
    // as not user-facing.
    const Case cases[] = {
        {false, F::kUserFacing, false},
        {true, F::kUserFacing, true},
        {true, F::kEnvironmentFacing, false},
        {true, F::kUndefined, false},
    };
    const pipeline::video::Dimensions display{37, 19};
    const pipeline::video::Dimensions storage{40, 22};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.autoMirroring) + " " + std::to_string(static_cast<int>(c.facing)));
        layers_.clear();
        const auto device = CallbackDevice(boost::none, c.autoMirroring);
        const auto frame = Frame(MediaProtocol::kNv12, display, storage, 3, c.facing);
        device->Render(frame);
        ASSERT_EQ(LastLayer().GetEnqueuedCount(), 1u);
        const auto sample = LastLayer().GetLastSample();
        ASSERT_TRUE(sample);
        // The false asks for no array to be created, so a null result would mean that the device
        // had set no attachments.
        const auto* attachments = sample->GetSampleAttachmentsArray(false);
        ASSERT_TRUE(attachments != nullptr && !attachments->empty());
        for (const auto& attachment : *attachments) {
            EXPECT_TRUE(attachment.displayImmediately.value_or(false));
        }
        platform::apple::SampleTimingInfo timing;
        ASSERT_EQ(sample->GetSampleTimingInfo(0, &timing), platform::apple::kNoError);
        // Converts the duration to microseconds from whatever timescale the sample uses.
        EXPECT_EQ(timing.duration.value * 1000000 / timing.duration.timescale, 33333);
        EXPECT_FALSE(timing.decodeTimeStamp.valid);
        platform::apple::NativeFrameImage pixels;
        ASSERT_TRUE(platform::apple::NativeFrameImage::TryRead(
            platform::apple::NativeFrameBridge::ToNativeFrame(sample.get()), &pixels));
        EXPECT_EQ(pixels.presentationTimeMicroseconds, 123456);
        // The buffer reports the displayed 37 by 19, while the loops below check the full storage
        // area of 40 by 22 with its padding.
        EXPECT_EQ(pixels.width, 37u);
        EXPECT_EQ(pixels.height, 19u);
        ASSERT_EQ(pixels.planes.size(), 2u);

        const uint8_t* source = frame->GetMediaData()->GetDirectPointer()->GetPointer();
        // The layout of the source frame: 22 luma rows of 40 bytes, then 11 chroma rows of 20
        // two-byte pairs. The chroma plane therefore starts at offset 880.
        const size_t strides[] = {40, 40};
        const size_t rows[] = {22, 11};
        const size_t pixelSizes[] = {1, 2};
        size_t offset = 0;
        for (size_t plane = 0; plane < 2; ++plane) {
            const auto& destination = pixels.planes[plane];
            // Has to hold before the loop, which reads that many rows from the destination.
            ASSERT_EQ(destination.rows, rows[plane]);
            for (size_t row = 0; row < rows[plane]; ++row) {
                std::vector<uint8_t> expected(source + offset + row * strides[plane],
                                              source + offset + (row + 1) * strides[plane]);
                if (c.mirrored) {
                    std::vector<uint8_t> reversed;
                    // Whole pixels are taken from the end of the row, one byte each for luma and
                    // two for chroma, so the order within a pair survives. The full storage row is
                    // reversed, which puts the padding first: source byte 39 lands at 0. Testing
                    // before the decrement ends the unsigned countdown at zero.
                    for (size_t pixel = expected.size() / pixelSizes[plane]; pixel-- > 0;) {
                        reversed.insert(reversed.end(), expected.begin() + pixel * pixelSizes[plane],
                                        expected.begin() + (pixel + 1) * pixelSizes[plane]);
                    }
                    expected = reversed;
                }
                // The destination may have wider rows, so its own bytesPerRow finds the row and
                // only the 40 bytes that have a source are compared.
                const std::vector<uint8_t> actual(
                    destination.bytes.begin() + row * destination.bytesPerRow,
                    destination.bytes.begin() + row * destination.bytesPerRow + strides[plane]);
                ASSERT_EQ(actual, expected) << "plane " << plane << " row " << row;
            }
            offset += strides[plane] * rows[plane];
        }
    }
}

TEST_F(AvFoundationVideoRenderDeviceTest, OnePoolServesAFormatAndSizeAndEachNewPoolReportsTheContentSize) {
    const auto device = CallbackDevice();
    // The counter is static and keeps growing across tests, so only differences from this value
    // mean anything.
    const size_t pools = PixelBufferPool::GetCreatedCount();
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    EXPECT_EQ(PixelBufferPool::GetCreatedCount(), pools + 1);
    // Only the storage height differs from the frames before, 18 against 16, and that alone calls
    // for a new pool.
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 18}));
    EXPECT_EQ(PixelBufferPool::GetCreatedCount(), pools + 2);

    // An accepted format other than NV12 gets its pool, then cannot be shown.
    EXPECT_THROW(device->Render(Frame(MediaProtocol::kI420, {64, 32}, {64, 32})), system::TavrinException);
    EXPECT_TRUE(log_.Contains("Cannot render video data with pixel format [I420]"));
    EXPECT_EQ(Values(device->GetContentSizeObservable()),
              (std::vector<pipeline::video::Dimensions>{{64, 32}}));  // the latest of three emissions
    EXPECT_EQ(LastLayer().GetEnqueuedCount(), 3u);

    struct Failure {
        MediaProtocol protocol;
        pipeline::video::Dimensions display;
        pipeline::video::Dimensions storage;
        const char* message;
    };
    // These frames are refused before a pool is made, as the unchanged counter shows. In the first
    // two, the storage area is smaller than the picture it should hold: 1280 against 1920 in
    // width, 40 against 48 in height.
    const Failure failures[] = {
        {MediaProtocol::kNv12,
         {1920, 1080},
         {1280, 1080},
         "Detected invalid video widths: storage: [1280], display: [1920]"},
        {MediaProtocol::kNv12, {64, 48}, {64, 40}, "Detected invalid video heights: storage: [40], display: [48]"},
        {MediaProtocol::kYuy2, {64, 48}, {64, 48}, "Unable to convert [YUY2] to a pixel buffer pixel format"},
        {MediaProtocol::kRgba, {64, 48}, {64, 48}, "Unable to convert [RGBA] to a pixel buffer pixel format"},
    };
    for (const auto& f : failures) {
        const size_t before = PixelBufferPool::GetCreatedCount();
        EXPECT_THROW(device->Render(Frame(f.protocol, f.display, f.storage)), system::TavrinException);
        EXPECT_TRUE(log_.Contains(f.message)) << f.message;
        EXPECT_EQ(PixelBufferPool::GetCreatedCount(), before);
    }

    // A failing pool is tried again with the next frame; the device stays usable.
    PixelBufferPool::SetCreateStatus(PixelBufferPool::kAllocationFailed);
    // This size had a pool at the start of the test and needs a new one now, which shows that the
    // device does not keep pools of earlier sizes.
    EXPECT_THROW(device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16})), system::TavrinException);
    EXPECT_TRUE(
        log_.Contains("Unable to execute [CVPixelBufferPoolCreate( kCFAllocatorDefault, nullptr, (__bridge "
                      "CFDictionaryRef)mutablePixelBufferAttributes, &pixelBufferPool_)]. Error: The "
                      "operation couldn\u2019t be completed. (OSStatus error -6662.)"));
    // The status is static, so it must be cleared both for the retry and for later tests. The
    // EXPECT macros above do not end the test, so a failure there still leads here.
    PixelBufferPool::SetCreateStatus(0);
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    // Three frames from the start of the test and this one; the refused frames added none.
    EXPECT_EQ(LastLayer().GetEnqueuedCount(), 4u);
}

TEST_F(AvFoundationVideoRenderDeviceTest, AFailedLayerIsRebuiltAndTheNextFramesShowOnTheNewOne) {
    const auto device = CallbackDevice();
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    // Counting layers made is reliable where comparing addresses is not, since a new layer can be
    // placed where the old one was.
    const size_t layersMade = SampleBufferDisplayLayer::GetCreatedCount();
    LastLayer().SetStatus(SampleBufferDisplayLayer::kStatusFailed);
    // This frame triggers the rebuild and is lost by it: the new layer has nothing enqueued until
    // the following Render.
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    // The failed layer is gone (its address may be reused); the callback has a new one.
    ASSERT_EQ(layers_.size(), 2u);
    EXPECT_EQ(SampleBufferDisplayLayer::GetCreatedCount(), layersMade + 1);
    EXPECT_EQ(LastLayer().GetStatus(), SampleBufferDisplayLayer::kStatusRendering);
    EXPECT_EQ(LastLayer().GetEnqueuedCount(), 0u);
    size_t lines = 0;
    for (const auto& line : log_.Lines()) {
        lines += line.message.find(": rebuilding render layer due to failed status [2] detected.") != std::string::npos;
    }
    EXPECT_EQ(lines, 1u);
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    EXPECT_EQ(LastLayer().GetEnqueuedCount(), 1u);
    EXPECT_EQ(device->GetRenderLayer().get(), layers_[1]);
}

TEST_F(AvFoundationVideoRenderDeviceTest, FramesWhileTheApplicationIsInactiveAreDroppedUntilANewLayerExists) {
    const auto device = CallbackDevice();
    const size_t pools = PixelBufferPool::GetCreatedCount();
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    // Going inactive takes the layer away at once, without running the main queue.
    application_->ResignActive();
    EXPECT_EQ(device->GetRenderLayer(), nullptr);
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    // The dropped frame has the size of the first one, and no further pool was made for it.
    EXPECT_EQ(PixelBufferPool::GetCreatedCount(), pools + 1);
    application_->BecomeActive();
    ASSERT_EQ(layers_.size(), 2u);
    device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    EXPECT_EQ(LastLayer().GetEnqueuedCount(), 1u);
    // The size is still the same, yet a second pool appears, so the first one did not outlast the
    // layer it served.
    EXPECT_EQ(PixelBufferPool::GetCreatedCount(), pools + 2);

    // Not video: ignored.
    device->Render(pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kAudio).BuildPayload());
    EXPECT_EQ(LastLayer().GetEnqueuedCount(), 1u);
}

TEST_F(AvFoundationVideoRenderDeviceTest, ALayerThatIsNotReadyDropsFramesWithOneThrottledLine) {
    const auto device = CallbackDevice();
    LastLayer().SetReadyForMoreMediaData(false);
    // All ten frames are dropped without an exception, and only one of them leaves a line in the
    // log.
    for (int frame = 0; frame < 10; ++frame) {
        device->Render(Frame(MediaProtocol::kNv12, {32, 16}, {32, 16}));
    }
    EXPECT_EQ(LastLayer().GetEnqueuedCount(), 0u);
    size_t lines = 0;
    for (const auto& line : log_.Lines()) {
        lines += line.message.find("because it is not ready for data currently") != std::string::npos;
    }
    EXPECT_EQ(lines, 1u);
}

TEST_F(AvFoundationVideoRenderDeviceTest, LayerModeHostsTheLayerAndReportsItsSizeInPixels) {
    auto host = std::make_shared<Layer>();
    // The host measures 100 by 50 points, and at a contents scale of 2 the viewport is reported as
    // 200 by 100 pixels.
    host->SetBounds({0, 0, 100, 50});
    const auto reference = std::make_shared<NativeRenderLayerReference>(host.get());
    auto device = AvFoundationVideoRenderDevice::CreateWithRenderLayer(AspectRatioMode::Letterbox, false, reference,
                                                                       converter_, buffers_, nullptr, application_,
                                                                       Dispatcher(), observables_, logger_);
    // The attachment waits for the main queue.
    EXPECT_TRUE(host->GetSublayers().empty());
    threading::apple::MainQueue::Instance().RunPending();
    // Holding shared ownership keeps the first layer alive through the rebuild, so a new layer
    // cannot get its address and the later comparison is meaningful.
    const auto layer = device->GetRenderLayer();
    ASSERT_EQ(host->GetSublayers(), (std::vector<std::shared_ptr<Layer>>{layer}));
    EXPECT_EQ(layer->GetFrame(), (platform::display::Rect{0, 0, 100, 50}));
    EXPECT_EQ(layer->GetContentsScale(), 2.0);
    EXPECT_EQ(Values(device->GetViewportSizeObservable()), (std::vector<pipeline::video::Dimensions>{{200, 100}}));

    host->SetBounds({0, 0, 60, 40});
    // The new size is known as soon as the bounds are set; the queue need not run.
    EXPECT_EQ(Values(device->GetViewportSizeObservable()), (std::vector<pipeline::video::Dimensions>{{120, 80}}));

    // A rebuilt layer replaces the old one in the host.
    application_->ResignActive();
    application_->BecomeActive();
    // Replacing the layer in the host is queued work as well, as the first attachment was.
    threading::apple::MainQueue::Instance().RunPending();
    ASSERT_EQ(host->GetSublayers().size(), 1u);
    EXPECT_NE(host->GetSublayers()[0], layer);

    // Destroyed off the main thread: the layer leaves the host on the main queue.
    const auto shown = host->GetSublayers()[0];
    // Moving the pointer leaves this thread without a reference, so reset() destroys the device on
    // the other thread. Joining makes sure that this has happened before the host is examined.
    std::thread([gone = std::move(device)]() mutable { gone.reset(); }).join();
    EXPECT_EQ(host->GetSublayers().size(), 1u);
    threading::apple::MainQueue::Instance().RunPending();
    EXPECT_TRUE(host->GetSublayers().empty());
    EXPECT_EQ(shown->GetSuperlayer(), nullptr);
}

TEST_F(AvFoundationVideoRenderDeviceTest, CreationNeedsALayerOrACallbackAndAConverter) {
    // An empty callback is refused with an exception, and the reason is also written to the log,
    // where it is checked.
    EXPECT_THROW(
        AvFoundationVideoRenderDevice::CreateWithCallback(boost::none, false, nullptr, converter_, buffers_, nullptr,
                                                          application_, Dispatcher(), observables_, logger_),
        system::TavrinException);
    EXPECT_TRUE(log_.Contains("Render layer ready callback or render later must be specified"));
    EXPECT_THROW(AvFoundationVideoRenderDevice::CreateWithCallback(
                     boost::none, false, [](void*) {}, nullptr, buffers_, nullptr, application_, Dispatcher(),
                     observables_, logger_),
                 system::TavrinException);
    EXPECT_TRUE(log_.Contains("Did not receive a valid payload to native frame converter strategy"));
    // A converter that is not the platform's video converter is refused alike.
    EXPECT_THROW(AvFoundationVideoRenderDevice::CreateWithCallback(
                     boost::none, false, [](void*) {}, std::make_shared<NullPayloadToNativeFrameConverterStrategy>(),
                     buffers_, nullptr, application_, Dispatcher(), observables_, logger_),
                 system::TavrinException);
    EXPECT_THROW(
        AvFoundationVideoRenderDevice::CreateWithRenderLayer(boost::none, false, nullptr, converter_, buffers_, nullptr,
                                                             application_, Dispatcher(), observables_, logger_),
        system::TavrinException);
    EXPECT_TRUE(log_.Contains("Native render layer reference cannot be null"));
    // None of the four attempts got as far as registering with the application, so no listener
    // remains for a device that was never made.
    EXPECT_TRUE(application_->resignActive.empty());
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
