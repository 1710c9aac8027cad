/*
 * Checks how a built media object factory connects its transcoding, archiving and composition
 * objects, and a little of how they behave. The fixture's constructor first replaces two inputs,
 * so that they can be recognised later; Build() then makes the factory from them. Most tests
 * follow getters from a factory member to a collaborator and compare addresses, which shows that
 * an object is shared and not just equal. The last two tests call the managers and the archive
 * handler, to check the identifiers they issue and the requests they refuse.
 */
#include "MediaObjectFactoryFixture.h"

#include "Common/System/TavrinException.h"
#include "Media/ArchivePipelineFactory.h"
#include "Media/ArchiveRequestHandler.h"
#include "Media/CompositionManager.h"
#include "Media/Converter/AudioConverter.h"
#include "Media/Converter/DefaultStreamConversionStrategyManager.h"
#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"
#include "Media/Stream/Transcoder/AudioFactory.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "Media/Stream/Transcoder/Manager.h"
#include "Media/Stream/Transcoder/VideoFactory.h"
#include "Media/Stream/Transcoder/WebrtcFactory.h"
#include "Media/TranscodingDestinationPipelineHeadFactory.h"
#include "Media/Video/CompositionFactory.h"
#include "Media/Video/CompositionStrategyFactory.h"
#include "Media/Video/VideoCompositionFiltersFactory.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Webrtc/IDestinationPipelineHeadFactory.h"

#include <gmock/gmock.h>

#include <string>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using ::testing::HasSubstr;

// Stands in for the WebRTC object factory's head factory; only its identity matters here.
class NullDestinationPipelineHeadFactory final : public webrtc::IDestinationPipelineHeadFactory {
public:
    // Reports that no heads were created and leaves both output pointers untouched.
    bool TryCreatePipelineHeads(
        const std::shared_ptr<webrtc::IStreamOrigin>&, const std::shared_ptr<webrtc::IStreamSubscription>&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>&,
        const std::shared_ptr<time::INtpTimeStampConverter>&,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<const webrtc::RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&, const std::shared_ptr<logging::Logger>&,
        std::shared_ptr<webrtc::IRtcpDestinationPipelineHead>*,
        std::shared_ptr<webrtc::IStreamSubscription>*) const override {
        return false;
    }
};

// The constructor runs before each test body, so its replacements are in place by the time the
// test calls Build(). Changing these members after Build() would come too late for the factory
// already made.
class MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest : public MediaObjectFactoryFixture {
protected:
    MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest() {
        webrtc_->destinationPipelineHeadFactory_ = std::make_shared<NullDestinationPipelineHeadFactory>();
        // A timer factory of its own, so that the two timer arguments can be told apart.
        timerFactory_ =
            common_->serverFactoryFactory_->CreateServerFactory(1, common_->logger_, false)->CreateServer(boost::none);
    }
};

TEST_F(MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest,
       TheTranscodingHeadFactoryWrapsTheWebrtcHeadFactoryAndAloneReachesTheConversionObjects) {
    const auto factory = Build();
    const auto& heads = factory->transcodingDestinationPipelineHeadFactory_;
    // The members of heads are read right below, so a missing head factory has to end the test
    // here.
    ASSERT_TRUE(heads);

    EXPECT_EQ(heads->GetDestinationPipelineHeadFactory(), webrtc_->destinationPipelineHeadFactory_);
    EXPECT_EQ(heads->GetSenderReportPipelineFactory(), factory->senderReportPipelineFactory_);
    EXPECT_TRUE(heads->GetProtocolResolver());
    // The cast gives a second owner of the same object, not a copy of it. That owner is counted in
    // the use_count check at the end: one for the head factory and one for this variable. Another
    // local shared pointer to the lookup would make the count 3 and fail the test.
    const auto lookup =
        std::dynamic_pointer_cast<media::converter::DefaultStreamConversionStrategyManager>(heads->GetStrategyLookup());
    ASSERT_TRUE(lookup);
    ASSERT_TRUE(lookup->GetAudioConverter());
    EXPECT_EQ(lookup->GetAudioConverter()->GetLogger(), factory->logger_);
    EXPECT_EQ(lookup->GetAudioConverter()->GetBufferFactory(), common_->bufferFactory_);
    EXPECT_EQ(lookup->GetStreamManager(), webrtc_->streamManager_);
    EXPECT_EQ(lookup->GetPayloadPipelineParametersFactory(), factory->payloadPipelineParametersFactory_);
    EXPECT_EQ(lookup->GetVideoPipelineBuilderFactory(), factory->videoPipelineBuilderFactory_);
    EXPECT_EQ(lookup->GetAudioPipelineBuilderFactory(), factory->audioPipelineBuilderFactory_);
    // The head factory is the only holder of the lookup besides this test.
    EXPECT_EQ(lookup.use_count(), 2);
}

