/*
 * Checks what MediaObjectFactory hands to the processed stream, codec filters and fragment marker
 * generator filter factories, by comparing addresses with the fixture's collaborators. The test
 * class builds no object factory up front: a test arranges its collaborators and then calls Build,
 * or calls a static creator without building at all. Timing matters most for
 * CreateProcessedStreamFactory, which reads the parameters factory member at the moment of the
 * call. Its products share their collaborators but have different dispatchers.
 */
#include "MediaObjectFactoryFixture.h"

#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/FragmentMarkerGeneratorFilterFactory.h"

#include <memory>

namespace tavrin {
namespace peer {
namespace test {
namespace {

class MediaObjectFactoryProcessedStreamTest : public MediaObjectFactoryFixture {
protected:
    // Gives every collaborator that the fixture leaves empty an identity of its own.
    void MarkEmptyCollaborators() {
        // Two null pointers compare equal, so a product that got the wrong empty collaborator
        // would pass unnoticed. These assignments must come before Build, so that the object is
        // built with them.
        webrtc_->streamAdapterFactory_ = Marker<webrtc::StreamAdapterFactory>();
        webrtc_->threadDispatchedStreamManager_ = Marker<webrtc::ThreadDispatchedStreamManager>();
        RtcpObjectFactory::StandIns rtcp;
        rtcp.bitRateControllerFactory = Marker<protocol::rtcp::IBitRateControllerFactory>();
        rtcp.bitRateLimitationMonitorFactory = Marker<protocol::rtcp::BitRateLimitationMonitorFactory>();
        // RtcpObjectFactory receives these through its constructor, so the whole object is
        // replaced, while the webrtc_ and rtp_ groups have their members set in place.
        rtcp_ = std::make_shared<RtcpObjectFactory>(rtcp);
        rtp_->fecEncodingStrategyFactory_ = Marker<protocol::rtp::fec::FecEncodingStrategyFactory>();
        rtp_->rtpHeaderReaderFactory_ = Marker<protocol::rtp::parsing::RtpHeaderReaderFactory>();
        rtp_->rtpHeaderWriterFactory_ = Marker<protocol::rtp::parsing::RtpHeaderWriterFactory>();
        rtp_->rtpHeaderExtensionBuilderFactory_ = Marker<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory>();
    }

