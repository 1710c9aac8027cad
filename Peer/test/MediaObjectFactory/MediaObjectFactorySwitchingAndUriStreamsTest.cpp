#include "MediaObjectFactoryFixture.h"

#include "Media/Stream/Switching/Groups/GroupSwitchSynchronizerFactory.h"
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"
#include "Media/Stream/Switching/SwitchingStreamOriginFactory.h"
#include "Media/Stream/Switching/SwitchingStreamOriginManager.h"
#include "Media/Stream/UriStream.h"
#include "Media/Stream/UriStreamFactory.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using MediaObjectFactorySwitchingAndUriStreamsTest = MediaObjectFactoryFixture;

TEST_F(MediaObjectFactorySwitchingAndUriStreamsTest, SwitchingLogsUnderOneLoggerAndItsGroupsShareAnother) {
    const auto factory = Build();
    const auto& origins = factory->switchingStreamOriginFactory_;
    ASSERT_TRUE(origins);

    EXPECT_EQ(origins->GetLogger()->GetName(), "Switching");
    const auto& timeStamps = origins->GetGroupTimeStampCalculationStrategyFactory();
    const auto synchronizers =
        std::dynamic_pointer_cast<media::stream::switching::groups::GroupSwitchSynchronizerFactory>(
            origins->GetGroupSwitchSynchronizerFactory());
    ASSERT_TRUE(timeStamps && synchronizers);
    EXPECT_EQ(timeStamps->GetLogger()->GetName(), "Switching:Group");
    EXPECT_EQ(synchronizers->GetLogger(), timeStamps->GetLogger());
    EXPECT_NE(synchronizers->GetLogger(), origins->GetLogger());
    EXPECT_EQ(synchronizers->GetObservableFactory(), common_->observableFactory_);
    EXPECT_TRUE(synchronizers->GetGroupSwitchStateFactory());
}

TEST_F(MediaObjectFactorySwitchingAndUriStreamsTest, TheSwitchingOriginFactoryTakesTheMembersAsTheyStandThen) {
    const auto factory = Build();
    const auto& origins = factory->switchingStreamOriginFactory_;

    EXPECT_EQ(origins->GetProcessedStreamFactory(), factory->processedStreamFactory_);
    EXPECT_EQ(origins->GetPayloadPipelineParametersFactory(), factory->payloadPipelineParametersFactory_);
    EXPECT_EQ(origins->GetSwitchingGroupInputStreamRegistry(), factory->switchingGroupInputStreamRegistry_);
    EXPECT_EQ(origins->GetSdpObjectFactory(), sdp_);
    EXPECT_EQ(origins->GetStreamFactory(), webrtc_->streamFactory_);
    EXPECT_EQ(origins->GetTimeProvider(), common_->timeProvider_);
    EXPECT_EQ(origins->shared_from_this(), origins) << "owned by a shared reference from creation";
    EXPECT_EQ(factory->switchingStreamOriginManager_->GetSwitchingStreamOriginFactory(), origins);
    EXPECT_EQ(factory->switchingStreamOriginManager_->GetStreamManager(), webrtc_->streamManager_);
}

TEST_F(MediaObjectFactorySwitchingAndUriStreamsTest, SwitchingStreamsAndUriStreamsCountFromOne) {
    const auto factory = Build();

    EXPECT_EQ(factory->switchingStreamOriginManager_->Create().GetValue(), 1u);
    EXPECT_EQ(factory->switchingStreamOriginManager_->Create().GetValue(), 2u);
    ASSERT_TRUE(factory->uriStreamRegistry_);
    EXPECT_EQ(factory->uriStreamRegistry_->GetCount(), 0u);
    EXPECT_EQ(factory->uriStreamRegistry_->GetNextIdentifier().GetValue(), 1u);
    // Each media object factory has a registry of its own.
    EXPECT_NE(Build()->uriStreamRegistry_, factory->uriStreamRegistry_);
}

TEST_F(MediaObjectFactorySwitchingAndUriStreamsTest, TheUriStreamFactoryKeepsNoRegistryAndRegistersItsOrigins) {
    const auto factory = Build();
    const auto& uris = factory->uriStreamFactory_;
    ASSERT_TRUE(uris);

    EXPECT_EQ(uris->GetStreamManager(), webrtc_->streamManager_);
    EXPECT_EQ(uris->GetMediaFrameReaderWorkerFactory(), factory->mediaFrameReaderWorkerFactory_);
    EXPECT_EQ(uris->GetUriMediaSourceReaderFactory(), factory->uriMediaSourceReaderFactory_);
    EXPECT_EQ(uris->GetSsrcGenerator(), sdp_->GetSsrcGenerator());
    EXPECT_EQ(factory->uriStreamRegistry_.use_count(), 1);
    const std::shared_ptr<media::stream::IUriStreamFactory> uriStreams = uris;
    // Nothing is read until a track is pulled; the origins are in the stream manager at once.
    const auto stream = uriStreams->CreateUriStream("file:///clip.ts");
    ASSERT_TRUE(stream);
    for (const auto& origin : {stream->GetAudio().streamOrigin, stream->GetVideo().streamOrigin}) {
        std::shared_ptr<webrtc::IStreamOrigin> found;
        ASSERT_TRUE(webrtc_->streamManager_->TryGetStream(origin->GetStreamId(), &found));
        EXPECT_EQ(found, origin);
    }
    EXPECT_EQ(stream->GetMediaFrameReaderWorkerFactory(), factory->mediaFrameReaderWorkerFactory_);
    EXPECT_EQ(factory->uriStreamRegistry_->GetCount(), 0u);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
