// The audio processing filter: one pipeline per audio stream, built by the audio pipeline builder on
// the stream's first payload and fed through the source it was given; other media pass straight on.
#include "CommonTest/ThreadingTestServices.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Media/Audio/AudioProcessingFilter.h"
#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/IMediaSource.h"
#include "Media/RenderDeviceSink.h"
#include "Media/RenderDeviceState.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace {

using pipeline::MediaType;
using pipeline::Payload;

// Holds the built pipeline's input device.
class BuiltPipeline final : public disposable::IDisposable {
public:
    // The strong reference keeps the input device alive for as long as the filter under test holds
    // the built pipeline.
    explicit BuiltPipeline(std::shared_ptr<IRenderDevice> input) : input_(std::move(input)) {}
    // A clone shares the same device instead of making a new one, so the device lives until both
    // have let go.
    std::unique_ptr<IDisposable> Clone() const override { return std::make_unique<BuiltPipeline>(input_); }
    // Drops only this object's reference; a clone keeps its own. Calling it again does nothing.
    void Dispose() override { input_.reset(); }

private:
    std::shared_ptr<IRenderDevice> input_;
};

// Builds a "pipeline" that stamps each payload with the build's number in its RTP time stamp, and
// attaches its input to the source unless told not to.
class NumberingPipelineBuilder final : public IAudioPipelineBuilder {
public:
    // When attaches is false, the build still succeeds but nothing connects the source to the new
    // input, so payloads sent into the source do not arrive.
    NumberingPipelineBuilder(std::shared_ptr<const event::EventHandlerFactory> events, bool attaches)
        : events_(std::move(events)), attaches_(attaches) {}

    IPayloadPipelineBuilder& WithInputMediaProtocol(const pipeline::MediaProtocol&) override { return *this; }
    IPayloadPipelineBuilder& WithOutputMediaProtocols(const std::unordered_set<pipeline::MediaProtocol>&) override {
        return *this;
    }
    IPayloadPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier&) override { return *this; }
    // Sink and source are stored for the next build. One builder serves all streams, so these
    // members hold whatever was set last.
    IPayloadPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override {
        sink_ = sink;
        return *this;
    }
    IPayloadPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) override {
        source_ = source;
        return *this;
    }
    IPayloadPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>&) override {
        return *this;
    }
    IPayloadPipelineBuilder& WithPipelineObserver(const std::shared_ptr<IPayloadPipelineObserver>&) override {
        return *this;
    }
    IPayloadPipelineBuilder& WithSynchronizationService(const std::shared_ptr<ISynchronizationService>&) override {
        return *this;
    }
    IPayloadPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>&) override {
        return *this;
    }
    IPayloadPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode&) override { return *this; }
    IPayloadPipelineBuilder& WithoutDispatcher() override { return *this; }
    IPayloadPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds&) override {
        return *this;
    }
    IPayloadPipelineBuilder& WithoutLateOrEarlyPacketDropping() override { return *this; }
    IPayloadPipelineBuilder& WithoutOverlapOrGapHandling() override { return *this; }
    IPayloadPipelineBuilder& WithPreAndPostRollProcessing() override { return *this; }
    IAudioPipelineBuilder& WithDesiredBitRateInBitsPerSecond(const system::BitsPerSecond&) override { return *this; }
    // Recorded as the enumerator's number, so kStereo gives "channels=2". The list is never
    // cleared and grows with each stream that is configured.
    IAudioPipelineBuilder& WithAudioChannels(const pipeline::audio::AudioChannels& channels) override {
        settings.push_back("channels=" + std::to_string(static_cast<int>(channels)));
        return *this;
    }
    IAudioPipelineBuilder& WithAudioSampleRate(const pipeline::audio::Audio::SampleRate& rate) override {
        settings.push_back("rate=" + std::to_string(rate.value()));
        return *this;
    }
    IAudioPipelineBuilder& WithAudioFecRedundancyPercentage(const uint64_t&) override { return *this; }

    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override {
        // Counting starts at 1, so the first pipeline stamps 1 and the second stamps 2. The copy
        // in number stays fixed for this pipeline while builds moves on.
        const uint64_t number = ++builds;
        // The lambda needs its own copy of the sink. Reading sink_ from inside it would go through
        // the builder, and a later stream's sink would then replace the one that this pipeline was
        // built with.
        const auto sink = sink_;
        auto input = std::make_shared<RenderDeviceSink>(
            std::make_shared<RenderDeviceState>(events_),
            pipeline::SharedPayloadSinkHandler([sink, number](const std::shared_ptr<Payload>& payload) {
                // Builds a new payload from the received one with the time stamp replaced. The
                // sink is itself a filter and so requires a continuation, which is empty because
                // nothing follows it here.
                sink->ApplyFilter(pipeline::PayloadBuilder(payload).WithRtpTimeStamp(number).BuildPayload(),
                                  pipeline::SharedPayloadSinkHandler([](const std::shared_ptr<Payload>&) {}));
            }));
        if (attaches_) {
            // Needs WithSource to have been called before the build, as source_ is null until
            // then.
            source_->Attach(input);
        }
        return std::make_unique<BuiltPipeline>(input);
    }

    mutable uint64_t builds = 0;
    std::vector<std::string> settings;

