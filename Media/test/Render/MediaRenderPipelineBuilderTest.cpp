/*
 * Checks the settings, failure paths, release handling and factory of a render pipeline builder
 * without getting as far as a built pipeline. The fixture supplies a captured log, a logger, a
 * buffer factory and a filters factory, passes null for most other collaborators, and obtains the
 * builder from its factory by a downcast. Small fakes count calls or return nothing, so results
 * are read from getters, counters and log lines. The tests for decode mode printing and roll
 * markers work on values alone and need no builder.
 */
#include "Media/IMediaSource.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaRenderPipelineBuilder.h"
#include "Media/MediaRenderPipelineBuilderFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <unordered_set>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using std::chrono::microseconds;

// Counts calls and ignores the device it is offered, so it never adds to the lifetime that the
// release test watches.
class CountingMediaSource final : public IMediaSource {
public:
    void Attach(const std::weak_ptr<IRenderDevice>& /*renderDevice*/) override { ++attaches; }
    void Detach() override { ++detaches; }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }

    int attaches = 0;
    int detaches = 0;
};

class InertRenderDevice final : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& /*payload*/) override { ++rendered; }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override {
        ++controlsAsked;
        return nullptr;
    }

    int rendered = 0;
    int controlsAsked = 0;
};

// Returns empty filter lists, which gives the builder a non-null factory whose identity can be
// compared without any codec being involved.
class NoFilters final : public IPipelineFiltersFactory {
public:
    Filters CreateCodecFilters(const MediaProtocol& /*input*/, const std::unordered_set<MediaProtocol>& /*outputs*/,
                               const pipeline::PayloadIdentifier& /*ssrc*/) const override {
        return {};
    }
    Filters CreatePrePlaybackProcessingFilters() const override { return {}; }
};

// Tests compare this notifier by pointer only, so the null results of the decorating methods are
// never used.
class SilentNotifier final : public protocol::telemetry::ITelemetryEventNotifier {
public:
    protocol::telemetry::Notification Notify(protocol::telemetry::TelemetryEventType type) const override {
        return protocol::telemetry::Notification(type, nullptr);
    }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string&) const override { return nullptr; }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(protocol::telemetry::TelemetryMetricKind) const override {
        return nullptr;
    }
};

// Counts lines and not occurrences: a line holding the text twice adds one. Everything captured so
// far takes part, including lines logged by earlier steps of the same test.
size_t CountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class MediaRenderPipelineBuilderTest : public testing::Test {
protected:
    // Whether intensity detection is wanted is told by the optional being set, not by the pointer
    // inside it. With true the optional is set but holds a null pointer; with false it stays
    // empty.
    std::shared_ptr<MediaRenderPipelineBuilderFactory> Factory(MediaType type,
                                                               bool withIntensityDetection = false) const {
        boost::optional<std::shared_ptr<const MediaRenderPipelineBuilder::IntensityDetectionStrategyFactory>> intensity;
        if (withIntensityDetection) {
            intensity = std::shared_ptr<const MediaRenderPipelineBuilder::IntensityDetectionStrategyFactory>();
        }
        // The arguments are positional and mostly null, so a misplaced one may still compile. Only
        // the type, buffer factory, intensity option and logger carry something the tests look at.
        return std::make_shared<MediaRenderPipelineBuilderFactory>(
            type, nullptr, bufferFactory_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, intensity, nullptr, nullptr, nullptr, logger_);
    }

    // The factory is a temporary here, so the builder has to work without the caller holding on to
    // it. The downcast yields null, not an exception, if Create returns another type.
    std::shared_ptr<MediaRenderPipelineBuilder> Builder(MediaType type = MediaType::kVideo) const {
        return std::dynamic_pointer_cast<MediaRenderPipelineBuilder>(Factory(type)->Create(filters_));
    }

    // Declared before the logger, so it is constructed first and destroyed last, and the logger
    // never outlives the sink.
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RenderTest", boost::none, false);
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<IPipelineFiltersFactory> filters_ = std::make_shared<NoFilters>();
};

