/*
 * Checks which payloads the sifting, dropping and single-protocol filters let through, and how
 * often they log the ones they drop. Most tests push a list of payloads through a filter with the
 * fixture's Run and compare the labels that come out, then read the captured log. Log throttling
 * depends on process-wide state, so tests that count lines install a guard first: one replaces the
 * logger's clock, the other turns off throttling of failed checks. Filters keep their state
 * between Run calls, and several tests build on that.
 */
#include "PipelineTest/TestPayloads.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/AcceptedMediaProtocolPayloadSiftingStrategy.h"
#include "Pipeline/DropPayloadFilter.h"
#include "Pipeline/PayloadSiftingFilterFactory.h"
#include "Pipeline/SingleMediaProtocolAssertingFilter.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::Collector;

// Throttled statements read this clock while the guard lives. It starts an hour past the real clock,
// so throttle states that earlier statements of the process left behind are long expired.
class ScopedThrottleClock {
public:
    // The clock is fully built before its address is swapped into the logger, because clock_ is
    // declared ahead of previous_. Reversing the two members would publish a pointer to an object
    // not yet constructed.
    ScopedThrottleClock()
        : clock_(std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now().time_since_epoch() + std::chrono::hours(1))
                     .count()),
          previous_(logging::Logger::timeProvider_.exchange(&clock_)) {}
    // Restoring happens in the destructor body, before clock_ is destroyed, so the logger is not
    // left pointing at a dead clock. Nested guards have to end in reverse order, or an inner
    // clock's address would be put back after its life.
    ~ScopedThrottleClock() { logging::Logger::timeProvider_.store(previous_); }
    void Advance(std::chrono::microseconds step) { clock_.Advance(step); }

private:
    tavrin::test::SettableTimeProvider clock_;
    const environment::ITimeProvider* previous_;
};

// Counts lines, not occurrences: a line that holds the text twice still adds 1.
size_t CountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class SiftingFiltersTest : public ::testing::Test {
protected:
    // Each call starts with an empty Collector, so the labels cover this call's payloads alone,
    // while the filter carries its state over from earlier calls. The sink refers to the local
    // Collector and is of no use once Run returns.
    std::vector<std::string> Run(ISharedPayloadFilter& filter, const std::vector<std::shared_ptr<Payload>>& payloads) {
        Collector collector;
        const auto sink = collector.Sink();
        for (const auto& payload : payloads) {
            filter.ApplyFilter(payload, sink);
        }
        return collector.Labels();
    }

    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SiftingTest", boost::none, false);
};

TEST_F(SiftingFiltersTest, AcceptedProtocolsAndControlPass) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    tavrin::test::CapturingLogSink log;
    PayloadSiftingFilterFactory factory(logger_);
    auto filter =
        factory.CreatePayloadSiftingImmutableFilter(std::make_shared<AcceptedMediaProtocolPayloadSiftingStrategy>(
            std::unordered_set<MediaProtocol>{MediaProtocol::kVp8}));
    EXPECT_EQ(test::Printed(*filter),
              "PayloadSiftingImmutableFilter[AcceptedMediaProtocolPayloadSiftingStrategy[Accepted Protocols=VP8]]");
    // Video 3 is H264 and is dropped. The control payloads pass although their protocol, kTavrin,
    // is not in the accepted set.
    EXPECT_EQ(Run(*filter, {tavrin::pipeline::test::MakeVideo(1), tavrin::pipeline::test::MakeControl(2),
                            tavrin::pipeline::test::MakePayload(MediaType::kVideo, MediaProtocol::kH264, 3),
                            tavrin::pipeline::test::MakeVideo(4),
                            tavrin::pipeline::test::MakeControl(5, control::ControlPayloadType::kEndOfStream)}),
              (std::vector<std::string>{"video#1", "control#2", "video#4", "control#5"}));

    // An empty set is logged but does not fail construction. The resulting strategy still lets
    // control through and refuses video.
    auto emptySet = std::make_shared<AcceptedMediaProtocolPayloadSiftingStrategy>(std::unordered_set<MediaProtocol>{});
    EXPECT_TRUE(log.Contains("Accepted media protocols vector is empty"));
    EXPECT_TRUE(emptySet->ShouldAllowPayload(tavrin::pipeline::test::MakeControl(1)));
    EXPECT_FALSE(emptySet->ShouldAllowPayload(tavrin::pipeline::test::MakeVideo(1)));
}

