/*
 * Checks how a composite video source builder picks a real builder from the device ID and passes
 * its settings on. The fixture registers recording factories per source type; they write each call
 * into one shared log, which the tests compare as text. A composite ID has the form "type#own id",
 * and the chosen builder sees only the own ID. Settings are held back until BuildMediaSource,
 * because only the device tells which builder should get them. The last tests cover the registry:
 * duplicate registrations, and factories that keep the entries they were built with.
 */
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/SourceDeviceInfo.h"
#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"

#include "MediaTest/RecordingSourceBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace {

using tavrin::media::test::BuilderCalls;
using tavrin::media::test::RecordedMediaSource;
using tavrin::media::test::RecordingVideoSourceBuilderFactory;
using tavrin::test::FailureOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Name and media type are fixed, so a test can tell that they survive when the ID is replaced by
// the device's own.
std::shared_ptr<const ISourceDeviceInfo> Device(const std::string& id) {
    return std::make_shared<const SourceDeviceInfo>("Desk camera", pipeline::MediaType::kVideo, id);
}

// Expected log entries are made with the value's own stream operator, so they do not hard-code its
// text form.
template <typename T>
std::string Printed(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

class CompositeVideoSourceBuilderTest : public ::testing::Test {
protected:
    // The tag prefixes each log entry. All factories write to the same calls_, which makes the
    // order of calls across builders visible.
    std::shared_ptr<RecordingVideoSourceBuilderFactory> Recording(const std::string& tag) const {
        return std::make_shared<RecordingVideoSourceBuilderFactory>(tag, calls_);
    }

    // A composite builder over AvFoundation, Synthetic and Null recording factories and an empty Uri entry.
    std::shared_ptr<IVideoSourceBuilder> CreateBuilder() {
        registry_.WithBuilderFactoryForSourceType(MediaSourceType::AvFoundation, Recording("AvFoundation"))
            .WithBuilderFactoryForSourceType(MediaSourceType::Synthetic, Recording("Synthetic"))
            .WithBuilderFactoryForSourceType(MediaSourceType::Null, Recording("Null"))
            .WithBuilderFactoryForSourceType(MediaSourceType::Uri, nullptr);
        return registry_.BuildBuilderFactory()->Create();
    }

    // Shared with the recording factories, so calls made deep inside a build can be read here.
    const std::shared_ptr<BuilderCalls> calls_ = std::make_shared<BuilderCalls>();
    CompositeVideoSourceBuilderFactoryBuilder registry_{std::make_shared<DeviceIdCompositionStrategy>()};
};

TEST_F(CompositeVideoSourceBuilderTest, BuildsThroughTheBuilderOfTheSourceTypeWithTheDevicesOwnId) {
    struct Case {
        std::string compositeId;
        std::string builderTag;
        std::string ownId;
    };
    // The ID is split at the first '#', so "Synthetic#syntheticVideo#2" keeps "syntheticVideo#2"
    // as its own ID. With no type, an empty type or an unknown one such as "Microphone", the Null
    // builder is used; for "Microphone#x" it still receives only "x".
    const Case cases[] = {
        {"AvFoundation#abc", "AvFoundation", "abc"},
        {"Synthetic#syntheticVideo#2", "Synthetic", "syntheticVideo#2"},
        {"nullVideo", "Null", "nullVideo"},
        {"#nullVideo", "Null", "nullVideo"},
        {"Microphone#x", "Null", "x"},
    };
    const auto builder = CreateBuilder();
    for (const auto& c : cases) {
        // One composite builder serves all cases, so the log must be emptied to show the calls of
        // this build alone. The expected "Create()" in each round shows that every build asks for
        // a new underlying builder.
        calls_->clear();
        builder->WithSourceDevice(Device(c.compositeId));

        const auto source = std::dynamic_pointer_cast<RecordedMediaSource>(builder->BuildMediaSource());

        // The cast gives null for any other source type, so the test has to stop here before using
        // the pointer.
        ASSERT_TRUE(source) << c.compositeId;
        EXPECT_EQ(source->GetBuilderTag(), c.builderTag) << c.compositeId;
        EXPECT_EQ(source->GetSourceDevice()->GetId(), c.ownId) << c.compositeId;
        EXPECT_EQ(source->GetSourceDevice()->GetName(), "Desk camera") << c.compositeId;
        EXPECT_EQ(source->GetSourceDevice()->GetMediaType(), pipeline::MediaType::kVideo) << c.compositeId;
        EXPECT_THAT(*calls_,
                    ElementsAre(c.builderTag + ".Create()", c.builderTag + ".WithSourceDevice(" + c.ownId + ")",
                                c.builderTag + ".BuildMediaSource()"))
            << c.compositeId;
    }
}

TEST_F(CompositeVideoSourceBuilderTest, RefusesToBuildWithoutADeviceOrAUsableBuilderAndStaysUsable) {
    struct Case {
        std::shared_ptr<const ISourceDeviceInfo> device;
        std::string message;
    };
    // Four ways to fail: no device, a known type without an entry, an entry holding a null
    // factory, and a type with an empty own ID. Unlike the unknown type name above, "Sdl" and
    // "CoreAudio" do not fall back to the Null builder.
    const Case cases[] = {
        {nullptr, "SourceDeviceInfo must be set for CompositeVideoSourceBuilder"},
        {Device("Sdl#1"), "No registered builder factory for video device ID [Sdl#1]"},
        {Device("Uri#rtmp://host/live"),
         "Registered builder factory for video device ID [Uri#rtmp://host/live] is null"},
        {Device("CoreAudio#"), "No registered builder factory for video device ID [CoreAudio#]"},
    };
    const auto builder = CreateBuilder();
    for (const auto& c : cases) {
        builder->WithSourceDevice(c.device);
        // Only the end is compared, because the failure text puts a prefix before ": ".
        EXPECT_THAT(FailureOf([&] { builder->BuildMediaSource(); }), EndsWith(": " + c.message)) << c.message;
    }
    // None of the failed builds got as far as creating an underlying builder.
    EXPECT_THAT(*calls_, ::testing::IsEmpty());

    // A failed build changes nothing: the same builder builds once it has a usable device.
    builder->WithSourceDevice(Device("AvFoundation#abc"));
    EXPECT_TRUE(builder->BuildMediaSource());
}

TEST_F(CompositeVideoSourceBuilderTest, AnOverlongDeviceIdIsCutInTheMessage) {
    const auto builder = CreateBuilder();
    const std::string id = "Sdl#" + std::string(3000, 'x');
    builder->WithSourceDevice(Device(id));

    const std::string failure = FailureOf([&] { builder->BuildMediaSource(); });

    // Drops the prefix up to the first ": ", so the length below counts the message alone.
    const std::string message = failure.substr(failure.find(": ") + 2);
    // The ID alone has 3004 characters, so the message is cut inside it and the closing bracket is
    // lost.
    EXPECT_EQ(message.size(), 1023u);
    // rfind with position 0 can only match at the start, so this is a "starts with" test.
    EXPECT_EQ(message.rfind("No registered builder factory for video device ID [Sdl#xxx", 0), 0u);
}

TEST_F(CompositeVideoSourceBuilderTest, ForwardsOnlyTheSettingsThatWereSetInAFixedOrderLastValueWinning) {
    const auto builder = CreateBuilder();
    // The setters are called in a different order from the one expected below, and the dimensions
    // twice. The log must show the fixed order, with the device last before the build, and a
    // single dimensions entry holding 1280x720.
    builder->WithAcceptableOutputSampleTypes({pipeline::MediaProtocol::kI420});
    builder->WithFramesPerSecond(30);
    builder->WithMediaSourceIdentifier(pipeline::PayloadIdentifier(7));
    builder->WithAutoFocusMode(AutoFocusMode::Locked);
    builder->WithVideoSourceRotationMode(VideoSourceRotationMode::FollowUiRotation);
    builder->WithDisplayDimensions({640, 360});
    builder->WithDisplayDimensions({1280, 720});
    builder->WithSourceDevice(Device("Synthetic#syntheticVideo"));

    builder->BuildMediaSource();

    EXPECT_THAT(
        *calls_,
        ElementsAre("Synthetic.Create()",
                    "Synthetic.WithDisplayDimensions(" + Printed(pipeline::video::Dimensions{1280, 720}) + ")",
                    "Synthetic.WithVideoSourceRotationMode(" + Printed(VideoSourceRotationMode::FollowUiRotation) + ")",
                    "Synthetic.WithAutoFocusMode(" + Printed(AutoFocusMode::Locked) + ")",
                    "Synthetic.WithMediaSourceIdentifier(" + Printed(pipeline::PayloadIdentifier(7)) + ")",
                    "Synthetic.WithFramesPerSecond(30)", "Synthetic.WithAcceptableOutputSampleTypes(1)",
                    "Synthetic.WithSourceDevice(syntheticVideo)", "Synthetic.BuildMediaSource()"));

    // A new composite builder starts without settings.
    calls_->clear();
    // Made from the same registry, yet only the frame rate and the device are forwarded: settings
    // belong to one composite builder, not to the registry.
    const auto fresh = registry_.BuildBuilderFactory()->Create();
    fresh->WithFramesPerSecond(15);
    fresh->WithSourceDevice(Device("AvFoundation#abc"));
    fresh->BuildMediaSource();
    EXPECT_THAT(*calls_, ElementsAre("AvFoundation.Create()", "AvFoundation.WithFramesPerSecond(15)",
                                     "AvFoundation.WithSourceDevice(abc)", "AvFoundation.BuildMediaSource()"));
}

// The registry starts empty here because CreateBuilder is not used, so exactly one entry is
// expected at the end.
TEST_F(CompositeVideoSourceBuilderTest, ASecondRegistrationIsRefusedAndLeavesTheFirst) {
    const auto first = Recording("first");
    registry_.WithBuilderFactoryForSourceType(MediaSourceType::Uri, first);

    EXPECT_THAT(
        FailureOf([&] { registry_.WithBuilderFactoryForSourceType(MediaSourceType::Uri, Recording("second")); }),
        EndsWith(": Attempted to specify several builder factories for video source type [Uri]"));
    // Null does not clear or replace an existing entry; it is refused like any other second
    // registration.
    EXPECT_THAT(FailureOf([&] { registry_.WithBuilderFactoryForSourceType(MediaSourceType::Uri, nullptr); }),
                HasSubstr("video source type [Uri]"));
    ASSERT_EQ(registry_.GetBuilderFactories().size(), 1u);
    EXPECT_EQ(registry_.GetBuilderFactories().at(MediaSourceType::Uri), first);
}

// A factory works on a snapshot of the registry. The early one knows only Null and still fails for
// Synthetic after that type was added, while the late one builds it.
TEST_F(CompositeVideoSourceBuilderTest, AFactoryKeepsTheRegistrationsOfTheMomentItWasBuilt) {
    registry_.WithBuilderFactoryForSourceType(MediaSourceType::Null, Recording("Null"));
    const auto early = registry_.BuildBuilderFactory();
    registry_.WithBuilderFactoryForSourceType(MediaSourceType::Synthetic, Recording("Synthetic"));
    const auto late = registry_.BuildBuilderFactory();

    const auto earlyBuilder = early->Create();
    earlyBuilder->WithSourceDevice(Device("Synthetic#syntheticVideo"));
    EXPECT_THAT(FailureOf([&] { earlyBuilder->BuildMediaSource(); }),
                EndsWith(": No registered builder factory for video device ID [Synthetic#syntheticVideo]"));

    const auto lateBuilder = late->Create();
    lateBuilder->WithSourceDevice(Device("Synthetic#syntheticVideo"));
    EXPECT_TRUE(lateBuilder->BuildMediaSource());

    // Both builders are alive during the comparison, so different addresses do mean two separate
    // objects.
    EXPECT_NE(late->Create(), late->Create());
    // This builder is created after the second registration and still sees one entry, so the
    // snapshot is taken when the factory is built and not in Create().
    EXPECT_EQ(std::dynamic_pointer_cast<CompositeVideoSourceBuilder>(early->Create())->GetBuilderFactories().size(),
              1u);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
