// The send-side filter that holds RTP and RTCP back until the stream's keys are known: what it drops,
// what it passes, and the lines it writes on a fake clock.
#include "Rtp/UndeterminedDtlsContextPacketDroppingFilter.h"

#include "Common/Logging/KeyBasedThrottle.h"
#include "Common/Logging/LogLevel.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "Rtp/NullDtlsContextRetriever.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The part of the debug line between the count and the printed payload. Its leading bracket closes
// the one that the expected text opens, as in "D [0".
constexpr const char* kDroppedText =
    "] total packets have been dropped as we wait for the dtls context to be determined: ";
constexpr const char* kDeterminedText = "] packets dropped before dtls context was determined: ";

// The identifier is fixed, so packets differ just in sequence number and media type.
std::shared_ptr<Payload> Packet(uint64_t sequenceNumber, MediaType type = MediaType::kRtp) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(type)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x55));
    return builder.BuildPayloadWithMoving();
}

// Uses the payload's own stream operator, so the expected log lines follow its format without
// spelling it out.
std::string Printed(const Payload& payload) {
    std::ostringstream stream;
    stream << payload;
    return stream.str();
}

// The clock of throttled log lines, replaced while it lives.
class LogClock {
public:
    // The address of clock_ is published here, so clock_ must be declared before saved_ to be
    // constructed first.
    LogClock() : saved_(logging::Logger::timeProvider_.exchange(&clock_)) {}
    // A destructor's body runs before its members are destroyed, so the loggers let go of clock_
    // while it still exists.
    ~LogClock() { logging::Logger::timeProvider_.store(saved_); }
    void Advance(std::chrono::milliseconds step) { clock_.Advance(step); }

private:
    tavrin::test::SettableTimeProvider clock_;
    const environment::ITimeProvider* saved_;
};

// The reduction mask is a static that other loggers read too, so it is put back when the guard
// goes out of scope.
class KeyMaskGuard {
public:
    explicit KeyMaskGuard(uint32_t mask) : saved_(logging::KeyBasedThrottle::logReductionMask_) {
        logging::KeyBasedThrottle::logReductionMask_ = mask;
    }
    ~KeyMaskGuard() { logging::KeyBasedThrottle::logReductionMask_ = saved_; }

private:
    const uint32_t saved_;
};

// The channel name must match the one FilterLines looks for, or the filter's lines would be
// skipped. By default the logger has no key.
std::shared_ptr<logging::Logger> TestLogger(const boost::optional<uint32_t>& key = boost::none,
                                            bool ignoresKeyReduction = false) {
    return std::make_shared<logging::Logger>("UndeterminedDtlsContextTest", key, ignoresKeyReduction);
}

// The lines the filter wrote, as level letter ("D", "I") and text.
std::vector<std::string> FilterLines(const tavrin::test::CapturingLogSink& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.channel != "UndeterminedDtlsContextTest") {
            continue;
        }
        const char* level = line.level == static_cast<int>(logging::LogLevel::Debug)  ? "D "
                            : line.level == static_cast<int>(logging::LogLevel::Info) ? "I "
                                                                                      : "? ";
        lines.push_back(level + line.message);
    }
    return lines;
}

struct Harness {
    // Tests that compare the logs of two filters pass one logger in; otherwise each harness makes
    // its own.
    explicit Harness(std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> retriever,
                     std::shared_ptr<logging::Logger> logger = TestLogger())
        : filter(std::make_shared<UndeterminedDtlsContextPacketDroppingFilter>(retriever, logger)) {}

    // True when the payload reached the sink, unchanged.
    bool Send(const std::shared_ptr<Payload>& payload) {
        const size_t before = passed.size();
        filter->ApplyFilter(PayloadContainer(payload), sink);
        // The size is checked first, so back() is not reached on an empty vector. A dropped
        // payload, one passed twice and one replaced by another object all give false.
        return passed.size() == before + 1 && passed.back() == payload;
    }

    std::shared_ptr<UndeterminedDtlsContextPacketDroppingFilter> filter;
    std::vector<std::shared_ptr<Payload>> passed;
    // The lambda holds this, so a harness must stay where it was built: the sink of a copy would
    // still add to the first one's passed.
    const pipeline::MediaSinkHandler2<PayloadContainer&&> sink = [this](PayloadContainer&& container) {
        passed.push_back(container.payload);
    };
};

