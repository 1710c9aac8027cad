#include "MediaObjectFactoryFixture.h"

#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"
#include "Media/Audio/NullAudioConverterBuilder.h"
#include "Media/Audio/NullAudioRenderDeviceBuilder.h"
#include "Media/Audio/NullAudioSourceBuilder.h"
#include "Media/NativeFrameProcessorFilterFactory.h"
#include "Media/NullNativeFrameToPayloadConverterStrategy.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/Apple/AppleNativeFrameToVideoPayloadConverterStrategy.h"
#include "Media/Video/Apple/AppleVideoPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"
#include "Media/Video/NullVideoRenderDeviceBuilder.h"
#include "Media/Video/NullVideoSourceBuilder.h"

#include <memory>
#include <set>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using media::MediaSourceType;

template <typename TObject, typename TFactory>
bool Makes(const std::shared_ptr<TFactory>& factory) {
    return factory && std::dynamic_pointer_cast<TObject>(factory->Create()) != nullptr;
}

using MediaObjectFactoryAppleSpecificFactoriesTest = MediaObjectFactoryFixture;

TEST_F(MediaObjectFactoryAppleSpecificFactoriesTest,
       BothPlatformAudioTypesReachOneBuilderFactoryAndOnlyTheCameraIsVideo) {
    const auto factory = Build();
    const auto& audio = factory->compositeAudioSourceBuilderFactoryBuilder_->GetBuilderFactories();
    const auto& video = factory->compositeVideoSourceBuilderFactoryBuilder_->GetBuilderFactories();

    ASSERT_TRUE(audio.count(MediaSourceType::CoreAudio));
    ASSERT_TRUE(audio.count(MediaSourceType::AvFoundation));
    EXPECT_EQ(audio.at(MediaSourceType::CoreAudio), audio.at(MediaSourceType::AvFoundation));
    EXPECT_NE(audio.at(MediaSourceType::CoreAudio), audio.at(MediaSourceType::Null));
    EXPECT_TRUE(Makes<media::audio::NullAudioSourceBuilder>(audio.at(MediaSourceType::CoreAudio)));

    EXPECT_FALSE(video.count(MediaSourceType::CoreAudio));
    ASSERT_TRUE(video.count(MediaSourceType::AvFoundation));
    EXPECT_NE(video.at(MediaSourceType::AvFoundation), video.at(MediaSourceType::Null));
    EXPECT_TRUE(Makes<media::video::NullVideoSourceBuilder>(video.at(MediaSourceType::AvFoundation)));
}

TEST_F(MediaObjectFactoryAppleSpecificFactoriesTest, RenderDevicesAndConvertersHaveTheirLinuxStandIns) {
    const auto factory = Build();

    EXPECT_TRUE(Makes<media::audio::NullAudioConverterBuilder>(factory->audioConverterBuilderFactory_));
    EXPECT_TRUE(Makes<media::audio::NullAudioRenderDeviceBuilder>(factory->audioRenderDeviceBuilderFactory_));
    EXPECT_TRUE(Makes<media::video::NullVideoRenderDeviceBuilder>(factory->videoRenderDeviceBuilderFactory_));
    EXPECT_TRUE(Makes<media::video::apple::AppleVideoPayloadToNativeFrameConverterStrategy>(
        factory->videoPayloadToNativeFrameConverterStrategyFactory_));
    EXPECT_TRUE(Makes<media::NullPayloadToNativeFrameConverterStrategy>(
        factory->audioPayloadToNativeFrameConverterStrategyFactory_));
    EXPECT_TRUE(Makes<media::video::apple::AppleNativeFrameToVideoPayloadConverterStrategy>(
        factory->nativeFrameToVideoPayloadConverterStrategyFactory_));
    EXPECT_TRUE(Makes<media::NullNativeFrameToPayloadConverterStrategy>(
        factory->nativeFrameToAudioPayloadConverterStrategyFactory_));
    // Four factories, one per direction and media type.
    const std::set<const void*> converterFactories = {
        factory->videoPayloadToNativeFrameConverterStrategyFactory_.get(),
        factory->audioPayloadToNativeFrameConverterStrategyFactory_.get(),
        factory->nativeFrameToVideoPayloadConverterStrategyFactory_.get(),
        factory->nativeFrameToAudioPayloadConverterStrategyFactory_.get()};
    EXPECT_EQ(converterFactories.size(), 4u);
}

TEST_F(MediaObjectFactoryAppleSpecificFactoriesTest, EachMediaTypeProcessesNativeFramesWithItsOwnPairOfConverters) {
    const auto factory = Build();
    const auto video = std::dynamic_pointer_cast<media::NativeFrameProcessorFilterFactory>(
        factory->videoNativeFrameProcessorFilterFactory_);
    const auto audio = std::dynamic_pointer_cast<media::NativeFrameProcessorFilterFactory>(
        factory->audioNativeFrameProcessorFilterFactory_);

    ASSERT_TRUE(video && audio);
    EXPECT_NE(video, audio);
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
