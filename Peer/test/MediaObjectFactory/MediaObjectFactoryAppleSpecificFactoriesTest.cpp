/*
 * Checks which Apple-specific builders and converters a built media object factory hands out, and
 * runs the camera path far enough to inspect delivered frames. Each test starts from the fixture's
 * Build() and reads the factory's members directly. Most checks compare pointers for identity or
 * test the concrete type of a created object. The camera test goes further: it picks a device,
 * configures a builder, attaches a recording render device, starts the source through its controls
 * and decodes the frame numbers drawn into the picture.
 */
#include "MediaObjectFactoryFixture.h"

#include "CommonTest/WaitUntil.h"
#include "Media/Apple/AvPlayerRenderDeviceBuilder.h"
#include "Media/Audio/Apple/AppleAudioPayloadToNativeFrameConverterStrategy.h"
#include "Media/Audio/Apple/AppleNativeFrameToAudioPayloadConverterStrategy.h"
#include "Media/Audio/Apple/CoreAudioRenderDeviceBuilder.h"
#include "Media/Audio/Apple/CoreAudioResamplerBuilder.h"
#include "Media/Audio/Apple/CoreAudioSourceBuilder.h"
#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"
#include "Media/Audio/NullAudioConverterBuilder.h"
#include "Media/Audio/NullAudioRenderDeviceBuilder.h"
#include "Media/Audio/NullAudioSourceBuilder.h"
#include "Media/IMediaSource.h"
#include "Media/IRenderDevice.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/MediaStatus.h"
#include "Media/NativeFrameProcessorFilterFactory.h"
#include "Media/NullNativeFrameToPayloadConverterStrategy.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/SourceDeviceFlashMode.h"
#include "Media/Video/Apple/AppleNativeFrameToVideoPayloadConverterStrategy.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/Apple/AppleVideoRenderDeviceBuilder.h"
#include "Media/Video/Apple/AvFoundationVideoSourceBuilder.h"
#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"
#include "Media/Video/IVideoSourceControl.h"
#include "Media/Video/NullVideoRenderDeviceBuilder.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using media::MediaSourceType;

// A null factory and a null product both give false, so a missing member shows up as a failed
// expectation instead of a crash. The dynamic cast also accepts classes derived from TObject. The
// created object is dropped before the function returns.
template <typename TObject, typename TFactory>
bool Makes(const std::shared_ptr<TFactory>& factory) {
    return factory && std::dynamic_pointer_cast<TObject>(factory->Create()) != nullptr;
}

using MediaObjectFactoryAppleSpecificFactoriesTest = MediaObjectFactoryFixture;

// CoreAudio and AvFoundation are two keys for one audio builder factory, while the video map knows
// only AvFoundation.
TEST_F(MediaObjectFactoryAppleSpecificFactoriesTest,
       BothPlatformAudioTypesReachOneBuilderFactoryAndOnlyTheCameraIsVideo) {
    const auto factory = Build();
    const auto& audio = factory->compositeAudioSourceBuilderFactoryBuilder_->GetBuilderFactories();
    const auto& video = factory->compositeVideoSourceBuilderFactoryBuilder_->GetBuilderFactories();

    // The keys are asserted first because the at() calls below need them to be present.
    ASSERT_TRUE(audio.count(MediaSourceType::CoreAudio));
    ASSERT_TRUE(audio.count(MediaSourceType::AvFoundation));
    // Comparing shared pointers compares addresses, so this demands one shared object under both
    // keys, not two factories of the same type. The next check rules out that this shared object
    // is simply the Null entry.
    EXPECT_EQ(audio.at(MediaSourceType::CoreAudio), audio.at(MediaSourceType::AvFoundation));
    EXPECT_NE(audio.at(MediaSourceType::CoreAudio), audio.at(MediaSourceType::Null));
    EXPECT_TRUE(Makes<media::audio::apple::CoreAudioSourceBuilder>(audio.at(MediaSourceType::CoreAudio)));

    EXPECT_FALSE(video.count(MediaSourceType::CoreAudio));
    ASSERT_TRUE(video.count(MediaSourceType::AvFoundation));
    EXPECT_NE(video.at(MediaSourceType::AvFoundation), video.at(MediaSourceType::Null));
    EXPECT_TRUE(Makes<media::video::apple::AvFoundationVideoSourceBuilder>(video.at(MediaSourceType::AvFoundation)));
}

