/*
 * Checks the wiring that a MediaObjectFactory gives its render, capture and publishing pipelines,
 * by comparing pointers and concrete classes without running any media. The test class builds one
 * object factory in its constructor, and its helpers descend from that object's members to the
 * concrete factories, casting down from the interfaces on the way. A helper yields null when a
 * cast meets another class, so the tests assert its result before they dereference it. Expected
 * collaborators are read from the inherited groups such as common_ and pipeline_, or from the
 * object factory's own members.
 */
#include "MediaObjectFactoryFixture.h"

#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Media/Audio/AudioIntensityDetectionStrategy.h"
#include "Media/Audio/AudioMuteStrategy.h"
#include "Media/Audio/AudioPipelineBuilder.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Media/Audio/SpliceWithTruncateOverlapHandlingStrategy.h"
#include "Media/Audio/ZeroFillGapHandlingStrategyFactory.h"
#include "Media/GapAllowingStrategyFactory.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MediaRenderPipelineBuilderFactory.h"
#include "Media/MediaSourcePublisher.h"
#include "Media/MediaStreamPublisherFactory.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/MediaStreamSourceFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/MuteStrategyFactory.h"
#include "Media/NullMuteStrategy.h"
#include "Media/OverlapAllowingStrategy.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/PublishingMediaSourceFactory.h"
#include "Media/Video/ColorSpaceEnsuringVideoPayloadProviderFactory.h"
#include "Media/Video/SingleColorVideoPayloadProviderFactory.h"
#include "Media/Video/VideoMuteStrategy.h"
#include "Media/Video/VideoPipelineBuilder.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace peer {
namespace test {
namespace {

template <typename T>
using Factory = generic::IFactory<T, meta::TypeList<>>;

// The payload pipeline builder factory under the builders that a pipeline-builder factory makes;
// checks on the way that every Create makes a new builder of the expected class.
template <typename TBuilder, typename TInterface>
std::shared_ptr<media::IPayloadPipelineBuilderFactory> PayloadPipelineBuilderFactoryOf(
    const std::shared_ptr<const Factory<TInterface>>& pipelineBuilderFactory) {
    // ADD_FAILURE records the failure and carries on, so null can be returned; the ASSERT macros
    // return without a value and do not compile in a function that returns a pointer. The caller
    // then sees null and stops at its own assertion.
    if (!pipelineBuilderFactory) {
        ADD_FAILURE() << "no pipeline-builder factory";
        return nullptr;
    }
    // Two builders are made because one alone could show neither that Create makes a new object
    // nor that its products share the inner factory.
    const auto first = std::dynamic_pointer_cast<TBuilder>(pipelineBuilderFactory->Create());
    const auto second = std::dynamic_pointer_cast<TBuilder>(pipelineBuilderFactory->Create());
    if (!first || !second) {
        ADD_FAILURE() << "Create made no builder of the expected class";
        return nullptr;
    }
    // Both builders are still held here, so the second cannot reuse the address of the first, and
    // unequal pointers do mean two objects.
    EXPECT_NE(first, second) << "every Create makes a new builder";
    // The builders share the inner factory, so the first one's pointer can be returned for the
    // pair. Two null inner factories also compare equal, and the null then reaches the caller.
    EXPECT_EQ(first->GetPayloadPipelineBuilderFactory(), second->GetPayloadPipelineBuilderFactory());
    return first->GetPayloadPipelineBuilderFactory();
}

class MediaObjectFactoryPipelineAndPublishingTest : public MediaObjectFactoryFixture {
protected:
    // The build runs in the initializer list, after the base class is complete and before factory_
    // has a value. The inherited collaborators must therefore be ready when the fixture's
    // constructor ends, since SetUp runs later, and the function called here must not read
    // factory_.
    MediaObjectFactoryPipelineAndPublishingTest() : factory_(BuildWithDistinctTimerFactories()) {}

    // Pipelines take the media timer factory; a second server for the other one tells them apart.
    std::shared_ptr<MediaObjectFactory> BuildWithDistinctTimerFactories() {
        // The new timer factory has to be in place before Build is called, or the object would be
        // built without it. A later test asserts that timerFactory_ and mediaTimerFactory_ differ,
        // as its timer comparisons could otherwise pass with either one.
        timerFactory_ =
            common_->serverFactoryFactory_->CreateServerFactory(1, common_->logger_, false)->CreateServer(boost::none);
        return Build();
    }

