// Which sequence numbers the lost-packet logging filter judges, when, and what it logs; both
// payload forms pass everything on unchanged.
#include "Rtp/LostPacketLoggingFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using Filter = LostPacketLoggingFilter<const std::shared_ptr<Payload>&>;
using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// The type defaults to RTP; the control test passes kControl to get a payload that the filter must
// leave out of its tracking.
std::shared_ptr<Payload> Packet(uint64_t sequenceNumber, MediaType type = MediaType::kRtp) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(type).WithSequenceNumber(sequenceNumber);
    return builder.BuildPayloadWithMoving();
}

// Both ends are included and the numbers in missing are left out, so Sequence(1, 5, {3}) gives 1,
// 2, 4, 5. With first above last the result is empty; last must stay below the largest uint64_t,
// or the loop condition would hold forever.
std::vector<uint64_t> Sequence(uint64_t first, uint64_t last, const std::vector<uint64_t>& missing = {}) {
    std::vector<uint64_t> numbers;
    for (uint64_t n = first; n <= last; ++n) {
        if (std::find(missing.begin(), missing.end(), n) == missing.end()) {
            numbers.push_back(n);
        }
    }
    return numbers;
}

// Appends without sorting, so a number in second can arrive after larger ones in first; the
// late-packet cases depend on that order.
std::vector<uint64_t> Concatenated(std::vector<uint64_t> first, const std::vector<uint64_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The tests read the highest number and the head from this text, so a change to the wording of
// Print breaks them.
std::string Printed(const Filter& filter) {
    std::ostringstream stream;
    filter.Print(&stream);
    return stream.str();
}

// A number is judged once the highest seen is 1001 above it, which puts the head at the highest
// minus 1001. The first number of a stream becomes the head without being judged, so after 1 to
// 1003 just 2 has been counted.
TEST(LostPacketLoggingFilterTest, JudgesNumbersAThousandBehindTheHighest) {
    struct Case {
        const char* name;
        std::vector<uint64_t> sequence;
        uint64_t confirmed;
        uint64_t dropped;
        uint64_t highest;
        uint64_t head;
    };
    // Number 50 is judged when 1051 arrives: coming after 1030 it is confirmed, coming after 1100
    // it stays dropped. For 10 then 2010 the head moves to 1009, and 11 to 1009 make 999 losses. A
    // fresh start moves the head but keeps the counts, as the 199 confirmed from 5001 to 5199
    // show. In the last case 65001 to 65599 are 599 judged numbers, two of them missing, which
    // leaves 597.
    const std::vector<Case> cases = {
        {"nothing judged up to 1002", Sequence(1, 1002), 0, 0, 1002, 1},
        {"1003 judges 2", Sequence(1, 1003), 1, 0, 1003, 2},
        {"a loss judged once 1001 above it", Sequence(1, 2501, {1500}), 1498, 1, 2501, 1500},
        {"a late packet judged after it came counts",
         Concatenated(Sequence(1, 1030, {50}), Concatenated({50}, Sequence(1031, 1101))), 99, 0, 1101, 100},
        {"a packet later than its judging is lost", Concatenated(Sequence(1, 1100, {50}), {50, 1101}), 98, 1, 1101,
         100},
        {"a jump of exactly 2000 is recorded", {10, 2010}, 0, 999, 2010, 1009},
        {"a jump of 2001 starts afresh", {10, 2011, 2012}, 0, 0, 2012, 2011},
        {"a jump back of 2001 starts afresh", Concatenated(Sequence(5000, 6200), {2999, 3000}), 199, 0, 3000, 2999},
        {"a first number 0 starts again with the next", {0, 5, 6}, 0, 0, 6, 5},
        {"sequence numbers beyond 16 bits", Sequence(65000, 66600, {65535, 65536}), 597, 2, 66600, 65599},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::test::CapturingLogSink log;
        // Counts and head build up over a filter's lifetime, so each case needs its own.
        auto filter = std::make_shared<Filter>(network::TrafficDirection::kIncoming,
                                               std::make_shared<logging::Logger>("LostPacketTest", boost::none, false));
        size_t passed = 0;
        for (const uint64_t n : c.sequence) {
            const auto packet = Packet(n);
            filter->ApplyFilter(packet, Sink([&](const std::shared_ptr<Payload>& out) {
                                    // This compares pointers: the sink must get the same payload
                                    // object, not an equal copy.
                                    EXPECT_EQ(out, packet);
                                    ++passed;
                                }));
        }
        EXPECT_EQ(passed, c.sequence.size());
        EXPECT_EQ(filter->GetConfirmedCount(), c.confirmed);
        EXPECT_EQ(filter->GetDroppedCount(), c.dropped);
        EXPECT_EQ(Printed(*filter), "LostPacketLoggingFilter[highestSequenceNumber_=" + std::to_string(c.highest) +
                                        ", headOfContinousStreamSequenceNumber_=" + std::to_string(c.head) + "]");
    }
}

TEST(LostPacketLoggingFilterTest, LogsLossesThrottledAndSummariesEvery2000) {
    tavrin::test::CapturingLogSink log;
    Filter filter(network::TrafficDirection::kIncoming,
                  std::make_shared<logging::Logger>("LostPacketTest", boost::none, false));
    const Sink ignore = [](const std::shared_ptr<Payload>&) {};
    // 1500 is judged lost when 2501 arrives, 1600 at 2601 and 1700 at 2701. Running on to 3100
    // takes the judging past 2000, which happens at 3001.
    for (const uint64_t n : Sequence(1, 3100, {1500, 1600, 1700})) {
        filter.ApplyFilter(Packet(n), ignore);
    }
    EXPECT_TRUE(log.Contains("< [1500] Lost packet with [0] being in the cache while processing: "));
    // The next two come within 2 s of it: suppressed.
    EXPECT_FALSE(log.Contains("[1600] Lost packet"));
    EXPECT_FALSE(log.Contains("[1700] Lost packet"));
    // 2 to 2000 are 1999 judged numbers; less the three losses that leaves 1996.
    EXPECT_TRUE(log.Contains("< [2000] Processed packet, dropped count [3] and confirmed count [1996]: "));
    // 5200 is 2100 above 3100, beyond the 2000 that still counts as a gap, so the filter starts
    // afresh instead of recording losses.
    filter.ApplyFilter(Packet(5200), ignore);
    EXPECT_TRUE(log.Contains("< [5200] Resetting lookback after discontinuity [2100]:"));
}

TEST(LostPacketLoggingFilterTest, ControlPayloadsAndContainersPassUntouched) {
    LostPacketLoggingFilter<PayloadContainer&&> filter(
        network::TrafficDirection::kOutgoing, std::make_shared<logging::Logger>("LostPacketTest", boost::none, false));
    // Kept in a variable so that the pointer can be compared after the container has been moved
    // through the filter.
    const auto line = Packet(0);
    std::vector<PayloadContainer> out;
    const pipeline::MediaSinkHandler2<PayloadContainer&&> sink = [&](PayloadContainer&& c) {
        out.push_back(std::move(c));
    };
    filter.ApplyFilter(PayloadContainer(Packet(7, MediaType::kControl)), sink);
    filter.ApplyFilter(PayloadContainer(Packet(5000), line), sink);
    filter.ApplyFilter(PayloadContainer(Packet(5001)), sink);
    // A wrong count must end the test here, because out[1] is read next.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[1].assemblyLinePayload.has_value() && *out[1].assemblyLinePayload == line);
    std::ostringstream printed;
    filter.Print(&printed);
    // The control payload set nothing: 5000 was the first packet seen.
    EXPECT_EQ(printed.str(),
              "LostPacketLoggingFilter[highestSequenceNumber_=5001, headOfContinousStreamSequenceNumber_=5000]");
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
