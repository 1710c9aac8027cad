/*
 * Checks which render device a builder makes from its options, and that frames given to the device
 * arrive in its layer. The fixture makes builders over shared factories; a test sets options,
 * builds, and then looks at the layer from the callback, the host layer's sublayers or the class
 * of the device. Layers are attached to a host through the main queue, so such a test has to run
 * the pending work before it looks. The main queue and the reported system version are shared by
 * the whole process, and the fixture deals with both around a test.
 */
#include "Media/Video/Apple/AppleVideoRenderDeviceBuilder.h"

#include "Platform/Display/CurrentDevice.h"
#include "Platform/Display/Layer.h"
#include "Platform/Display/SampleBufferDisplayLayer.h"
#include "Video/Apple/EaglGles3VideoRenderDevice.h"

#include "Media/IRenderDevice.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ThreadingTestServices.h"

#include "MediaTest/LastDisplayedImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using platform::display::Layer;
using platform::display::SampleBufferDisplayLayer;

// Makes a new strategy per call and counts the calls, which lets a test see that two builds do not
// share a converter. The counter is mutable because Create is const.
class ConverterFactory final : public AppleVideoRenderDeviceBuilder::ConverterFactory {
public:
    std::shared_ptr<IPayloadToNativeFrameConverterStrategy> Create() const override {
        ++created;
        return std::make_shared<AppleVideoPayloadToNativeFrameConverterStrategy>(
            std::make_shared<memory::BufferFactory>(), std::make_shared<pipeline::PayloadFactory>(),
            std::make_shared<logging::Logger>("BuilderTest", boost::none, false));
    }
    mutable int created = 0;
};

class AppleVideoRenderDeviceBuilderTest : public testing::Test {
protected:
    AppleVideoRenderDeviceBuilderTest() {
        threading::apple::MainQueue::Instance().BindToCallingThread();
        // Work left on the shared queue by an earlier test runs here, before this test can mistake
        // it for its own.
        threading::apple::MainQueue::Instance().RunPending();
    }
    // The test of OpenGL ES changes the version for the whole process, so it is set to 12.1 again
    // for whatever runs next.
    ~AppleVideoRenderDeviceBuilderTest() override { platform::display::CurrentDevice::SetSystemVersion("12.1"); }

    // Builders from one test share converters_, so its counter adds up over all of them, while the
    // application status is a new object per builder.
    std::shared_ptr<AppleVideoRenderDeviceBuilder> Builder() {
        return std::make_shared<AppleVideoRenderDeviceBuilder>(
            buffers_, events_, payloads_,
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
            std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_),
            std::make_shared<tavrin::test::FakeApplicationStatus>(), converters_, threading_.dispatcherFactory,
            observables_, logger_);
    }

    // An I420 frame: luma counting up, chroma flat.
    std::shared_ptr<pipeline::Payload> Frame(pipeline::SourceDeviceFacingMode facing) const {
        const size_t width = 16;
        const size_t height = 8;
        // 16 * 8 * 3 / 2 = 192 bytes: 128 of luma, running from 16 to 143 without overflowing a
        // byte, then 64 of chroma. With chroma flat at 128, interleaving the two chroma planes for
        // NV12 gives 128 again.
        const size_t size = width * height * 3 / 2;
        auto buffer = buffers_->CreateBuffer(size, buffers_->CalculateBufferCapacity(size));
        for (size_t index = 0; index < size; ++index) {
            buffer->GetDirectPointer()->GetPointer()[index] =
                static_cast<uint8_t>(index < width * height ? 16 + index : 128);
        }
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, height};
        info.storageDimensions = {width, height};
        info.sourceDeviceFacingMode = facing;
        return pipeline::PayloadBuilder()
            .WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(buffer)))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(pipeline::MediaProtocol::kI420)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    tavrin::test::ThreadingTestServices threading_;
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<const observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<event::EventHandlerFactory> events_ = std::make_shared<event::EventHandlerFactory>(disposables_);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<ConverterFactory> converters_ = std::make_shared<ConverterFactory>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("BuilderTest", boost::none, false);
};

