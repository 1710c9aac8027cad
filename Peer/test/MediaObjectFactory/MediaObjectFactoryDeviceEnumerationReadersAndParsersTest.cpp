/*
 * Checks the order in which source devices are listed and which collaborators the readers,
 * monitors and parsers of a built media object factory hold. Device lists are reduced to their
 * identifiers and compared as whole vectors. Collaborators are gathered into one table of
 * addresses, which a helper compares row by row against the fixture's members. The last test
 * checks that simple factories return a new object on each call, with the right collaborators
 * inside.
 */
#include "MediaObjectFactoryFixture.h"

#include "Media/AncillaryDataManagerFactory.h"
#include "Media/DeckLinkMediaSourceReaderFactory.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/Image/BmpDecoder.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Media/NullRenderDeviceBuilder.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetControllerFactory.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"
#include "Media/Video/IdealContentHeightCalculator.h"
#include "Media/Video/NullVideoRenderDeviceBuilder.h"

#include "Common/Environment/ProcessUtilities.h"
#include "Common/Observable/ObservableFactory.h"

#include <exception>
#include <string>
#include <vector>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using MediaObjectFactoryDeviceEnumerationReadersAndParsersTest = MediaObjectFactoryFixture;

// One collaborator as the built object keeps it, and the member it must be.
struct Wiring {
    const char* what;
    // Untyped pointers let collaborators of many types share one table. They own nothing and are
    // only compared, never dereferenced. Both sides should come from pointers of the same static
    // type, because two base parts of one object can have different addresses.
    const void* kept;
    const void* expected;
};

// The check for null comes first because a kept null would equal an expected null and pass without
// proving anything. Both checks let the loop go on, so one run reports every wrong row by its
// label.
void ExpectWiring(const std::vector<Wiring>& wirings) {
    for (const auto& wiring : wirings) {
        EXPECT_NE(wiring.expected, nullptr) << wiring.what << ": the fixture left the collaborator empty";
        EXPECT_EQ(wiring.kept, wiring.expected) << wiring.what;
    }
}

// Keeps the order of the enumerator, which the test below relies on.
std::vector<std::string> DeviceIds(const media::ISourceDeviceEnumerator& enumerator, pipeline::MediaType mediaType) {
    std::vector<std::string> ids;
    for (const auto& device : enumerator.EnumerateSourceDevices(mediaType)) {
        ids.push_back(device->GetId());
    }
    return ids;
}

TEST_F(MediaObjectFactoryDeviceEnumerationReadersAndParsersTest,
       TheCameraAndMicrophoneStandInsComeFirstAndTheSyntheticDevicesBetweenTheNullAndTheSocketDevices) {
    struct Case {
        // Passed to Build(), so it decides whether the factory lists the synthetic devices.
        bool synthetic;
        pipeline::MediaType mediaType;
        std::vector<std::string> expected;
    };
    // The cases come in pairs that differ by one entry. Turning synthetic on takes video from five
    // identifiers to six and audio from four to five, and the new entry stands right after the
    // Null device.
    const Case cases[] = {
        {false,
         pipeline::MediaType::kVideo,
         {"AvFoundation#frontCamera", "AvFoundation#backCamera", "Null#nullVideo", "MpegTsSocket#mpegTsSocketVideo",
          "Uri#uriVideo"}},
        {true,
         pipeline::MediaType::kVideo,
         {"AvFoundation#frontCamera", "AvFoundation#backCamera", "Null#nullVideo", "Synthetic#syntheticVideo",
          "MpegTsSocket#mpegTsSocketVideo", "Uri#uriVideo"}},
        {false,
         pipeline::MediaType::kAudio,
         {"CoreAudio#Built-In Microphone", "Null#nullAudio", "MpegTsSocket#mpegTsSocketAudio", "Uri#uriAudio"}},
        {true,
         pipeline::MediaType::kAudio,
         {"CoreAudio#Built-In Microphone", "Null#nullAudio", "Synthetic#syntheticAudio",
          "MpegTsSocket#mpegTsSocketAudio", "Uri#uriAudio"}},
    };
    for (const auto& c : cases) {
        // The synthetic setting is an argument of Build(), so each case needs a factory of its
        // own.
        const auto factory = Build(c.synthetic);
        ASSERT_TRUE(factory->sourceDeviceEnumerator_);
        // Comparing vectors checks order and length as well as content, so an extra or misplaced
        // device fails too. The media type is printed as a number to tell the cases apart.
        EXPECT_EQ(DeviceIds(*factory->sourceDeviceEnumerator_, c.mediaType), c.expected)
            << "synthetic " << c.synthetic << ", media type " << static_cast<int>(c.mediaType);
    }
}

