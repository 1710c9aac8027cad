/*
 * Checks which audio and video source builders a media object factory registers, what kind each
 * one is and which collaborators they share. The helpers look up a builder factory by source type
 * and call Create(), so each lookup gives a new builder; the tests then cast it to its concrete
 * class and read its getters. Much of the checking concerns the MPEG-TS socket chain, which runs
 * from the source builders through the builder provider to the demultiplexer factory and on to its
 * H.264 parsers and watermark extractor. Fixture members such as the address provider and the
 * ancillary data options must be set before Build().
 */
#include "MediaObjectFactoryFixture.h"

#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"
#include "Media/Audio/DeckLinkAudioSourceBuilder.h"
#include "Media/Audio/NielsenWatermarkExtractorFactory.h"
#include "Media/Audio/NullAudioSourceBuilder.h"
#include "Media/Audio/SyntheticAudioSourceBuilder.h"
#include "Media/Audio/UriAudioSourceBuilder.h"
#include "Media/MpegTs/MpegTsDemultiplexerToRtpProcessingFilterFactory.h"
#include "Media/MpegTs/MpegTsSocketAudioSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilder.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceBuilderProvider.h"
#include "Media/MpegTs/MpegTsSocketVideoSourceBuilder.h"
#include "Media/UriMediaSourceOptionsProvider.h"
#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"
#include "Media/Video/DeckLinkVideoSourceBuilder.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/NullVideoSourceBuilder.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "Media/Video/SyntheticVideoSourceBuilder.h"
#include "Media/Video/UriVideoSourceBuilder.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using media::MediaSourceType;
using ::testing::ElementsAreArray;

// An empty pointer gives false as well, because casting it yields an empty pointer. A factory that
// returned nothing therefore fails the same check as one that returned the wrong kind.
template <typename TBuilder, typename TInterface>
bool Is(const std::shared_ptr<TInterface>& builder) {
    return std::dynamic_pointer_cast<TBuilder>(builder) != nullptr;
}

// Lists the types in the registry's own iteration order, which the caller compares too. A null
// factory is reported here, but its type is still listed, so the comparison of types remains
// meaningful. It is a template because the audio and the video registry are different classes.
template <typename TRegistry>
std::vector<MediaSourceType> RegisteredTypes(const TRegistry& registry) {
    std::vector<MediaSourceType> types;
    for (const auto& entry : registry.GetBuilderFactories()) {
        EXPECT_TRUE(entry.second) << entry.first;
        types.push_back(entry.first);
    }
    return types;
}

class MediaObjectFactorySourceBuildersTest : public MediaObjectFactoryFixture {
protected:
    MediaObjectFactorySourceBuildersTest() {
        // Set in the constructor so that Build() can hand it on; the chain test later expects this
        // same object in the audio builder, the video builder and the demultiplexer.
        mpegTsAddressProvider_ = std::make_shared<media::mpegts::MpegTsSocketMediaSourceAddressProvider>();
    }

    static std::shared_ptr<media::audio::IAudioSourceBuilder> CreateAudio(const MediaObjectFactory& factory,
                                                                          MediaSourceType type) {
        // The type must be registered in the given factory. Synthetic, for example, is there only
        // after Build(true).
        return factory.compositeAudioSourceBuilderFactoryBuilder_->GetBuilderFactories().at(type)->Create();
    }
    static std::shared_ptr<media::video::IVideoSourceBuilder> CreateVideo(const MediaObjectFactory& factory,
                                                                          MediaSourceType type) {
        return factory.compositeVideoSourceBuilderFactoryBuilder_->GetBuilderFactories().at(type)->Create();
    }

    // Makes a source builder just to reach its demultiplexer factory. The builder is dropped on
    // return, while the returned shared pointer keeps the factory alive. The chain test shows that
    // builders share that object, so it does not matter which builder is asked.
    std::shared_ptr<media::mpegts::MpegTsDemultiplexerToRtpProcessingFilterFactory> DemultiplexerOf(
        const MediaObjectFactory& factory) const {
        return factory.mpegTsSocketMediaSourceBuilderProvider_->GetBuilderFactory()
            ->Create()
            ->GetDemultiplexerFilterFactory();
    }
};

