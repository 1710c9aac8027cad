/*
 * Drives DynamicMediaDecoderFilter with lambda decoders supplied through its factory callback, and
 * checks when a decoder is made, where payloads without a codec protocol go and what happens when
 * no decoder can be made. The fixture's factory counts creation attempts per protocol, and its
 * decoders write an entry to a shared record before forwarding to the sink. Run feeds payloads in
 * order and returns that record plus the number of sink calls, so routing and delivery are
 * compared in one vector. Creation counts build up over a whole test, while the record starts
 * afresh with each Run.
 */
#include "DynamicMediaDecoderFilter.h"
#include "FilterTestClock.h"

#include "CommonTest/CapturingLogSink.h"
#include "PipelineTest/TestPayloads.h"

#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using tavrin::pipeline::test::LambdaFilter;

// The last argument reappears as the SSRC in the warnings: 0x77 is 119, hence "SSRC [119]" in the
// expected texts.
std::shared_ptr<Payload> DynamicMediaDecoderFilterMake(MediaType type, MediaProtocol protocol,
                                                       uint64_t sequenceNumber) {
    return tavrin::pipeline::test::MakePayload(type, protocol, sequenceNumber, 0x77);
}

class DynamicMediaDecoderFilterTest : public testing::Test {
protected:
    // Decoders that tag what they pass on with their protocol; VP9 has none.
    std::shared_ptr<DynamicMediaDecoderFilter> MakeFilter() {
        // The callback and its decoders capture the fixture by raw pointer, so a filter made here
        // must not be used after the fixture is gone.
        return std::make_shared<DynamicMediaDecoderFilter>(
            logger_,
            [this](MediaProtocol protocol,
                   const pipeline::SharedPayloadSinkHandler&) -> std::optional<DynamicMediaDecoderFilter::Decoder> {
                // Counted before the VP9 exit, so a failed attempt shows up too; this is what lets
                // a test prove that a failure is not retried.
                ++created_[protocol];
                if (protocol == MediaProtocol::kVp9) {
                    return std::nullopt;
                }
                std::ostringstream name;
                name << protocol;
                const std::string tag = name.str();
                return std::make_shared<LambdaFilter>(tag, [this, tag](pipeline::SharedPayloadFlow payload,
                                                                       const pipeline::SharedPayloadSinkHandler& sink) {
                    std::ostringstream entry;
                    entry << tag << ":" << payload->GetMediaType() << "#" << payload->GetSequenceNumber();
                    // The vector has no lock, so these decoders suit single-threaded tests.
                    received_.push_back(entry.str());
                    sink(payload);
                });
            });
    }

    std::vector<std::string> Run(DynamicMediaDecoderFilter& filter,
                                 const std::vector<std::shared_ptr<Payload>>& input) {
        received_.clear();
        int reachedSink = 0;
        const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow) { ++reachedSink; });
        for (const auto& payload : input) {
            filter.ApplyFilter(payload, sink);
        }
        auto result = received_;
        // A payload that bypasses the decoders leaves no entry but still counts here: a lone "sink
        // x1" means it went straight through, and a lone "sink x0" that nothing was delivered.
        result.push_back("sink x" + std::to_string(reachedSink));
        return result;
    }

    // Replaces the logger's process-wide time source for the life of the fixture. Declared first,
    // so it is destroyed last, after the other members.
    test::FilterTestClock clock_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("DecoderTest", boost::none, false);
    std::map<MediaProtocol, int> created_;
    std::vector<std::string> received_;
};

// Media on the delivering thread while the application's thread renders control payloads (a mute) into
// the same pipeline: the decoder is made once and every payload passes.
TEST_F(DynamicMediaDecoderFilterTest, MediaAndControlFromTwoThreadsAtOnce) {
    constexpr int kPayloads = 2000;
    // Atomic because the sink runs on both threads.
    std::atomic<int> reachedSink{0};
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow) { ++reachedSink; });
    // A separate factory instead of MakeFilter, whose decoders append to the unlocked received_
    // vector. created_ has no lock either: the test relies on control payloads not causing a
    // creation, so that just the VP8 thread writes to the map, and it reads the map after the
    // join.
    const auto filter = std::make_shared<DynamicMediaDecoderFilter>(
        logger_,
        [this](MediaProtocol protocol,
               const pipeline::SharedPayloadSinkHandler&) -> std::optional<DynamicMediaDecoderFilter::Decoder> {
            ++created_[protocol];
            return std::make_shared<LambdaFilter>(
                "decoder", [](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& next) {
                    next(payload);
                });
        });
    std::thread application([&] {
        for (int index = 0; index < kPayloads; ++index) {
            filter->ApplyFilter(DynamicMediaDecoderFilterMake(MediaType::kControl, MediaProtocol::kTavrin, index),
                                sink);
        }
    });
    for (int index = 0; index < kPayloads; ++index) {
        filter->ApplyFilter(DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kVp8, index), sink);
    }
    // Joining first makes both results final and keeps the sink, the counter and the filter alive
    // while the other thread uses them by reference.
    application.join();
    EXPECT_EQ(created_[MediaProtocol::kVp8], 1);
    // 2 x 2000 = 4000. A control payload reaches the sink once whether it comes before the decoder
    // exists, going directly, or after, going through the single decoder; a second decoder would
    // multiply it.
    EXPECT_EQ(reachedSink.load(), 2 * kPayloads);
}

