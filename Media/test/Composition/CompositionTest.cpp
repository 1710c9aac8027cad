/*
 * Drives video compositions through their interface: streams with a known SSRC are attached,
 * patterned frames are published on them, and the pictures on the composition stream are compared
 * with the same patterns scaled into their expected cells. A shared fixture builds the origins and
 * compositions and gathers the output in one list. Watching has to follow the first attachment,
 * because a new composition has no stream yet. Output reaches the list while an input frame is
 * being published, so the tests check it at once without waiting. The remaining tests cover option
 * updates, refused inputs and layouts, and lookup and deletion by identifier.
 */
#include "CompositionFrames.h"

#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/TavrinException.h"
#include "Media/CompositionManager.h"
#include "Media/Video/CompositionFactory.h"
#include "Media/Video/CompositionStrategyFactory.h"
#include "MediaTest/TranscoderTestServices.h"
#include "Protocol/Sdp/ISdpObjectFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <gtest/gtest.h>

#include <regex>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::MakeFrame;
using test::MakePattern;
using test::PictureOf;
using test::RegionPsnr;
using test::Scaled;

// The SDP services a context gives its compositions, over the stream tests' SDP objects.
class CompositionSdpObjects final : public protocol::sdp::ISdpObjectFactory {
public:
    // The interface hands out a pointer to a mutable builder factory, hence the const cast. The
    // adjuster is built here from the shared utilities and attribute value factory.
    explicit CompositionSdpObjects(const protocol::sdp::test::SdpTestObjects& objects)
        : builders_(std::const_pointer_cast<protocol::sdp::SdpBuilderFactory>(objects.sdpBuilderFactory)),
          adjuster_(std::make_shared<protocol::sdp::SdpAdjuster>(objects.utilities, objects.attributeValueFactory)) {}

    // The getters return references to members, so they stay valid only as long as this object
    // does, and each call yields the same generator or service. Compositions built over one
    // instance therefore draw their CNAMEs and SSRCs from the same generators.
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetCnameGenerator() const override {
        return cnames_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const override { return ssrcs_; }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const override { return builders_; }
    const std::shared_ptr<protocol::sdp::SdpAdjuster>& GetSdpAdjuster() const override { return adjuster_; }

private:
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> cnames_ =
        std::make_shared<random::AlphaNumericRandomStringGenerator>();
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcs_ = std::make_shared<protocol::sdp::SsrcGenerator>();
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory> builders_;
    const std::shared_ptr<protocol::sdp::SdpAdjuster> adjuster_;
};

class CompositionTest : public testing::Test {
protected:
    // Builds an origin with one VP8 video section. An SSRC of 0 stands for "none": the a=ssrc line
    // is then left out altogether, which gives the refusal test its input.
    std::shared_ptr<webrtc::IStreamOrigin> VideoOrigin(uint32_t ssrc) const {
        return services_.streams.streamFactory->CreateStreamOrigin(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                                   "m=video 9 UDP/TLS/RTP/SAVPF 100\nc=IN IP4 0.0.0.0\na=rtpmap:100 VP8/90000\n" +
                                   (ssrc == 0 ? "" : "a=ssrc:" + std::to_string(ssrc) + " cname:input\n")));
    }

    // The identifier is fixed at 7, which is enough because each test that calls this creates a
    // single composition. Numbering by the manager has a test of its own.
    std::shared_ptr<IComposition> Create(const IComposition::Options& options) const {
        return factory_->CreateComposition(CompositionIdentifier(7), options);
    }