TEST_F(MediaObjectFactorySourceBuildersTest, RegistersOneBuilderPerSourceTypeAndSyntheticOnlyWithTheFlag) {
    for (const bool synthetic : {false, true}) {
        const auto factory = Build(synthetic);
        // The order of these lists matters, since ElementsAreArray compares position by position.
        // With the flag the audio list becomes AvFoundation, CoreAudio, Null, Synthetic,
        // MpegTsSocket, Uri, DeckLink, which makes seven entries, and the video list has six
        // because it lacks CoreAudio. Without the flag they have six and five.
        std::vector<MediaSourceType> audio = {MediaSourceType::AvFoundation, MediaSourceType::CoreAudio,
                                              MediaSourceType::Null};
        std::vector<MediaSourceType> video = {MediaSourceType::AvFoundation, MediaSourceType::Null};
        // Synthetic has to be appended before the loop below, because it is expected between Null
        // and MpegTsSocket.
        if (synthetic) {
            audio.push_back(MediaSourceType::Synthetic);
            video.push_back(MediaSourceType::Synthetic);
        }
        for (const auto type : {MediaSourceType::MpegTsSocket, MediaSourceType::Uri, MediaSourceType::DeckLink}) {
            audio.push_back(type);
            video.push_back(type);
        }
        EXPECT_THAT(RegisteredTypes(*factory->compositeAudioSourceBuilderFactoryBuilder_), ElementsAreArray(audio))
            << synthetic;
        EXPECT_THAT(RegisteredTypes(*factory->compositeVideoSourceBuilderFactoryBuilder_), ElementsAreArray(video))
            << synthetic;
    }
}

TEST_F(MediaObjectFactorySourceBuildersTest, EachSourceTypeMakesItsOwnKindOfBuilderOnEveryCreate) {
    // URI builders take the URI source options when they are made.
    media::UriMediaSourceOptionsProvider::Set(
        std::make_shared<const media::UriMediaSourceCommandLineOptions::Options>());
    // The flag is needed because the table below asks for synthetic builders, which are registered
    // only with it.
    const auto factory = Build(true);
    const auto audio = [&](MediaSourceType type) { return CreateAudio(*factory, type); };
    const auto video = [&](MediaSourceType type) { return CreateVideo(*factory, type); };
    // A class cannot be stored as a table value, so each Is check runs while the table is being
    // filled and only its result is kept.
    struct Case {
        MediaSourceType type;
        bool audioOfItsKind;
        bool videoOfItsKind;
    };
    const Case cases[] = {
        {MediaSourceType::Synthetic, Is<media::audio::SyntheticAudioSourceBuilder>(audio(MediaSourceType::Synthetic)),
         Is<media::video::SyntheticVideoSourceBuilder>(video(MediaSourceType::Synthetic))},
        {MediaSourceType::MpegTsSocket,
         Is<media::mpegts::MpegTsSocketAudioSourceBuilder>(audio(MediaSourceType::MpegTsSocket)),
         Is<media::mpegts::MpegTsSocketVideoSourceBuilder>(video(MediaSourceType::MpegTsSocket))},
        {MediaSourceType::Uri, Is<media::audio::UriAudioSourceBuilder>(audio(MediaSourceType::Uri)),
         Is<media::video::UriVideoSourceBuilder>(video(MediaSourceType::Uri))},
        {MediaSourceType::DeckLink, Is<media::audio::DeckLinkAudioSourceBuilder>(audio(MediaSourceType::DeckLink)),
         Is<media::video::DeckLinkVideoSourceBuilder>(video(MediaSourceType::DeckLink))},
        {MediaSourceType::Null, Is<media::audio::NullAudioSourceBuilder>(audio(MediaSourceType::Null)),
         Is<media::video::NullVideoSourceBuilder>(video(MediaSourceType::Null))},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.audioOfItsKind) << c.type;
        EXPECT_TRUE(c.videoOfItsKind) << c.type;
        // Both builders are temporaries that live until the comparison is done, so they cannot
        // share an address unless Create() handed out one object twice.
        EXPECT_NE(audio(c.type), audio(c.type)) << c.type;
        EXPECT_NE(video(c.type), video(c.type)) << c.type;
    }

    // The capture-card audio builder converts with the factory's one audio converter builder factory.
    const auto deckLink = std::dynamic_pointer_cast<media::audio::DeckLinkAudioSourceBuilder>(
        CreateAudio(*factory, MediaSourceType::DeckLink));
    ASSERT_TRUE(deckLink);
    // Without this check two empty pointers would pass the comparison that follows.
    ASSERT_TRUE(factory->audioConverterBuilderFactory_);
    EXPECT_EQ(deckLink->GetAudioConverterBuilderFactory(), factory->audioConverterBuilderFactory_);
}

