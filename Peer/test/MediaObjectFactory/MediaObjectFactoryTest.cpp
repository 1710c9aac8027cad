#include "MediaObjectFactoryFixture.h"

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

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
