/*
 * Checks how the converter merges two descriptions of network conditioning: a record that may
 * already hold settings, and the options of a command line. Each test fills an Options value,
 * hands it to Complete together with a record, and compares fields of the returned record with
 * literal numbers. The first test starts from an empty record to check the mapping, the second
 * from a partly filled one to check which side wins, and the third uses counts too large for a
 * millisecond duration. The tests share no state, so their order does not matter.
 */
#include "Peer/NetworkConditioningOptionsConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace tavrin {
namespace peer {
namespace {

using std::chrono::milliseconds;
using Options = NetworkConditioningCommandLineOptions::Options;
using Record = network::InstrumentedSocketOptions;

// Compares one optional burst with three plain millisecond counts. The field text goes into each
// assertion because a failure is reported at a line of this helper, which is the same for all six
// bursts checked through it.
void ExpectBurst(const std::optional<Record::BurstLatency>& burst, int64_t delay, int64_t interval, int64_t duration,
                 const char* field) {
    // On an empty burst this returns before the dereferences below. It leaves just the helper, so
    // the calling test goes on to its next burst.
    ASSERT_TRUE(burst.has_value()) << field;
    EXPECT_EQ(burst->delay, milliseconds(delay)) << field;
    EXPECT_EQ(burst->interval, milliseconds(interval)) << field;
    EXPECT_EQ(burst->duration, milliseconds(duration)) << field;
}

TEST(NetworkConditioningOptionsConverterTest, EverySettingReachesItsOwnField) {
    // Each setting holds a value of its own, so that two swapped fields cannot both pass.
    Options options;
    // These floats are later compared for exact equality. That works because the same literals
    // stand on both sides, so the conversion has to pass a rate through without arithmetic.
    options.rtpLossRateIn = 0.01f;
    options.rtcpLossRateIn = 0.02f;
    options.rtpLossRateOut = 0.03f;
    options.rtcpLossRateOut = 0.04f;
    options.overallLossIn = NetworkConditioningCommandLineOptions::OverallLoss{0.05f, 5u};
    options.overallLossOut = NetworkConditioningCommandLineOptions::OverallLoss{0.06f, 6u};
    options.outOfOrderIn = NetworkConditioningCommandLineOptions::OutOfOrder{0.07f, 7u};
    options.outOfOrderOut = NetworkConditioningCommandLineOptions::OutOfOrder{0.08f, 8u};
    // The second part is a plain unsigned count here but a duration in the record, so 9 has to
    // come out as milliseconds(9).
    options.throughputIn = NetworkConditioningCommandLineOptions::Throughput{9000.0f, uint64_t{9}};
    options.throughputOut = NetworkConditioningCommandLineOptions::Throughput{10000.0f, uint64_t{10}};
    options.overallDelayIn = milliseconds(11);
    options.overallDelayOut = milliseconds(12);
    options.overallDelayUdpIn = milliseconds(13);
    options.overallDelayUdpOut = milliseconds(14);
    options.overallDelayTcpIn = milliseconds(15);
    options.overallDelayTcpOut = milliseconds(16);
    // The three parts of a burst are n, 10n and 100n, here 17, 170 and 1700. A part exchanged
    // within a burst, or taken from another direction or transport, therefore shows up as a number
    // that belongs elsewhere.
    options.burstLatencyIn =
        NetworkConditioningCommandLineOptions::BurstLatency{uint64_t{17}, uint64_t{170}, uint64_t{1700}};
    options.burstLatencyOut =
        NetworkConditioningCommandLineOptions::BurstLatency{uint64_t{18}, uint64_t{180}, uint64_t{1800}};
    options.burstLatencyUdpIn =
        NetworkConditioningCommandLineOptions::BurstLatency{uint64_t{19}, uint64_t{190}, uint64_t{1900}};
    options.burstLatencyUdpOut =
        NetworkConditioningCommandLineOptions::BurstLatency{uint64_t{20}, uint64_t{200}, uint64_t{2000}};
    options.burstLatencyTcpIn =
        NetworkConditioningCommandLineOptions::BurstLatency{uint64_t{21}, uint64_t{210}, uint64_t{2100}};
    options.burstLatencyTcpOut =
        NetworkConditioningCommandLineOptions::BurstLatency{uint64_t{22}, uint64_t{220}, uint64_t{2200}};

    // The empty record has no setting that could take precedence, so the values checked below must
    // have come from the options.
    const Record record = NetworkConditioningOptionsConverter::Complete(Record{}, options);
    EXPECT_EQ(record.incomingRtpLossRate, 0.01f);
    EXPECT_EQ(record.incomingRtcpLossRate, 0.02f);
    EXPECT_EQ(record.outgoingRtpLossRate, 0.03f);
    EXPECT_EQ(record.outgoingRtcpLossRate, 0.04f);
    // Both optionals must be filled before the arrows below are used, since dereferencing an empty
    // optional is undefined behaviour.
    ASSERT_TRUE(record.incomingLoss && record.outgoingLoss);
    EXPECT_EQ(record.incomingLoss->rate, 0.05f);
    EXPECT_EQ(record.incomingLoss->packetsAtATime, 5u);
    EXPECT_EQ(record.outgoingLoss->rate, 0.06f);
    EXPECT_EQ(record.outgoingLoss->packetsAtATime, 6u);
    ASSERT_TRUE(record.incomingOutOfOrder && record.outgoingOutOfOrder);
    EXPECT_EQ(record.incomingOutOfOrder->rate, 0.07f);
    EXPECT_EQ(record.incomingOutOfOrder->maximumDelayMilliseconds, 7u);
    EXPECT_EQ(record.outgoingOutOfOrder->rate, 0.08f);
    EXPECT_EQ(record.outgoingOutOfOrder->maximumDelayMilliseconds, 8u);
    ASSERT_TRUE(record.incomingThroughput && record.outgoingThroughput);
    EXPECT_EQ(record.incomingThroughput->bitsPerSecond, 9000.0f);
    EXPECT_EQ(record.incomingThroughput->maximumDelay, milliseconds(9));
    EXPECT_EQ(record.outgoingThroughput->bitsPerSecond, 10000.0f);
    EXPECT_EQ(record.outgoingThroughput->maximumDelay, milliseconds(10));
    EXPECT_EQ(record.incomingDelay, milliseconds(11));
    EXPECT_EQ(record.outgoingDelay, milliseconds(12));
    EXPECT_EQ(record.incomingUdpDelay, milliseconds(13));
    EXPECT_EQ(record.outgoingUdpDelay, milliseconds(14));
    EXPECT_EQ(record.incomingTcpDelay, milliseconds(15));
    EXPECT_EQ(record.outgoingTcpDelay, milliseconds(16));
    ExpectBurst(record.incomingBurstLatency, 17, 170, 1700, "burst in");
    ExpectBurst(record.outgoingBurstLatency, 18, 180, 1800, "burst out");
    ExpectBurst(record.incomingUdpBurstLatency, 19, 190, 1900, "UDP burst in");
    ExpectBurst(record.outgoingUdpBurstLatency, 20, 200, 2000, "UDP burst out");
    ExpectBurst(record.incomingTcpBurstLatency, 21, 210, 2100, "TCP burst in");
    ExpectBurst(record.outgoingTcpBurstLatency, 22, 220, 2200, "TCP burst out");
}

// Covers three cases in one call: fields set on both sides, fields set by the options alone, and
// fields set by neither.
TEST(NetworkConditioningOptionsConverterTest, TheRecordsOwnSettingsStayAndTheOptionsFillTheRest) {
    Record variables;
    variables.incomingRtpLossRate = 0.5f;
    variables.outgoingDelay = milliseconds(40);
    variables.incomingThroughput = Record::Throughput{64000.0f, milliseconds(100)};
    Options options;
    options.rtpLossRateIn = 0.25f;
    options.overallDelayOut = milliseconds(80);
    // A bit rate without a delay, against a record that has both. The expected result is the
    // record's 64000 and 100 ms, with nothing of the 32000 mixed in.
    options.throughputIn = NetworkConditioningCommandLineOptions::Throughput{32000.0f, boost::none};
    options.rtpLossRateOut = 0.125f;
    options.overallDelayIn = milliseconds(20);

    const Record record = NetworkConditioningOptionsConverter::Complete(variables, options);
    EXPECT_EQ(record.incomingRtpLossRate, 0.5f);
    EXPECT_EQ(record.outgoingDelay, milliseconds(40));
    ASSERT_TRUE(record.incomingThroughput.has_value());
    EXPECT_EQ(record.incomingThroughput->bitsPerSecond, 64000.0f);
    EXPECT_EQ(record.incomingThroughput->maximumDelay, milliseconds(100));
    EXPECT_EQ(record.outgoingRtpLossRate, 0.125f);
    EXPECT_EQ(record.incomingDelay, milliseconds(20));
    // A setting absent on both sides stays empty instead of turning into a setting of zero.
    EXPECT_FALSE(record.incomingLoss.has_value());
    EXPECT_FALSE(record.outgoingThroughput.has_value());
}

// A millisecond duration has a signed count, so the largest uint64_t does not fit. With a 64-bit
// count a plain cast would turn it into -1 ms; the converter is expected to give
// milliseconds::max() instead.
TEST(NetworkConditioningOptionsConverterTest, MillisecondsBeyondADurationsRangeAreHeldAtItsLargest) {
    Options options;
    const uint64_t huge = std::numeric_limits<uint64_t>::max();
    // The ordinary interval of 1 and the missing duration show that the limit applies to each part
    // by itself: 1 stays 1, and an absent part stays absent.
    options.burstLatencyIn = NetworkConditioningCommandLineOptions::BurstLatency{huge, uint64_t{1}, boost::none};
    options.throughputOut = NetworkConditioningCommandLineOptions::Throughput{boost::none, huge};
    const Record record = NetworkConditioningOptionsConverter::Complete(Record{}, options);
    ASSERT_TRUE(record.incomingBurstLatency && record.outgoingThroughput);
    EXPECT_EQ(record.incomingBurstLatency->delay, milliseconds::max());
    EXPECT_EQ(record.incomingBurstLatency->interval, milliseconds(1));
    EXPECT_FALSE(record.incomingBurstLatency->duration.has_value());
    EXPECT_FALSE(record.outgoingThroughput->bitsPerSecond.has_value());
    EXPECT_EQ(record.outgoingThroughput->maximumDelay, milliseconds::max());
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
