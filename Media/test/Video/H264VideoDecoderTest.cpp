/*
 * Feeds payloads to a decoder filter whose platform part is replaced by a fake strategy, and
 * checks what reaches the sink. Payloads go in through ApplyFilter, the strategy gets the H.264
 * ones the filter accepts, and its frames come back through an output callback that numbers them
 * before they arrive in out_. The fake keeps these callbacks, so a test can call one after
 * ApplyFilter has returned, from a second thread or after the decoder is gone. The tests compare
 * the order, identity and sequence numbers in out_ with the counters and payloads recorded by the
 * fake.
 */
#include "Media/Video/EncoderType.h"
#include "Media/Video/H264EncodingStrategyOptions.h"
#include "Media/Video/H264VideoDecoder.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using RequestType = pipeline::control::ControlPayloadType;

// Answers each H.264 payload with one decoded frame (or with what `answer` says), and keeps the
// callbacks so that a test can deliver output later, as a platform decoder on its own thread does.
class FakeDecodingStrategy final : public IH264VideoDecodingStrategy {
public:
    void Initialize() override { ++initialized; }
    void Deinitialize() override { ++deinitialized; }
    // The callback is stored before it is used, so callbacks.back() belongs to the latest payload
    // whether or not an answer was given. With answerNow false nothing is output here, and the
    // test decides when and how often the stored callback runs.
    void DecodeFrame(const std::shared_ptr<Payload>& payload, const OutputCallback& callback) override {
        decoded.push_back(payload);
        callbacks.push_back(callback);
        if (answerNow) {
            callback(Frame());
        }
    }
    // Hands over heldFrames frames before it returns, which is what lets a test check that they
    // come out ahead of the payload that caused the flush. heldFrames is not reset, so a second
    // flush would deliver the same number again.
    void Flush(const OutputCallback& callback) override {
        ++flushes;
        for (int held = 0; held < heldFrames; ++held) {
            callback(Frame());
        }
    }
    void SetErrorCallback(const boost::optional<ErrorCallback>&) override {}

    // The sequence number 999 is a marker that the decoder has to replace: the tests expect 0, 1,
    // 2 and so on, so a frame forwarded without renumbering would show up.
    static std::shared_ptr<Payload> Frame() {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(MediaProtocol::kI420)
            .WithSequenceNumber(999)
            .BuildPayload();
    }

    int initialized = 0;
    int deinitialized = 0;
    int flushes = 0;
    int heldFrames = 0;
    bool answerNow = true;
    std::vector<std::shared_ptr<Payload>> decoded;
    std::vector<OutputCallback> callbacks;
};

class H264VideoDecoderTest : public testing::Test {
protected:
    // The key-frame marker in the payload info is what tells a key frame from another one here. No
    // media data is set, so the tests don't depend on the decoder reading a bitstream.
    std::shared_ptr<Payload> H264(bool keyFrame, uint64_t identifier) {
        pipeline::video::VideoPayloadInfo info;
        info.marker =
            keyFrame ? pipeline::video::VideoMediaMarker::kKeyFrame : pipeline::video::VideoMediaMarker::kNone;
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(MediaProtocol::kH264)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(identifier))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // The lock is needed because the threading test below delivers frames from two threads into
    // the same vector. The handler captures the fixture, so it must not be called once the fixture
    // is gone.
    pipeline::SharedPayloadSinkHandler Sink() {
        return pipeline::SharedPayloadSinkHandler([this](pipeline::SharedPayloadFlow payload) {
            std::lock_guard<std::mutex> lock(mutex_);
            out_.push_back(payload);
        });
    }

    // The media type is tested first, so the control info is read only from a control payload and
    // a decoded frame simply yields false.
    static bool IsRequest(const std::shared_ptr<Payload>& payload) {
        return payload->GetMediaType() == MediaType::kControl &&
               payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() == RequestType::kRequiresKeyFrame;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<FakeDecodingStrategy> strategy_ = std::make_shared<FakeDecodingStrategy>();
    // Built from the members above it, so it must stay declared after them. Its construction
    // already initializes the strategy: the first test sees a count of 1 before any payload is
    // sent.
    const std::shared_ptr<H264VideoDecoder> decoder_ = std::make_shared<H264VideoDecoder>(
        bufferFactory_, payloadFactory_, std::make_shared<tavrin::test::SettableTimeProvider>(),
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_,
                                                         std::make_shared<tavrin::test::SettableTimeProvider>()),
        strategy_, std::make_shared<logging::Logger>("Test", boost::none, false));
    std::mutex mutex_;
    std::vector<std::shared_ptr<Payload>> out_;
};