    // Goes through the render pipeline factory to the audio or video builder factory, and from a
    // builder made there to the payload pipeline builder factory underneath. Any type but kAudio
    // takes the video branch, so callers should pass kAudio or kVideo. Each call also repeats the
    // helper's checks on two throwaway builders. A null from the helper passes through the outer
    // cast as null.
    std::shared_ptr<media::MediaRenderPipelineBuilderFactory> RenderBuilderFactory(pipeline::MediaType type) const {
        const auto& renderPipelines = *factory_->mediaStreamRenderPipelineFactory_;
        return std::dynamic_pointer_cast<media::MediaRenderPipelineBuilderFactory>(
            type == pipeline::MediaType::kAudio ? PayloadPipelineBuilderFactoryOf<media::audio::AudioPipelineBuilder>(
                                                      renderPipelines.GetAudioPipelineBuilderFactory())
                                                : PayloadPipelineBuilderFactoryOf<media::video::VideoPipelineBuilder>(
                                                      renderPipelines.GetVideoPipelineBuilderFactory()));
    }

    // Same descent as on the render side, but from the builder factories that the object factory
    // holds itself. The explicit conversion to a shared pointer to the const interface is needed
    // because template deduction does not consider shared_ptr conversions, so TInterface could not
    // be deduced from a member of another pointer type.
    std::shared_ptr<media::MediaCapturePipelineBuilderFactory> CaptureBuilderFactory(pipeline::MediaType type) const {
        return std::dynamic_pointer_cast<media::MediaCapturePipelineBuilderFactory>(
            type == pipeline::MediaType::kAudio
                ? PayloadPipelineBuilderFactoryOf<media::audio::AudioPipelineBuilder>(
                      std::shared_ptr<const Factory<media::audio::IAudioPipelineBuilder>>(
                          factory_->audioPipelineBuilderFactory_))
                : PayloadPipelineBuilderFactoryOf<media::video::VideoPipelineBuilder>(
                      std::shared_ptr<const Factory<media::video::IVideoPipelineBuilder>>(
                          factory_->videoPipelineBuilderFactory_)));
    }

    // Reaches the stream publisher factory through the publishing source factory, which is cast to
    // its concrete class for the getter used next. A failed cast becomes null, so the test ends at
    // its assertion and not in a null dereference.
    std::shared_ptr<media::MediaStreamPublisherFactory> PublisherFactory() const {
        const auto publishing = std::dynamic_pointer_cast<media::PublishingMediaSourceFactory>(
            factory_->mediaSourcePublisher_->GetPublishingMediaSourceFactory());
        return publishing ? publishing->GetMediaStreamPublisherFactory() : nullptr;
    }