TEST_F(DynamicMediaDecoderFilterTest, OneDecoderPerProtocolMadeOnDemand) {
    auto filter = MakeFilter();
    tavrin::test::CapturingLogSink log;
    EXPECT_EQ(Run(*filter, {DynamicMediaDecoderFilterMake(MediaType::kControl, MediaProtocol::kTavrin, 1)}),
              (std::vector<std::string>{"sink x1"}))
        << "no decoder yet: straight to the sink";
    // Payload 2 creates the H264 decoder, so control payload 3 runs through that one; payload 4
    // creates VP8, and 5 goes back to the existing H264 decoder without touching VP8.
    EXPECT_EQ(Run(*filter, {DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kH264, 2),
                            DynamicMediaDecoderFilterMake(MediaType::kControl, MediaProtocol::kTavrin, 3),
                            DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kVp8, 4),
                            DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kH264, 5)}),
              (std::vector<std::string>{"H264:video#2", "H264:control#3", "VP8:video#4", "H264:video#5", "sink x4"}));
    EXPECT_EQ(created_, (std::map<MediaProtocol, int>{{MediaProtocol::kH264, 1}, {MediaProtocol::kVp8, 1}}));
    // The control payload passed while a single decoder existed, so the multiplication warning
    // must not have been logged yet.
    EXPECT_FALSE(log.Contains("processing filters"));

    // Now two decoders exist and the payload belongs to neither, so both get it and one input
    // reaches the sink twice. Sorting keeps the test independent of the order in which the
    // decoders are visited.
    auto fanOut = Run(*filter, {DynamicMediaDecoderFilterMake(MediaType::kRtcp, MediaProtocol::kTavrin, 6)});
    std::sort(fanOut.begin(), fanOut.end());
    EXPECT_EQ(fanOut, (std::vector<std::string>{"H264:RTCP#6", "VP8:RTCP#6", "sink x2"}));
    EXPECT_TRUE(
        log.Contains("[DynamicMediaDecoderFilter[]]: Contains [2] processing filters. The following payload "
                     "will potentially get multiplied: "));
}

TEST_F(DynamicMediaDecoderFilterTest, AProtocolWithoutADecoderIsDroppedWithAThrottledWarning) {
    auto filter = MakeFilter();
    tavrin::test::CapturingLogSink log;
    // Payload 1 logs the first warning and payload 2 is held back by the throttle. Payload 3 shows
    // that a failed entry still counts as an entry: the direct path to the sink, open while no
    // decoder was ever requested, is closed.
    EXPECT_EQ(Run(*filter, {DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kVp9, 1),
                            DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kVp9, 2),
                            DynamicMediaDecoderFilterMake(MediaType::kControl, MediaProtocol::kTavrin, 3)}),
              (std::vector<std::string>{"sink x0"}))
        << "with one failed entry, a control payload goes nowhere";
    // One second is still inside the throttle interval, so payload 4 stays silent. At two seconds
    // payload 5 logs again and reports the lines held back for 2 and 4, hence "dropped [2]" and
    // "[2s]".
    clock_.Advance(std::chrono::seconds(1));
    Run(*filter, {DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kVp9, 4)});
    clock_.Advance(std::chrono::seconds(1));
    Run(*filter, {DynamicMediaDecoderFilterMake(MediaType::kVideo, MediaProtocol::kVp9, 5)});
    EXPECT_EQ(created_, (std::map<MediaProtocol, int>{{MediaProtocol::kVp9, 1}})) << "a failed creation is final";

    std::vector<std::string> warnings;
    for (const auto& line : log.Lines()) {
        if (line.message.find("Processing filter is not available") != std::string::npos) {
            warnings.push_back(line.message);
        }
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Processing filter is not available for [VP9] with SSRC [119]",
                            "Processing filter is not available for [VP9] with SSRC [119] -- dropped [2] such "
                            "message(s) in the past [2s]"}));
    EXPECT_EQ(tavrin::pipeline::test::Printed(*filter), "DynamicMediaDecoderFilter[]");
}

}  // namespace
}  // namespace media
}  // namespace tavrin
