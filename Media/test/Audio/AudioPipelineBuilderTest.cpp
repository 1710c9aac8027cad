// The audio pipeline builder: what it keeps, what it hands to the generic builder and in which
// order, and what reaches the codec stage it makes for each build.
#include "AudioChainTestServices.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "OpusTestStreams.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/System/TavrinException.h"
#include "Media/Audio/AudioPipelineBuilder.h"
#include "Media/IPayloadPipelineBuilderFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaProtocol;

class NothingToDispose final : public disposable::IDisposable {
public:
    // A clone is just another empty object, since there is no state or ownership to carry over.
    std::unique_ptr<IDisposable> Clone() const override { return std::make_unique<NothingToDispose>(); }
    void Dispose() override {}
};

// Records each call; its build asks the codec stage for the chain, as the generic builders do.
class RecordingPipelineBuilder final : public IPayloadPipelineBuilder {
public:
    // Keeps the codec stage it was created with, so a test can later ask which stage a given build
    // used and whether two builds shared one.
    explicit RecordingPipelineBuilder(const std::shared_ptr<IPipelineFiltersFactory>& filtersFactory)
        : filtersFactory(filtersFactory) {}

    // The setters that store their argument do so because BuildPayloadPipeline needs it or a test
    // compares it. The others record only their name, so a test can check that such a call was
    // made and where it came, but not what it carried.
    IPayloadPipelineBuilder& WithInputMediaProtocol(const MediaProtocol& protocol) override {
        input = protocol;
        return Record("WithInputMediaProtocol");
    }
    IPayloadPipelineBuilder& WithOutputMediaProtocols(const std::unordered_set<MediaProtocol>& protocols) override {
        outputs = protocols;
        return Record("WithOutputMediaProtocols");
    }
    IPayloadPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& value) override {
        ssrc = value;
        return Record("WithMediaSsrc");
    }
    IPayloadPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& value) override {
        sink = value;
        return Record("WithSink");
    }
    // The source itself is dropped, so a test sees this call even when the source is null.
    IPayloadPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>&) override { return Record("WithSource"); }
    IPayloadPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& value) override {
        parameters = value;
        return Record("WithParameters");
    }
    IPayloadPipelineBuilder& WithPipelineObserver(const std::shared_ptr<IPayloadPipelineObserver>&) override {
        return Record("WithPipelineObserver");
    }
    IPayloadPipelineBuilder& WithSynchronizationService(const std::shared_ptr<ISynchronizationService>&) override {
        return Record("WithSynchronizationService");
    }
    IPayloadPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>&) override {
        return Record("WithTelemetryEventNotifier");
    }
    IPayloadPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode&) override {
        return Record("WithDecodeMode");
    }
    // Recorded although no test expects it: the call lists are compared whole, so an unwanted
    // WithoutDispatcher would show up as an extra entry.
    IPayloadPipelineBuilder& WithoutDispatcher() override { return Record("WithoutDispatcher"); }
    IPayloadPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& value) override {
        // The value becomes part of the recorded name, so one comparison covers both place and
        // argument: 300000 microseconds gives "WithDispatcherQueueSizeOverride(300000)".
        std::ostringstream call;
        call << "WithDispatcherQueueSizeOverride(" << value.count() << ")";
        return Record(call.str());
    }
    IPayloadPipelineBuilder& WithoutLateOrEarlyPacketDropping() override {
        return Record("WithoutLateOrEarlyPacketDropping");
    }
    IPayloadPipelineBuilder& WithoutOverlapOrGapHandling() override { return Record("WithoutOverlapOrGapHandling"); }
    IPayloadPipelineBuilder& WithPreAndPostRollProcessing() override { return Record("WithPreAndPostRollProcessing"); }

    // The interface makes the build const, which is why calls and chain are mutable.
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override {
        // Recorded before the codec stage runs, so the call is on the list even if the next line
        // throws.
        calls.push_back("BuildPayloadPipeline");
        // Uses whatever the setters stored, so input, outputs and SSRC must have been handed over
        // before this point. A refusal by the codec stage leaves as an exception from here, and
        // chain then stays empty.
        chain = filtersFactory->CreateCodecFilters(input, outputs, ssrc);
        return std::make_unique<NothingToDispose>();
    }

    // Returning the builder lets each setter record and chain in one statement.
    IPayloadPipelineBuilder& Record(const std::string& call) {
        calls.push_back(call);
        return *this;
    }

    const std::shared_ptr<IPipelineFiltersFactory> filtersFactory;
    // Only a starting value, so that the member is never read uninitialised;
    // WithInputMediaProtocol replaces it.
    MediaProtocol input = MediaProtocol::kOpus;
    std::unordered_set<MediaProtocol> outputs;
    pipeline::PayloadIdentifier ssrc;
    std::shared_ptr<pipeline::ISharedPayloadFilter> sink;
    std::shared_ptr<PayloadPipelineParameters> parameters;
    mutable std::vector<std::string> calls;
    // The filters of this builder's one build, kept here because the disposable that the build
    // returns does not hold them.
    mutable IPipelineFiltersFactory::Filters chain;
};

