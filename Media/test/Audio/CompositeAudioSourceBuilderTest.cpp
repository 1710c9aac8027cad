/*
 * Checks the audio source builder that picks another builder by the source type in a composite
 * device id such as "CoreAudio#abc". Factories are registered per source type in registry_, which
 * builds a composite factory, which in turn creates composite builders. A composite builder stores
 * its settings until BuildMediaSource, then creates the chosen inner builder, replays the settings
 * and hands it the device under its own id. The recording factories write each call into the
 * shared log calls_, so the tests can compare exact call sequences, and a test that builds more
 * than once clears the log in between where it matters.
 */
#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/SourceDeviceInfo.h"

#include "MediaTest/RecordingSourceBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using tavrin::media::test::BuilderCalls;
using tavrin::media::test::RecordedMediaSource;
using tavrin::media::test::RecordingAudioSourceBuilderFactory;
using tavrin::test::FailureOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

std::shared_ptr<const ISourceDeviceInfo> Device(const std::string& id) {
    return std::make_shared<const SourceDeviceInfo>("Desk microphone", pipeline::MediaType::kAudio, id);
}

// Prints through the identifier's own stream operator, so the expected log text does not hard-code
// its format.
std::string Printed(const pipeline::PayloadIdentifier& identifier) {
    std::ostringstream text;
    text << identifier;
    return text.str();
}

class CompositeAudioSourceBuilderTest : public ::testing::Test {
protected:
    // Every recording factory of a test shares one log, so the order of calls is visible across
    // builders; the tag tells them apart.
    std::shared_ptr<RecordingAudioSourceBuilderFactory> Recording(const std::string& tag) const {
        return std::make_shared<RecordingAudioSourceBuilderFactory>(tag, calls_);
    }

    // A composite builder over CoreAudio, Synthetic and Null recording factories and an empty Uri entry.
    std::shared_ptr<IAudioSourceBuilder> CreateBuilder() {
        // A source type can be registered only once, so a test may call this at most once and must
        // not also register one of these four types itself. The null Uri entry still counts as
        // registered, which gives it a different error from a type that has no entry.
        registry_.WithBuilderFactoryForSourceType(MediaSourceType::CoreAudio, Recording("CoreAudio"))
            .WithBuilderFactoryForSourceType(MediaSourceType::Synthetic, Recording("Synthetic"))
            .WithBuilderFactoryForSourceType(MediaSourceType::Null, Recording("Null"))
            .WithBuilderFactoryForSourceType(MediaSourceType::Uri, nullptr);
        return registry_.BuildBuilderFactory()->Create();
    }

    const std::shared_ptr<BuilderCalls> calls_ = std::make_shared<BuilderCalls>();
    CompositeAudioSourceBuilderFactoryBuilder registry_{std::make_shared<DeviceIdCompositionStrategy>()};
};

TEST_F(CompositeAudioSourceBuilderTest, BuildsThroughTheBuilderOfTheSourceTypeWithTheDevicesOwnId) {
    struct Case {
        std::string compositeId;
        std::string builderTag;
        std::string ownId;
    };
    // The id is split at the first '#', so "Synthetic#syntheticAudio#2" keeps "syntheticAudio#2"
    // as its own id. With no '#', with nothing before it, or with a prefix that names no source
    // type, the Null builder is chosen; "Microphone#x" therefore arrives there as "x".
    const Case cases[] = {
        {"CoreAudio#abc", "CoreAudio", "abc"}, {"Synthetic#syntheticAudio#2", "Synthetic", "syntheticAudio#2"},
        {"nullAudio", "Null", "nullAudio"},    {"#nullAudio", "Null", "nullAudio"},
        {"Microphone#x", "Null", "x"},
    };
    const auto builder = CreateBuilder();
    for (const auto& c : cases) {
        // One composite builder serves all the cases. Clearing the log lets each case expect
        // exactly its own three calls, and the Create() among them shows that every build makes a
        // new inner builder.
        calls_->clear();
        builder->WithSourceDevice(Device(c.compositeId));

        const auto source = std::dynamic_pointer_cast<RecordedMediaSource>(builder->BuildMediaSource());

        ASSERT_TRUE(source) << c.compositeId;
        EXPECT_EQ(source->GetBuilderTag(), c.builderTag) << c.compositeId;
        EXPECT_EQ(source->GetSourceDevice()->GetId(), c.ownId) << c.compositeId;
        EXPECT_EQ(source->GetSourceDevice()->GetName(), "Desk microphone") << c.compositeId;
        EXPECT_EQ(source->GetSourceDevice()->GetMediaType(), pipeline::MediaType::kAudio) << c.compositeId;
        EXPECT_THAT(*calls_,
                    ElementsAre(c.builderTag + ".Create()", c.builderTag + ".WithSourceDevice(" + c.ownId + ")",
                                c.builderTag + ".BuildMediaSource()"))
            << c.compositeId;
    }
}

