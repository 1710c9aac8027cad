// The out-of-order, empty-payload and duplicate-dropping filters: which packets are logged at which
// level, which duplicates are dropped, and that everything else passes unchanged.
#include "Rtp/DuplicatePayloadDroppingFilter.h"
#include "Rtp/EmptyRtpPayloadLoggingFilter.h"
#include "Rtp/OutOfOrderPacketLoggingRtpStreamDestination.h"

#include "Common/Logging/LogLevel.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// Carries no media data, as the filters tested with it go by number, time and type. The identifier
// 0x55 is 85 in decimal, which is the SSRC expected in the log lines.
std::shared_ptr<Payload> PacketDiagnosticsFiltersPacket(uint64_t sequenceNumber, int64_t mediaMicroseconds = 0,
                                                        MediaType type = MediaType::kRtp) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(type)
        .WithSequenceNumber(sequenceNumber)
        .WithTimeStamp(std::chrono::microseconds(mediaMicroseconds))
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x55));
    return builder.BuildPayloadWithMoving();
}

// The logging clock, an hour ahead of the real one so that no earlier line of this process
// throttles these; each case moves it past the 2 s throttles.
class LogClock {
public:
    // Swaps the logger's process-wide time source and remembers the old one. This relies on clock_
    // being declared before saved_: members are initialised in that order, and clock_.get() is
    // read while saved_ is being initialised.
    LogClock() : saved_(logging::Logger::timeProvider_.exchange(clock_.get())) {}
    // Runs before clock_ is destroyed, so the logger is not left with a pointer to a dead clock.
    ~LogClock() { logging::Logger::timeProvider_.store(saved_); }
    // Three seconds is beyond the 2 s throttle, so the next line is written whatever was logged
    // before the call.
    void PassThrottles() { clock_->Advance(std::chrono::seconds(3)); }

private:
    // Counted in microseconds: an hour is 3600 * 1000000 = 3600000000, which does not fit a 32-bit
    // int, hence the int64_t factor.
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count() +
            int64_t{3600} * 1000000);
    // Not owned; it is kept just to be put back.
    const environment::ITimeProvider* saved_;
};

std::shared_ptr<logging::Logger> TestLogger() {
    return std::make_shared<logging::Logger>("DiagnosticsTest", boost::none, false);
}