// Keeps each payload it is given, in order of arrival. The lock lets Render run on a delivery
// thread while the test polls Payloads from its own.
class RecordingRenderDevice : public media::IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        std::lock_guard<std::mutex> lock(mutex_);
        payloads_.push_back(payload);
    }
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // Returns a copy taken under the lock, so the caller can walk it while Render goes on
    // appending. Only the shared pointers are copied; the payloads themselves stay shared.
    std::vector<std::shared_ptr<pipeline::Payload>> Payloads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    // Mutable because the const method Payloads has to lock it.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
};

// The stand-in camera burns the frame number into the top 8 rows of luma as 32 blocks of 8 pixels,
// most significant bit first.
uint32_t ReadFrameNumber(const std::vector<uint8_t>& luma, size_t width) {
    uint32_t frameNumber = 0;
    for (size_t bit = 0; bit < 32; ++bit) {
        // Samples the centre of each block, row 4 and column bit * 8 + 4, away from the block
        // edges. With a width of 640, bit 0 is read at index 2564 and bit 31 at 2812. If only the
        // last two blocks are bright the result is 3. The at() call throws when luma holds fewer
        // than 4 * width + 253 bytes.
        frameNumber = (frameNumber << 1) | (luma.at(4 * width + bit * 8 + 4) >= 128 ? 1u : 0u);
    }
    return frameNumber;
}

TEST_F(MediaObjectFactoryAppleSpecificFactoriesTest, TheDefaultCameraDeliversTheStandInsFramesThroughItsControls) {
    const auto factory = Build();
    const auto devices = factory->sourceDeviceEnumerator_->EnumerateSourceDevices(pipeline::MediaType::kVideo);
    std::shared_ptr<const media::ISourceDeviceInfo> back;
    // Devices are matched by identifier, not by position, so the order of enumeration doesn't
    // matter here. Without a match the pointer stays null and the assertion below ends the test.
    for (const auto& device : devices) {
        if (device->GetId() == "AvFoundation#backCamera") {
            back = device;
        }
    }
    ASSERT_NE(back, nullptr);
    const auto builder = factory->compositeVideoSourceBuilderFactoryBuilder_->GetBuilderFactories()
                             .at(MediaSourceType::AvFoundation)
                             ->Create();
    // The device, rate, sample type and size all have to be set before BuildMediaSource, which
    // makes the source from them.
    builder->WithSourceDevice(back);
    builder->WithFramesPerSecond(15);
    builder->WithAcceptableOutputSampleTypes({pipeline::MediaProtocol::kI420});
    builder->WithDisplayDimensions({640, 480});
    const auto source = builder->BuildMediaSource();
    const auto renderDevice = std::make_shared<RecordingRenderDevice>();
    // Attached before Start, so that the recorder is in place when the first frame comes.
    source->Attach(renderDevice);

    std::shared_ptr<media::video::IVideoSourceControl> controls;
    // The controls may be wrapped in several layers, so the loop peels them until one offers the
    // video interface. It stops on a match, on null, or when a layer unwraps to itself, which
    // would otherwise loop forever. After a match the step still moves control on once, but
    // controls keeps the match.
    for (auto control = source->GetControls(); control && !controls; control = control->Unwrap()) {
        controls = std::dynamic_pointer_cast<media::video::IVideoSourceControl>(control);
        if (!controls && control->Unwrap() == control) {
            break;
        }
    }
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(controls->Start(), media::MediaStatus::OK);
    // Four payloads are enough for three comparisons of neighbours. More may arrive before Stop;
    // the loop below looks at the first four only.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return renderDevice->Payloads().size() >= 4; }));
    EXPECT_EQ(controls->SetPreferredFlashMode(media::SourceDeviceFlashMode::kAlwaysOn), media::MediaStatus::OK);
    EXPECT_EQ(controls->Stop(), media::MediaStatus::OK);

    // 15 fps from a camera running at 30: every other frame passes, renumbered.
    const auto payloads = renderDevice->Payloads();
    uint32_t previousFrameNumber = 0;
    for (size_t index = 0; index < 4; ++index) {
        const auto& payload = payloads[index];
        SCOPED_TRACE(index);
        EXPECT_EQ(payload->GetMediaProtocol(), pipeline::MediaProtocol::kI420);
        EXPECT_EQ(payload->GetPayloadInfo().GetVideoInfo().displayDimensions, (pipeline::video::Dimensions{640, 480}));
        // I420 has a full luma plane and two quarter-size chroma planes: 307200 + 2 * 76800 =
        // 460800 bytes.
        EXPECT_EQ(payload->GetMediaData()->GetSize(), 640u * 480u * 3u / 2u);
        // Luma comes first in I420, so the first 640 * 8 = 5120 bytes are exactly the eight rows
        // that carry the number.
        std::vector<uint8_t> luma(640 * 8);
        for (size_t offset = 0; offset < luma.size(); ++offset) {
            luma[offset] = payload->GetMediaData()->GetUInt8(offset);
        }
        const uint32_t frameNumber = ReadFrameNumber(luma, 640);
        // The first payload has no predecessor, and only differences are checked, so the run may
        // begin at any number. Frames 5, 7, 9 and 11 would pass if their sequence numbers rise by
        // one each time.
        if (index > 0) {
            EXPECT_EQ(payload->GetSequenceNumber(), payloads[index - 1]->GetSequenceNumber() + 1);
            EXPECT_EQ(frameNumber, previousFrameNumber + 2);
        }
        previousFrameNumber = frameNumber;
    }
}