// Hands out a fresh recorder per call and keeps a shared reference to it, so its record can still
// be read after the audio builder has let go of it. The list is in order of creation, which is
// what makes back() the latest build.
class RecordingPipelineBuilderFactory final : public IPayloadPipelineBuilderFactory {
public:
    std::shared_ptr<IPayloadPipelineBuilder> Create(
        const std::shared_ptr<IPipelineFiltersFactory>& filtersFactory) const override {
        builders.push_back(std::make_shared<RecordingPipelineBuilder>(filtersFactory));
        return builders.back();
    }

    // Mutable because Create is const in the interface.
    mutable std::vector<std::shared_ptr<RecordingPipelineBuilder>> builders;
};

class AudioPipelineBuilderTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the recorded chains and
    // services_ are both still alive when they meet here. A recorder whose build threw contributes
    // an empty chain.
    ~AudioPipelineBuilderTest() override {
        for (const auto& builder : generic_->builders) {
            services_.Keep(builder->chain);
        }
    }

    // Wires the builder under test to the recording factory and otherwise to the shared test
    // services. The casts only drop const from the pointed-to type; ownership stays shared with
    // services_.
    std::shared_ptr<AudioPipelineBuilder> Builder() const {
        return std::make_shared<AudioPipelineBuilder>(
            generic_, services_.bufferFactory,
            std::const_pointer_cast<pipeline::PayloadFactory>(services_.payloadFactory), services_.threads,
            services_.converters, services_.silence, std::make_shared<InvalidRtpTimeStampDetectorFactory>(),
            services_.timers, services_.clock,
            std::const_pointer_cast<event::EventHandlerFactory>(services_.streams.eventHandlerFactory),
            std::const_pointer_cast<pipeline::ControlPacketFactory>(services_.controlPackets),
            services_.observableFactory, services_.logger);
    }

    // The last build's generic builder.
    const RecordingPipelineBuilder& Generic() const { return *generic_->builders.back(); }

    // The chain exposes its filters through a common interface only, so the tests recognise a
    // filter and its settings by its printed text.
    static std::string Printed(const pipeline::ISharedPayloadFilter& filter) {
        std::ostringstream printed;
        filter.Print(&printed);
        return printed.str();
    }

    test::AudioChainTestServices services_;
    // Declared after services_ and therefore destroyed first, so the recorders release their
    // filters while the services are still there.
    const std::shared_ptr<RecordingPipelineBuilderFactory> generic_ =
        std::make_shared<RecordingPipelineBuilderFactory>();
};