// The out-of-order lines logged for each step: "" none, "D" debug, "W" warn. Each step has a
// filter of its own so that the throttles of one step do not hide another's line.
TEST(OutOfOrderPacketLoggingTest, LogsJumpsByTheirSize) {
    struct Case {
        int64_t step;  // s - l
        const char* expected;
    };
    // The levels follow the distance from the expected next number, l + 1. A distance of at most 1
    // is quiet (steps 0, 1, 2), 2 to 20 is debug (3 and 21 ahead, -1 and -19 behind) and from 21
    // it is a warning (22 and -20). The table sits on both sides of each limit.
    const std::vector<Case> cases = {
        {1, ""}, {0, ""}, {2, ""}, {3, "D"}, {-1, "D"}, {21, "D"}, {-19, "D"}, {22, "W"}, {-20, "W"},
    };
    LogClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        clock.PassThrottles();
        // A new sink for each step, so the levels collected below come from that step alone.
        tavrin::test::CapturingLogSink log;
        OutOfOrderPacketLoggingRtpStreamDestination<const std::shared_ptr<Payload>&> filter(
            network::TrafficDirection::kIncoming, std::make_shared<tavrin::test::SettableTimeProvider>(), TestLogger());
        const Sink ignore = [](const std::shared_ptr<Payload>&) {};
        const uint64_t l = 1000;
        // Sets the last number to 1000. It has no predecessor to be compared with and must log
        // nothing, or the quiet steps would fail.
        filter.ApplyFilter(PacketDiagnosticsFiltersPacket(l), ignore);
        // The sum is formed in signed arithmetic because the step may be negative: -20 gives 980.
        filter.ApplyFilter(PacketDiagnosticsFiltersPacket(static_cast<uint64_t>(static_cast<int64_t>(l) + c.step)),
                           ignore);
        std::string levels;
        for (const auto& line : log.Lines()) {
            if (line.message.find("Out of order packet") != std::string::npos) {
                EXPECT_NE(line.message.find("< Out of order packet LastSeqNr [1000] SeqNr [" +
                                            std::to_string(static_cast<int64_t>(l) + c.step) +
                                            "] with SSRC [85] mediaType ["),
                          std::string::npos)
                    << line.message;
                // The letters are appended, so a step that logged twice would give "DD" or "WW"
                // and fail as well.
                levels += line.level == static_cast<int>(logging::LogLevel::Warn) ? "W" : "D";
            }
        }
        EXPECT_EQ(levels, c.expected);
    }
    // Two Warn lines within 2 s: the second is counted and reported with the next one written.
    clock.PassThrottles();
    tavrin::test::CapturingLogSink log;
    OutOfOrderPacketLoggingRtpStreamDestination<const std::shared_ptr<Payload>&> filter(
        network::TrafficDirection::kIncoming, std::make_shared<tavrin::test::SettableTimeProvider>(), TestLogger());
    const Sink ignore = [](const std::shared_ptr<Payload>&) {};
    // Each jump of 100 is far into the warning range. 100 sets the start, 200 is written, and 300
    // falls into the throttle window because the clock stands still in this loop.
    for (const uint64_t n : {100, 200, 300}) {
        filter.ApplyFilter(PacketDiagnosticsFiltersPacket(n), ignore);
    }
    clock.PassThrottles();
    // The first warning after the window, so it carries the count of what was held back: one
    // message, the one for 300.
    filter.ApplyFilter(PacketDiagnosticsFiltersPacket(400), ignore);
    EXPECT_TRUE(log.Contains("SeqNr [200]"));
    // The leading bracket matters: the line for 400 contains "LastSeqNr [300]", which a plain
    // search for "SeqNr [300]" would also find.
    EXPECT_FALSE(log.Contains("] SeqNr [300]"));
    EXPECT_TRUE(
        log.Contains("SeqNr [400] with SSRC [85] mediaType [RTP] -- dropped [1] such message(s) in the past [2s]"))
        << (log.Lines().empty() ? "" : log.Lines().back().message);
}