private:
    const std::shared_ptr<const event::EventHandlerFactory> events_;
    const bool attaches_;
    std::shared_ptr<pipeline::ISharedPayloadFilter> sink_;
    std::shared_ptr<IMediaSource> source_;
};

class AudioProcessingFilterTest : public ::testing::Test {
protected:
    // The identifier tells the streams apart. The type can be overridden, so the same helper also
    // makes payloads that are not audio.
    std::shared_ptr<Payload> Audio(uint64_t identifier, MediaType type = MediaType::kAudio) const {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(type)
            .WithMediaProtocol(pipeline::MediaProtocol::kPcm)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(identifier))
            .BuildPayload();
    }

    // What reached the sink for this payload. A stream's pipeline keeps the sink of its first
    // payload, so the sink outlives every call.
    std::vector<std::string> Send(AudioProcessingFilter& filter, const std::shared_ptr<Payload>& payload) {
        // Cleared for each call, so the result holds only what this payload produced. Each entry
        // is identifier@time stamp: "2@1" would mean that stream 2 went through the first
        // pipeline.
        out_.clear();
        filter.ApplyFilter(payload, [this](const std::shared_ptr<Payload>& emitted) {
            out_.push_back(std::to_string(emitted->GetPayloadIdentifier().GetValue()) + "@" +
                           std::to_string(emitted->GetRtpTimeStamp()));
        });
        return out_;
    }

    // Stereo and 48000 Hz are the values that the tests later expect in the builder's settings and
    // in the printed text.
    std::shared_ptr<AudioProcessingFilter> Filter(const std::shared_ptr<NumberingPipelineBuilder>& builder) const {
        return std::make_shared<AudioProcessingFilter>(
            std::const_pointer_cast<event::EventHandlerFactory>(threading_.eventHandlerFactory), builder,
            pipeline::audio::AudioChannels::kStereo, 48000,
            std::make_shared<logging::Logger>("Processing", boost::none, false));
    }

    tavrin::test::ThreadingTestServices threading_;
    std::vector<std::string> out_;
};

TEST_F(AudioProcessingFilterTest, EachStreamGetsOnePipelineOfItsOwn) {
    const auto builder = std::make_shared<NumberingPipelineBuilder>(threading_.eventHandlerFactory, true);
    const auto filter = Filter(builder);
    EXPECT_EQ(Send(*filter, Audio(1)), std::vector<std::string>{"1@1"});
    EXPECT_EQ(Send(*filter, Audio(1)), std::vector<std::string>{"1@1"}) << "the same pipeline again";
    // The stamp 2 shows that a second build took place. Had stream 2 been sent through the
    // existing pipeline, the result would be "2@1".
    EXPECT_EQ(Send(*filter, Audio(2)), std::vector<std::string>{"2@2"}) << "a pipeline of its own";
    // Going back to stream 1 after stream 2 was set up checks that the first pipeline was kept and
    // not replaced.
    EXPECT_EQ(Send(*filter, Audio(1)), std::vector<std::string>{"1@1"});
    EXPECT_EQ(builder->builds, 2u);
    // One pair per build, channels before rate. Four payloads leave only two pairs, so the builder
    // is not configured again for a stream that already has its pipeline.
    EXPECT_EQ(builder->settings, (std::vector<std::string>{"channels=2", "rate=48000", "channels=2", "rate=48000"}));
    std::ostringstream printed;
    filter->Print(&printed);
    EXPECT_EQ(printed.str(), "AudioProcessingFilter[Channels=kStereo, SampleRate=48000Hz]");
}

TEST_F(AudioProcessingFilterTest, OtherMediaPassStraightOnAndUnattachedPipelinesSwallowAudio) {
    const auto builder = std::make_shared<NumberingPipelineBuilder>(threading_.eventHandlerFactory, false);
    const auto filter = Filter(builder);
    // The same identifier as the audio sent below, so the media type alone must account for the
    // different treatment.
    const auto video = Audio(3, MediaType::kVideo);
    // Compared with the payload's own time stamp, since no pipeline may have restamped it.
    EXPECT_EQ(Send(*filter, video), std::vector<std::string>{"3@" + std::to_string(video->GetRtpTimeStamp())});
    // Checked before any audio is sent, so a build caused by the video could not be hidden by a
    // later one.
    EXPECT_EQ(builder->builds, 0u);
    // The pipeline is built but not attached to its source, so the payload ends there. It must not
    // fall back to the direct path that other media take.
    EXPECT_TRUE(Send(*filter, Audio(3)).empty());
    EXPECT_TRUE(Send(*filter, Audio(3)).empty());
    // The first payload produced nothing, yet the second did not trigger another build: a stream
    // counts as set up once its pipeline exists, whether or not output arrives.
    EXPECT_EQ(builder->builds, 1u);
}

}  // namespace
}  // namespace audio
}  // namespace media
}  // namespace tavrin