TEST_F(CompositeAudioSourceBuilderTest, RefusesToBuildWithoutADeviceOrAUsableBuilderAndStaysUsable) {
    struct Case {
        std::shared_ptr<const ISourceDeviceInfo> device;
        std::string message;
    };
    // A prefix that does name a source type does not fall back to Null when it lacks a factory: it
    // fails, and the message quotes the whole composite id, even when nothing follows the '#'.
    const Case cases[] = {
        {nullptr, "SourceDeviceInfo must be set for CompositeAudioSourceBuilder"},
        {Device("Sdl#1"), "No registered builder factory for audio device ID [Sdl#1]"},
        {Device("Uri#rtmp://host/live"),
         "Registered builder factory for audio device ID [Uri#rtmp://host/live] is null"},
        {Device("AvFoundation#"), "No registered builder factory for audio device ID [AvFoundation#]"},
    };
    const auto builder = CreateBuilder();
    for (const auto& c : cases) {
        builder->WithSourceDevice(c.device);
        // The exception text carries a prefix before the message, hence the match on its end only.
        EXPECT_THAT(FailureOf([&] { builder->BuildMediaSource(); }), EndsWith(": " + c.message)) << c.message;
    }
    // The failed builds stop before any registered factory is asked for a builder.
    EXPECT_THAT(*calls_, ::testing::IsEmpty());

    // A failed build changes nothing: the same builder builds once it has a usable device.
    builder->WithSourceDevice(Device("CoreAudio#abc"));
    EXPECT_TRUE(builder->BuildMediaSource());
}

TEST_F(CompositeAudioSourceBuilderTest, AnOverlongDeviceIdIsCutInTheMessage) {
    const auto builder = CreateBuilder();
    const std::string id = "Sdl#" + std::string(3000, 'x');
    builder->WithSourceDevice(Device(id));

    const std::string failure = FailureOf([&] { builder->BuildMediaSource(); });

    // Drops the exception's prefix up to and including the first ": ", leaving the message alone
    // to be measured.
    const std::string message = failure.substr(failure.find(": ") + 2);
    // Uncut, the message would have 51 characters before the id, 3004 of id and a closing bracket,
    // 3056 in all. At 1023 only 972 characters of the id remain and the bracket is lost.
    EXPECT_EQ(message.size(), 1023u);
    EXPECT_EQ(message.rfind("No registered builder factory for audio device ID [Sdl#xxx", 0), 0u);
}