TEST(OutOfOrderPacketLoggingTest, ALatePacketDoesNotLowerTheLastNumber) {
    OutOfOrderPacketLoggingRtpStreamDestination<PayloadContainer&&> filter(
        network::TrafficDirection::kOutgoing, std::make_shared<tavrin::test::SettableTimeProvider>(), TestLogger());
    size_t passed = 0;
    const pipeline::MediaSinkHandler2<PayloadContainer&&> sink = [&](PayloadContainer&&) { ++passed; };
    std::ostringstream printed;
    filter.Print(&printed);
    // A control packet goes through but is not tracked: despite its number 5, the second print
    // still shows N/A.
    filter.ApplyFilter(PayloadContainer(PacketDiagnosticsFiltersPacket(5, 0, MediaType::kControl)), sink);
    filter.Print(&printed);
    filter.ApplyFilter(PayloadContainer(PacketDiagnosticsFiltersPacket(100)), sink);
    // Ten behind the last number. It is passed on, yet the last number stays at 100, so the next
    // in-order packet, 101, would still be judged against 100.
    filter.ApplyFilter(PayloadContainer(PacketDiagnosticsFiltersPacket(90)), sink);
    filter.Print(&printed);
    // The control packet, the one in order and the late one all reach the sink; the filter reports
    // and does not drop.
    EXPECT_EQ(passed, 3u);
    EXPECT_EQ(printed.str(),
              "OutOfOrderPacketLoggingRtpStreamDestination[Direction=>, LastSequenceNumber=N/A]"
              "OutOfOrderPacketLoggingRtpStreamDestination[Direction=>, LastSequenceNumber=N/A]"
              "OutOfOrderPacketLoggingRtpStreamDestination[Direction=>, LastSequenceNumber=100]");
    // One past the largest number wraps to 0: not logged, and lower than the last one.
    tavrin::test::CapturingLogSink log;
    OutOfOrderPacketLoggingRtpStreamDestination<PayloadContainer&&> wrapping(
        network::TrafficDirection::kOutgoing, std::make_shared<tavrin::test::SettableTimeProvider>(), TestLogger());
    wrapping.ApplyFilter(PayloadContainer(PacketDiagnosticsFiltersPacket(UINT64_MAX)), sink);
    // In unsigned 64-bit arithmetic 0 - 18446744073709551615 is 1, the normal step, so it is
    // quiet. Compared as plain numbers 0 is smaller, so the last number is not replaced.
    wrapping.ApplyFilter(PayloadContainer(PacketDiagnosticsFiltersPacket(0)), sink);
    // The sink was set up after the late packet 90 went through the first filter, so that packet's
    // line cannot disturb this check.
    EXPECT_FALSE(log.Contains("Out of order packet"));
    std::ostringstream wrapped;
    wrapping.Print(&wrapped);
    EXPECT_EQ(wrapped.str(),
              "OutOfOrderPacketLoggingRtpStreamDestination[Direction=>, LastSequenceNumber=18446744073709551615]");
}

TEST(EmptyRtpPayloadLoggingTest, ReportsPacketsWithNothingBeyondTheirHeaders) {
    struct Case {
        const char* name;
        uint32_t header;
        uint32_t extension;
        uint32_t footer;
        // Size of the whole buffer, headers included, so a packet is empty when this is no greater
        // than header plus extension.
        size_t size;
        MediaType type;
        bool reported;
    };
    // 12 + 8 = 20 bytes of headers leave nothing of 20 and one byte of 21. With a footer of 10, 22
    // - 12 still leaves 10, so the footer is not subtracted. 0xffffffff + 2 would wrap to 1 in 32
    // bits and make 4 bytes look like content; summed in 64 bits it exceeds 4 and the packet is
    // reported.
    const std::vector<Case> cases = {
        {"exactly the headers", 12, 8, 0, 20, MediaType::kRtp, true},
        {"one byte more", 12, 8, 0, 21, MediaType::kRtp, false},
        {"footer bytes count as content", 12, 0, 10, 22, MediaType::kSrtp, false},
        {"sizes that would wrap in 32 bits", 0xffffffffu, 2, 0, 4, MediaType::kRtp, true},
        {"not RTP", 12, 0, 0, 0, MediaType::kControl, false},
    };
    LogClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.PassThrottles();
        tavrin::test::CapturingLogSink log;
        // The case name doubles as the filter's identifier, which the expected log line repeats.
        EmptyRtpPayloadLoggingFilter<const std::shared_ptr<Payload>&> filter(
            TestLogger(), std::make_shared<tavrin::test::SettableTimeProvider>(), c.name);
        pipeline::rtp::RtpPayloadInfo info;
        // The sizes are set independently of the data, which is how the wrapping case can claim a
        // header of almost 4 GiB over a 4-byte buffer.
        info.headerSize = c.header;
        info.extensionHeaderSize = c.extension;
        info.footerSize = c.footer;
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(c.type)
            .WithMediaData(protocol::test::BufferOf(std::vector<uint8_t>(c.size, 0xab)))
            .WithPayloadInfo(pipeline::PayloadInfo(info, c.type));
        const auto payload = builder.BuildPayloadWithMoving();
        std::shared_ptr<Payload> passed;
        filter.ApplyFilter(payload, Sink([&](const std::shared_ptr<Payload>& out) { passed = out; }));
        // Compares pointers: the very same payload must come out, also when it was reported as
        // empty.
        EXPECT_EQ(passed, payload);
        EXPECT_EQ(log.Contains(std::string("EmptyRtpPayloadLoggingFilter[identifier=") + c.name +
                               "] received an empty payload: ["),
                  c.reported)
            << (log.Lines().empty() ? "no line" : log.Lines().back().message);
    }
}