// Every Create call has to give a fresh builder, while the objects inside it come from sdp_ and
// are the same for both.
TEST_F(MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest,
       EachSdpMediaBuilderIsNewAndSharesTheSdpCollaborators) {
    const auto factory = Build();
    ASSERT_TRUE(factory->processedStreamSdpMediaBuilderFactory_);

    const auto first = factory->processedStreamSdpMediaBuilderFactory_->Create();
    const auto second = factory->processedStreamSdpMediaBuilderFactory_->Create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (const auto& builder : {first, second}) {
        // The getter names differ on the two sides: the builder's alphanumeric string generator is
        // the object that sdp_ gives out as its CNAME generator.
        EXPECT_EQ(builder->GetAlphaNumericRandomStringGenerator(), sdp_->GetCnameGenerator());
        EXPECT_EQ(builder->GetSdpAttributeValueFactory(), sdp_->GetSdpAttributeValueFactory());
        EXPECT_EQ(builder->GetSdpDefaultBuilderUtilities(), sdp_->GetSdpDefaultBuilderUtilities());
        EXPECT_EQ(builder->GetSdpMediaBuilderFactory(), sdp_->GetSdpMediaBuilderFactory());
    }
}

// Three users have to hold the very same transcoder factory, so each is compared with the one
// member transcoderFactory_.
TEST_F(MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest,
       OneTranscoderFactoryServesTheWebrtcFactoryTheManagerAndTheArchiveHandler) {
    const auto factory = Build();
    const auto& transcoders = factory->transcoderFactory_;
    // All four pointers are checked together before any is dereferenced.
    ASSERT_TRUE(transcoders && factory->webrtcTranscoderFactory_ && factory->transcoderManager_ &&
                factory->archiveRequestHandler_);

    EXPECT_EQ(factory->webrtcTranscoderFactory_->GetFactory(), transcoders);
    EXPECT_EQ(factory->webrtcTranscoderFactory_->GetLogger(), factory->logger_);
    EXPECT_EQ(factory->transcoderManager_->GetFactory(), transcoders);
    EXPECT_EQ(factory->transcoderManager_->GetStreamManager(), webrtc_->streamManager_);
    EXPECT_EQ(factory->archiveRequestHandler_->GetTranscoderFactory(), transcoders);

    // Both media factories take the processed stream factory as it stands after its second assignment.
    ASSERT_TRUE(transcoders->GetVideoFactory() && transcoders->GetAudioFactory());
    // The two factories have different types, so both addresses are turned into untyped pointers
    // before they are compared.
    EXPECT_NE(static_cast<const void*>(transcoders->GetVideoFactory().get()),
              static_cast<const void*>(transcoders->GetAudioFactory().get()));
    EXPECT_EQ(transcoders->GetVideoFactory()->GetProcessedStreamFactory(), factory->processedStreamFactory_);
    EXPECT_EQ(transcoders->GetAudioFactory()->GetProcessedStreamFactory(), factory->processedStreamFactory_);
    EXPECT_EQ(transcoders->GetVideoFactory()->GetLogger(), common_->logger_);
    EXPECT_EQ(transcoders->GetAudioFactory()->GetSsrcGenerator(), sdp_->GetSsrcGenerator());
    // The composition factory has to hold the same processed stream factory as the two transcoder
    // factories above.
    EXPECT_EQ(factory->compositionFactory_->GetProcessedStreamFactory(), factory->processedStreamFactory_);
}

TEST_F(MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest,
       TheArchivePipelineFactoryTakesBothTimerFactoriesInOrderAndLogsUnderItsOwnNames) {
    const auto factory = Build();
    // The const reference works whether the getter returns a reference or a value, since binding a
    // temporary to it extends the temporary's life.
    const auto& archive = factory->archiveRequestHandler_->GetArchivePipelineFactory();
    ASSERT_TRUE(archive);
    // If both timer factories were one object, the next two checks would pass even with the
    // arguments swapped. This keeps them meaningful.
    ASSERT_NE(timerFactory_, mediaTimerFactory_);

    EXPECT_EQ(archive->GetTimerFactory(), timerFactory_);
    EXPECT_EQ(archive->GetMediaTimerFactory(), mediaTimerFactory_);
    // The archive factory has three separate loggers, so the names also show that they were passed
    // in the right order.
    EXPECT_EQ(archive->GetWebMLogger()->GetName(), "WebM");
    EXPECT_EQ(archive->GetWebMPipeLogger()->GetName(), "WebMPipe");
    EXPECT_EQ(archive->GetChunkMuxerLogger()->GetName(), "ChkM");
    EXPECT_EQ(archive->GetAudioConverterBuilderFactory(), factory->audioConverterBuilderFactory_);
    EXPECT_EQ(archive->GetSynchronizationServiceBuilderFactory(), factory->synchronizationServiceBuilderFactory_);
    EXPECT_EQ(archive->GetClockRateResolverFactory(), factory->clockRateResolverFactory_);
    ASSERT_TRUE(archive->GetAudioSignalGeneratorFactory() && archive->GetInvalidRtpTimeStampDetectorFactory());
    const auto& filters = archive->GetVideoCompositionFiltersFactory();
    // The filters factory is a nested collaborator; it has to exist before its own four
    // collaborators can be compared.
    ASSERT_TRUE(filters);
    EXPECT_EQ(filters->GetCodecFiltersFactory(), factory->codecFiltersFactory_);
    EXPECT_EQ(filters->GetMpegTsPacketReader(), factory->mpegTsPacketReader_);
    EXPECT_EQ(filters->GetAncillaryDataManagerFactory(), factory->ancillaryDataManagerFactory_);
    EXPECT_EQ(filters->GetLogger(), common_->logger_);
    EXPECT_TRUE(factory->archiveRequestHandler_->GetPathNormalizer());
}