TEST_F(MediaObjectFactoryDeviceEnumerationReadersAndParsersTest, ReadersAndMonitorsAreBuiltFromTheirCollaborators) {
    // Two timer factories, so that the playout delay controllers show which one they got.
    timerFactory_ =
        common_->serverFactoryFactory_->CreateServerFactory(1, common_->logger_, false)->CreateServer(boost::none);
    // Built only after timerFactory_ was replaced, because the factory is made from the fixture's
    // members as they stand at this call.
    const auto factory = Build();
    const auto& common = *common_;
    const auto& pipeline = *pipeline_;

    // These references point into objects owned by factory, which therefore has to stay alive
    // until the last comparison.
    const auto& ancillary = *factory->ancillaryDataManagerFactory_;
    const auto& worker = *factory->mediaFrameReaderWorkerFactory_;
    // The member has to be cast to the concrete class before its collaborators can be read; any
    // other class gives null and ends the test.
    const auto playout = std::dynamic_pointer_cast<media::playoutdelay::PlayoutDelayOffsetControllerFactory>(
        factory->playoutDelayOffsetControllerFactory_);
    ASSERT_TRUE(playout);
    const auto& latency = *factory->latencyMonitorFactory_;
    const auto& uri = *factory->uriMediaSourceReaderFactory_;
    const auto& deckLink = *factory->deckLinkMediaSourceReaderFactory_;
    // The table below reads the decoder's buffer factory while it is being built, so a null
    // decoder has to be caught before that.
    ASSERT_TRUE(deckLink.GetBmpDecoder());
    // Each row holds a label, the address the object kept and the address expected. Payload and
    // control packet factories come from pipeline_, the media timer factory and the ancillary data
    // options from the fixture itself, and the rest from common_. A new collaborator needs only a
    // new row.
    ExpectWiring({
        {"ancillary data: time provider", ancillary.GetTimeProvider().get(), common.timeProvider_.get()},
        {"ancillary data: buffer factory", ancillary.GetBufferFactory().get(), common.bufferFactory_.get()},
        {"ancillary data: producer-consumer thread factory", ancillary.GetProducerConsumerThreadFactory().get(),
         common.producerConsumerThreadFactory_.get()},
        {"ancillary data: options", ancillary.GetAncillaryDataOptions().get(), ancillaryDataOptions_.get()},
        {"frame reader worker: time provider", worker.GetTimeProvider().get(), common.timeProvider_.get()},
        {"frame reader worker: thread factory", worker.GetThreadFactory().get(), common.threadFactory_.get()},
        {"playout delay: media timer factory", playout->GetTimerFactory().get(), mediaTimerFactory_.get()},
        {"playout delay: time provider", playout->GetTimeProvider().get(), common.timeProvider_.get()},
        {"playout delay: observable factory", playout->GetObservableFactory().get(), common.observableFactory_.get()},
        {"latency: observable factory", latency.GetObservableFactory().get(), common.observableFactory_.get()},
        {"latency: disposable factory", latency.GetDisposableFactory().get(), common.disposableFactory_.get()},
        {"uri: payload factory", uri.GetPayloadFactory().get(), pipeline.payloadFactory_.get()},
        {"uri: control packet factory", uri.GetControlPacketFactory().get(), pipeline.controlPacketFactory_.get()},
        {"uri: buffer factory", uri.GetBufferFactory().get(), common.bufferFactory_.get()},
        {"uri: time provider", uri.GetTimeProvider().get(), common.timeProvider_.get()},
        {"uri: process utilities", uri.GetProcessUtilities().get(), common.processUtilities_.get()},
        {"deck link: payload factory", deckLink.GetPayloadFactory().get(), pipeline.payloadFactory_.get()},
        {"deck link: control packet factory", deckLink.GetControlPacketFactory().get(),
         pipeline.controlPacketFactory_.get()},
        {"deck link: buffer factory", deckLink.GetBufferFactory().get(), common.bufferFactory_.get()},
        {"deck link: time provider", deckLink.GetTimeProvider().get(), common.timeProvider_.get()},
        {"deck link: event handler factory", deckLink.GetEventHandlerFactory().get(),
         common.eventHandlerFactory_.get()},
        {"deck link: thread factory", deckLink.GetThreadFactory().get(), common.threadFactory_.get()},
        {"deck link: producer-consumer thread factory", deckLink.GetProducerConsumerThreadFactory().get(),
         common.producerConsumerThreadFactory_.get()},
        {"deck link: ancillary data options", deckLink.GetAncillaryDataOptions().get(), ancillaryDataOptions_.get()},
        {"deck link: BMP decoder's buffer factory", deckLink.GetBmpDecoder()->GetBufferFactory().get(),
         common.bufferFactory_.get()},
        {"H.264 Annex B: buffer factory", factory->h264AnnexBParsingIteratorFactory_->GetBufferFactory().get(),
         common.bufferFactory_.get()},
    });
    // A second factory has to bring its own decoder. The first one is still alive here, so the two
    // addresses can't match through reused memory.
    EXPECT_NE(Build()->deckLinkMediaSourceReaderFactory_->GetBmpDecoder(), deckLink.GetBmpDecoder());
}

