#include "MediaObjectFactoryFixture.h"

#include "Common/System/TavrinException.h"
#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"
#include "Media/CaptureDeviceEnumeratorFactory.h"
#include "Media/MediaSourcePublisher.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/MpegTs/MpegTsDemultiplexerToRtpProcessingFilterFactory.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilderProvider.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/SourceDeviceInfo.h"
#include "Media/Stream/Exporting/PackagerFactory.h"
#include "Media/Stream/Switching/SwitchingStreamOriginFactory.h"
#include "Media/Stream/Transcoder/AudioFactory.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "Media/Stream/Transcoder/VideoFactory.h"
#include "Media/SyntheticMediaSource.h"
#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"
#include "Media/Video/CompositionFactory.h"
#include "Media/Video/IVideoSourceBuilder.h"

#include <gmock/gmock.h>

#include <string>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using MediaObjectFactoryTest = MediaObjectFactoryFixture;

TEST_F(MediaObjectFactoryTest, KeepsItsArgumentsAndTakesOneTimerServerForBothTimerFactories) {
    const auto factory = Build(true);

    EXPECT_TRUE(factory->useSyntheticMediaSources_);
    EXPECT_EQ(factory->commonObjectFactory_, common_);
    EXPECT_EQ(factory->pipelineObjectFactory_, pipeline_);
    EXPECT_EQ(factory->sdpObjectFactory_, sdp_);
    EXPECT_EQ(factory->rtpObjectFactory_, rtp_);
    EXPECT_EQ(factory->rtcpObjectFactory_, rtcp_);
    EXPECT_EQ(factory->webrtcObjectFactory_, webrtc_);
    EXPECT_EQ(factory->timerFactory_, timerServer_);
    EXPECT_EQ(factory->mediaTimerFactory_, timerServer_);
    EXPECT_EQ(factory->ancillaryDataOptions_, ancillaryDataOptions_);
    EXPECT_EQ(factory->deckLinkMediaSourceOptions_, deckLinkOptions_);
    EXPECT_FALSE(Build(false)->useSyntheticMediaSources_);
}

TEST_F(MediaObjectFactoryTest, OnlyTheMpegTsSocketSourcesKeepTheFirstProcessedStreamFactory) {
    const auto factory = Build();
    const auto& second = factory->processedStreamFactory_;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetPayloadPipelineParametersFactory(), factory->payloadPipelineParametersFactory_);

    const auto builder = factory->mpegTsSocketMediaSourceBuilderProvider_->GetBuilderFactory()->Create();
    const auto& first = builder->GetProcessedStreamFactory();
    ASSERT_TRUE(first);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->GetPayloadPipelineParametersFactory());
    EXPECT_EQ(builder->GetDemultiplexerFilterFactory()->GetProcessedStreamFactory(), first);

    EXPECT_EQ(factory->transcoderFactory_->GetVideoFactory()->GetProcessedStreamFactory(), second);
    EXPECT_EQ(factory->transcoderFactory_->GetAudioFactory()->GetProcessedStreamFactory(), second);
    EXPECT_EQ(factory->compositionFactory_->GetProcessedStreamFactory(), second);
    EXPECT_EQ(factory->switchingStreamOriginFactory_->GetProcessedStreamFactory(), second);
    EXPECT_EQ(factory->packagerFactoryRegistry_->GetFactory()->GetProcessedStreamFactory(), second);
}

TEST_F(MediaObjectFactoryTest, OneDeviceIdStrategyComposesEnumeratedIdsAndRoutesBuilds) {
    const auto factory = Build();
    const auto& strategy = factory->deviceIdCompositionStrategy_;
    ASSERT_TRUE(strategy);
    EXPECT_EQ(factory->captureDeviceEnumeratorFactory_->GetDeviceIdCompositionStrategy(), strategy);
    EXPECT_EQ(factory->compositeVideoSourceBuilderFactoryBuilder_->GetDeviceIdCompositionStrategy(), strategy);
    EXPECT_EQ(factory->compositeAudioSourceBuilderFactoryBuilder_->GetDeviceIdCompositionStrategy(), strategy);
}

// The publisher's builders reach a synthetic source only when synthetic sources are on; without them
// the device id names a source type that nothing serves.
TEST_F(MediaObjectFactoryTest, ASyntheticDeviceIsServedOnlyWithSyntheticSources) {
    for (const bool synthetic : {false, true}) {
        SCOPED_TRACE(synthetic);
        const auto factory = Build(synthetic);
        const auto builder = factory->mediaSourcePublisher_->GetVideoSourceBuilderFactory()->Create();
        builder->WithSourceDevice(std::make_shared<const media::SourceDeviceInfo>(
            "Synthetic Video Source", pipeline::MediaType::kVideo, "Synthetic#syntheticVideo"));
        if (synthetic) {
            EXPECT_TRUE(std::dynamic_pointer_cast<media::SyntheticMediaSource>(builder->BuildMediaSource()));
            continue;
        }
        try {
            builder->BuildMediaSource();
            ADD_FAILURE() << "a synthetic source was built without synthetic sources";
        } catch (const system::TavrinException& failure) {
            EXPECT_THAT(
                failure.what(),
                ::testing::HasSubstr("No registered builder factory for video device ID [Synthetic#syntheticVideo]"));
        }
    }
}

TEST_F(MediaObjectFactoryTest, MembersOutliveTheFactoryWhileTheirReadersHoldThem) {
    auto factory = Build();
    const auto renderPipelineFactory = factory->mediaStreamRenderPipelineFactory_;
    const std::weak_ptr<MediaObjectFactory> watcher = factory;
    factory.reset();
    ASSERT_TRUE(watcher.expired());
    EXPECT_EQ(renderPipelineFactory->GetStreamManager(), webrtc_->streamManager_);
    EXPECT_TRUE(renderPipelineFactory->GetPayloadPipelineParametersFactory());
    EXPECT_TRUE(renderPipelineFactory->GetSynchronizationServiceBuilderFactory());
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