TEST_F(MediaObjectFactorySourceBuildersTest, SyntheticBuildersOfOneTypeShareTheirSignalAndPatternFactories) {
    const auto factory = Build(true);
    // Each call of this lambda makes another builder, so a comparison of two calls below is a
    // comparison across two builders.
    const auto audio = [&] {
        return std::dynamic_pointer_cast<media::audio::SyntheticAudioSourceBuilder>(
            CreateAudio(*factory, MediaSourceType::Synthetic));
    };
    const auto video = [&] {
        return std::dynamic_pointer_cast<media::video::SyntheticVideoSourceBuilder>(
            CreateVideo(*factory, MediaSourceType::Synthetic));
    };

    // Rules out that the equality below holds merely because both builders have no generator
    // factory.
    ASSERT_TRUE(audio()->GetAudioSignalGeneratorFactory());
    EXPECT_EQ(audio()->GetAudioSignalGeneratorFactory(), audio()->GetAudioSignalGeneratorFactory());
    // The concrete class is checked as well as the sharing: synthetic video takes its payloads
    // from the strobe provider.
    ASSERT_TRUE(std::dynamic_pointer_cast<media::video::StrobeVideoPayloadProviderFactory>(
        video()->GetVideoPayloadProviderFactory()));
    EXPECT_EQ(video()->GetVideoPayloadProviderFactory(), video()->GetVideoPayloadProviderFactory());
    // Unlike the pattern factory, the worker factory is a member of the media object factory, so
    // it can be compared with the original instead of with another builder's.
    EXPECT_EQ(video()->GetMediaFrameReaderWorkerFactory(), factory->mediaFrameReaderWorkerFactory_);
}

TEST_F(MediaObjectFactorySourceBuildersTest, MpegTsSocketSourcesShareOneChainOverTheProviderAndTheGivenAddresses) {
    const auto factory = Build();
    ASSERT_TRUE(factory->mpegTsSocketMediaSourceProvider_);
    ASSERT_TRUE(factory->mpegTsSocketMediaSourceBuilderProvider_);

    const auto audio = std::dynamic_pointer_cast<media::mpegts::MpegTsSocketAudioSourceBuilder>(
        CreateAudio(*factory, MediaSourceType::MpegTsSocket));
    const auto video = std::dynamic_pointer_cast<media::mpegts::MpegTsSocketVideoSourceBuilder>(
        CreateVideo(*factory, MediaSourceType::MpegTsSocket));
    ASSERT_TRUE(audio && video);
    // Audio and video reach the socket through the same provider object, which is what lets both
    // work on one chain instead of two.
    EXPECT_EQ(audio->GetBuilderProvider(), factory->mpegTsSocketMediaSourceBuilderProvider_);
    EXPECT_EQ(video->GetBuilderProvider(), factory->mpegTsSocketMediaSourceBuilderProvider_);
    EXPECT_EQ(audio->GetAddressProvider(), mpegTsAddressProvider_);
    EXPECT_EQ(video->GetAddressProvider(), mpegTsAddressProvider_);

    // Two builders are made from one factory to separate what is new on each Create(), the builder
    // itself, from what is made once and passed to each, the demultiplexer and socket buffer
    // factories.
    const auto builderFactory = factory->mpegTsSocketMediaSourceBuilderProvider_->GetBuilderFactory();
    const auto first = builderFactory->Create();
    const auto second = builderFactory->Create();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetDemultiplexerFilterFactory(), second->GetDemultiplexerFilterFactory());
    EXPECT_EQ(first->GetSocketBufferReaderWriterFactory(), second->GetSocketBufferReaderWriterFactory());
    // Follows the comparison above because two missing factories would also have been equal.
    ASSERT_TRUE(first->GetSocketBufferReaderWriterFactory());
    EXPECT_EQ(first->GetMpegTsSocketMediaSourceProvider(), factory->mpegTsSocketMediaSourceProvider_);
    EXPECT_EQ(first->GetPacketReader(), factory->mpegTsPacketReader_);

    // The demultiplexer and the source builders work with one processed stream factory: the one
    // there was when the chain was built.
    const auto demultiplexer = first->GetDemultiplexerFilterFactory();
    ASSERT_TRUE(demultiplexer);
    // Compared with the builder's own stream factory and not with the media object factory's
    // current member, because the chain keeps the one it was built with.
    EXPECT_EQ(demultiplexer->GetProcessedStreamFactory(), first->GetProcessedStreamFactory());
    EXPECT_EQ(demultiplexer->GetMpegTsSocketMediaSourceProvider(), factory->mpegTsSocketMediaSourceProvider_);
    EXPECT_EQ(demultiplexer->GetMpegTsSocketMediaSourceAddressProvider(), mpegTsAddressProvider_);
    EXPECT_EQ(demultiplexer->GetH264AnnexBParsingIteratorFactory(), factory->h264AnnexBParsingIteratorFactory_);
    EXPECT_EQ(demultiplexer->GetAncillaryDataManagerFactory(), factory->ancillaryDataManagerFactory_);
    // Calling shared_from_this() requires that a shared_ptr owns the object, so this fails if the
    // demultiplexer factory was created in some other way.
    EXPECT_EQ(demultiplexer.get(), demultiplexer->shared_from_this().get());
}