// Each factory is asked for one object, whose concrete type shows that the Apple implementation
// was chosen.
TEST_F(MediaObjectFactoryAppleSpecificFactoriesTest, RenderDevicesAndConvertersHaveTheirLinuxStandIns) {
    const auto factory = Build();

    EXPECT_TRUE(Makes<media::audio::apple::CoreAudioResamplerBuilder>(factory->audioConverterBuilderFactory_));
    EXPECT_TRUE(Makes<media::audio::apple::CoreAudioRenderDeviceBuilder>(factory->audioRenderDeviceBuilderFactory_));
    EXPECT_TRUE(Makes<media::video::apple::AppleVideoRenderDeviceBuilder>(factory->videoRenderDeviceBuilderFactory_));
    EXPECT_TRUE(Makes<media::apple::AvPlayerRenderDeviceBuilder>(factory->playerRenderDeviceBuilderFactory_));
    EXPECT_TRUE(Makes<media::video::apple::AppleVideoPayloadToNativeFrameConverterStrategy>(
        factory->videoPayloadToNativeFrameConverterStrategyFactory_));
    EXPECT_TRUE(Makes<media::audio::apple::AppleAudioPayloadToNativeFrameConverterStrategy>(
        factory->audioPayloadToNativeFrameConverterStrategyFactory_));
    EXPECT_TRUE(Makes<media::video::apple::AppleNativeFrameToVideoPayloadConverterStrategy>(
        factory->nativeFrameToVideoPayloadConverterStrategyFactory_));
    EXPECT_TRUE(Makes<media::audio::apple::AppleNativeFrameToAudioPayloadConverterStrategy>(
        factory->nativeFrameToAudioPayloadConverterStrategyFactory_));
    // Four factories, one per direction and media type.
    const std::set<const void*> converterFactories = {
        factory->videoPayloadToNativeFrameConverterStrategyFactory_.get(),
        factory->audioPayloadToNativeFrameConverterStrategyFactory_.get(),
        factory->nativeFrameToVideoPayloadConverterStrategyFactory_.get(),
        factory->nativeFrameToAudioPayloadConverterStrategyFactory_.get()};
    // The addresses are gathered as untyped pointers because the factories needn't share a type. A
    // set drops duplicates, so one factory serving two roles would leave a size of 3.
    EXPECT_EQ(converterFactories.size(), 4u);
}

TEST_F(MediaObjectFactoryAppleSpecificFactoriesTest, EachMediaTypeProcessesNativeFramesWithItsOwnPairOfConverters) {
    const auto factory = Build();
    // The cast to the concrete class is what makes the converter getters reachable. It gives null
    // for another implementation, which the assertion below catches before either pointer is used.
    const auto video = std::dynamic_pointer_cast<media::NativeFrameProcessorFilterFactory>(
        factory->videoNativeFrameProcessorFilterFactory_);
    const auto audio = std::dynamic_pointer_cast<media::NativeFrameProcessorFilterFactory>(
        factory->audioNativeFrameProcessorFilterFactory_);

    ASSERT_TRUE(video && audio);
    EXPECT_NE(video, audio);
    // Each pair is compared with the factory's own members, so swapping audio with video, or one
    // direction with the other, fails here.
    EXPECT_EQ(video->GetNativeFrameToPayloadConverterStrategyFactory(),
              factory->nativeFrameToVideoPayloadConverterStrategyFactory_);
    EXPECT_EQ(video->GetPayloadToNativeFrameConverterStrategyFactory(),
              factory->videoPayloadToNativeFrameConverterStrategyFactory_);
    EXPECT_EQ(audio->GetNativeFrameToPayloadConverterStrategyFactory(),
              factory->nativeFrameToAudioPayloadConverterStrategyFactory_);
    EXPECT_EQ(audio->GetPayloadToNativeFrameConverterStrategyFactory(),
              factory->audioPayloadToNativeFrameConverterStrategyFactory_);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
