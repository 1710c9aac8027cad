#include "MediaObjectFactoryFixture.h"

#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"
#include "Media/Audio/SyntheticAudioSourceBuilder.h"
#include "Media/Stream/Source/Synthetic/SyntheticSourceStreamFactory.h"
#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"
#include "Media/Video/SyntheticVideoSourceBuilder.h"

#include <memory>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using media::MediaSourceType;
using MediaObjectFactorySyntheticSourceStreamFactoryTest = MediaObjectFactoryFixture;

std::shared_ptr<media::audio::SyntheticAudioSourceBuilder> SyntheticAudio(
    const std::shared_ptr<const media::audio::CompositeAudioSourceBuilder::BuilderFactory>& factory) {
    return std::dynamic_pointer_cast<media::audio::SyntheticAudioSourceBuilder>(factory->Create());
}

std::shared_ptr<media::video::SyntheticVideoSourceBuilder> SyntheticVideo(
    const std::shared_ptr<const media::video::CompositeVideoSourceBuilder::BuilderFactory>& factory) {
    return std::dynamic_pointer_cast<media::video::SyntheticVideoSourceBuilder>(factory->Create());
}

TEST_F(MediaObjectFactorySyntheticSourceStreamFactoryTest, IsBuiltWhateverTheFlagOverTheStreamServices) {
    for (const bool synthetic : {false, true}) {
        const auto factory = Build(synthetic);
        const auto& streams = factory->syntheticSourceStreamFactory_;

        ASSERT_TRUE(streams) << synthetic;
        EXPECT_EQ(streams->GetStreamManager(), webrtc_->streamManager_);
        EXPECT_EQ(streams->GetSdpToolName(), webrtc_->sdpToolName_);
        const auto audio = SyntheticAudio(streams->GetAudioSourceBuilderFactory());
        const auto video = SyntheticVideo(streams->GetVideoSourceBuilderFactory());
        ASSERT_TRUE(audio && video) << synthetic;
        EXPECT_TRUE(audio->GetAudioSignalGeneratorFactory());
        EXPECT_TRUE(video->GetVideoPayloadProviderFactory());
        EXPECT_EQ(video->GetMediaFrameReaderWorkerFactory(), factory->mediaFrameReaderWorkerFactory_);
    }
}

TEST_F(MediaObjectFactorySyntheticSourceStreamFactoryTest, UsesTestSignalAndStrobeObjectsOfItsOwn) {
    const auto factory = Build(true);
    const auto& streams = factory->syntheticSourceStreamFactory_;
    const auto registeredAudio = SyntheticAudio(
        factory->compositeAudioSourceBuilderFactoryBuilder_->GetBuilderFactories().at(MediaSourceType::Synthetic));
    const auto registeredVideo = SyntheticVideo(
        factory->compositeVideoSourceBuilderFactoryBuilder_->GetBuilderFactories().at(MediaSourceType::Synthetic));
    ASSERT_TRUE(registeredAudio && registeredVideo);

    EXPECT_NE(SyntheticAudio(streams->GetAudioSourceBuilderFactory())->GetAudioSignalGeneratorFactory(),
              registeredAudio->GetAudioSignalGeneratorFactory());
    EXPECT_NE(SyntheticVideo(streams->GetVideoSourceBuilderFactory())->GetVideoPayloadProviderFactory(),
              registeredVideo->GetVideoPayloadProviderFactory());
    EXPECT_NE(
        streams->GetAudioSourceBuilderFactory(),
        factory->compositeAudioSourceBuilderFactoryBuilder_->GetBuilderFactories().at(MediaSourceType::Synthetic));
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