    // Collects the video frames published on the composition stream.
    std::unique_ptr<disposable::IDisposable> Watch(const std::shared_ptr<IComposition>& composition) {
        // The stream is dereferenced without a check, so something must have been attached before.
        // The subscription is kept in a member so that it outlives this call; the caller keeps the
        // returned registration while it wants frames.
        output_ = services_.streams.streamFactory->CreateStreamSubscription(*composition->TryGetCompositionStream());
        return output_->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<pipeline::Payload>& payload) {
                // Other media is ignored, so the size of the list counts video frames alone.
                if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
                    published_.push_back(payload);
                }
                return true;
            },
            "composition test");
    }

    // Stamps the frame with the given SSRC whichever origin later publishes it, which lets a test
    // send an SSRC that its origin never announced.
    std::shared_ptr<pipeline::Payload> Frame(const test::I420Picture& picture, uint64_t ssrc) {
        // One clock serves all sources and moves before use: the first frame is at 33333, the next
        // at 66666, even when they belong to different streams. The step equals the frame length,
        // so consecutive frames adjoin without gap or overlap.
        timeStamp_ += 33333;
        return MakeFrame(services_.bufferFactory, picture, ssrc, 33333, timeStamp_);
    }

    // Must stay the first member: the SDP objects and the factory below are initialized from it,
    // and members are initialized in order of declaration.
    media::test::TranscoderTestServices services_;
    const std::shared_ptr<CompositionSdpObjects> sdp_ =
        std::make_shared<CompositionSdpObjects>(services_.streams.sdpSupport.objects);
    const std::shared_ptr<CompositionFactory> factory_ = std::make_shared<CompositionFactory>(
        std::make_shared<CompositionStrategyFactory>(services_.payloadFactory, services_.bufferFactory),
        services_.processedStreams, services_.payloadPipelineFactory, services_.payloadFactory,
        services_.eventHandlerFactory, services_.timeProvider, services_.controlPackets, sdp_, services_.bufferFactory,
        services_.logger);
    std::shared_ptr<webrtc::IStreamSubscription> output_;
    std::vector<std::shared_ptr<pipeline::Payload>> published_;
    int64_t timeStamp_ = 0;
};

TEST_F(CompositionTest, TwoStreamsAreComposedIntoTheGridAndPublishedOnTheCompositionStream) {
    const auto composition = Create(IComposition::Options{});
    // A fresh composition has no stream; the first attachment creates it.
    EXPECT_FALSE(composition->TryGetCompositionStream());
    const auto a = VideoOrigin(1111);
    const auto b = VideoOrigin(2222);
    composition->AttachStreamToCompositionStream(a, 0, boost::none);
    composition->AttachStreamToCompositionStream(b, 1, boost::none);
    ASSERT_TRUE(composition->TryGetCompositionStream());
    const auto stream = *composition->TryGetCompositionStream();

    // The first input's description with the composition's SSRC and a CNAME of its own.
    const auto ssrc = webrtc::StreamHelper::GetSsrc(stream);
    EXPECT_NE(ssrc, 1111u);
    // regex_match has to cover the whole string, so exactly 16 alphanumeric characters pass. The
    // input's own CNAME, "input", has five and would fail.
    EXPECT_TRUE(std::regex_match(webrtc::StreamHelper::GetCname(stream), std::regex("[0-9A-Za-z]{16}")))
        << webrtc::StreamHelper::GetCname(stream);
    EXPECT_EQ(webrtc::StreamHelper::GetMediaProtocols(stream).front(), pipeline::MediaProtocol::kVp8);
    EXPECT_EQ(composition->GetInputStreamsInfo().size(), 2u);

    const auto watching = Watch(composition);
    const auto pictureA = MakePattern(640, 480, 1);
    const auto pictureB = MakePattern(320, 240, 2);
    a->PublishRtpMessage(Frame(pictureA, 1111));
    b->PublishRtpMessage(Frame(pictureB, 2222));
    // Not an input's SSRC: stopped at the identifier gate.
    b->PublishRtpMessage(Frame(MakePattern(64, 48, 3), 3333));
    a->PublishRtpMessage(Frame(pictureA, 1111));

    // Four frames were sent, one was stopped at the gate, and the three accepted ones give two
    // outputs: not every input frame triggers a composition.
    ASSERT_EQ(published_.size(), 2u);
    EXPECT_EQ(published_[0]->GetPayloadIdentifier().GetValue(), ssrc);
    EXPECT_EQ(published_[0]->GetSequenceNumber(), 0u);
    EXPECT_EQ(published_[1]->GetSequenceNumber(), 1u);
    // By the second output both sources have delivered a picture, so both cells can be checked.
    const auto composed = PictureOf(published_[1]);
    // The grid is 2 x 2 with cells of 240 x 180, hence 480 x 360. The two inputs fill the upper
    // row at x = 0 and x = 240, in the order of their indexes.
    ASSERT_EQ(composed.width, 480u);
    ASSERT_EQ(composed.height, 360u);
    // So high a threshold leaves practically no room for differences: the cell has to hold the
    // picture scaled just as the helper scales it.
    EXPECT_GE(RegionPsnr(composed, Scaled(pictureA, 240, 180), 0, 0), 99.0);
    EXPECT_GE(RegionPsnr(composed, Scaled(pictureB, 240, 180), 240, 0), 99.0);
}