TEST_F(MediaRenderPipelineBuilderTest, NewBuilderRendersWithDroppingAndGapHandlingAndNothingElse) {
    const auto builder = Builder();
    ASSERT_NE(builder, nullptr);
    // A protocol that was never set reads as empty, while the SSRC below reads as 0.
    EXPECT_FALSE(builder->GetInputMediaProtocol());
    EXPECT_TRUE(builder->GetOutputMediaProtocols().empty());
    EXPECT_EQ(builder->GetMediaSsrc(), pipeline::PayloadIdentifier(0));
    EXPECT_EQ(builder->GetSink(), nullptr);
    EXPECT_EQ(builder->GetSource(), nullptr);
    EXPECT_EQ(builder->GetParameters(), nullptr);
    EXPECT_EQ(builder->GetPipelineObserver(), nullptr);
    EXPECT_EQ(builder->GetSynchronizationService(), nullptr);
    EXPECT_FALSE(builder->GetTelemetryEventNotifier());
    // These two switches start on and have only "without" setters in these tests; roll processing
    // is the reverse and starts off.
    EXPECT_TRUE(builder->IsLateOrEarlyPacketDroppingEnabled());
    EXPECT_TRUE(builder->IsOverlapOrGapHandlingEnabled());
    EXPECT_FALSE(builder->IsPreAndPostRollProcessingEnabled());
    EXPECT_EQ(builder->GetDecodeMode(), RenderPipelineDecodeMode::kNormal);
    EXPECT_FALSE(builder->GetDispatcherQueueSizeOverride());
}

TEST_F(MediaRenderPipelineBuilderTest, ChainedSettingsKeepTheLastValueAndCopyTheProtocolSet) {
    const auto builder = Builder();
    const auto source = std::make_shared<CountingMediaSource>();
    const auto first = std::make_shared<SilentNotifier>();
    const auto second = std::make_shared<SilentNotifier>();
    std::unordered_set<MediaProtocol> outputs{MediaProtocol::kI420, MediaProtocol::kNv12};

    // Values set twice must end as the later one, here H264 and the second notifier. Switches set
    // twice must stay switched: a toggle would be back at its default after two calls and fail
    // below.
    IPayloadPipelineBuilder& chained = builder->WithInputMediaProtocol(MediaProtocol::kVp8)
                                           .WithInputMediaProtocol(MediaProtocol::kH264)
                                           .WithOutputMediaProtocols(outputs)
                                           .WithMediaSsrc(pipeline::PayloadIdentifier(7))
                                           .WithSource(source)
                                           .WithTelemetryEventNotifier(first)
                                           .WithTelemetryEventNotifier(second)
                                           .WithDecodeMode(RenderPipelineDecodeMode::kNoDefragmentizationNoDecode)
                                           .WithDispatcherQueueSizeOverride(microseconds(200000))
                                           .WithoutLateOrEarlyPacketDropping()
                                           .WithoutLateOrEarlyPacketDropping()
                                           .WithoutOverlapOrGapHandling()
                                           .WithPreAndPostRollProcessing()
                                           .WithPreAndPostRollProcessing();
    // Changes the caller's set after it was handed over. A builder that kept a reference would now
    // report three protocols instead of two.
    outputs.insert(MediaProtocol::kVp9);
    // Feeds the builder its own set. If the getter returns a reference, a setter that cleared its
    // member before reading the argument would end up empty.
    builder->WithOutputMediaProtocols(builder->GetOutputMediaProtocols());

    EXPECT_EQ(&chained, builder.get());
    // The fallback is the overwritten protocol, so an unset value fails here instead of passing by
    // chance.
    EXPECT_EQ(builder->GetInputMediaProtocol().value_or(MediaProtocol::kVp8), MediaProtocol::kH264);
    EXPECT_EQ(builder->GetOutputMediaProtocols(),
              (std::unordered_set<MediaProtocol>{MediaProtocol::kI420, MediaProtocol::kNv12}));
    EXPECT_EQ(builder->GetMediaSsrc(), pipeline::PayloadIdentifier(7));
    EXPECT_EQ(builder->GetSource(), source);
    // Must stop the test when empty, because the next line dereferences the optional.
    ASSERT_TRUE(builder->GetTelemetryEventNotifier());
    EXPECT_EQ(*builder->GetTelemetryEventNotifier(), second);
    EXPECT_EQ(builder->GetDecodeMode(), RenderPipelineDecodeMode::kNoDefragmentizationNoDecode);
    EXPECT_EQ(builder->GetDispatcherQueueSizeOverride().value_or(microseconds(0)), microseconds(200000));
    EXPECT_FALSE(builder->IsLateOrEarlyPacketDroppingEnabled());
    EXPECT_FALSE(builder->IsOverlapOrGapHandlingEnabled());
    EXPECT_TRUE(builder->IsPreAndPostRollProcessingEnabled());
}