    // Every collaborator but the parameters factory, in the order the processed stream factory takes them.
    void ExpectSharedCollaborators(const media::ProcessedStreamFactory& product,
                                   const MediaObjectFactory& factory) const {
        // Non-fatal expectations let one run report several mismatches. The parameters factory is
        // left out because its value depends on when the product was made; the test that calls
        // this checks it separately.
        EXPECT_EQ(product.GetStreamFactory(), webrtc_->streamFactory_);
        EXPECT_EQ(product.GetStreamAdapterFactory(), webrtc_->streamAdapterFactory_);
        EXPECT_EQ(product.GetDispatcherFactory(), common_->dispatcherFactory_);
        EXPECT_EQ(product.GetThreadDispatchedStreamManager(), webrtc_->threadDispatchedStreamManager_);
        EXPECT_EQ(product.GetDisposableFactory(), common_->disposableFactory_);
        EXPECT_EQ(product.GetSdpStringReaderWriter(), sdp_->GetSdpStringReaderWriter());
        EXPECT_EQ(product.GetBitRateControllerFactory(), rtcp_->GetBitRateControllerFactory());
        EXPECT_EQ(product.GetBitRateLimitationMonitorFactory(), rtcp_->GetBitRateLimitationMonitorFactory());
        EXPECT_EQ(product.GetTimeProvider(), common_->timeProvider_);
        EXPECT_EQ(product.GetPayloadFactory(), pipeline_->payloadFactory_);
        EXPECT_EQ(product.GetControlPacketFactory(), pipeline_->controlPacketFactory_);
        EXPECT_EQ(product.GetPayloadPipelineFactory(), pipeline_->payloadPipelineFactory_);
        // This and the other members read through the factory parameter belong to the object
        // factory, not to a fixture group, so the caller must pass the same object that made the
        // product.
        EXPECT_EQ(product.GetPayloadPipelineRenderDeviceFactory(), factory.payloadPipelineRenderDeviceFactory_);
        EXPECT_EQ(product.GetCodecFiltersFactory(), factory.codecFiltersFactory_);
        EXPECT_EQ(product.GetBufferFactory(), common_->bufferFactory_);
        EXPECT_EQ(product.GetEventHandlerFactory(), common_->eventHandlerFactory_);
        EXPECT_EQ(product.GetPayloadPipelineObserverFactory(), factory.payloadPipelineObserverFactory_);
        EXPECT_EQ(product.GetProducerConsumerThreadFilterBuilderFactory(),
                  pipeline_->producerConsumerThreadFilterBuilderFactory_);
        EXPECT_EQ(product.GetThreadFactory(), common_->threadFactory_);
        EXPECT_EQ(product.GetFecEncodingStrategyFactory(), rtp_->fecEncodingStrategyFactory_);
        EXPECT_EQ(product.GetRtpHeaderReaderFactory(), rtp_->rtpHeaderReaderFactory_);
        EXPECT_EQ(product.GetRtpHeaderWriterFactory(), rtp_->rtpHeaderWriterFactory_);
        EXPECT_EQ(product.GetRtpHeaderExtensionBuilderFactory(), rtp_->rtpHeaderExtensionBuilderFactory_);
        EXPECT_EQ(product.GetLogger(), common_->logger_) << "the common logger, not the media one";
    }
};

TEST_F(MediaObjectFactoryProcessedStreamTest,
       FragmentMarkerGeneratorFilterFactoryIsNewAtEachCallOverTheGivenFactories) {
    // Called on the class, so no Build is needed. Both results are held at once, which makes
    // unequal addresses mean two objects.
    const auto first = MediaObjectFactory::CreateFragmentMarkerGeneratorFilterFactory(common_->bufferFactory_,
                                                                                      pipeline_->payloadFactory_);
    const auto second = MediaObjectFactory::CreateFragmentMarkerGeneratorFilterFactory(common_->bufferFactory_,
                                                                                       pipeline_->payloadFactory_);

    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetBufferFactory(), common_->bufferFactory_);
    EXPECT_EQ(first->GetPayloadFactory(), pipeline_->payloadFactory_);
}

TEST_F(MediaObjectFactoryProcessedStreamTest, CodecFiltersFactoryTakesTheCommonLoggerAndTheVideoFrameConverterMember) {
    const auto factory = Build();

    const auto& codecFilters = factory->codecFiltersFactory_;
    ASSERT_NE(codecFilters, nullptr);
    EXPECT_EQ(codecFilters->GetBufferFactory(), common_->bufferFactory_);
    EXPECT_EQ(codecFilters->GetPayloadFactory(), pipeline_->payloadFactory_);
    EXPECT_EQ(codecFilters->GetKeyFrameRequestThrottlingPayloadFilterFactory(),
              pipeline_->keyFrameRequestThrottlingPayloadFilterFactory_);
    EXPECT_EQ(codecFilters->GetTimeProvider(), common_->timeProvider_);
    EXPECT_EQ(codecFilters->GetControlPacketFactory(), pipeline_->controlPacketFactory_);
    EXPECT_EQ(codecFilters->GetDeviceInfoProvider(), common_->deviceInfoProvider_);
    // The expected converter factory is a member of the built object, unlike the collaborators
    // around it, which come from the fixture's groups.
    EXPECT_EQ(codecFilters->GetPayloadToNativeFrameConverterStrategyFactory(),
              factory->videoPayloadToNativeFrameConverterStrategyFactory_);
    EXPECT_EQ(codecFilters->GetThroughputCalculatorsFactory(), common_->throughputCalculatorsFactory_);
    EXPECT_EQ(codecFilters->GetApplicationStatusChangeNotifier(), common_->applicationStatusChangeNotifier_);
    EXPECT_EQ(codecFilters->GetDispatcherFactory(), common_->dispatcherFactory_);
    // Keeps the logger check from passing on two null pointers.
    ASSERT_NE(common_->logger_, nullptr);
    EXPECT_EQ(codecFilters->GetLogger(), common_->logger_);
}

TEST_F(MediaObjectFactoryProcessedStreamTest, EachProductTakesTheMembersAsTheyAreThenWithADispatcherOfItsOwn) {
    MarkEmptyCollaborators();
    const auto factory = Build();
    ASSERT_NE(factory->processedStreamFactory_, nullptr);
    ASSERT_NE(factory->payloadPipelineParametersFactory_, nullptr);
    // The product that the object already holds is checked before the parameters member is changed
    // below.
    ExpectSharedCollaborators(*factory->processedStreamFactory_, *factory);

    // Before the parameters factory exists, as at the first call in the constructor.
    const auto parametersFactory = factory->payloadPipelineParametersFactory_;
    // The local copy keeps the parameters factory alive while the member is empty, and puts it
    // back before the second call.
    factory->payloadPipelineParametersFactory_.reset();
    const auto first = factory->CreateProcessedStreamFactory();
    factory->payloadPipelineParametersFactory_ = parametersFactory;
    const auto second = factory->CreateProcessedStreamFactory();

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // This is read after the member was restored, so null shows that the first product keeps what
    // it was given at its creation and does not look at the member again.
    EXPECT_EQ(first->GetPayloadPipelineParametersFactory(), nullptr);
    EXPECT_EQ(second->GetPayloadPipelineParametersFactory(), parametersFactory);
    ExpectSharedCollaborators(*first, *factory);
    ExpectSharedCollaborators(*second, *factory);
    EXPECT_NE(first, second);
    EXPECT_NE(first, factory->processedStreamFactory_);
    // Without this, a first product with no dispatcher would still differ from two products that
    // have one, and would pass the inequalities below.
    ASSERT_NE(first->GetMultiBitRateStreamPipelineDispatcher(), nullptr);
    EXPECT_NE(first->GetMultiBitRateStreamPipelineDispatcher(), second->GetMultiBitRateStreamPipelineDispatcher());
    EXPECT_NE(first->GetMultiBitRateStreamPipelineDispatcher(),
              factory->processedStreamFactory_->GetMultiBitRateStreamPipelineDispatcher());
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