TEST_F(H264VideoDecoderTest, DropsUntilAKeyFrameAndWaitsAgainWhenTheStrategyAsks) {
    EXPECT_EQ(strategy_->initialized, 1);
    // Each of these is dropped before it reaches the strategy, and each leads to a key-frame
    // request of its own.
    for (uint64_t id : {11, 12, 13}) {
        decoder_->ApplyFilter(H264(false, id), Sink());
    }
    decoder_->ApplyFilter(H264(true, 14), Sink());
    decoder_->ApplyFilter(H264(false, 15), Sink());
    ASSERT_EQ(out_.size(), 5u);
    // A request carries the identifier of the payload that was dropped for it, so index 0 goes
    // with 11, index 1 with 12 and index 2 with 13.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(IsRequest(out_[i]));
        EXPECT_EQ(out_[i]->GetPayloadIdentifier().GetValue(), 11 + i);
    }
    EXPECT_EQ(out_[3]->GetMediaProtocol(), MediaProtocol::kI420);
    // The three requests in front took no number from the decoder's count, so the first decoded
    // frame still gets 0.
    EXPECT_EQ(out_[3]->GetSequenceNumber(), 0u);
    EXPECT_EQ(out_[4]->GetSequenceNumber(), 1u);
    // Only 14 and 15 reached the strategy.
    EXPECT_EQ(strategy_->decoded.size(), 2u);

    // The strategy asks for a key frame: its request is forwarded and numbered, then waiting starts again.
    const pipeline::ControlPacketFactory requests(bufferFactory_, payloadFactory_,
                                                  std::make_shared<tavrin::test::SettableTimeProvider>());
    // This is the callback handed over with payload 15, called after its ApplyFilter has returned.
    // It has already delivered one frame, so a callback must stay usable for more than one output.
    strategy_->callbacks.back()(requests.CreatePacket(
        pipeline::control::ControlPayloadInfo(RequestType::kRequiresKeyFrame), pipeline::PayloadIdentifier()));
    ASSERT_EQ(out_.size(), 6u);
    EXPECT_TRUE(IsRequest(out_[5]));
    // Unlike the requests the decoder makes for dropped payloads, output of the strategy shares
    // the count of the frames: 0 and 1 were frames, so this one is 2.
    EXPECT_EQ(out_[5]->GetSequenceNumber(), 2u);
    // Without a new key frame payload 16 is dropped like the first three, which adds one request
    // and leaves the strategy at two decoded payloads.
    decoder_->ApplyFilter(H264(false, 16), Sink());
    ASSERT_EQ(out_.size(), 7u);
    EXPECT_TRUE(IsRequest(out_[6]));
    EXPECT_EQ(strategy_->decoded.size(), 2u);
}

// An end of stream first drains the pictures the strategy holds back, numbered on, then passes itself;
// other control payloads drain nothing.
TEST_F(H264VideoDecoderTest, EndOfStreamDrainsTheHeldPicturesBeforeItPasses) {
    const pipeline::ControlPacketFactory controls(bufferFactory_, payloadFactory_,
                                                  std::make_shared<tavrin::test::SettableTimeProvider>());
    decoder_->ApplyFilter(H264(true, 1), Sink());
    // Set after the key frame, which was answered at once and is out_[0]. The two frames can then
    // only come out of a flush.
    strategy_->heldFrames = 2;
    const auto pause = controls.CreatePacket(pipeline::control::ControlPayloadInfo(RequestType::kPause),
                                             pipeline::PayloadIdentifier());
    decoder_->ApplyFilter(pause, Sink());
    EXPECT_EQ(strategy_->flushes, 0);
    const auto end = controls.CreatePacket(pipeline::control::ControlPayloadInfo(RequestType::kEndOfStream),
                                           pipeline::PayloadIdentifier());
    decoder_->ApplyFilter(end, Sink());
    EXPECT_EQ(strategy_->flushes, 1);
    // In order: the key frame's picture, the pause, two held pictures and the end of stream.
    ASSERT_EQ(out_.size(), 5u);
    EXPECT_EQ(out_[1], pause);
    for (size_t i : {2u, 3u}) {
        EXPECT_EQ(out_[i]->GetMediaProtocol(), MediaProtocol::kI420);
    }
    // The pause at index 1 uses up no number, so the pictures at 0, 2 and 3 are numbered 0, 1 and
    // 2.
    EXPECT_EQ(out_[0]->GetSequenceNumber(), 0u);
    EXPECT_EQ(out_[2]->GetSequenceNumber(), 1u);
    EXPECT_EQ(out_[3]->GetSequenceNumber(), 2u);
    EXPECT_EQ(out_[4], end);
}

