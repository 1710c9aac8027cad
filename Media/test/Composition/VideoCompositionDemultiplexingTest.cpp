/*
 * Checks which filter a demultiplexer's builder hands out for a source, and who has to own the
 * factory behind that builder. Both tests create their own service set and turn it into a factory
 * through one helper. Payloads pushed through the audio filter end in a collector, whose labels
 * show what survived. The services are declared first, so they outlive the factory and builder
 * that rest on them.
 */
#include "MediaTest/TranscoderTestServices.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "PipelineTest/TestPayloads.h"
#include "Video/VideoCompositionDemultiplexerProcessingFilterFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace media {
namespace video {
namespace {

std::shared_ptr<VideoCompositionDemultiplexerProcessingFilterFactory> MakeDemultiplexing(
    const media::test::TranscoderTestServices& services) {
    // VP8 is the sole protocol in the set. The null arguments and the empty weak pointer leave
    // those collaborators out, which the paths exercised here get by without.
    return std::make_shared<VideoCompositionDemultiplexerProcessingFilterFactory>(
        services.codecs, services.payloadPipelineFactory, services.bufferFactory, services.payloadFactory,
        services.controlPackets, services.timeProvider, nullptr, services.threads, nullptr,
        std::weak_ptr<webrtc::IStreamSubscription>(),
        std::unordered_set<pipeline::MediaProtocol>{pipeline::MediaProtocol::kVp8}, services.logger,
        std::chrono::microseconds(500000), std::chrono::microseconds(100000), std::vector<std::string>{"test"});
}

TEST(VideoCompositionDemultiplexingTest, AudioSourcesAreDroppedWhileTheirControlPayloadsPass) {
    media::test::TranscoderTestServices services;
    // The factory's shared pointer is a temporary that ends with this statement, so the builder
    // has to keep alive whatever Create still needs.
    const auto builder = MakeDemultiplexing(services)->CreateBuilder();
    const auto audio =
        builder->Create(pipeline::PayloadIdentifier(5), pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus);
    ASSERT_NE(audio, nullptr);
    pipeline::test::Collector collector;
    audio->ApplyFilter(pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 1, 5),
                       collector.Sink());
    audio->ApplyFilter(pipeline::test::MakeControl(2, pipeline::control::ControlPayloadType::kEndOfStream),
                       collector.Sink());
    EXPECT_EQ(collector.Labels(), (std::vector<std::string>{"control#2"}));

    // A video source gets the decoding chain, a pipeline of its own.
    const auto video =
        builder->Create(pipeline::PayloadIdentifier(6), pipeline::MediaType::kVideo, pipeline::MediaProtocol::kVp8);
    ASSERT_NE(video, nullptr);
    EXPECT_NE(video, audio);
}

TEST(VideoCompositionDemultiplexingTest, BuildersNeedAFactoryOwnedBySharedPointers) {
    media::test::TranscoderTestServices services;
    const auto owned = MakeDemultiplexing(services);
    // A copy that no shared pointer owns cannot hand itself to a builder.
    const VideoCompositionDemultiplexerProcessingFilterFactory unowned(*owned);
    // Copying an object does not copy the ownership record behind shared_from_this, so the copy
    // stays unowned although the original has an owner.
    EXPECT_THROW(unowned.CreateBuilder(), std::bad_weak_ptr);
    EXPECT_NE(owned->CreateBuilder(), nullptr);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