TEST(UndeterminedDtlsContextPacketDroppingFilterTest, DropsUntilKeysExistWithOneThrottledLineAndPassesForGood) {
    const auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    retriever->succeeds = false;
    LogClock clock;
    tavrin::test::CapturingLogSink log;
    Harness harness(retriever);
    // keys is what the retriever will answer, asks whether the filter is expected to put the
    // question to it, and passes whether the packet reaches the sink.
    struct Step {
        int64_t advanceMilliseconds;
        MediaType type;
        bool keys;
        bool asks;
        bool passes;
        // The line written for this packet: "" none, else level, count and tail.
        std::string line;
    };
    // The count leaves out the packet being reported: the first line says 0 and the fourth
    // packet's says 3. Five packets are dropped by the time the keys arrive, hence "I [5". That
    // line comes 500 ms after the last debug line and is written all the same.
    const std::vector<Step> steps = {
        {0, MediaType::kRtp, false, true, false, "D [0"},
        {1000, MediaType::kSrtp, false, true, false, ""},
        {999, MediaType::kRtcp, false, true, false, ""},
        // Exactly 2 s after the last line written: the window is over.
        {1, MediaType::kSrtcp, false, true, false, "D [3| -- dropped [2] such message(s) in the past [2s]"},
        {500, MediaType::kRtp, false, true, false, ""},
        {0, MediaType::kRtp, true, true, true, "I [5"},
        // Determined for good: no more questions, no more lines.
        {0, MediaType::kRtp, false, false, true, ""},
        {5000, MediaType::kSrtcp, false, false, true, ""},
    };
    uint64_t sequenceNumber = 0;
    int requests = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(sequenceNumber);
        clock.Advance(std::chrono::milliseconds(step.advanceMilliseconds));
        // The last two steps set this to false again, so a filter that still asked would drop
        // their packets.
        retriever->succeeds = step.keys;
        const size_t linesBefore = FilterLines(log).size();
        const auto packet = Packet(sequenceNumber++, step.type);
        EXPECT_EQ(harness.Send(packet), step.passes);
        requests += step.asks ? 1 : 0;
        // Both counts run over the whole sequence, so one question too many or too few shows at
        // the step that caused it.
        EXPECT_EQ(retriever->requests, requests);

        const auto lines = FilterLines(log);
        if (step.line.empty()) {
            EXPECT_EQ(lines.size(), linesBefore);
            continue;
        }
        ASSERT_EQ(lines.size(), linesBefore + 1);
        // The bar splits the expected text into what stands before the printed packet and what
        // follows it. Without a bar, find gives npos, so substr returns the whole string as head
        // and the tail is empty.
        const std::string head = step.line.substr(0, step.line.find('|'));
        const std::string tail =
            step.line.find('|') == std::string::npos ? "" : step.line.substr(step.line.find('|') + 1);
        // The level letter chooses the text, so "D [3" goes with kDroppedText and "I [5" with
        // kDeterminedText.
        const std::string text = head.substr(0, 1) == "D" ? kDroppedText : kDeterminedText;
        EXPECT_EQ(lines.back(), head + text + Printed(*packet) + tail);
    }
}

TEST(UndeterminedDtlsContextPacketDroppingFilterTest, OtherPayloadsPassWhileUndeterminedAndDetermineNothing) {
    const auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    Harness harness(retriever);
    for (const MediaType type : {MediaType::kControl, MediaType::kAudio, MediaType::kVideo, MediaType::kApplication,
                                 MediaType::kAdMarker, MediaType::kUndefined}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Keys are there for the asking, so a filter that asked on one of these payloads would be
        // determined from then on.
        retriever->succeeds = true;
        EXPECT_TRUE(harness.Send(Packet(1, type)));
    }
    EXPECT_EQ(retriever->requests, 0);
    // Now that the keys are withheld, the RTP packet is dropped after a single request, which
    // shows that the payloads before it left the filter undetermined.
    retriever->succeeds = false;
    EXPECT_FALSE(harness.Send(Packet(2, MediaType::kRtp)));
    EXPECT_EQ(retriever->requests, 1);
}