TEST_F(H264VideoDecoderTest, OtherMediaPassesUnchangedAndLateOutputAfterDestructionIsDropped) {
    pipeline::PayloadBuilder builder;
    const auto vp8 = builder.WithMediaType(MediaType::kVideo)
                         .WithMediaProtocol(MediaProtocol::kVp8)
                         .WithSequenceNumber(41)
                         .BuildPayload();
    decoder_->ApplyFilter(vp8, Sink());
    ASSERT_EQ(out_.size(), 1u);
    // The same object comes out, so its sequence number 41 is not replaced by the decoder's own
    // count.
    EXPECT_EQ(out_[0], vp8);

    // From here the strategy keeps silent, so whatever is added to out_ comes from a direct call
    // of the stored callback.
    strategy_->answerNow = false;
    decoder_->ApplyFilter(H264(true, 1), Sink());
    auto callback = strategy_->callbacks.back();
    {
        const tavrin::test::ExpectedDebugAssertions expected;
        callback(nullptr);  // a broken strategy: reported, nothing is forwarded
        EXPECT_EQ(expected.CountContaining("should never return a null pointer"), 1u);
    }
    EXPECT_EQ(out_.size(), 1u);
    // Expiry shows that neither the callback kept by the fake nor the copy in this test owns the
    // decoder. If one did, the decoder would live on with its strategy and Deinitialize would not
    // run at this point.
    std::weak_ptr<H264VideoDecoder> weak = decoder_;
    const_cast<std::shared_ptr<H264VideoDecoder>&>(decoder_).reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(strategy_->deinitialized, 1);
    callback(FakeDecodingStrategy::Frame());
    EXPECT_EQ(out_.size(), 1u);
}

// A platform decoder delivers frames on its own thread while the pipeline thread goes on feeding.
TEST_F(H264VideoDecoderTest, OutputFromAnotherThreadIsNumberedWithoutGapsOrRepeats) {
    strategy_->answerNow = false;
    decoder_->ApplyFilter(H264(true, 1), Sink());
    const auto callback = strategy_->callbacks.back();
    std::thread other([&] {
        for (int i = 0; i < 500; ++i) {
            callback(FakeDecodingStrategy::Frame());
        }
    });
    // Both threads call copies of one callback, so they compete for the same counter. A number
    // read and raised in two separate steps could be given out twice.
    for (int i = 0; i < 500; ++i) {
        callback(FakeDecodingStrategy::Frame());
    }
    other.join();
    // Read without the mutex, which is fine only because the second thread has been joined.
    ASSERT_EQ(out_.size(), 1000u);
    std::vector<bool> seen(1000, false);
    for (const auto& payload : out_) {
        // The bound is asserted first because the number is then used as an index. A thousand
        // payloads with different numbers below 1000 must use 0 to 999 once each; the order in
        // which they arrived is not checked.
        ASSERT_LT(payload->GetSequenceNumber(), 1000u);
        EXPECT_FALSE(seen[payload->GetSequenceNumber()]);
        seen[payload->GetSequenceNumber()] = true;
    }
}

TEST(H264CodecStrategyTypesTest, PrintNamesAndFallbacks) {
    std::ostringstream types;
    // The cast value 7 has no enumerator, so it shows the fallback text, which holds the type name
    // and the number.
    types << EncoderType::none << " " << EncoderType::HardwareH264 << " " << EncoderType::x264 << " "
          << EncoderType::OpenH264 << " " << static_cast<EncoderType>(7);
    EXPECT_EQ(types.str(), "none HardwareH264 x264 OpenH264 [Unknown tavrin::media::video::EncoderType=7]");
    std::ostringstream options;
    H264EncodingStrategyOptions().Print(&options);
    EXPECT_EQ(options.str(),
              "H264EncodingStrategyOptions[dimensions=Dimensions[width=0, height=0], aspectRatio=Dimensions[width=0, "
              "height=0], dimensionsWithAspectRatio=Dimensions[width=0, height=0]]");
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
