/*
 * Tests two filters that deal with key frames and the requests for them. The throttling filter
 * lets a key frame request through at most once per interval, and a passing key frame restarts
 * that interval. The gating filter holds back video until a key frame arrives and emits a request
 * for each frame it drops. Both fixtures run on a clock that moves only when a test advances it,
 * and what reaches the sink is gathered in a Collector.
 */
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/Video/DropPayloadsWhileWaitingForKeyFrameFilter.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "PipelineTest/TestPayloads.h"
#include "ThrottlingPayloadFilter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace pipeline {
namespace {

using namespace std::chrono_literals;
using tavrin::pipeline::test::Collector;
using tavrin::pipeline::test::MakeControl;
using tavrin::pipeline::test::MakePayload;

// The marker in the payload info is what tells a key frame from a delta frame here; the media type
// and protocol are the same for both. The identifier matters to the gating tests, where a request
// carries that of the dropped frame.
std::shared_ptr<Payload> MakeFrame(uint64_t sequenceNumber, bool keyFrame, uint64_t identifier = 7) {
    video::VideoPayloadInfo info;
    info.marker = keyFrame ? video::VideoMediaMarker::kKeyFrame : video::VideoMediaMarker::kNone;
    PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kH264)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadIdentifier(PayloadIdentifier(identifier))
        .WithPayloadInfo(PayloadInfo(info))
        .BuildPayload();
}

std::shared_ptr<Payload> KeyFrameRequest(uint64_t sequenceNumber) {
    return MakeControl(sequenceNumber, control::ControlPayloadType::kRequiresKeyFrame);
}

class KeyFrameRequestThrottlingTest : public ::testing::Test {
protected:
    // Has to stay above factory_, whose initializer uses it: members are initialized in the order
    // of their declaration.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    video::KeyFrameRequestThrottlingPayloadFilterFactory factory_{clock_};
    Collector collector_;
};