TEST_F(MediaObjectFactorySourceBuildersTest, H264ParsersOfTheDemultiplexerShareOneReaderPairOverTheSkippingDecoder) {
    const auto factory = Build();
    // The pointer is copied, not bound by reference, because DemultiplexerOf returns a temporary
    // that is gone at the end of this statement.
    const auto parserFactory = DemultiplexerOf(*factory)->GetH264BitStreamParserFactory();
    ASSERT_TRUE(parserFactory);

    const auto first = parserFactory->Create();
    const auto second = parserFactory->Create();

    EXPECT_NE(first, second);
    ASSERT_TRUE(first->GetBitReader());
    ASSERT_TRUE(first->GetGolombCodeReader());
    EXPECT_EQ(first->GetBitReader(), second->GetBitReader());
    EXPECT_EQ(first->GetGolombCodeReader(), second->GetGolombCodeReader());
    // H.264 puts an extra 03 byte into the stream where the payload would otherwise look like a
    // start code: 00 00 01 is carried as 00 00 03 01. The Golomb reader has to sit on a decoder
    // that drops this byte, or its values would be read from shifted bits.
    EXPECT_TRUE(std::dynamic_pointer_cast<media::video::H264EmulationPreventionByteSkippingBitDecoder>(
        first->GetGolombCodeReader()->GetBitDecoder()));
}

TEST_F(MediaObjectFactorySourceBuildersTest, TheDemultiplexerExtractsNielsenWatermarksOnlyWhenTagsAreConfigured) {
    using Options = network::AncillaryDataOptions;
    auto tags = std::make_shared<Options::NielsenInfoTags>();
    // This value needs 37 bits. If it were cut to 32 bits on its way to the extractor it would
    // arrive as 0x22334455 and the check below would fail.
    tags->vendorId = 0x1122334455ULL;
    tags->distributorId = "distributor";
    tags->deviceId = "device";
    tags->systemVersion = "1.2.3";
    tags->breakoutCode = 7;
    struct Case {
        const char* name;
        // There are two ways to have no tags: an empty optional, or an optional that holds an
        // empty pointer. The table has a case for each, and neither may give an extractor factory.
        boost::optional<std::shared_ptr<Options::NielsenInfoTags>> tags;
        bool extracts;
    };
    const Case cases[] = {
        {"no tags", boost::none, false},
        {"empty tags", std::shared_ptr<Options::NielsenInfoTags>(), false},
        {"tags", tags, true},
    };
    for (const auto& c : cases) {
        // The options object is immutable, so each case makes a new one, and it must be assigned
        // before Build() for the new factory to see it.
        ancillaryDataOptions_ =
            std::make_shared<const Options>(std::string("pipe"), boost::none, c.tags, boost::none, boost::none);
        const auto factory = Build();

        const auto extractor = DemultiplexerOf(*factory)->GetNielsenWatermarkExtractorFactory();

        // Fatal on purpose: an extractor that appears or is missing against expectation ends the
        // test before its fields are compared.
        ASSERT_EQ(extractor != nullptr, c.extracts) << c.name;
        // Reached in the last case only; there each tag must come through unchanged.
        if (extractor) {
            EXPECT_EQ(extractor->GetVendorId(), 0x1122334455ULL);
            EXPECT_EQ(extractor->GetDistributorId(), "distributor");
            EXPECT_EQ(extractor->GetDeviceId(), "device");
            EXPECT_EQ(extractor->GetSystemVersion(), "1.2.3");
            EXPECT_EQ(extractor->GetBreakoutCode(), 7);
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