TEST_F(AppleVideoRenderDeviceBuilderTest, FramesReachTheLayerAsNv12MirroredWhenAsked) {
    for (const bool mirroring : {false, true}) {
        SCOPED_TRACE(mirroring);
        // Declared before the builder and the device, so it is destroyed after them and the
        // reference held by the callback stays valid.
        std::vector<Layer*> layers;
        const auto builder = Builder();
        builder->WithNativeRenderLayerReadyCallback(
            [&layers](void* layer) { layers.push_back(static_cast<Layer*>(layer)); });
        if (mirroring) {
            builder->WithAutoMirroring();
        }
        const auto device = builder->BuildVideoRenderDevice();
        ASSERT_EQ(layers.size(), 1u);
        device->Render(Frame(pipeline::SourceDeviceFacingMode::kUserFacing));
        // A void pointer has to be cast back to Layer first, as the callback does; only from there
        // may it be cast down to the derived layer.
        auto& layer = *static_cast<SampleBufferDisplayLayer*>(layers[0]);
        ASSERT_EQ(layer.GetEnqueuedCount(), 1u);
        const auto image = tavrin::test::LastDisplayedImage(layer);
        // Two planes in place of the three of I420 show that the frame has become NV12.
        ASSERT_EQ(image.planes.size(), 2u);
        const auto& luma = image.planes[0];
        for (size_t x = 0; x < 16; ++x) {
            // In the first row, x = 0 holds 16 when plain and 16 + 15 = 31 when mirrored.
            EXPECT_EQ(luma.bytes[x], 16 + (mirroring ? 15 - x : x)) << x;
        }
        EXPECT_EQ(image.planes[1].bytes[0], 128);
    }
}

TEST_F(AppleVideoRenderDeviceBuilderTest, TheApplicationsLayerWinsOverTheCallbackAndEachBuildIsItsOwn) {
    // The reference is built from a raw pointer, so the test keeps the host alive; declared first,
    // it also outlives both devices.
    auto host = std::make_shared<Layer>();
    int callbacks = 0;
    const auto builder = Builder();
    builder->WithNativeRenderLayer(std::make_shared<NativeRenderLayerReference>(host.get()))
        .WithNativeRenderLayerReadyCallback([&callbacks](void*) { ++callbacks; });
    const auto first = builder->BuildVideoRenderDevice();
    const auto second = builder->BuildVideoRenderDevice();
    // The layers are added to the host by queued work, so the sublayers can only be counted after
    // this.
    threading::apple::MainQueue::Instance().RunPending();
    EXPECT_EQ(callbacks, 0);
    EXPECT_NE(first, second);
    EXPECT_NE(first->GetState(), second->GetState());
    // Has to come before the last build of this test, which draws on the same counter.
    EXPECT_EQ(converters_->created, 2);
    // Each device hosts its own layer in the application's.
    EXPECT_EQ(host->GetSublayers().size(), 2u);

    // Neither a layer nor a callback: a device that shows into a layer nobody sees.
    EXPECT_NE(Builder()->BuildVideoRenderDevice(), nullptr);
}

TEST_F(AppleVideoRenderDeviceBuilderTest, OpenGlesIsBuiltWhenPreferredOnASystemFrom11On) {
    struct Case {
        const char* version;
        boost::optional<VideoRenderDeviceType> type;
        bool gles;
    };
    // The first and fourth rows enclose the limit: OpenGL ES is asked for in both, refused on 10.3
    // and built on 11.0, so 11.0 itself is included. No preference, Automatic and the undefined
    // value 7 lead to the other kind of device even on 12.1.
    const Case cases[] = {
        {"10.3", VideoRenderDeviceType::OpenGles, false},       {"12.1", boost::none, false},
        {"12.1", VideoRenderDeviceType::Automatic, false},      {"11.0", VideoRenderDeviceType::OpenGles, true},
        {"12.1", static_cast<VideoRenderDeviceType>(7), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        platform::display::CurrentDevice::SetSystemVersion(c.version);
        tavrin::test::ExpectedDebugAssertions expected;
        const auto builder = Builder();
        // With boost::none the setter is not called at all, which tests the builder's own default
        // and not a value passed in.
        if (c.type) {
            builder->WithPreferredRenderDeviceType(*c.type);
        }
        builder->WithNativeRenderLayerReadyCallback([](void*) {});
        const auto device = builder->BuildVideoRenderDevice();
        EXPECT_EQ(std::dynamic_pointer_cast<EaglGles3VideoRenderDevice>(device) != nullptr, c.gles);
        // The preferred type is not handed on: nothing is reported.
        EXPECT_EQ(expected.Count(), 0u);
    }
    std::ostringstream unknown;
    // A value outside the enumeration is printed with the full type name and its number.
    unknown << static_cast<VideoRenderDeviceType>(7);
    EXPECT_EQ(unknown.str(), "[Unknown tavrin::media::video::VideoRenderDeviceType=7]");
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