TEST_F(KeyFrameRequestThrottlingTest, RequestsPassOncePerIntervalAndKeyFramesRestartIt) {
    // (milliseconds since start, payload, passes)
    struct Step {
        int64_t atMs;
        std::shared_ptr<Payload> payload;
        bool passes;
    };
    // In OnePerInterval the request at 200 ms is dropped and does not restart the interval, so 600
    // passes. 1100 is exactly 500 ms later and passes too, so the interval's end is inclusive. In
    // KeyFrameRestartsTheInterval the key frame at 400 blocks the request at 700, 300 ms later,
    // but not the one at 950, 550 ms later.
    const struct {
        const char* name;
        std::chrono::microseconds interval;
        std::vector<Step> steps;
    } cases[] = {
        {"OnePerInterval",
         500ms,
         {{0, KeyFrameRequest(1), true},
          {200, KeyFrameRequest(2), false},
          {600, KeyFrameRequest(3), true},
          {1100, KeyFrameRequest(4), true}}},
        {"KeyFrameRestartsTheInterval",
         500ms,
         {{400, MakeFrame(1, true), true}, {700, KeyFrameRequest(2), false}, {950, KeyFrameRequest(3), true}}},
        {"OtherPayloadsPassAndChangeNothing",
         500ms,
         {{0, MakeFrame(1, false), true},
          {0, MakePayload(MediaType::kAudio, MediaProtocol::kOpus, 2), true},
          {0, MakeControl(3, control::ControlPayloadType::kPlay), true},
          {10, KeyFrameRequest(4), true}}},
        {"ZeroIntervalNeverDrops", 0us, {{0, KeyFrameRequest(1), true}, {0, KeyFrameRequest(2), true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = factory_.CreateKeyFrameRequestThrottlingPayloadFilter(c.interval);
        // The clock is shared by the cases and keeps running, so step times are counted from where
        // it stands when the case begins.
        const int64_t start = clock_->GetSteadyClockTimePoint().time_since_epoch().count();
        for (const auto& step : c.steps) {
            // Advances by the difference between the step's absolute time and now. Steps must
            // therefore be listed in time order; equal times give an advance of zero.
            clock_->Advance(std::chrono::microseconds(start + step.atMs * 1000 -
                                                      clock_->GetSteadyClockTimePoint().time_since_epoch().count()));
            // A fresh collector for each step, so its size is 1 or 0 for this payload alone.
            Collector collector;
            filter->ApplyFilter(step.payload, collector.Sink());
            EXPECT_EQ(collector.Received().size(), step.passes ? 1u : 0u) << "at " << step.atMs << " ms";
        }
        clock_->Advance(10s);
    }
}

TEST_F(KeyFrameRequestThrottlingTest, Prints) {
    auto filter = factory_.CreateKeyFrameRequestThrottlingPayloadFilter(1s);
    std::ostringstream printed;
    printed << *filter;
    // Before anything is sent the filter prints N/A. After the first request it prints the steady
    // clock time of that request, so the printed state shows what the throttling decision is based
    // on.
    EXPECT_EQ(printed.str(), "ThrottlingPayloadFilter[MinIntervalBeforeNewPayload=1000000us, LastSentPayload=N/A]");
    filter->ApplyFilter(KeyFrameRequest(1), collector_.Sink());
    printed.str("");
    printed << *filter;
    EXPECT_EQ(printed.str(), "ThrottlingPayloadFilter[MinIntervalBeforeNewPayload=1000000us, LastSentPayload=@" +
                                 std::to_string(clock_->GetSteadyClockTimePoint().time_since_epoch().count()) + "us]");
}

class KeyFrameGatingTest : public ::testing::Test {
protected:
    // The clock, the control factory and the filter are each used by the initializer of the next,
    // so their order must not change.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<const ControlPacketFactory> controlFactory_ = std::make_shared<ControlPacketFactory>(
        std::make_shared<memory::BufferFactory>(), std::make_shared<PayloadFactory>(), clock_);
    video::DropPayloadsWhileWaitingForKeyFrameFilter filter_{
        controlFactory_, std::make_shared<logging::Logger>("KeyFrameGatingTest", boost::none, false)};
    Collector collector_;

    // "video#N" for a passed frame, "request:ID" for an emitted RequiresKeyFrame.
    std::vector<std::string> Outputs() const {
        std::vector<std::string> out;
        for (const auto& payload : collector_.Received()) {
            // The media type is tested first, so the control info is read from control payloads
            // only; video and audio fall through to the label branch.
            if (payload->GetMediaType() == MediaType::kControl &&
                payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                    control::ControlPayloadType::kRequiresKeyFrame) {
                out.push_back("request:" + std::to_string(payload->GetPayloadIdentifier().GetValue()));
            } else {
                std::ostringstream label;
                label << payload->GetMediaType() << "#" << payload->GetSequenceNumber();
                out.push_back(label.str());
            }
        }
        return out;
    }
};

// The filter begins in the waiting state: each of the three delta frames is replaced by a request
// with its own identifier, without throttling. Audio passes in the meantime. Key frame 5 ends the
// waiting, after which the delta frame 6 passes too.
TEST_F(KeyFrameGatingTest, DropsDeltaFramesUntilAKeyFrameAndAsksForOne) {
    filter_.ApplyFilter(MakeFrame(1, false, 11), collector_.Sink());
    filter_.ApplyFilter(MakeFrame(2, false, 12), collector_.Sink());
    filter_.ApplyFilter(MakeFrame(3, false, 13), collector_.Sink());
    filter_.ApplyFilter(MakePayload(MediaType::kAudio, MediaProtocol::kOpus, 4), collector_.Sink());
    filter_.ApplyFilter(MakeFrame(5, true), collector_.Sink());
    filter_.ApplyFilter(MakeFrame(6, false), collector_.Sink());
    filter_.ApplyFilter(MakeFrame(7, true), collector_.Sink());
    EXPECT_EQ(Outputs(), (std::vector<std::string>{"request:11", "request:12", "request:13", "audio#4", "video#5",
                                                   "video#6", "video#7"}));
}

// A key frame request that passes through is itself forwarded, and it makes the filter wait again,
// so delta frame 3 is dropped although a key frame came before it.
TEST_F(KeyFrameGatingTest, RequiresKeyFrameControlPutsItBackIntoWaiting) {
    filter_.ApplyFilter(MakeFrame(1, true), collector_.Sink());
    filter_.ApplyFilter(KeyFrameRequest(2), collector_.Sink());
    filter_.ApplyFilter(MakeFrame(3, false, 33), collector_.Sink());
    filter_.ApplyFilter(MakeControl(4, control::ControlPayloadType::kPlay), collector_.Sink());
    // The four outputs are the key frame, the forwarded request with its default identifier, the
    // request made for frame 33, and the kPlay control. The last one passes without ending the
    // wait, as the printed state shows.
    EXPECT_EQ(Outputs().size(), 4u);
    EXPECT_EQ(Outputs()[0], "video#1");
    EXPECT_EQ(Outputs()[1], "request:" + std::to_string(PayloadIdentifier().GetValue()));
    EXPECT_EQ(Outputs()[2], "request:33");
    std::ostringstream printed;
    printed << filter_;
    EXPECT_EQ(printed.str(), "DropPayloadsWhileWaitingForKeyFrameFilter[WaitingForKeyFrame=1]");
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