TEST_F(MediaRenderPipelineBuilderTest, WithoutDispatcherWarnsAndChangesNothing) {
    const auto builder = Builder();
    // Moves two settings off their defaults first, so that a reset caused by the call under test
    // would show.
    builder->WithInputMediaProtocol(MediaProtocol::kOpus).WithoutLateOrEarlyPacketDropping();
    const std::string text = "Single-threaded currently not implemented in the render pipeline";
    // Has to exist before the call below, since the assertion raised there is counted through it.
    tavrin::test::ExpectedDebugAssertions expected;

    EXPECT_EQ(&builder->WithoutDispatcher(), builder.get());

    EXPECT_EQ(expected.CountContaining(text), 1u);
    EXPECT_EQ(CountLines(log_, text), 1u);
    bool warned = false;
    for (const auto& line : log_.Lines()) {
        // Each matching line overwrites the flag, which is enough because exactly one match is
        // expected above. With no match it stays false.
        if (line.message.find(text) != std::string::npos) {
            warned = line.level == static_cast<int>(logging::LogLevel::Warn) &&
                     line.message.find("MediaRenderPipelineBuilder") != std::string::npos;
        }
    }
    EXPECT_TRUE(warned);
    EXPECT_EQ(builder->GetInputMediaProtocol().value_or(MediaProtocol::kVp8), MediaProtocol::kOpus);
    EXPECT_FALSE(builder->IsLateOrEarlyPacketDroppingEnabled());
    EXPECT_TRUE(builder->IsOverlapOrGapHandlingEnabled());
    EXPECT_FALSE(builder->IsPreAndPostRollProcessingEnabled());
}

TEST_F(MediaRenderPipelineBuilderTest, BuildWithoutParametersFailsAndLeavesTheSourceAlone) {
    const auto builder = Builder();
    const auto source = std::make_shared<CountingMediaSource>();
    builder->WithInputMediaProtocol(MediaProtocol::kVp8).WithSource(source);

    try {
        builder->BuildPayloadPipeline();
        // Reached only if nothing was thrown. An exception of another type is not caught here, and
        // GoogleTest reports it as a failure.
        FAIL() << "built without parameters";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot build render pipeline without parameter set"),
                  std::string::npos);
    }
    EXPECT_EQ(CountLines(log_, "Cannot build render pipeline without parameter set"), 1u);
    // Zero calls both ways show that the parameter check comes before the source is touched, so a
    // failed build leaves nothing to undo.
    EXPECT_EQ(source->attaches, 0);
    EXPECT_EQ(source->detaches, 0);
    // The settings survive the failure too; the fallback differs from the protocol that was set.
    EXPECT_EQ(builder->GetInputMediaProtocol().value_or(MediaProtocol::kOpus), MediaProtocol::kVp8);
}

TEST_F(MediaRenderPipelineBuilderTest, ReleaseDetachesTheSourceOncePerCallAndHoldsTheDeviceUntilThen) {
    const auto builder = Builder();
    const auto source = std::make_shared<CountingMediaSource>();
    auto device = std::make_shared<InertRenderDevice>();
    // Watches the device without owning it, so it cannot keep it alive.
    const std::weak_ptr<InertRenderDevice> watched = device;

    // Passes a copy, so the test still owns the device after this first release.
    builder->OnPipelineReleased(source, device);
    EXPECT_EQ(source->detaches, 1);
    // Gives up the test's own reference. The device being gone afterwards shows that the builder
    // kept none from either call. The count going from 1 to 2 shows that a repeated release
    // detaches again.
    builder->OnPipelineReleased(source, std::move(device));
    EXPECT_EQ(source->detaches, 2);
    EXPECT_EQ(source->attaches, 0);
    EXPECT_TRUE(watched.expired());
}

