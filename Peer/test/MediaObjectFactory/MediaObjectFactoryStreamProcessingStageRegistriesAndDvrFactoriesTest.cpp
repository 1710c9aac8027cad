/*
 * Checks the registries of stream processing stages in a media object factory and the DVR and HLS
 * factories built on top of them. The ten registries have different types, so Describe wraps each
 * in a common StageRegistry record, and two tests loop over those records to check the initial
 * state and the behaviour on a refused creation. The other tests read the getters of the concrete
 * factories and compare pointers, following the path from the stage factories to the chunk media
 * stream factory, the segment, section and chunk server factories, and the HLS stream factory.
 * Sharing is judged by identity, not by equal contents.
 */
#include "MediaObjectFactoryFixture.h"

#include "Common/Memory/BitReader.h"
#include "Common/Memory/FileBufferReaderWriterFactory.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Media/DVR/ChunkFlingerBuilder.h"
#include "Media/DVR/ChunkMediaStreamFactory.h"
#include "Media/DVR/ChunkReadyGateBuilder.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/DvrSectionFactory.h"
#include "Media/DVR/DvrSegmentFactory.h"
#include "Media/DVR/HLS/HlsStreamFactory.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace peer {
namespace test {
namespace {

namespace exporting = media::stream::exporting;

using MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest = MediaObjectFactoryFixture;

// One stage registry seen through what every registry offers, whatever its stage.
struct StageRegistry {
    // Doubles as the expected logger name and as the start of an accepted error text, so it must
    // match the stage's real name exactly.
    std::string stage;
    // Typeless but still an owning pointer: the factory stays alive as long as the record, so
    // comparing addresses between records is sound.
    std::shared_ptr<const void> factory;
    std::shared_ptr<const void> processedStreamFactory;
    std::string loggerName;
    // Attempts a creation with arguments meant to be refused; the caller expects it to throw.
    std::function<void()> createObject;
    std::function<bool(uint32_t)> isPresent;
};

// Turns a typed registry into a StageRegistry. The two lambdas capture the shared pointer by
// value, so the record can be used without the caller keeping the registry. Identifier is taken
// from the registry, which lets isPresent accept a plain number for any stage. TRegistry has to be
// spelled out at each call, because it cannot be deduced from a generic lambda passed as a
// std::function.
template <typename TRegistry>
StageRegistry Describe(const std::string& stage, const std::shared_ptr<TRegistry>& registry,
                       std::function<void(TRegistry&)> createObject) {
    using Identifier = typename TRegistry::IdentifierType;
    const auto& factory = registry->GetFactory();
    return {stage,
            factory,
            factory->GetProcessedStreamFactory(),
            factory->GetLogger()->GetName(),
            [registry, createObject] { createObject(*registry); },
            [registry](uint32_t value) { return registry->IsObjectWithIdentifierPresent(Identifier(value)); }};
}

// Builds one record for each stage. Dereferencing the registry pointer inside decltype gives a
// reference type, which remove_reference_t strips to name the registry class. The empty braces
// passed to CreateObject become default options of whatever type that stage takes, so nearly the
// same lambda serves the stages with a single input.
std::vector<StageRegistry> StageRegistries(const MediaObjectFactory& factory) {
    // No stream has this identifier, so every stage with an input refuses it.
    const protocol::rtp::StreamIdentifier input(999999);
    return {
        Describe<std::remove_reference_t<decltype(*factory.packagerFactoryRegistry_)>>(
            "Packager", factory.packagerFactoryRegistry_, [input](auto& r) { r.CreateObject(input, {}); }),
        Describe<std::remove_reference_t<decltype(*factory.exporterFactoryRegistry_)>>(
            "Exporter", factory.exporterFactoryRegistry_, [input](auto& r) { r.CreateObject(input, {}); }),
        Describe<std::remove_reference_t<decltype(*factory.muxerFactoryRegistry_)>>(
            "Muxer", factory.muxerFactoryRegistry_,
            [input](auto& r) {
                // The muxer takes a list of inputs; it gets the same unknown identifier twice.
                r.CreateObject({input, input}, {});
            }),
        Describe<std::remove_reference_t<decltype(*factory.demuxerFactoryRegistry_)>>(
            "Demuxer", factory.demuxerFactoryRegistry_, [input](auto& r) { r.CreateObject(input, {}); }),
        Describe<std::remove_reference_t<decltype(*factory.depackagerFactoryRegistry_)>>(
            "Depackager", factory.depackagerFactoryRegistry_, [input](auto& r) { r.CreateObject(input, {}); }),
        Describe<std::remove_reference_t<decltype(*factory.prePostRollFlaggerFactoryRegistry_)>>(
            "PrePostRollFlagger", factory.prePostRollFlaggerFactoryRegistry_,
            [input](auto& r) { r.CreateObject(input, {}); }),
        Describe<std::remove_reference_t<decltype(*factory.preRollDecoderFactoryRegistry_)>>(
            "PreRollDecoder", factory.preRollDecoderFactoryRegistry_, [input](auto& r) { r.CreateObject(input, {}); }),
        Describe<std::remove_reference_t<decltype(*factory.timeStampSplicerFactoryRegistry_)>>(
            "TimeStampSplicer", factory.timeStampSplicerFactoryRegistry_,
            [input](auto& r) { r.CreateObject(input, {}); }),
        Describe<std::remove_reference_t<decltype(*factory.importerFactoryRegistry_)>>(
            "Importer", factory.importerFactoryRegistry_,
            [](auto& r) {
                // An importer has no input stream, so an unknown identifier cannot make it refuse.
                // It is given options with just the protocol filled in instead.
                exporting::IImporter::Options options;
                options.protocol = pipeline::MediaProtocol::kH264;
                r.CreateObject(options);
            }),
        Describe<std::remove_reference_t<decltype(*factory.rateRegulatorFactoryRegistry_)>>(
            "RateRegulator", factory.rateRegulatorFactoryRegistry_, [input](auto& r) { r.CreateObject(input, {}); }),
    };
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest,
       EveryStageRegistryStartsEmptyWithAStageFactoryOfItsOwn) {
    const auto factory = Build();
    const auto registries = StageRegistries(*factory);
    // Fatal, so that a stage added to or dropped from the list is noticed before the loops run.
    // Change this number together with StageRegistries.
    ASSERT_EQ(registries.size(), 10u);

    for (size_t i = 0; i < registries.size(); ++i) {
        const StageRegistry& registry = registries[i];
        // Adds the stage name to each failure message in this pass, since the checks are the same
        // for all stages.
        SCOPED_TRACE(registry.stage);
        ASSERT_TRUE(registry.factory);
        EXPECT_EQ(registry.loggerName, registry.stage);
        // The stage factories differ from each other but must all hold the factory's one processed
        // stream factory.
        EXPECT_EQ(registry.processedStreamFactory, factory->processedStreamFactory_);
        EXPECT_FALSE(registry.isPresent(1));
        // Compares with the earlier records only, so each pair is checked once: ten stages give 45
        // comparisons. A factory shared by two registries by mistake would show up here.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(registry.factory, registries[j].factory) << registries[j].stage;
        }
    }
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest, ARefusedCreationLeavesNothingEntered) {
    const auto factory = Build();

    for (const StageRegistry& registry : StageRegistries(*factory)) {
        SCOPED_TRACE(registry.stage);
        // Creation has to end in a TavrinException. If it returns, the failure is recorded and the
        // test goes on to the next stage; an exception of another type is not caught and fails the
        // test. Any one of the listed texts is accepted, since stages refuse for different
        // reasons. The first depends on the stage: for the packager it reads "PackagerFactory
        // cannot create".
        try {
            registry.createObject();
            ADD_FAILURE() << "a stage was reported created";
        } catch (const system::TavrinException& exception) {
            // Not built yet, an unknown input, or options the stage refuses.
            EXPECT_THAT(exception.what(),
                        ::testing::AnyOf(::testing::HasSubstr(registry.stage + "Factory cannot create"),
                                         ::testing::HasSubstr("input stream ID [999999]"),
                                         ::testing::HasSubstr("Couldn't get muxer input stream [999999]"),
                                         ::testing::HasSubstr("Invalid options passed into ImporterFactory"),
                                         ::testing::HasSubstr("Number of output media types must be either 1 or 2"),
                                         ::testing::HasSubstr("Options validation failed")));
        }
        // Runs after the exception was handled, and shows that the failed attempt did not leave an
        // object behind under either of these identifiers.
        EXPECT_FALSE(registry.isPresent(1));
        EXPECT_FALSE(registry.isPresent(2));
    }
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest,
       StageFactoriesTakeTheirCollaboratorsAsListed) {
    const auto factory = Build();

    const auto& exporter = factory->exporterFactoryRegistry_->GetFactory();
    EXPECT_EQ(exporter->GetStreamManager(), webrtc_->streamManager_);
    const auto& packager = factory->packagerFactoryRegistry_->GetFactory();
    // The timer factory comes from the fixture, while the codec filters factory on the next line
    // is a member of the built factory; both must be passed on unchanged.
    EXPECT_EQ(packager->GetTimerFactory(), mediaTimerFactory_);
    EXPECT_EQ(packager->GetCodecFiltersFactory(), factory->codecFiltersFactory_);
    EXPECT_EQ(factory->muxerFactoryRegistry_->GetFactory()->GetSynchronizationServiceBuilderFactory(),
              factory->synchronizationServiceBuilderFactory_);
    EXPECT_EQ(factory->demuxerFactoryRegistry_->GetFactory()->GetMpegTsPacketReader(), factory->mpegTsPacketReader_);
    const auto& depackager = factory->depackagerFactoryRegistry_->GetFactory();
    // The depackager and the pre-roll decoder are both expected to hold this one SDP builder
    // factory.
    EXPECT_EQ(depackager->GetProcessedStreamSdpMediaBuilderFactory(), factory->processedStreamSdpMediaBuilderFactory_);
    EXPECT_EQ(factory->preRollDecoderFactoryRegistry_->GetFactory()->GetProcessedStreamSdpMediaBuilderFactory(),
              factory->processedStreamSdpMediaBuilderFactory_);
    EXPECT_EQ(depackager->GetH264AnnexBParsingIteratorFactory(), factory->h264AnnexBParsingIteratorFactory_);
    const auto& importer = factory->importerFactoryRegistry_->GetFactory();
    // Only the kind is checked here: the importer must read through the file-based implementation.
    // The other collaborators are compared by identity.
    EXPECT_TRUE(std::dynamic_pointer_cast<const memory::FileBufferReaderWriterFactory>(
        importer->GetBufferReaderWriterFactory()));
    EXPECT_EQ(importer->GetPayloadPipelineRenderDeviceFactory(), factory->payloadPipelineRenderDeviceFactory_);
    EXPECT_EQ(importer->GetThreadFactory(), common_->threadFactory_);
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest,
       DepackagerParsersShareOneBitReaderGolombReaderAndDecoder) {
    const auto factory = Build();
    const auto& depackager = factory->depackagerFactoryRegistry_->GetFactory();
    const auto& parsers = depackager->GetH264BitStreamParserFactory();
    ASSERT_TRUE(parsers);

    // Two parsers are needed to tell what is made for each parser from what is made once for the
    // whole parser factory.
    const auto first = parsers->Create();
    const auto second = parsers->Create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetBitReader(), second->GetBitReader());
    EXPECT_EQ(first->GetGolombCodeReader(), second->GetGolombCodeReader());
    // Guards the next comparison, which would also pass if neither reader had a decoder.
    ASSERT_TRUE(first->GetBitReader()->GetDecoder());
    // The plain bit reader and the Golomb reader work over the same decoder object, not over two
    // decoders of the same kind.
    EXPECT_EQ(first->GetGolombCodeReader()->GetBitDecoder(), first->GetBitReader()->GetDecoder());
    // The parsers' logger bears the stage's name but is not the depackager factory's own.
    EXPECT_EQ(first->GetLogger()->GetName(), "Depackager");
    // Both loggers are named "Depackager", so only comparing the pointers can tell them apart.
    EXPECT_NE(first->GetLogger(), depackager->GetLogger());
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest,
       TheChunkMediaStreamFactoryHoldsTheSevenPlaybackStagesOfTheRegistries) {
    const auto factory = Build();
    ASSERT_TRUE(factory->dvrSegmentFactory_);
    const auto& chunks = factory->dvrSegmentFactory_->GetChunkMediaStreamFactory();
    ASSERT_TRUE(chunks);

    // The stages come from the registries themselves, so playback and direct creation use the same
    // factory objects. Of the ten registries, the packager, exporter and muxer have no part in
    // this list.
    EXPECT_EQ(chunks->GetImporterFactory(), factory->importerFactoryRegistry_->GetFactory());
    EXPECT_EQ(chunks->GetDemuxerFactory(), factory->demuxerFactoryRegistry_->GetFactory());
    EXPECT_EQ(chunks->GetDepackagerFactory(), factory->depackagerFactoryRegistry_->GetFactory());
    EXPECT_EQ(chunks->GetPrePostRollFlaggerFactory(), factory->prePostRollFlaggerFactoryRegistry_->GetFactory());
    EXPECT_EQ(chunks->GetPreRollDecoderFactory(), factory->preRollDecoderFactoryRegistry_->GetFactory());
    EXPECT_EQ(chunks->GetTimeStampSplicerFactory(), factory->timeStampSplicerFactoryRegistry_->GetFactory());
    EXPECT_EQ(chunks->GetRateRegulatorFactory(), factory->rateRegulatorFactoryRegistry_->GetFactory());
    EXPECT_EQ(chunks->GetMediaStreamFactory(), webrtc_->mediaStreamFactory_);
    // shared_from_this() is valid only when a shared_ptr already owns the object, which is the
    // ownership rule this line checks.
    EXPECT_EQ(chunks->shared_from_this(), chunks) << "owned by a shared reference from creation";
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest,
       TheDvrChainSharesTheChunkServerFactoryAndTheMediaTimersAndLogger) {
    const auto factory = Build();
    const auto& segments = factory->dvrSegmentFactory_;
    ASSERT_TRUE(segments && factory->chunkServerFactory_ && factory->hlsStreamFactory_);
    const auto& sections = segments->GetDvrSectionFactory();
    ASSERT_TRUE(sections);

    // The chunk server factory is reachable both as a member of the media object factory and
    // through the sections; it must be one object on both paths.
    EXPECT_EQ(sections->GetChunkServerFactory(), factory->chunkServerFactory_);
    EXPECT_EQ(segments->GetTimerFactory(), mediaTimerFactory_);
    EXPECT_EQ(factory->chunkServerFactory_->GetTimerFactory(), mediaTimerFactory_);
    EXPECT_EQ(segments->shared_from_this(), segments) << "owned by a shared reference from creation";
    // The list copies the shared pointers, so the loggers of the last two entries stay valid
    // although the builders they were read from are temporaries that are gone after this
    // statement.
    const std::vector<std::shared_ptr<logging::Logger>> loggers = {
        segments->GetLogger(),
        sections->GetLogger(),
        factory->chunkServerFactory_->GetLogger(),
        factory->hlsStreamFactory_->GetLogger(),
        segments->GetChunkReadyGateBuilderFactory()->Create()->GetLogger(),
        sections->GetChunkFlingerBuilderFactory()->Create()->GetLogger()};
    for (const auto& logger : loggers) {
        // One logger is expected along the whole chain, including the builders made on demand, so
        // DVR and HLS messages all go through the media logger.
        EXPECT_EQ(logger, factory->logger_);
    }
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest,
       TheDvrSegmentsDispatchPlainlyAndHlsConcurrently) {
    const auto factory = Build();
    // Both are converted to the interface type, since the two dispatcher factories are different
    // classes and have to be compared with each other below.
    const std::shared_ptr<threading::IDispatcherFactory> plain = common_->dispatcherFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> concurrent = common_->concurrentDispatcherFactory_;
    ASSERT_TRUE(plain && concurrent);
    // If both were the same object, the two checks that follow could not tell a swapped pair from
    // a correct one.
    ASSERT_NE(plain, concurrent);

    EXPECT_EQ(factory->dvrSegmentFactory_->GetDispatcherFactory(), plain);
    // HLS is the one that takes the concurrent dispatcher factory; exchanging it with the plain
    // one fails here and in the line above.
    EXPECT_EQ(factory->hlsStreamFactory_->GetDispatcherFactory(), concurrent);
    EXPECT_EQ(factory->hlsStreamFactory_->GetBackoffDelayCalculatorFactory(), common_->backoffDelayCalculatorFactory_);
    EXPECT_EQ(factory->hlsStreamFactory_->GetHttpSessionCacheBuilderFactory(),
              common_->httpSessionCacheBuilderFactory_);
}