TEST(UndeterminedDtlsContextPacketDroppingFilterTest, UnprotectedStreamsPassEverythingWithoutAskingForKeys) {
    tavrin::test::CapturingLogSink log;
    // The null retriever throws when asked for keys.
    Harness withNull(std::make_shared<NullDtlsContextRetriever>());
    // Were this retriever asked in spite of being disabled, it would fail and the packet would be
    // dropped.
    const auto disabled = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    disabled->enabled = false;
    disabled->succeeds = false;
    Harness withDisabled(disabled);
    for (const MediaType type : {MediaType::kRtp, MediaType::kSrtp, MediaType::kRtcp, MediaType::kSrtcp}) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_TRUE(withNull.Send(Packet(1, type)));
        EXPECT_TRUE(withDisabled.Send(Packet(1, type)));
    }
    EXPECT_EQ(disabled->requests, 0);
    EXPECT_TRUE(FilterLines(log).empty());
}

TEST(UndeterminedDtlsContextPacketDroppingFilterTest, KeysAtTheFirstPacketPassItSilently) {
    tavrin::test::CapturingLogSink log;
    const auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    Harness harness(retriever);
    // The keys arrive with no packet dropped before, so there is no count to report and the info
    // line is left out.
    EXPECT_TRUE(harness.Send(Packet(1)));
    EXPECT_TRUE(FilterLines(log).empty());
}

// Both harnesses share the logger and the retriever, so whatever keeps their lines apart must
// belong to the filter itself.
TEST(UndeterminedDtlsContextPacketDroppingFilterTest, EachFilterThrottlesItsOwnLines) {
    LogClock clock;
    tavrin::test::CapturingLogSink log;
    const auto logger = TestLogger();
    const auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    retriever->succeeds = false;
    Harness first(retriever, logger);
    Harness second(retriever, logger);
    const auto packet = Packet(3);
    // The first filter writes a line for packet 1 and holds back the one for packet 2, as the
    // clock does not move.
    EXPECT_FALSE(first.Send(Packet(1)));
    EXPECT_FALSE(first.Send(Packet(2)));
    EXPECT_FALSE(second.Send(packet));
    const auto lines = FilterLines(log);
    ASSERT_EQ(lines.size(), 2u);
    // The second filter's line starts at 0 and has no tail about dropped messages, so neither the
    // packet count nor the throttle of the first filter reaches it.
    EXPECT_EQ(lines[1], "D [0" + std::string(kDroppedText) + Printed(*packet));
}

TEST(UndeterminedDtlsContextPacketDroppingFilterTest, KeyBasedReductionSilencesBothLinesButNotTheDropping) {
    struct Case {
        const char* name;
        bool ignoresKeyReduction;
        size_t lines;
    };
    // The flagged logger writes two lines: the debug line for packet 1, which is dropped, and the
    // info line for packet 2, which finds the keys.
    const std::vector<Case> cases = {{"reduced", false, 0}, {"flagged to bypass reduction", true, 2}};
    // The mask has the same bit as the loggers' key 0x1, which is what silences the logger that
    // lacks the flag. It stays set for both cases.
    const KeyMaskGuard mask(0x1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sink for each case, so the second count does not include lines of the first.
        tavrin::test::CapturingLogSink log;
        const auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->succeeds = false;
        Harness harness(retriever, TestLogger(0x1, c.ignoresKeyReduction));
        EXPECT_FALSE(harness.Send(Packet(1)));
        retriever->succeeds = true;
        EXPECT_TRUE(harness.Send(Packet(2)));
        EXPECT_EQ(FilterLines(log).size(), c.lines);
    }
}

TEST(UndeterminedDtlsContextPacketDroppingFilterTest, PrintsItsRetriever) {
    Harness harness(std::make_shared<NullDtlsContextRetriever>());
    std::ostringstream printed;
    harness.filter->Print(&printed);
    EXPECT_EQ(printed.str(),
              "UndeterminedDtlsContextPacketDroppingFilter[IDtlsContextRetriever=NullDtlsContextRetriever[]]");
    EXPECT_EQ(harness.filter->GetPotentialSizeAddedToContainer(), 0u);
    // The filter wraps no other, so Unwrap gives back the filter itself.
    EXPECT_EQ(harness.filter->Unwrap(), harness.filter);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
