/*
 * Feeds hand-made RTP payloads to the record factory and to the stage that publishes its records,
 * and checks the counts, jitter and transit that come out. The arithmetic tests chain one record
 * into the next without a stage, or call the factory directly and compare its results with
 * floating-point reference conversions. The stage tests push payloads through ApplyFilter into a
 * sink and read the results back from a shared manager, keyed by stream identifier and SSRC. An
 * entry is there to be found once the stage has counted its first RTP payload, and goes when the
 * stage is destroyed, so each test feeds a packet before it looks one up.
 */
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/RoundToUnsigned.h"
#include "Rtp/RtpStatisticsRecordFactory.h"
#include "Rtp/StatisticsUpdatingRtpStreamSource.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using Manager = RtpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;
using Stage =
    StatisticsUpdatingRtpStreamSource<StreamIdentifier, RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;

// An RTP payload of `size` bytes with the given header sizes, arriving at `arrivalMicroseconds`.
std::shared_ptr<pipeline::Payload> Packet(uint64_t sequenceNumber, uint64_t rtpTimeStamp, int64_t arrivalMicroseconds,
                                          size_t size = 100, uint32_t headerSize = 12, uint32_t extensionSize = 0,
                                          uint32_t footerSize = 0, uint32_t ssrc = 0x1234,
                                          pipeline::MediaType type = pipeline::MediaType::kRtp) {
    // The three sizes travel beside the bytes as payload info. The data itself is just `size`
    // ones, so no header is parsed from it and the octet count rests on these numbers alone.
    pipeline::rtp::RtpPayloadInfo info;
    info.headerSize = headerSize;
    info.extensionHeaderSize = extensionSize;
    info.footerSize = footerSize;
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(tavrin::protocol::test::BufferOf(std::vector<uint8_t>(size, 1)))
        .WithMediaType(type)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithLocalTimeStamp(std::chrono::microseconds(arrivalMicroseconds))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrc));
    // Payloads of other media types are built without RTP info. The tests use that for a control
    // payload, which must go uncounted, and an audio one, which the factory must refuse.
    if (type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) {
        builder.WithPayloadInfo(pipeline::PayloadInfo(info, type));
    }
    return builder.BuildPayloadWithMoving();
}

class RtpStatisticsTest : public ::testing::Test {
protected:
    // Folds the packets into one record: the first makes the initial record, and each later one
    // makes a new record from the one before. The order of the list is therefore the order of
    // arrival. An empty list gives null, which callers here would dereference.
    std::shared_ptr<RtpStatisticsRecord> Feed(const std::vector<std::shared_ptr<pipeline::Payload>>& packets) {
        std::shared_ptr<RtpStatisticsRecord> record;
        for (const auto& packet : packets) {
            record = record ? factory_.CreateRtpStatisticsRecord(*record, packet)
                            : factory_.CreateInitialRtpStatisticsRecord(packet);
        }
        return record;
    }

    // At 90 kHz a millisecond is 90 clock units, the base for the jitter numbers below.
    const RtpStatisticsRecordFactory factory_{90000};
};