TEST_F(CompositionTest, AStreamAttachedTwiceEntersUnderANewSsrcAndIsRemovedEarliestFirst) {
    IComposition::Options options;
    options.layoutType = CompositionLayoutType::Grid;
    // The background has the size of the input picture, so each of the 2 x 2 cells measures 160 x
    // 120.
    options.backgroundDimensions = pipeline::video::Dimensions{320, 240};
    const auto composition = Create(options);
    const auto a = VideoOrigin(1111);
    composition->AttachStreamToCompositionStream(a, 0, boost::none);
    composition->AttachStreamToCompositionStream(a, 1, boost::none);
    // Bound by reference and read again after the removal, when it has to show one entry less.
    const auto& inputs = composition->GetInputStreamsInfo();
    ASSERT_EQ(inputs.count(a->GetStreamId()), 2u);
    // Both attachments share the stream id as key and are told apart by position: the earlier one,
    // with index 0, comes first and keeps its SSRC, the later one carries a replacement.
    const auto range = inputs.equal_range(a->GetStreamId());
    EXPECT_FALSE(range.first->second.replacementSsrc);
    EXPECT_EQ(range.first->second.orderingIndex, 0u);
    ASSERT_TRUE(std::next(range.first)->second.replacementSsrc);
    // Copied by value, because the entries change with the removal below while the number is still
    // needed to tell which attachment survived.
    const auto replacement = *std::next(range.first)->second.replacementSsrc;
    EXPECT_NE(replacement.GetValue(), 1111u);

    const auto watching = Watch(composition);
    const auto picture = MakePattern(320, 240, 4);
    a->PublishRtpMessage(Frame(picture, 1111));
    a->PublishRtpMessage(Frame(picture, 1111));
    // Both attachments are sources: two cells of the 2 x 2 grid hold the same picture.
    ASSERT_FALSE(published_.empty());
    const auto composed = PictureOf(published_.back());
    EXPECT_GE(RegionPsnr(composed, Scaled(picture, 160, 120), 0, 0), 99.0);
    EXPECT_GE(RegionPsnr(composed, Scaled(picture, 160, 120), 160, 0), 99.0);

    // Removal goes by stream id, which fits both attachments, so one call takes away one entry
    // only, the earliest. The survivor is recognized by its replacement SSRC.
    EXPECT_TRUE(composition->TryRemoveStreamFromComposition(a->GetStreamId()));
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs.begin()->second.replacementSsrc, replacement);
    // Emptied so that the following checks see only what is published after the removal.
    published_.clear();
    a->PublishRtpMessage(Frame(picture, 1111));
    EXPECT_TRUE(published_.empty()) << "the removed attachment still drives until another source takes over";
    // Shorter frames take over at once; only the second attachment remains, so its frame passes on alone.
    a->PublishRtpMessage(MakeFrame(services_.bufferFactory, picture, 1111, 20000, timeStamp_ + 20000));
    ASSERT_EQ(published_.size(), 1u);
    EXPECT_EQ(PictureOf(published_.back()).width, 320u);
    EXPECT_EQ(PictureOf(published_.back()).height, 240u);

    EXPECT_TRUE(composition->TryRemoveStreamFromComposition(a->GetStreamId()));
    EXPECT_FALSE(composition->TryRemoveStreamFromComposition(a->GetStreamId()));
    EXPECT_TRUE(composition->TryGetCompositionStream()) << "the composition stream outlives its inputs";
}