// Each product is kept in a variable while the next one is made. If it were released first, the
// new object could land at the same address and the inequality would fail by chance.
TEST_F(MediaObjectFactoryDeviceEnumerationReadersAndParsersTest, TrivialFactoriesMakeANewObjectOnEveryCreate) {
    const auto factory = Build();

    const auto nullRenderDeviceBuilder = factory->renderDeviceBuilderFactory_->Create();
    EXPECT_TRUE(std::dynamic_pointer_cast<media::NullRenderDeviceBuilder>(nullRenderDeviceBuilder));
    EXPECT_NE(factory->renderDeviceBuilderFactory_->Create(), nullRenderDeviceBuilder);

    // The cast reaches the concrete builder, whose collaborators are checked below and whose
    // address is compared with that of a second product.
    const auto nullVideo = std::dynamic_pointer_cast<media::video::NullVideoRenderDeviceBuilder>(
        factory->nullVideoRenderDeviceBuilderFactory_->Create());
    ASSERT_TRUE(nullVideo);
    EXPECT_EQ(nullVideo->GetEventHandlerFactory(), common_->eventHandlerFactory_);
    EXPECT_EQ(nullVideo->GetObservableFactory(), common_->observableFactory_);
    EXPECT_NE(factory->nullVideoRenderDeviceBuilderFactory_->Create(), nullVideo);

    const auto& observables = *common_->observableFactory_;
    // The first two subjects have the same type, so the compiler wouldn't notice if they were
    // swapped. Being separate objects, they let the getters below show which one went where.
    const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable> first =
        observables.CreateSubject<pipeline::video::Dimensions, std::exception>();
    const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable> second =
        observables.CreateSubject<pipeline::video::Dimensions, std::exception>();
    const std::shared_ptr<media::video::IdealContentHeightCalculator::AspectRatioModeObservable> mode =
        observables.CreateSubject<media::video::AspectRatioMode, std::exception>();
    // The calculator gets the three observables from the caller, while its observable factory
    // comes from the factory that creates it.
    const auto calculator = factory->idealContentHeightCalculatorFactory_->Create(first, second, mode);
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->GetObservableFactory(), common_->observableFactory_);
    EXPECT_EQ(calculator->GetFirstDimensions(), first);
    EXPECT_EQ(calculator->GetSecondDimensions(), second);
    EXPECT_EQ(calculator->GetAspectRatioMode(), mode);
    // The same three arguments still give a new calculator, so nothing is cached by argument.
    EXPECT_NE(factory->idealContentHeightCalculatorFactory_->Create(first, second, mode), calculator);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