// Expected packets are highest minus first plus one, so 1000 and 1002 give 3 with only 2 received.
// Arrivals are counted as they come, so a duplicate can lift the received count above the expected
// one: 4 against 3.
TEST_F(RtpStatisticsTest, CountsSequenceNumbersAsRfc3550) {
    const struct {
        std::string name;
        std::vector<uint64_t> sequenceNumbers;
        uint64_t packets;
        uint64_t expected;
        uint64_t highest;
        uint64_t beforeFirst;
    } cases[] = {
        {"a gap", {1000, 1002}, 2, 3, 1002, 0},
        {"the gap filled late", {1000, 1002, 1001}, 3, 3, 1002, 0},
        {"a duplicate", {1000, 1002, 1001, 1001}, 4, 3, 1002, 0},
        {"one before the first", {1000, 999}, 2, 1, 1000, 1},
        {"the first again", {1000, 1000}, 2, 1, 1000, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<pipeline::Payload>> packets;
        for (const uint64_t sequenceNumber : c.sequenceNumbers) {
            // Time stamp and arrival stay at 0, so the cases differ in their sequence numbers
            // alone.
            packets.push_back(Packet(sequenceNumber, 0, 0));
        }
        const auto record = Feed(packets);
        EXPECT_EQ(record->packetCount, c.packets);
        EXPECT_EQ(record->expectedPacketCount, c.expected);
        EXPECT_EQ(record->highestSequenceNumber, c.highest);
        // The first number received stays the base even when 999 follows it. Such a packet adds to
        // the count before the first and leaves the expected count at 1.
        EXPECT_EQ(record->firstSequenceNumber, 1000u);
        // A repeat of the first number lands in this counter too, so it covers numbers up to and
        // including the first, not just lower ones.
        EXPECT_EQ(record->packetCountBeforeFirstSequenceNumber, c.beforeFirst);
    }
}

// The scaled jitter is sixteen times the jitter in clock units. Each packet adds the change in
// transit and takes off a rounded sixteenth of the old value, so a steady stream lets it decay.
TEST_F(RtpStatisticsTest, JitterIsRoundedInSixteenthsAndMilliseconds) {
    // 14400 units at 90 kHz are 160 ms of transit difference.
    const auto first = Packet(1, 0, 1000000);
    const auto later = Packet(2, 0, 1160000);
    auto record = Feed({first});
    EXPECT_EQ(record->interarrivalJitterScaled, 0u);
    EXPECT_EQ(record->interarrivalJitterMilliseconds, 0);
    record = Feed({first, later});
    // Transit goes from 90000 units to 104400 and starts from a jitter of 0, so the whole 14400 is
    // added. In milliseconds: 14400 / 16 = 900 units, which is 10 ms.
    EXPECT_EQ(record->interarrivalJitterScaled, 14400u);
    EXPECT_EQ(record->interarrivalJitterMilliseconds, 10);
    // The third keeps the second's transit.
    record = Feed({first, later, Packet(3, 14400, 1320000)});
    // Arrival at 118800 units less time stamp 14400 is 104400 again, a change of 0. The old value
    // loses its sixteenth: 14400 - 900 = 13500. That is 843 whole units, 9367 microseconds, cut to
    // 9 ms.
    EXPECT_EQ(record->interarrivalJitterScaled, 13500u);
    EXPECT_EQ(record->interarrivalJitterMilliseconds, 9);
    // 900 units (10 ms) of difference.
    record = Feed({first, Packet(2, 0, 1010000)});
    // 900 scaled is 56 whole units, about 622 microseconds. The cut to whole milliseconds leaves
    // 0, while the scaled value still holds the jitter.
    EXPECT_EQ(record->interarrivalJitterScaled, 900u);
    EXPECT_EQ(record->interarrivalJitterMilliseconds, 0);
}

// The arrival in clock units is rounded half away from zero and held inside 64 bits.
TEST_F(RtpStatisticsTest, ArrivalIsRoundedToWholeClockUnits) {
    // A clock rate of 2 makes one unit 500000 microseconds, so the rounding edges fall on exact
    // arrivals: 250000 is half a unit and 750000 one and a half. Arrivals before the epoch are
    // held at 0, and those past the top at UINT64_MAX.
    const struct {
        const char* name;
        uint32_t clockRate;
        int64_t arrivalMicroseconds;
        uint64_t transit;
    } cases[] = {
        {"below half a unit", 2, 249999, 0},
        {"half a unit", 2, 250000, 1},
        {"just below one and a half", 2, 749999, 1},
        {"one and a half", 2, 750000, 2},
        {"a whole unit", 2, 500000, 1},
        {"before the epoch", 90000, -1000000, 0},
        {"past 2^52 units, all whole", 90000, 100000000000000000, 9000000000000000},
        {"past 2^64 units", 4000000000u, INT64_MAX, UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RtpStatisticsRecordFactory factory(c.clockRate);
        // With an RTP time stamp of 0 the transit is the arrival in clock units itself, which lets
        // the conversion be read straight from the record.
        EXPECT_EQ(factory.InitialRecord(*Packet(1, 0, c.arrivalMicroseconds)).transit, c.transit);
    }
}

// The conversions in floating point that the integer ones must match for every input.
uint64_t ArrivalInDoubles(int64_t arrivalMicroseconds, uint32_t clockRate) {
    // The cast comes first, so the product is formed in floating point and cannot overflow an
    // integer, whatever the arrival and clock rate.
    return RoundToUnsigned(static_cast<double>(arrivalMicroseconds) * clockRate / 1000000.0);
}

int64_t JitterMillisecondsInDoubles(uint32_t jitterScaled, uint32_t clockRate) {
    // The order matters: drop the sixteenths, round to whole microseconds, then cut to
    // milliseconds. For 1000 units at 1000001 Hz the quotient is 999.999 microseconds, which
    // rounds to 1000 and gives 1 ms; cutting at once would give 0.
    return static_cast<int64_t>(RoundToUnsigned(static_cast<double>(jitterScaled >> 4) * 1000000.0 / clockRate)) / 1000;
}

// Media rates stand beside awkward ones: the smallest, the neighbours of one million, where a unit
// is about a microsecond, and rates above 2^31, which a signed 32-bit value could not hold.
constexpr uint32_t kClockRates[] = {1,     2,     3,      7,       1000,    8000,        16000,       44100,
                                    48000, 90000, 999999, 1000000, 1000001, 2147483649u, 4000000000u, UINT32_MAX};

// Pseudo-random values of every magnitude, the same in every run.
std::vector<uint64_t> Sweep(size_t count) {
    std::vector<uint64_t> values;
    // The seed must not be zero: the shifts and exclusive-ors below would then yield zero for
    // ever. From any other state they never reach zero.
    uint64_t state = 0x9e3779b97f4a7c15u;
    for (size_t n = 0; n < count; ++n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Dropping n % 64 low bits spreads the sizes: n = 0 keeps all 64 bits, n = 63 leaves one.
        // The modulo also keeps the shift below 64, past which it would be undefined.
        values.push_back(state >> (n % 64));
    }
    return values;
}

// Arrivals at half units, at the end of the range where the product of arrival and clock rate is
// exact below 2^52, past it and far out: the same units as the floating-point conversion.
TEST_F(RtpStatisticsTest, ArrivalMatchesTheFloatingPointConversion) {
    for (const uint32_t clockRate : kClockRates) {
        SCOPED_TRACE(clockRate);
        const RtpStatisticsRecordFactory factory(clockRate);
        std::vector<int64_t> arrivals = {0, 1, -1, 499999, 500000, 500001, INT64_MAX, INT64_MIN, 1000000000};
        // The last arrival whose product with the clock rate stays below 2^52. At 90000 it is
        // 50039995859 microseconds, and one more would pass the limit.
        const auto exactEnd = static_cast<int64_t>(((uint64_t{1} << 52) - 1) / clockRate);
        for (int64_t offset = -3; offset <= 3; ++offset) {
            arrivals.push_back(exactEnd + offset);
            arrivals.push_back(static_cast<int64_t>((uint64_t{1} << 53) / clockRate) + offset);
        }
        // Those whose units end in exactly one half, and their neighbours, near the end of the exact range.
        for (int64_t arrival = exactEnd; arrival > exactEnd - 4000000; --arrival) {
            // An exact half shows as a remainder of 500000: at 90 kHz, 50 microseconds make 4.5
            // units. The remainders repeat at least every million arrivals, so the scan meets a
            // half if the rate has one. Some have none, such as 1000000, and then nothing is
            // added.
            if (static_cast<uint64_t>(arrival) * clockRate % 1000000 == 500000) {
                arrivals.insert(arrivals.end(), {arrival - 1, arrival, arrival + 1});
                break;
            }
        }
        for (const uint64_t value : Sweep(300)) {
            // The modulo binds before the doubling, so the values run from 0 to nearly twice the
            // exact end and fall on both sides of it.
            arrivals.push_back(static_cast<int64_t>(value % static_cast<uint64_t>(exactEnd) * 2));
        }
        for (const int64_t arrival : arrivals) {
            ASSERT_EQ(factory.InitialRecord(*Packet(1, 0, arrival)).transit, ArrivalInDoubles(arrival, clockRate))
                << "arrival " << arrival;
        }
    }
}

// Every whole number of jitter units a record can hold, in milliseconds as the floating-point
// conversion gives them.
TEST_F(RtpStatisticsTest, JitterMillisecondsMatchTheFloatingPointConversion) {
    // Arrives at 0 with time stamp 0: a previous transit of u is a difference of u units.
    const auto packet = Packet(2, 0, 0);
    for (const uint32_t clockRate : kClockRates) {
        SCOPED_TRACE(clockRate);
        const RtpStatisticsRecordFactory factory(clockRate);
        // 2^28 - 1 is the largest count whose sixteenfold still fits the 32-bit jitter field: 16
        // times it is 4294967280.
        std::vector<uint64_t> units = {0,
                                       1,
                                       2,
                                       (uint64_t{1} << 28) - 1,
                                       (uint64_t{1} << 28) - 2,
                                       clockRate / 2,
                                       clockRate / 2000,
                                       clockRate / 2000 + 1};
        // Around whole milliseconds, where rounding the microseconds can reach the next one.
        for (uint64_t milliseconds = 1; milliseconds <= 200; ++milliseconds) {
            // At 90 kHz one millisecond is 90 units, so 88 to 92 are tried.
            const uint64_t around = milliseconds * clockRate / 1000;
            // The guard keeps the unsigned subtraction from wrapping at low rates, where a few
            // milliseconds come to 0 units.
            for (uint64_t unit = around > 2 ? around - 2 : 0; unit <= around + 2; ++unit) {
                units.push_back(unit);
            }
        }
        for (const uint64_t value : Sweep(2000)) {
            units.push_back(value % (uint64_t{1} << 28));
        }
        for (const uint64_t unit : units) {
            RtpStatisticsRecord previous;
            previous.transit = unit;
            // 16 times the difference: the jitter stays where it was.
            previous.interarrivalJitterScaled = static_cast<uint32_t>(unit * 16);
            const RtpStatisticsRecord record = factory.NextRecord(previous, *packet);
            // Checks the setup before the milliseconds are compared. For 90 units the old value is
            // 1440, and 1440 + 90 - 90 stays 1440, so the conversion below is tested on exactly
            // the chosen count.
            ASSERT_EQ(record.interarrivalJitterScaled, previous.interarrivalJitterScaled);
            ASSERT_EQ(record.interarrivalJitterMilliseconds,
                      JitterMillisecondsInDoubles(record.interarrivalJitterScaled, clockRate))
                << "units " << unit;
        }
    }
}

TEST_F(RtpStatisticsTest, PayloadOctetsLeaveOutHeaderExtensionAndFooter) {
    // 1200 bytes less 12 of header, 8 of extension and 10 of footer leave 1170.
    EXPECT_EQ(Feed({Packet(1, 0, 0, 1200, 12, 8, 10)})->octetCount, 1170u);
    // A packet shorter than its header counts nothing instead of wrapping the count.
    EXPECT_EQ(Feed({Packet(1, 0, 0, 1200, 12, 8, 10), Packet(2, 0, 0, 10, 12, 0, 0)})->octetCount, 1170u);
    // Without RTP info there are no header sizes to subtract, so the factory throws instead of
    // making a record.
    EXPECT_THROW(
        factory_.CreateInitialRtpStatisticsRecord(Packet(1, 0, 0, 10, 0, 0, 0, 1, pipeline::MediaType::kAudio)),
        system::TavrinException);
    // The clock rate is the divisor when jitter becomes milliseconds, so zero is refused at
    // construction.
    EXPECT_THROW(RtpStatisticsRecordFactory(0), system::TavrinException);
}

TEST_F(RtpStatisticsTest, TheStageCountsTheFirstSsrcsRtpAndOwnsItsEntry) {
    const auto manager = std::make_shared<Manager>();
    // The key joins the stage's stream identifier with 0x1234, the SSRC that Packet gives by
    // default.
    const RtpOriginStatisticsLookupKey key{StreamIdentifier(5), parsing::RtpSsrc(0x1234)};
    std::vector<std::shared_ptr<pipeline::Payload>> passed;
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink(
        [&passed](const std::shared_ptr<pipeline::Payload>& payload) { passed.push_back(payload); });
    {
        Stage stage(StatisticsType::Incoming, StreamIdentifier(5), std::make_shared<RtpStatisticsRecordFactory>(90000),
                    manager);
        std::ostringstream printed;
        stage.Print(&printed);
        EXPECT_EQ(printed.str(), "StatisticsUpdatingRtpStreamSource[Identifier=5, StatisticsType=Incoming]");
        const auto control = Packet(1, 0, 0, 10, 0, 0, 0, 0x1234, pipeline::MediaType::kControl);
        // A control payload is handed on but neither counted nor allowed to create the entry,
        // which the failed lookup below shows.
        stage.ApplyFilter(control, sink);
        std::shared_ptr<RtpStatistics> statistics;
        EXPECT_FALSE(manager->TryGetStatistics(StatisticsType::Incoming, key, &statistics));
        stage.ApplyFilter(Packet(7, 0, 0), sink);
        stage.ApplyFilter(Packet(8, 0, 0, 100, 12, 0, 0, 0x9999), sink);  // counted under the first SSRC
        ASSERT_TRUE(manager->TryGetStatistics(StatisticsType::Incoming, key, &statistics));
        std::shared_ptr<RtpStatisticsRecord> record;
        ASSERT_TRUE(statistics->TryGetStatisticsRecord(&record));
        EXPECT_EQ(record->packetCount, 2u);
        const auto pair = statistics->GetPreviousAndCurrent();
        ASSERT_NE(pair->Previous, nullptr);
        // The pair holds the records after the first and after the second packet, counts 1 and 2.
        EXPECT_EQ(pair->Previous->packetCount, 1u);
        EXPECT_EQ(passed.size(), 3u);
        // The sink gets the very same payload object, compared by pointer.
        EXPECT_EQ(passed[0], control);
    }
    std::shared_ptr<RtpStatistics> statistics;
    EXPECT_FALSE(manager->TryGetStatistics(StatisticsType::Incoming, key, &statistics)) << "removed with its stage";
}

// Reads between two counts share one pair; the next pair shows the former current record as its
// previous one, and a record published as a pointer is the one readers get.
TEST_F(RtpStatisticsTest, ReadsFollowEveryPublicationAndShareWhatDidNotChange) {
    const auto manager = std::make_shared<Manager>();
    Stage stage(StatisticsType::Incoming, StreamIdentifier(5), std::make_shared<RtpStatisticsRecordFactory>(90000),
                manager);
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink(
        [](const std::shared_ptr<pipeline::Payload>&) {});
    stage.ApplyFilter(Packet(1, 0, 0), sink);
    std::shared_ptr<RtpStatistics> statistics;
    ASSERT_TRUE(manager->TryGetStatistics(StatisticsType::Incoming, {StreamIdentifier(5), parsing::RtpSsrc(0x1234)},
                                          &statistics));
    const auto first = statistics->GetPreviousAndCurrent();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Previous, nullptr);
    EXPECT_EQ(first->Current->packetCount, 1u);
    // Pointer equality: with nothing counted in between, a second read returns the same pair
    // object.
    EXPECT_EQ(statistics->GetPreviousAndCurrent(), first);

    stage.ApplyFilter(Packet(2, 3000, 33333), sink);
    const auto second = statistics->GetPreviousAndCurrent();
    EXPECT_NE(second, first);
    // Compared by pointer, so the former current record itself moves into the previous place.
    EXPECT_EQ(second->Previous, first->Current);
    EXPECT_EQ(second->Current->packetCount, 2u);
    EXPECT_EQ(first->Current->packetCount, 1u) << "a held pair never changes";

    // Counted twice unread: the pair is of the last two counts.
    stage.ApplyFilter(Packet(3, 6000, 66666), sink);
    stage.ApplyFilter(Packet(4, 9000, 99999), sink);
    const auto fourth = statistics->GetPreviousAndCurrent();
    ASSERT_NE(fourth->Previous, nullptr);
    // The previous record is packet 3's, although no one read between packets 3 and 4. It follows
    // the counts, not the reads.
    EXPECT_EQ(fourth->Previous->packetCount, 3u);
    EXPECT_EQ(fourth->Previous->highestSequenceNumber, 3u);
    EXPECT_EQ(fourth->Current->packetCount, 4u);
    std::shared_ptr<RtpStatisticsRecord> copy;
    ASSERT_TRUE(statistics->TryGetStatisticsRecord(&copy));
    EXPECT_EQ(copy->highestSequenceNumber, 4u);

    auto published = std::make_shared<RtpStatisticsRecord>();
    published->packetCount = 40;
    // The cast to a pointer to const picks the overload that publishes the record object itself,
    // which the pointer comparison below confirms.
    statistics->SetStatisticsRecord(std::shared_ptr<const RtpStatisticsRecord>(published));
    std::shared_ptr<const RtpStatisticsRecord> current;
    ASSERT_TRUE(statistics->TryGetCurrentRecord(&current));
    EXPECT_EQ(current, published);
    EXPECT_EQ(statistics->GetPreviousAndCurrent()->Previous, fourth->Current);

    RtpStatisticsRecord byValue;
    byValue.packetCount = 50;
    // The overload taking a record by value. It has no pointer to compare, so its count of 50
    // identifies it.
    statistics->SetStatisticsRecord(byValue);
    const auto last = statistics->GetPreviousAndCurrent();
    EXPECT_EQ(last->Previous, published);
    EXPECT_EQ(last->Current->packetCount, 50u);
    stage.ApplyFilter(Packet(5, 12000, 133332), sink);
    // The stage builds on whatever record is current in the statistics, not on a private tally: 50
    // + 1, although it has seen just five packets itself.
    EXPECT_EQ(statistics->GetPreviousAndCurrent()->Current->packetCount, 51u) << "counted on from the published one";
}

// One stage writes while other threads read, as RTCP does: each read pair is one consistent step.
TEST_F(RtpStatisticsTest, ReadersOnOtherThreadsSeeMatchingPairs) {
    const auto manager = std::make_shared<Manager>();
    Stage stage(StatisticsType::Incoming, StreamIdentifier(5), std::make_shared<RtpStatisticsRecordFactory>(90000),
                manager);
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&> sink(
        [](const std::shared_ptr<pipeline::Payload>&) {});
    std::vector<std::shared_ptr<pipeline::Payload>> packets;
    // All payloads are built before the threads start, so the writing loop does little but run the
    // stage.
    for (uint64_t n = 0; n < 2000; ++n) {
        packets.push_back(Packet(n, n * 3000, static_cast<int64_t>(n) * 33333));
    }
    // The first packet creates the entry, so the lookup succeeds and the readers find a current
    // record from their first pass. The lookup is also asserted before any thread runs: returning
    // from the test with a joinable thread would terminate the program.
    stage.ApplyFilter(packets[0], sink);
    std::shared_ptr<RtpStatistics> statistics;
    ASSERT_TRUE(manager->TryGetStatistics(StatisticsType::Incoming, {StreamIdentifier(5), parsing::RtpSsrc(0x1234)},
                                          &statistics));
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 2; ++reader) {
        // Everything is captured by reference, which holds because the threads are joined before
        // these locals go out of scope.
        readers.emplace_back([&] {
            while (!done.load()) {
                const auto pair = statistics->GetPreviousAndCurrent();
                // Each publication raises the count by one, so a pair from a single step differs
                // by exactly one. Just after the first packet there is no previous record to
                // compare.
                if (pair->Previous && pair->Current->packetCount != pair->Previous->packetCount + 1) {
                    ++mismatches;
                }
                // Storage is reused only once no reader holds it: what a reader holds never changes.
                const uint64_t held = pair->Current->packetCount;
                // Gives the writer a chance to publish while this pair is still held.
                std::this_thread::yield();
                if (pair->Current->packetCount != held) {
                    ++mismatches;
                }
            }
        });
    }
    for (size_t n = 1; n < packets.size(); ++n) {
        stage.ApplyFilter(packets[n], sink);
    }
    // Must come before the joins: the readers loop until they see it.
    done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    std::shared_ptr<RtpStatisticsRecord> record;
    ASSERT_TRUE(statistics->TryGetStatisticsRecord(&record));
    EXPECT_EQ(record->packetCount, packets.size());
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