TEST_F(MediaRenderPipelineBuilderTest, DecodeModePrintsItsNameOrTheUnknownForm) {
    const struct {
        // A plain number, so that a value without a name can be cast to the mode: 7 has to print
        // the fallback form with the number in it.
        uint32_t value;
        const char* printed;
    } cases[] = {
        {0, "Normal"},
        {1, "NoDefragmentizationNoDecode"},
        {7, "[Unknown tavrin::media::RenderPipelineDecodeMode=7]"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        stream << static_cast<RenderPipelineDecodeMode>(c.value);
        EXPECT_EQ(stream.str(), c.printed) << c.value;
    }
}

TEST_F(MediaRenderPipelineBuilderTest, RollPredicatesLookOnlyAtTheirMarkerBits) {
    // The post-roll predicate depends on bit 4 alone, the other on bit 2 or bit 4; bit 1 must not
    // matter. For example 5 is 4 + 1 and satisfies both, while 3 is 2 + 1 and satisfies only the
    // second.
    const struct {
        uint8_t marker;
        bool postRoll;
        bool preOrPostRoll;
    } cases[] = {
        {0, false, false},  // none
        {1, false, false},  // last packet in segment
        {2, false, true},   // pre-roll
        {4, true, true},    // post-roll
        {5, true, true},    // post-roll ending a segment
        {3, false, true},   // pre-roll ending a segment
        {6, true, true},    // both
    };
    for (const auto& c : cases) {
        pipeline::PayloadBuilder builder;
        const auto payload = builder.WithMediaType(MediaType::kVideo)
                                 .WithMediaProtocol(MediaProtocol::kVp8)
                                 .WithExtendedMarker(static_cast<pipeline::ExtendedMediaMarker>(c.marker))
                                 .BuildPayload();
        // The cast makes a failure print the marker as a number; a uint8_t would be written as a
        // character.
        EXPECT_EQ(MediaRenderPipelineBuilder::IsPostRoll(payload), c.postRoll) << int(c.marker);
        EXPECT_EQ(MediaRenderPipelineBuilder::IsPreOrPostRoll(payload), c.preOrPostRoll) << int(c.marker);
    }
}

TEST_F(MediaRenderPipelineBuilderTest, FactoryGivesEachBuilderItsOwnPipelineFactoriesAndSharesTheRest) {
    // Runs all four combinations of media type and intensity option, each with its own factory and
    // two builders from it.
    for (const auto type : {MediaType::kAudio, MediaType::kVideo}) {
        for (const bool intensity : {false, true}) {
            const auto factory = Factory(type, intensity);
            const auto first = std::dynamic_pointer_cast<MediaRenderPipelineBuilder>(factory->Create(filters_));
            const auto second = std::dynamic_pointer_cast<MediaRenderPipelineBuilder>(factory->Create(filters_));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_NE(first, second);
            EXPECT_EQ(first->GetMediaType(), type);
            EXPECT_EQ(first->GetPipelineFiltersFactory(), filters_);
            // Shared part: both builders must hold the very buffer factory the fixture passed in.
            EXPECT_EQ(first->GetBufferFactory(), second->GetBufferFactory());
            EXPECT_EQ(first->GetBufferFactory(), bufferFactory_);
            EXPECT_EQ(first->GetLogger(), logger_);
            ASSERT_NE(first->GetPayloadPipelineFactory(), nullptr);
            // Separate part: each Create call must make new pipeline and render device factories,
            // so two builders never work through the same one.
            EXPECT_NE(first->GetPayloadPipelineFactory(), second->GetPayloadPipelineFactory());
            ASSERT_NE(first->GetRenderDeviceFactory(), nullptr);
            EXPECT_NE(first->GetRenderDeviceFactory(), second->GetRenderDeviceFactory());
            // Tests whether the optional is set. In the true case it holds a null pointer, so
            // testing the pointer instead would give false.
            EXPECT_EQ(static_cast<bool>(first->GetIntensityDetectionStrategyFactory()), intensity);
            // The pipeline keeps its builder alive through the builder's own shared pointer.
            EXPECT_EQ(first->shared_from_this(), first);
        }
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