TEST_F(CompositionTest, UpdatesReplaceTheOptionsObjectAndUnknownStreamsChangeNothing) {
    const auto composition = Create(IComposition::Options{});
    const auto a = VideoOrigin(1111);
    const auto unknown = VideoOrigin(5555);
    composition->AttachStreamToCompositionStream(a, 3, boost::none);
    // Holding the old options object makes the later comparisons meaningful: they compare
    // pointers, so equality means the very same object and not merely equal values.
    const auto before = composition->GetOptions();

    const FrameInsertionInfo insertion{FramePosition::kDefaultPosition,
                                       FrameWidth{FrameWidthType::Relative, 0.5f, boost::none}};
    // Both updates report false for a stream that was never attached, and the options pointer
    // stays the same.
    EXPECT_FALSE(composition->TryUpdateFrameInsertionInfo(unknown->GetStreamId(), insertion));
    EXPECT_FALSE(composition->TryUpdateStreamOrderingIndex(unknown->GetStreamId(), 1));
    EXPECT_EQ(composition->GetOptions(), before);

    EXPECT_TRUE(composition->TryUpdateFrameInsertionInfo(a->GetStreamId(), insertion));
    const auto after = composition->GetOptions();
    ASSERT_NE(after, before);
    EXPECT_FALSE(before->customFramePositions) << "the options held before are left as they were";
    ASSERT_TRUE(after->customFramePositions);
    // The custom position is filed under the input's SSRC, 1111, and not under the stream id that
    // the update was called with.
    EXPECT_EQ(after->customFramePositions->count(pipeline::PayloadIdentifier(1111)), 1u);
    EXPECT_TRUE(composition->GetInputStreamsInfo().begin()->second.frameInsertionInfo);

    EXPECT_TRUE(composition->TryUpdateStreamOrderingIndex(a->GetStreamId(), 9));
    EXPECT_EQ(composition->GetInputStreamsInfo().begin()->second.orderingIndex, 9u);

    // Options whose layout is unknown are refused and the composition keeps its own.
    auto refused = std::make_shared<IComposition::Options>();
    refused->layoutType = static_cast<CompositionLayoutType>(5);
    EXPECT_THROW(composition->UpdateOptions(refused), system::TavrinException);
    // Still the pointer taken before the ordering index changed, so neither that update nor the
    // refused options replaced the object.
    EXPECT_EQ(composition->GetOptions(), after);
}

TEST_F(CompositionTest, InputsWithoutAnSsrcAreRefusedWithoutAnEntry) {
    const auto composition = Create(IComposition::Options{});
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; the failure
    // after the call reports the case where nothing was thrown.
    try {
        composition->AttachStreamToCompositionStream(VideoOrigin(0), 0, boost::none);
        ADD_FAILURE() << "attached a stream without SSRC";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Unable to obtain SSRC from SDP"), std::string::npos)
            << exception.what();
    }
    // The refused attachment leaves no input behind, yet the composition stream, absent on a new
    // composition, exists afterwards.
    EXPECT_TRUE(composition->GetInputStreamsInfo().empty());
    EXPECT_TRUE(composition->TryGetCompositionStream());
}

TEST_F(CompositionTest, TheManagerFilesCompositionsFromOneAndRefusesUnknownLayouts) {
    CompositionManager manager(factory_);
    IComposition::Options unknown;
    unknown.layoutType = static_cast<CompositionLayoutType>(3);
    try {
        manager.CreateComposition(unknown);
        ADD_FAILURE() << "built a composition without a layout";
    } catch (const system::TavrinException& exception) {
        // The message shows an unnamed layout by its number and gives the identifier the
        // composition would have had, which shows that counting starts at 1.
        EXPECT_NE(std::string(exception.what())
                      .find("Unsupported composition layout type [[Unknown "
                            "tavrin::media::video::CompositionLayoutType=3]] for composition [1]"),
                  std::string::npos)
            << exception.what();
    }
    for (const auto layout : {CompositionLayoutType::Grid, CompositionLayoutType::PictureInPicture,
                              CompositionLayoutType::ReturnFirstFrame}) {
        IComposition::Options options;
        options.layoutType = layout;
        const auto identifier = manager.CreateComposition(options);
        std::shared_ptr<IComposition> composition;
        ASSERT_TRUE(manager.TryGetComposition(identifier, &composition));
        EXPECT_EQ(composition->GetId().GetValue(), identifier.GetValue());
        EXPECT_EQ(composition->GetOptions()->layoutType, layout);
    }
    std::shared_ptr<IComposition> second;
    // Three compositions were created after the refused one. Number 2 is among them whether or not
    // the refusal used up number 1.
    EXPECT_TRUE(manager.TryGetComposition(CompositionIdentifier(2), &second));
    EXPECT_TRUE(manager.TryDeleteComposition(CompositionIdentifier(2)));
    // A deleted identifier can no longer be looked up.
    EXPECT_FALSE(manager.TryGetComposition(CompositionIdentifier(2), &second));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