// Sink, source, observer, synchronization service and SSRC are never set here, yet their calls are
// expected: these are handed on in any case. The optional switches, such as the decode mode, must
// be absent until someone asks for them.
TEST_F(AudioPipelineBuilderTest, ANewBuilderHandsOnOnlyTheProtocolsAndTheReferences) {
    const auto builder = Builder();
    builder->WithInputMediaProtocol(MediaProtocol::kOpus).WithOutputMediaProtocols({MediaProtocol::kPcm});
    builder->WithParameters(services_.parameters);
    builder->BuildPayloadPipeline();
    EXPECT_EQ(Generic().calls,
              (std::vector<std::string>{"WithInputMediaProtocol", "WithOutputMediaProtocols", "WithMediaSsrc",
                                        "WithParameters", "WithSink", "WithSource", "WithPipelineObserver",
                                        "WithSynchronizationService", "BuildPayloadPipeline"}));
    EXPECT_EQ(Generic().outputs, (std::unordered_set<MediaProtocol>{MediaProtocol::kPcm}));
    EXPECT_EQ(Generic().parameters, services_.parameters);
    // Five is the full Opus to PCM chain: the thread filter, three filters that prepare the
    // payloads, and the decoder. Without the dispatcher there would be fewer. The assertion also
    // guards the index below.
    ASSERT_EQ(Generic().chain.size(), 5u) << "the dispatcher is on";
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this name.
    EXPECT_EQ(Printed(*Generic().chain[0]).rfind("PCTFilter", 0), 0u);
}

// The options are set in exactly the reverse of the order expected below, so the expected list can
// come only from the builder's own fixed order and not from the order of the caller's calls.
TEST_F(AudioPipelineBuilderTest, SwitchesAndOptionsReachTheGenericBuilderInTheirOrder) {
    const auto builder = Builder();
    builder->WithDispatcherQueueSizeOverride(std::chrono::microseconds(300000))
        .WithDecodeMode(static_cast<RenderPipelineDecodeMode>(1))
        .WithPreAndPostRollProcessing()
        .WithoutOverlapOrGapHandling()
        .WithoutLateOrEarlyPacketDropping()
        .WithTelemetryEventNotifier(nullptr)
        .WithoutDispatcher()
        .WithMediaSsrc(pipeline::PayloadIdentifier(4321))
        .WithInputMediaProtocol(MediaProtocol::kPcm)
        .WithOutputMediaProtocols({MediaProtocol::kOpus});
    builder->BuildPayloadPipeline();
    // The null telemetry notifier still produces its call, because setting the option counts, not
    // the pointer's value. The input and output protocols come before the SSRC although the test
    // set the SSRC first.
    const std::vector<std::string> expected{"WithTelemetryEventNotifier",
                                            "WithoutLateOrEarlyPacketDropping",
                                            "WithoutOverlapOrGapHandling",
                                            "WithPreAndPostRollProcessing",
                                            "WithDecodeMode",
                                            "WithDispatcherQueueSizeOverride(300000)",
                                            "WithInputMediaProtocol",
                                            "WithOutputMediaProtocols",
                                            "WithMediaSsrc",
                                            "WithParameters",
                                            "WithSink",
                                            "WithSource",
                                            "WithPipelineObserver",
                                            "WithSynchronizationService",
                                            "BuildPayloadPipeline"};
    EXPECT_EQ(Generic().calls, expected) << "never WithoutDispatcher";
    EXPECT_EQ(Generic().ssrc.GetValue(), 4321u);
    // Without the dispatcher the chain has no thread; overlap and gap handling stay in it.
    std::vector<std::string> names;
    for (const auto& filter : Generic().chain) {
        const auto printed = Printed(*filter);
        // Cuts the settings off, so "Convert[protocol=PCM;...]" becomes "Convert". A text without
        // a bracket is kept whole, because find then returns npos.
        names.push_back(printed.substr(0, printed.find('[')));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"OverlapHandlingFilter", "GapHandlingFilter", "Convert",
                                               "AudioSampleSizeFilter", "OpusAudioEncoder"}));
}