// The filters are new on each Create, but the strategy that judges intensity is a single object
// shared with the composition factory.
TEST_F(MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest,
       TheCompositionFactoryDetectsMuteThroughOneSharedStrategy) {
    const auto factory = Build();
    const auto& compositions = factory->compositionFactory_;
    ASSERT_TRUE(compositions);
    EXPECT_EQ(factory->compositionManager_->GetCompositionFactory(), compositions);
    // The composition factory keeps the whole SDP object factory, not single parts taken from it.
    EXPECT_EQ(compositions->GetSdpObjectFactory(), sdp_);
    EXPECT_EQ(compositions->GetCompositionStrategyFactory()->GetPayloadFactory(), pipeline_->payloadFactory_);

    const auto first = compositions->GetMuteDetectionFilterFactory()->Create();
    const auto second = compositions->GetMuteDetectionFilterFactory()->Create();
    EXPECT_NE(first, second);
    for (const auto& filter : {first, second}) {
        // Both filters are compared with the strategy the composition factory exposes, so equality
        // for both also proves that they share it with each other.
        EXPECT_EQ(filter->GetIntensityDetectionStrategy(), compositions->GetIntensityDetectionStrategy());
        EXPECT_EQ(filter->GetControlPacketFactory(), pipeline_->controlPacketFactory_);
        EXPECT_EQ(filter->GetLogger(), common_->logger_);
    }
}

// The calls to the two managers are interleaved on purpose: transcoders 1 and 2, compositions 1
// and 2, then transcoder 3.
TEST_F(MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest,
       TheManagersIssueIdentifiersFromOneEachOnItsOwnCount) {
    const auto factory = Build();

    EXPECT_EQ(factory->transcoderManager_->CreateTranscoder().GetValue(), 1u);
    EXPECT_EQ(factory->transcoderManager_->CreateTranscoder().GetValue(), 2u);
    // A refused layout still uses up its identifier; the refusal names it.
    media::video::IComposition::Options unknownLayout;
    // The cast forces in a layout value that the manager has to refuse; the default options
    // further down are accepted.
    unknownLayout.layoutType = static_cast<media::video::CompositionLayoutType>(9);
    try {
        factory->compositionManager_->CreateComposition(unknownLayout);
        // Without this line a call that didn't throw would go unnoticed. It records the failure
        // and lets the test carry on, whereas an exception of an unrelated type leaves the try
        // block and fails the test.
        ADD_FAILURE() << "a composition without a layout was reported built";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("composition [1]"));
    }
    EXPECT_EQ(factory->compositionManager_->CreateComposition({}).GetValue(), 2u);
    std::shared_ptr<media::video::IComposition> composition;
    // The composition comes back through the output pointer, which is used on the next line, so a
    // failed lookup has to stop the test.
    ASSERT_TRUE(factory->compositionManager_->TryGetComposition(media::CompositionIdentifier(2), &composition));
    // A composition that was only just created has no stream yet.
    EXPECT_FALSE(composition->TryGetCompositionStream());
    // Two compositions were requested since transcoder 2. With one counter for both managers this
    // would be 5 instead of 3.
    EXPECT_EQ(factory->transcoderManager_->CreateTranscoder().GetValue(), 3u);
}

TEST_F(MediaObjectFactoryConversionTranscodingArchivingAndCompositionTest,
       WorkOfLaterSubsystemsIsRefusedNotReportedDone) {
    const auto factory = Build();
    // The handler is held through its interface, so the call below goes through the virtual method
    // that other users of the interface reach.
    const std::shared_ptr<webrtc::IArchiveRequestHandler> archive = factory->archiveRequestHandler_;

    std::shared_ptr<webrtc::IArchivePipeline> pipeline;
    EXPECT_THROW(archive->HandleArchiveRequest(webrtc::ArchiveRequestParametersType(), nullptr, &pipeline),
                 system::TavrinException);
    // A refusal also has to leave the output pointer null, so that a caller who catches the
    // exception doesn't find a pipeline there.
    EXPECT_FALSE(pipeline);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
