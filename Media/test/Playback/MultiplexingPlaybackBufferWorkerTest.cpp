/*
 * Merges an audio and a video stream through a worker that releases payloads in order of media
 * time, and checks the order in which they reach the sink. A payload normally waits until the
 * other known stream has one as well, and an overdue call releases what has been held too long.
 * The fixture turns short scripts into payloads, clock steps and flushes, and records the name of
 * each step whose payload comes out. Ordering uses the media time in the payload, while holding
 * uses the test clock.
 */
#include "MultiplexingPlaybackBufferWorker.h"

#include "../Filters/FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"

#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using std::chrono::microseconds;

class MultiplexingPlaybackBufferWorkerTest : public testing::Test {
protected:
    // The set names the streams to wait for from the start; an empty set means streams become
    // known as they appear. Clearing out_ together with the new worker keeps cases independent.
    void Make(std::unordered_set<pipeline::PayloadIdentifier> ssrcs, bool removable = false) {
        worker_ = std::make_shared<MultiplexingPlaybackBufferWorker>(
            clock_.TimeProvider(), std::make_shared<logging::Logger>("MuxTest", boost::none, false), removable,
            std::vector<std::string>{"Archive"}, ssrcs);
        worker_->SetHoldDuration(microseconds(400000));
        out_.clear();
    }

    // A script of steps: "A100" a payload of stream 1 (audio) at media time 100 ms, "V150" one of stream 2
    // (video), "+500" the clock moves 500 ms and the consumer makes its overdue call, "F" FlushPackets.
    void Run(const std::vector<std::string>& script) {
        for (const std::string& step : script) {
            // Moves the clock first and then calls, as a consumer would on waking up. The call
            // also happens when nothing is due, so a script can show that too early a call sends
            // nothing.
            if (step[0] == '+') {
                clock_.Advance(microseconds(std::stoll(step.substr(1)) * 1000));
                worker_->SendOverduePayloads();
                continue;
            }
            pipeline::PayloadBuilder builder;
            if (step == "F") {
                builder.WithMediaType(MediaType::kControl)
                    .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
                    .WithPayloadInfo(pipeline::PayloadInfo(
                        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kFlushPackets)));
            } else {
                const bool audio = step[0] == 'A';
                builder.WithMediaType(audio ? MediaType::kAudio : MediaType::kVideo)
                    .WithMediaProtocol(audio ? pipeline::MediaProtocol::kOpus : pipeline::MediaProtocol::kVp8)
                    .WithPayloadIdentifier(pipeline::PayloadIdentifier(audio ? 1 : 2))
                    .WithTimeStamp(microseconds(std::stoll(step.substr(1)) * 1000));
            }
            const std::string name = step;
            // The sink keeps its own copy of the name, because a held payload may be released in a
            // later step or a later Run, when the script is gone.
            worker_->ProcessIncomingPayload(
                builder.BuildPayload(),
                [this, name](const std::shared_ptr<pipeline::Payload>&) { out_ += (out_.empty() ? "" : " ") + name; });
        }
    }

    test::FilterTestClock clock_;
    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<MultiplexingPlaybackBufferWorker> worker_;
    std::string out_;
};