TEST_F(SiftingFiltersTest, DropsAcrossAllSiftingFiltersShareOneTenSecondThrottle) {
    tavrin::test::CapturingLogSink log;
    ScopedThrottleClock clock;
    PayloadSiftingFilterFactory factory(logger_);
    // Opus is the accepted protocol here, so each VP8 payload sent below is a drop.
    auto strategy = std::make_shared<AcceptedMediaProtocolPayloadSiftingStrategy>(
        std::unordered_set<MediaProtocol>{MediaProtocol::kOpus});
    auto first = factory.CreatePayloadSiftingImmutableFilter(strategy);
    auto second = factory.CreatePayloadSiftingImmutableFilter(strategy);
    // Alternating between two filters shows that they share the throttle: the drop with SN=0 is
    // logged and the other 49 stay silent, whichever filter made them.
    for (int i = 0; i < 50; ++i) {
        Run(i % 2 == 0 ? *first : *second, {tavrin::pipeline::test::MakeVideo(static_cast<uint64_t>(i))});
    }
    // A step of exactly 10 s is enough to reopen the throttle, so the drop of payload 100 is
    // logged and reports the 49 silent ones.
    clock.Advance(std::chrono::seconds(10));
    Run(*first, {tavrin::pipeline::test::MakeVideo(100)});
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.message.find(" dropping payload [") != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("dropping payload [[video/VP8, SN=0, ID=7]]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" -- dropped [49] such message(s) in the past [10s]"), std::string::npos) << lines[1];
}

TEST_F(SiftingFiltersTest, DropRtpConditionByType) {
    // The protocol stays VP8 throughout, so the media type alone decides. RTP and SRTP are
    // dropped, while their control counterparts RTCP and SRTCP are kept.
    const std::vector<std::pair<MediaType, bool>> cases = {
        {MediaType::kRtp, true},    {MediaType::kSrtp, true},   {MediaType::kRtcp, false},
        {MediaType::kSrtcp, false}, {MediaType::kVideo, false}, {MediaType::kControl, false},
    };
    for (const auto& [type, dropped] : cases) {
        EXPECT_EQ(
            DropPayloadFilter::kDropRtpCondition(tavrin::pipeline::test::MakePayload(type, MediaProtocol::kVp8, 1)),
            dropped)
            << type;
    }
}

TEST_F(SiftingFiltersTest, DropFilterPrintsTagsAndThrottlesPerFilter) {
    // With no tags the list prints as nothing after the equals sign.
    EXPECT_EQ(test::Printed(DropPayloadFilter(DropPayloadFilter::kDropRtpCondition, logger_, {})),
              "DropPayloadFilter[tags=]");
    tavrin::test::CapturingLogSink log;
    ScopedThrottleClock clock;
    DropPayloadFilter first(DropPayloadFilter::kDropRtpCondition, logger_, {"audio decoder", "RTP dropper"});
    DropPayloadFilter second(DropPayloadFilter::kDropRtpCondition, logger_, {"video decoder"});
    EXPECT_EQ(test::Printed(first), "DropPayloadFilter[tags=audio decoder, RTP dropper]");
    const auto rtp = tavrin::pipeline::test::MakePayload(MediaType::kRtp, MediaProtocol::kOpus, 5);
    // The same RTP payload is dropped twice with no time passing in between, so the second drop is
    // silent and the count below is 1.
    EXPECT_EQ(Run(first, {rtp, tavrin::pipeline::test::MakeVideo(6), rtp}), std::vector<std::string>{"video#6"});
    // The second filter logs its own first drop although the first filter's throttle is still
    // closed, which shows that each filter throttles by itself.
    EXPECT_TRUE(Run(second, {rtp}).empty());
    EXPECT_EQ(
        CountLines(log, "[DropPayloadFilter[tags=audio decoder, RTP dropper]] drops payload [[RTP/opus, SN=5, ID=7]]"),
        1u);
    EXPECT_EQ(CountLines(log, "[DropPayloadFilter[tags=video decoder]] drops payload"), 1u);
    // After 2 s the first filter logs again and mentions the drop it kept silent about.
    clock.Advance(std::chrono::seconds(2));
    Run(first, {rtp});
    EXPECT_EQ(CountLines(log, "such message(s) in the past [2s]"), 1u);
}

TEST_F(SiftingFiltersTest, SingleProtocolHoldsToTheFirstOne) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::pipeline::test::ScopedUnthrottledChecks unthrottled;
    tavrin::test::CapturingLogSink log;
    SingleMediaProtocolAssertingFilter filter;
    // Control does not settle the protocol, so the filter still prints N/A afterwards.
    EXPECT_EQ(Run(filter, {tavrin::pipeline::test::MakeControl(1)}), std::vector<std::string>{"control#1"});
    EXPECT_EQ(test::Printed(filter), "SingleMediaProtocolAssertingFilter[MediaProtocol=N/A]");
    auto opus = [](uint64_t n) {
        return tavrin::pipeline::test::MakePayload(MediaType::kAudio, MediaProtocol::kOpus, n);
    };
    // Opus 2 settles the protocol. Video 4 is dropped and reported without replacing it, so opus 5
    // still passes, and control 6 passes despite its own protocol.
    EXPECT_EQ(Run(filter, {opus(2), opus(3), tavrin::pipeline::test::MakeVideo(4), opus(5),
                           tavrin::pipeline::test::MakeControl(6)}),
              (std::vector<std::string>{"audio#2", "audio#3", "audio#5", "control#6"}));
    EXPECT_EQ(test::Printed(filter), "SingleMediaProtocolAssertingFilter[MediaProtocol=opus]");
    EXPECT_EQ(CountLines(log, "Media Protocol changed from [opus] to [VP8] with payload [[video/VP8, SN=4, ID=7]]"),
              1u);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