    const std::shared_ptr<MediaObjectFactory> factory_;
};

// The four builder factories are fetched first, so the fatal checks stop the test before a null is
// dereferenced. The render pair is told apart by media type and the capture pair by address.
TEST_F(MediaObjectFactoryPipelineAndPublishingTest, EachPipelineBuilderFactoryBuildsOverItsOwnRenderOrCaptureFactory) {
    const auto renderAudio = RenderBuilderFactory(pipeline::MediaType::kAudio);
    const auto renderVideo = RenderBuilderFactory(pipeline::MediaType::kVideo);
    const auto captureAudio = CaptureBuilderFactory(pipeline::MediaType::kAudio);
    const auto captureVideo = CaptureBuilderFactory(pipeline::MediaType::kVideo);
    ASSERT_NE(renderAudio, nullptr);
    ASSERT_NE(renderVideo, nullptr);
    ASSERT_NE(captureAudio, nullptr);
    ASSERT_NE(captureVideo, nullptr);
    EXPECT_EQ(renderAudio->GetMediaType(), pipeline::MediaType::kAudio);
    EXPECT_EQ(renderVideo->GetMediaType(), pipeline::MediaType::kVideo);
    EXPECT_NE(captureAudio, captureVideo) << "audio and video capture share no capture builder factory";

    // One monitor filter factory serves all four.
    const auto& monitorFilterFactory = renderAudio->GetMonitorFilterFactory();
    // Asserted non-null because four null pointers would also satisfy the equalities below, and
    // because its getters are called next.
    ASSERT_NE(monitorFilterFactory, nullptr);
    EXPECT_EQ(renderVideo->GetMonitorFilterFactory(), monitorFilterFactory);
    EXPECT_EQ(captureAudio->GetMonitorFilterFactory(), monitorFilterFactory);
    EXPECT_EQ(captureVideo->GetMonitorFilterFactory(), monitorFilterFactory);
    EXPECT_EQ(monitorFilterFactory->GetProducerConsumerThreadFilterBuilderFactory(),
              pipeline_->producerConsumerThreadFilterBuilderFactory_);
    ASSERT_NE(monitorFilterFactory->GetMonitorFilterStateFactory(), nullptr);
    EXPECT_EQ(monitorFilterFactory->GetMonitorFilterStateFactory()->GetEventHandlerFactory(),
              common_->eventHandlerFactory_);
    EXPECT_EQ(monitorFilterFactory->GetMonitorFilterStateFactory()->GetTimeProvider(), common_->timeProvider_);

    for (const auto& capture : {captureAudio, captureVideo}) {
        EXPECT_EQ(capture->GetDisposableFactory(), common_->disposableFactory_);
        EXPECT_EQ(capture->GetBufferFactory(), common_->bufferFactory_);
        EXPECT_EQ(capture->GetEventHandlerFactory(), common_->eventHandlerFactory_);
        EXPECT_EQ(capture->GetPayloadFactory(), pipeline_->payloadFactory_);
        EXPECT_EQ(capture->GetTimeProvider(), common_->timeProvider_);
        EXPECT_EQ(capture->GetIntervalExponentialMovingAverageFactory(),
                  common_->intervalExponentialMovingAverageFactory_);
        // The logger expected is the object factory's own logger_, whereas the processed stream
        // and codec filters factories are compared with common_->logger_.
        EXPECT_EQ(capture->GetLogger(), factory_->logger_);
    }
}

// Some factories are cast directly and others are asked for a product first, where the class of
// the product is the evidence. A strategy of the other media type ends as null in the cast and
// fails.
TEST_F(MediaObjectFactoryPipelineAndPublishingTest, RenderBuilderFactoriesTakeTheStrategiesOfTheirMediaType) {
    const auto audio = RenderBuilderFactory(pipeline::MediaType::kAudio);
    const auto video = RenderBuilderFactory(pipeline::MediaType::kVideo);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(video, nullptr);

    // Video allows overlaps and gaps and detects no intensity.
    EXPECT_NE(
        std::dynamic_pointer_cast<media::OverlapAllowingStrategy>(video->GetOverlapHandlingStrategyFactory()->Create()),
        nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<media::GapAllowingStrategyFactory>(video->GetGapHandlingStrategyFactory()),
              nullptr);
    // An empty optional is expected, which differs from an optional that holds a null pointer; the
    // latter would compare unequal to boost::none and fail.
    EXPECT_EQ(video->GetIntensityDetectionStrategyFactory(), boost::none);
    EXPECT_EQ(video->GetNativeFrameProcessorFilterFactory(), factory_->videoNativeFrameProcessorFilterFactory_);

    // Audio splices overlaps, fills gaps with silence and detects intensity.
    const auto splice = std::dynamic_pointer_cast<media::audio::SpliceWithTruncateOverlapHandlingStrategy>(
        audio->GetOverlapHandlingStrategyFactory()->Create());
    ASSERT_NE(splice, nullptr);
    EXPECT_EQ(splice->GetPayloadFactory(), pipeline_->payloadFactory_);
    // The variable splice keeps the first strategy alive, so a different address shows that a
    // second Create made another object and did not hand out a shared one.
    EXPECT_NE(splice, audio->GetOverlapHandlingStrategyFactory()->Create());
    const auto zeroFill = std::dynamic_pointer_cast<media::audio::ZeroFillGapHandlingStrategyFactory>(
        audio->GetGapHandlingStrategyFactory());
    ASSERT_NE(zeroFill, nullptr);
    ASSERT_NE(zeroFill->GetSilenceAudioSignalGeneratorFactory(), nullptr);
    EXPECT_EQ(zeroFill->GetSilenceAudioSignalGeneratorFactory()->GetBufferFactory(), common_->bufferFactory_);
    // The optional must hold a value before it is dereferenced. In the cast below, the star
    // unwraps the optional and the arrow then goes through the shared pointer inside.
    ASSERT_TRUE(audio->GetIntensityDetectionStrategyFactory().has_value());
    const auto intensity = std::dynamic_pointer_cast<const media::audio::AudioIntensityDetectionStrategy>(
        (*audio->GetIntensityDetectionStrategyFactory())->Create());
    ASSERT_NE(intensity, nullptr);
    EXPECT_EQ(intensity->GetBufferFactory(), common_->bufferFactory_);
    EXPECT_EQ(audio->GetNativeFrameProcessorFilterFactory(), factory_->audioNativeFrameProcessorFilterFactory_);

    // The same silence generator serves the gap strategy and both audio pipeline-builder factories, and one
    // invalid time-stamp detector factory both of these.
    const auto renderBuilder = std::dynamic_pointer_cast<media::audio::AudioPipelineBuilder>(
        factory_->mediaStreamRenderPipelineFactory_->GetAudioPipelineBuilderFactory()->Create());
    const auto captureBuilder =
        std::dynamic_pointer_cast<media::audio::AudioPipelineBuilder>(factory_->audioPipelineBuilderFactory_->Create());
    ASSERT_NE(renderBuilder, nullptr);
    ASSERT_NE(captureBuilder, nullptr);
    // Both builders are compared with the gap strategy's generator factory, so two equalities tie
    // the three places to one object.
    EXPECT_EQ(renderBuilder->GetAudioSignalGeneratorFactory(), zeroFill->GetSilenceAudioSignalGeneratorFactory());
    EXPECT_EQ(captureBuilder->GetAudioSignalGeneratorFactory(), zeroFill->GetSilenceAudioSignalGeneratorFactory());
    // Checked for null first, as two builders without a detector factory would also compare equal.
    ASSERT_NE(renderBuilder->GetInvalidRtpTimeStampDetectorFactory(), nullptr);
    EXPECT_EQ(captureBuilder->GetInvalidRtpTimeStampDetectorFactory(),
              renderBuilder->GetInvalidRtpTimeStampDetectorFactory());
    EXPECT_EQ(captureBuilder->GetAudioConverterBuilderFactory(), factory_->audioConverterBuilderFactory_);
    EXPECT_EQ(captureBuilder->GetTimerFactory(), factory_->mediaTimerFactory_);

    // Guards the timer checks around it: if both members held the same object, a render factory
    // that took timerFactory_ would still pass.
    ASSERT_NE(factory_->timerFactory_, factory_->mediaTimerFactory_);
    for (const auto& render : {audio, video}) {
        EXPECT_EQ(render->GetTimerFactory(), factory_->mediaTimerFactory_);
        EXPECT_EQ(render->GetProducerConsumerThreadFilterBuilderFactory(),
                  pipeline_->producerConsumerThreadFilterBuilderFactory_);
        EXPECT_EQ(render->GetPayloadDurationDetectionStrategyFactory(),
                  pipeline_->payloadDurationDetectionStrategyFactory_);
        EXPECT_EQ(render->GetObservableFactory(), common_->observableFactory_);
    }
}

TEST_F(MediaObjectFactoryPipelineAndPublishingTest, VideoPipelineBuildersTakeTheCodecFiltersFactory) {
    // The array type converts the capture and render factories to one pointer type, which lets a
    // single loop cover them.
    const std::shared_ptr<const Factory<media::video::IVideoPipelineBuilder>> factories[] = {
        factory_->videoPipelineBuilderFactory_,
        factory_->mediaStreamRenderPipelineFactory_->GetVideoPipelineBuilderFactory()};
    for (const auto& pipelineBuilderFactory : factories) {
        const auto builder =
            std::dynamic_pointer_cast<media::video::VideoPipelineBuilder>(pipelineBuilderFactory->Create());
        ASSERT_NE(builder, nullptr);
        ASSERT_NE(factory_->codecFiltersFactory_, nullptr);
        EXPECT_EQ(builder->GetCodecFiltersFactory(), factory_->codecFiltersFactory_);
        EXPECT_EQ(builder->GetThroughputCalculatorsFactory(), common_->throughputCalculatorsFactory_);
    }
}

TEST_F(MediaObjectFactoryPipelineAndPublishingTest, MutedVideoShowsBlackFramesInTheRequestedColourSpace) {
    const auto video = RenderBuilderFactory(pipeline::MediaType::kVideo);
    ASSERT_NE(video, nullptr);
    const auto strategy =
        std::dynamic_pointer_cast<media::video::VideoMuteStrategy>(video->GetMuteStrategyFactory()->Create());
    ASSERT_NE(strategy, nullptr);
    EXPECT_EQ(strategy->GetPayloadFactory(), pipeline_->payloadFactory_);

    const auto& colorSpaceEnsuring = strategy->GetColorSpaceEnsuringVideoPayloadProviderFactory();
    ASSERT_NE(colorSpaceEnsuring, nullptr);
    const auto singleColor = std::dynamic_pointer_cast<media::video::SingleColorVideoPayloadProviderFactory>(
        colorSpaceEnsuring->GetVideoPayloadProviderFactory());
    ASSERT_NE(singleColor, nullptr);
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping:
    // without them the commas in {0, 0, 0} would split the macro call into four arguments instead
    // of two. Zero in all three components is black.
    EXPECT_EQ(singleColor->GetColor(), (media::video::RgbColor{0, 0, 0}));
    EXPECT_EQ(singleColor->GetDrawingPrimitiveFactory(), factory_->drawingPrimitiveFactory_);
    EXPECT_EQ(singleColor->GetBufferFactory(), common_->bufferFactory_);

    // Every muted video track shares the one provider chain.
    const auto another =
        std::dynamic_pointer_cast<media::video::VideoMuteStrategy>(video->GetMuteStrategyFactory()->Create());
    ASSERT_NE(another, nullptr);
    // The strategy is a new object at the second Create, while the provider factory below it is
    // the same one, so muting another track does not build the chain again.
    EXPECT_NE(another, strategy);
    EXPECT_EQ(another->GetColorSpaceEnsuringVideoPayloadProviderFactory(), colorSpaceEnsuring);
}

TEST_F(MediaObjectFactoryPipelineAndPublishingTest, PublisherMutesByMediaTypeWithTheRenderSideMuteStrategyFactories) {
    const auto& muteStrategies = factory_->mediaSourcePublisher_->GetMuteStrategyFactory();
    ASSERT_NE(muteStrategies, nullptr);
    const auto audio = RenderBuilderFactory(pipeline::MediaType::kAudio);
    const auto video = RenderBuilderFactory(pipeline::MediaType::kVideo);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(video, nullptr);
    // Two entries, read at kAudio and kVideo, leave kApplication and kText without a factory of
    // their own, and the cases below expect NullMuteStrategy for them.
    ASSERT_EQ(muteStrategies->GetStrategyFactories().size(), 2u);
    EXPECT_EQ(muteStrategies->GetStrategyFactories().at(pipeline::MediaType::kAudio), audio->GetMuteStrategyFactory());
    EXPECT_EQ(muteStrategies->GetStrategyFactories().at(pipeline::MediaType::kVideo), video->GetMuteStrategyFactory());

    // A null strategy makes the three predicates false, isNull included: isNull looks for a
    // NullMuteStrategy object, not for a missing one.
    const auto isAudio = [](const std::shared_ptr<media::IMuteStrategy>& strategy) {
        return std::dynamic_pointer_cast<media::audio::AudioMuteStrategy>(strategy) != nullptr;
    };
    const auto isVideo = [](const std::shared_ptr<media::IMuteStrategy>& strategy) {
        return std::dynamic_pointer_cast<media::video::VideoMuteStrategy>(strategy) != nullptr;
    };
    const auto isNull = [](const std::shared_ptr<media::IMuteStrategy>& strategy) {
        return std::dynamic_pointer_cast<media::NullMuteStrategy>(strategy) != nullptr;
    };
    const struct {
        pipeline::MediaType mediaType;
        std::function<bool(const std::shared_ptr<media::IMuteStrategy>&)> isExpected;
    } cases[] = {
        {pipeline::MediaType::kAudio, isAudio},
        {pipeline::MediaType::kVideo, isVideo},
        {pipeline::MediaType::kApplication, isNull},
        {pipeline::MediaType::kText, isNull},
    };
    for (const auto& testCase : cases) {
        // The expectation below is one line for the four cases, so the trace is what tells which
        // media type failed.
        SCOPED_TRACE(testCase.mediaType);
        EXPECT_TRUE(testCase.isExpected(muteStrategies->CreateMuteStrategy(testCase.mediaType)));
    }
}

TEST_F(MediaObjectFactoryPipelineAndPublishingTest, PublisherTakesItsAudioThenVideoPairsAndANewAudioIntensityFactory) {
    const auto publisher = PublisherFactory();
    ASSERT_NE(publisher, nullptr);
    EXPECT_EQ(publisher->GetAudioNativeFrameProcessorFilterFactory(),
              factory_->audioNativeFrameProcessorFilterFactory_);
    EXPECT_EQ(publisher->GetVideoNativeFrameProcessorFilterFactory(),
              factory_->videoNativeFrameProcessorFilterFactory_);
    EXPECT_EQ(publisher->GetVideoIntensityDetectionStrategyFactory(), boost::none);
    // Two checks are needed before Create is called: the optional must hold a value, and the
    // pointer inside it must not be null.
    ASSERT_TRUE(publisher->GetAudioIntensityDetectionStrategyFactory().has_value());
    const auto& publishingIntensity = *publisher->GetAudioIntensityDetectionStrategyFactory();
    ASSERT_NE(publishingIntensity, nullptr);
    EXPECT_NE(
        std::dynamic_pointer_cast<const media::audio::AudioIntensityDetectionStrategy>(publishingIntensity->Create()),
        nullptr);
    const auto renderAudio = RenderBuilderFactory(pipeline::MediaType::kAudio);
    ASSERT_NE(renderAudio, nullptr);
    ASSERT_TRUE(renderAudio->GetIntensityDetectionStrategyFactory().has_value());
    EXPECT_NE(publishingIntensity, *renderAudio->GetIntensityDetectionStrategyFactory())
        << "publishing and rendering get distinct intensity strategy factories";

    EXPECT_EQ(publisher->GetStreamAdapterFactory(), webrtc_->streamAdapterFactory_);
    EXPECT_EQ(publisher->GetPayloadPipelineFactory(), pipeline_->payloadPipelineFactory_);
    EXPECT_EQ(publisher->GetPayloadPipelineRenderDeviceFactory(), factory_->payloadPipelineRenderDeviceFactory_);
    EXPECT_EQ(publisher->GetRtpMessageFactory(), rtp_->rtpMessageFactory_);
    EXPECT_EQ(publisher->GetLogger(), factory_->logger_);
}

TEST_F(MediaObjectFactoryPipelineAndPublishingTest, RenderPipelineFactoryAndLaterProductsShareOneParametersFactory) {
    const auto& renderPipelines = factory_->mediaStreamRenderPipelineFactory_;
    ASSERT_NE(renderPipelines, nullptr);
    ASSERT_NE(factory_->payloadPipelineParametersFactory_, nullptr);
    EXPECT_EQ(renderPipelines->GetPayloadPipelineParametersFactory(), factory_->payloadPipelineParametersFactory_);
    EXPECT_EQ(factory_->payloadPipelineParametersFactory_->GetObservableFactory(), common_->observableFactory_);
    // The processed stream factory is made by this call, after the build is complete, so it reads
    // the member as it stands now. A call made while the member is empty gets null instead, which
    // the processed stream tests check.
    EXPECT_EQ(factory_->CreateProcessedStreamFactory()->GetPayloadPipelineParametersFactory(),
              factory_->payloadPipelineParametersFactory_);

    EXPECT_EQ(renderPipelines->GetStreamManager(), webrtc_->streamManager_);
    EXPECT_EQ(renderPipelines->GetDispatcherFactory(), common_->dispatcherFactory_);
    // The media timer factory is a different object from timerFactory_ in this test class, so
    // taking the wrong one would fail here.
    EXPECT_EQ(renderPipelines->GetTimerFactory(), factory_->mediaTimerFactory_);
    EXPECT_EQ(renderPipelines->GetPlayoutDelayOffsetControllerFactory(),
              factory_->playoutDelayOffsetControllerFactory_);
    EXPECT_EQ(renderPipelines->GetSynchronizationServiceBuilderFactory(),
              factory_->synchronizationServiceBuilderFactory_);
    const auto& sources = renderPipelines->GetMediaStreamSourceFactory();
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(sources->GetPayloadPipelineFactory(), pipeline_->payloadPipelineFactory_);
    EXPECT_EQ(sources->GetPayloadPipelineRenderDeviceFactory(), factory_->payloadPipelineRenderDeviceFactory_);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