TEST_F(MediaObjectFactoryStreamProcessingStageRegistriesAndDvrFactoriesTest,
       EveryBuilderFactoryMakesANewBuilderFromTheSameCollaborators) {
    const auto factory = Build();
    const auto& flingers = factory->dvrSegmentFactory_->GetDvrSectionFactory()->GetChunkFlingerBuilderFactory();
    const auto& gates = factory->dvrSegmentFactory_->GetChunkReadyGateBuilderFactory();
    const auto& requests = factory->hlsStreamFactory_->GetHttpRequestBuilderFactory();
    ASSERT_TRUE(flingers && gates && requests);

    const auto flinger = flingers->Create();
    const auto otherFlinger = flingers->Create();
    EXPECT_NE(flinger, otherFlinger);
    // This compares the two flinger builders with each other, so it shows that the observable
    // factory is shared, not where it comes from. The time provider in the next line is traced
    // back to the common services.
    EXPECT_EQ(flinger->GetObservableFactory(), otherFlinger->GetObservableFactory());
    EXPECT_EQ(flinger->GetTimeProvider(), common_->timeProvider_);
    const auto gate = gates->Create();
    const auto otherGate = gates->Create();
    EXPECT_NE(gate, otherGate);
    EXPECT_EQ(gate->GetIntervalExponentialMovingAverageFactory(),
              otherGate->GetIntervalExponentialMovingAverageFactory());
    // With the equality above, this ties both gate builders to the common services' averaging
    // factory.
    EXPECT_EQ(gate->GetIntervalExponentialMovingAverageFactory(), common_->intervalExponentialMovingAverageFactory_);
    const auto request = requests->Create();
    const auto otherRequest = requests->Create();
    // The request builders are checked only for being present and distinct; the presence check is
    // needed because one missing builder and one real one would also count as different.
    ASSERT_TRUE(request && otherRequest);
    EXPECT_NE(request, otherRequest);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