TEST(DuplicatePayloadDroppingTest, DropsRepeatsWithinTwoSecondsOfMediaTime) {
    struct Step {
        uint64_t sequenceNumber;
        // Media time in milliseconds; it is turned into microseconds when the packet is built.
        int64_t mediaMs;
        bool passed;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // An entry expires 2000 ms after its media time, and just when a new packet goes beyond that.
    // Number 2 seen at 20 is still dropped at 2020. Number 3 at 2001 passes the expiry of number 1
    // (2000) but not that of number 2 (3000), so 1 gets through again and 2 does not. A dropped
    // repeat does not move the time on: number 1 is refused at 5000 twice. Numbers 1 and 2049
    // share a slot, so the later one displaces the earlier.
    const std::vector<Case> cases = {
        {"a repeat dropped", {{1, 0, true}, {2, 20, true}, {1, 40, false}, {2, 2020, false}}},
        {"expired once a later packet passes its expiry",
         {{1, 0, true}, {2, 1000, true}, {3, 2001, true}, {1, 2002, true}, {2, 2003, false}}},
        {"a repeat is not a later packet", {{1, 0, true}, {1, 5000, false}, {1, 5000, false}}},
        {"frozen media time keeps every entry", {{1, 0, true}, {2, 0, true}, {1, 0, false}, {2, 0, false}}},
        {"a number 2048 on takes the slot", {{1, 0, true}, {2049, 20, true}, {1, 40, true}}},
        {"sequence number 0", {{0, 0, true}, {0, 10, false}}},
        {"media time at the end of the range", {{1, INT64_MAX / 1000, true}, {1, INT64_MAX / 1000, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tavrin::test::CapturingLogSink log;
        // The filter remembers numbers between packets, so each case needs one with no history.
        DuplicatePayloadDroppingFilter filter(TestLogger());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            bool passed = false;
            // The sink is called just for packets let through, so the flag stays false for a
            // dropped one. The last case multiplies INT64_MAX / 1000 back to within 807
            // microseconds of the maximum; adding two seconds to that would overflow, yet the
            // repeat must still be recognised.
            filter.ApplyFilter(PacketDiagnosticsFiltersPacket(c.steps[i].sequenceNumber, c.steps[i].mediaMs * 1000),
                               Sink([&](const std::shared_ptr<Payload>&) { passed = true; }));
            EXPECT_EQ(passed, c.steps[i].passed);
        }
    }
    tavrin::test::CapturingLogSink log;
    DuplicatePayloadDroppingFilter filter(TestLogger());
    const Sink ignore = [](const std::shared_ptr<Payload>&) {};
    filter.ApplyFilter(PacketDiagnosticsFiltersPacket(7), ignore);
    // Same number and same media time as the packet before, so it is dropped, and the drop leaves
    // a log line.
    filter.ApplyFilter(PacketDiagnosticsFiltersPacket(7), ignore);
    EXPECT_TRUE(log.Contains("DuplicatePayloadDroppingFilter[]: Dropping payload ["));
    size_t passed = 0;
    // Both reuse the number 7 that was just refused for RTP. They pass, so packets of these two
    // types are not checked against the remembered numbers.
    for (const auto type : {MediaType::kControl, MediaType::kRtcp}) {
        filter.ApplyFilter(PacketDiagnosticsFiltersPacket(7, 0, type),
                           Sink([&](const std::shared_ptr<Payload>&) { ++passed; }));
    }
    EXPECT_EQ(passed, 2u);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