TEST_F(AudioPipelineBuilderTest, AudioSettingsReachTheCodecStageAndEachBuildMakesANewOne) {
    const auto builder = Builder();
    builder->WithAudioFecRedundancyPercentage(100)
        .WithDesiredBitRateInBitsPerSecond(system::BitsPerSecond(24000))
        .WithAudioSampleRate(pipeline::audio::Audio::Hertz(16000))
        .WithAudioChannels(pipeline::audio::AudioChannels::kStereo);
    builder->WithInputMediaProtocol(MediaProtocol::kPcmu).WithOutputMediaProtocols({MediaProtocol::kOpus});
    // The same builder is built twice without touching its settings, so they must survive the
    // first build.
    builder->BuildPayloadPipeline();
    builder->BuildPayloadPipeline();
    ASSERT_EQ(generic_->builders.size(), 2u);
    // Both stages are still owned by their recorders, so the second cannot have reused the first
    // one's address and the pointer comparison is meaningful.
    EXPECT_NE(generic_->builders[0]->filtersFactory, generic_->builders[1]->filtersFactory);
    const auto& chain = Generic().chain;
    // Calling back() on an empty vector is undefined, so the test must stop here if there is no
    // chain.
    ASSERT_FALSE(chain.empty());
    // The redundancy percentage arrives at the encoder as its packet loss percentage, unchanged.
    // 100 is the highest value that is accepted.
    EXPECT_NE(Printed(*chain.back()).find("bitRate=24000, packetLossPercent=100"), std::string::npos)
        << Printed(*chain.back());
    // The u-law chain frames 20 ms at the configured rate.
    const auto reframe = chain[chain.size() - 2];
    // 320 samples are 20 ms at the configured 16000 Hz but 40 ms at the payload's own 8000 Hz. One
    // frame of 320 therefore proves that the configured rate decides; the payload's rate would
    // have given two frames of 160.
    const std::vector<int16_t> zeros(320, 0);
    std::vector<uint64_t> frames;
    reframe->ApplyFilter(
        test::AudioPayload(MediaProtocol::kPcm, test::Bytes(*services_.bufferFactory, zeros.data(), zeros.size() * 2),
                           pipeline::audio::AudioChannels::kMono, 8000, 320, 0),
        [&frames](const std::shared_ptr<pipeline::Payload>& frame) {
            frames.push_back(frame->GetPayloadInfo().GetAudioInfo().samples);
        });
    EXPECT_EQ(frames, (std::vector<uint64_t>{320}));
}

TEST_F(AudioPipelineBuilderTest, RefusesBadOutputSetsFecAboveAHundredAndBuildsWithoutProtocols) {
    const auto builder = Builder();
    // This builder takes exactly one output protocol: two are refused and so is an empty set. The
    // codec stage itself is more lenient and picks one from several.
    EXPECT_THROW(builder->WithOutputMediaProtocols({MediaProtocol::kPcm, MediaProtocol::kPcmu}),
                 system::TavrinException);
    EXPECT_THROW(builder->WithOutputMediaProtocols({}), system::TavrinException);
    EXPECT_THROW(builder->BuildPayloadPipeline(), system::TavrinException) << "no protocols yet";
    {
        // A percentage out of range is reported as a debug assertion rather than thrown. The scope
        // ends the capture before the later builds run.
        tavrin::test::ExpectedDebugAssertions expected;
        builder->WithAudioFecRedundancyPercentage(101);
        EXPECT_EQ(expected.CountContaining("FEC redundancy percentage [101] must be between 0 and 100"), 1u);
    }
    // The same builder is used again, which shows that the refused calls above did not leave it
    // unusable.
    builder->WithInputMediaProtocol(MediaProtocol::kPcm).WithOutputMediaProtocols({MediaProtocol::kOpus});
    builder->BuildPayloadPipeline();
    // 5 is what the encoder prints when no percentage was ever set, so the rejected 101 was
    // neither stored nor clamped to 100.
    EXPECT_NE(Printed(*Generic().chain.back()).find("packetLossPercent=5"), std::string::npos)
        << "no percentage was kept: " << Printed(*Generic().chain.back());

    // Only the input changes; the output is still Opus from the earlier call. The exception is
    // raised by the codec stage inside the recording build and must pass through the audio builder
    // to the caller.
    builder->WithInputMediaProtocol(MediaProtocol::kPcma);
    EXPECT_THROW(builder->BuildPayloadPipeline(), system::TavrinException) << "the codec stage's refusal";
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