TEST_F(CompositeAudioSourceBuilderTest, ForwardsOnlyTheSettingsThatWereSetInAFixedOrderLastValueWinning) {
    const auto builder = CreateBuilder();
    // The setters run in a different order from the one expected below, so the test would fail if
    // calls were passed on as they arrive. Of the two sample rates only 48000 reaches the inner
    // builder.
    builder->WithAcceptableOutputSampleTypes({pipeline::MediaProtocol::kPcm, pipeline::MediaProtocol::kOpus});
    builder->WithFramesPerSecond(50);
    builder->WithMediaSourceIdentifier(pipeline::PayloadIdentifier(7));
    builder->WithAudioSampleRate(44100);
    builder->WithAudioSampleRate(48000);
    builder->WithAudioChannels(pipeline::audio::AudioChannels::kStereo);
    builder->WithSourceDevice(Device("Synthetic#syntheticAudio"));

    builder->BuildMediaSource();

    EXPECT_THAT(*calls_,
                ElementsAre("Synthetic.Create()", "Synthetic.WithAudioChannels(kStereo)",
                            "Synthetic.WithAudioSampleRate(48000)",
                            "Synthetic.WithMediaSourceIdentifier(" + Printed(pipeline::PayloadIdentifier(7)) + ")",
                            "Synthetic.WithFramesPerSecond(50)", "Synthetic.WithAcceptableOutputSampleTypes(2)",
                            "Synthetic.WithSourceDevice(syntheticAudio)", "Synthetic.BuildMediaSource()"));

    // A new composite builder starts without settings.
    calls_->clear();
    // Goes to registry_ directly, since CreateBuilder would register the same types again and be
    // refused.
    const auto fresh = registry_.BuildBuilderFactory()->Create();
    fresh->WithAudioSampleRate(16000);
    fresh->WithSourceDevice(Device("CoreAudio#abc"));
    fresh->BuildMediaSource();
    EXPECT_THAT(*calls_, ElementsAre("CoreAudio.Create()", "CoreAudio.WithAudioSampleRate(16000)",
                                     "CoreAudio.WithSourceDevice(abc)", "CoreAudio.BuildMediaSource()"));
}

TEST_F(CompositeAudioSourceBuilderTest, ASecondRegistrationIsRefusedAndLeavesTheFirst) {
    const auto first = Recording("first");
    registry_.WithBuilderFactoryForSourceType(MediaSourceType::Uri, first);

    EXPECT_THAT(
        FailureOf([&] { registry_.WithBuilderFactoryForSourceType(MediaSourceType::Uri, Recording("second")); }),
        EndsWith(": Attempted to specify several builder factories for audio source type [Uri]"));
    // A null factory is refused as well, so a registration cannot be cleared by passing null.
    EXPECT_THAT(FailureOf([&] { registry_.WithBuilderFactoryForSourceType(MediaSourceType::Uri, nullptr); }),
                HasSubstr("audio source type [Uri]"));
    ASSERT_EQ(registry_.GetBuilderFactories().size(), 1u);
    EXPECT_EQ(registry_.GetBuilderFactories().at(MediaSourceType::Uri), first);
}

// Each built factory holds its own set of registrations: early knows only Null, late knows Null
// and Synthetic, although both come from the same registry_.
TEST_F(CompositeAudioSourceBuilderTest, AFactoryKeepsTheRegistrationsOfTheMomentItWasBuilt) {
    registry_.WithBuilderFactoryForSourceType(MediaSourceType::Null, Recording("Null"));
    const auto early = registry_.BuildBuilderFactory();
    registry_.WithBuilderFactoryForSourceType(MediaSourceType::Synthetic, Recording("Synthetic"));
    const auto late = registry_.BuildBuilderFactory();

    const auto earlyBuilder = early->Create();
    earlyBuilder->WithSourceDevice(Device("Synthetic#syntheticAudio"));
    EXPECT_THAT(FailureOf([&] { earlyBuilder->BuildMediaSource(); }),
                EndsWith(": No registered builder factory for audio device ID [Synthetic#syntheticAudio]"));

    const auto lateBuilder = late->Create();
    lateBuilder->WithSourceDevice(Device("Synthetic#syntheticAudio"));
    EXPECT_TRUE(lateBuilder->BuildMediaSource());

    // Both builders are alive while they are compared, so differing pointers prove that Create
    // makes a new one per call.
    EXPECT_NE(late->Create(), late->Create());
    // A builder created from early after the second registration still sees one factory, so the
    // set was fixed when early was built and not when Create runs.
    EXPECT_EQ(std::dynamic_pointer_cast<CompositeAudioSourceBuilder>(early->Create())->GetBuilderFactories().size(),
              1u);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