TEST_F(MultiplexingPlaybackBufferWorkerTest, MergesInMediaTimeOrder) {
    const pipeline::PayloadIdentifier a(1);
    const pipeline::PayloadIdentifier v(2);
    struct Case {
        const char* name;
        std::unordered_set<pipeline::PayloadIdentifier> ssrcs;
        bool removable;
        std::vector<std::string> script;
        const char* out;
    };
    // In the first case A100 waits, V150 completes the pair and A100 goes; then V150 waits until
    // A200 arrives, and A200 stays held. In the silent case nothing is sent at 399 ms, but at 401
    // ms both payloads are past the 400 ms hold. With a removable stream, the overdue call at 401
    // ms also ends the wait for video, so A500 and A520 go at once. After the flush, A120 is older
    // than the last sent A130 and is dropped, while A140 waits for video.
    const std::vector<Case> cases = {
        {"each waits for the other stream", {a, v}, false, {"A100", "V150", "A200"}, "A100 V150"},
        {"one silent stream: only overdue sends", {a, v}, false, {"A100", "A120", "+399", "+2", "+30"}, "A100 A120"},
        // V110 comes after A120 went and is dropped; from then on releases wait for both streams.
        {"first stream alone goes at once", {}, false, {"A100", "A120", "V110", "A130", "V140"}, "A100 A120 A130"},
        {"two payloads of one time: the first goes", {a, v}, false, {"V100", "V100", "A100"}, "V100"},
        {"older than the last sent is dropped, equal is not", {}, false, {"A100", "A90", "A100"}, "A100 A100"},
        {"a silent removable stream drops out", {a, v}, true, {"A100", "+401", "A500", "A520"}, "A100 A500 A520"},
        {"flush sends everything before itself", {a, v}, false, {"A100", "A130", "F", "A120", "A140"}, "A100 A130 F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_.Advance(microseconds(10000000));
        Make(c.ssrcs, c.removable);
        Run(c.script);
        EXPECT_EQ(out_, c.out);
    }
}

TEST_F(MultiplexingPlaybackBufferWorkerTest, APayloadWhoseSinkThrowsIsNotSentAgain) {
    // The video stream stays silent: the audio payloads wait until they are overdue.
    Make({pipeline::PayloadIdentifier(1), pipeline::PayloadIdentifier(2)});
    std::vector<int64_t> sent;
    const auto payload = [](int64_t milliseconds) {
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(MediaType::kAudio)
            .WithMediaProtocol(pipeline::MediaProtocol::kOpus)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(1))
            .WithTimeStamp(microseconds(milliseconds * 1000));
        return builder.BuildPayload();
    };
    // Records before it throws, so 120 counts as having reached the sink. The size equals 2 only
    // on the second call, so the sink throws once.
    const auto sink = [&sent](const std::shared_ptr<pipeline::Payload>& p) {
        sent.push_back(p->GetTimeStamp().count() / 1000);
        if (sent.size() == 2) {
            throw std::runtime_error("sink refused");
        }
    };
    worker_->ProcessIncomingPayload(payload(100), sink);
    worker_->ProcessIncomingPayload(payload(120), sink);
    worker_->ProcessIncomingPayload(payload(140), sink);
    // All three are overdue at once; the sink throws on the second.
    clock_.Advance(microseconds(450000));
    // The exception passes through the worker to the caller, and 120 must be out of the buffer by
    // then. The next call carries on with 140, and the third would expose anything left behind.
    EXPECT_THROW(worker_->SendOverduePayloads(), std::runtime_error);
    worker_->SendOverduePayloads();
    worker_->SendOverduePayloads();
    EXPECT_EQ(sent, (std::vector<int64_t>{100, 120, 140})) << "each payload reaches the sink once";
}

TEST_F(MultiplexingPlaybackBufferWorkerTest, OverdueTimeAndPrintout) {
    Make({pipeline::PayloadIdentifier(1), pipeline::PayloadIdentifier(2)});
    // With nothing held there is no deadline, which is an empty result and not zero.
    EXPECT_FALSE(worker_->GetTimeUntilNextOverduePayload());
    worker_->SendOverduePayloads();  // before any media: nothing
    Run({"A100"});
    // The fallback differs from the expected number here and in the next check, so an empty result
    // fails instead of passing by accident.
    EXPECT_EQ(worker_->GetTimeUntilNextOverduePayload().value_or(microseconds(0)).count(), 400000);
    clock_.Advance(microseconds(400000));
    EXPECT_EQ(worker_->GetTimeUntilNextOverduePayload().value_or(microseconds(1)).count(), 0);
    // Video now has a payload too, so A100 is released and becomes the last sent time, and V300
    // stays held.
    Run({"V300"});
    // Both streams were named when the worker was made, so neither is inserted as new.
    EXPECT_TRUE(log_.Contains(" inserting new SSRC [") == false);
    // Media time 50 ms lies before the 100 ms already sent, so the payload is dropped.
    Run({"A50"});
    EXPECT_TRUE(log_.Contains(" dropping payload ["));
    std::ostringstream text;
    worker_->Print(&text);
    EXPECT_NE(text.str().find("holdDuration=400000us, baseOffset="), std::string::npos) << text.str();
    // The one payload counted is V300, as A100 was sent and A50 dropped.
    EXPECT_NE(text.str().find(", lastSentTimeStamp=@100000us, payloadMap.size=1, areSsrcsRemovable=0]"),
              std::string::npos)
        << text.str();
}

}  // namespace
}  // namespace media
}  // namespace tavrin
