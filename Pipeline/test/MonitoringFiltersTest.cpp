/*
 * Tests the filters that watch a stream and report on it: frame rate detection, full frame
 * throughput, payload logging, payloads per second and processing duration. In these tests the
 * payloads go on to the sink whether or not something is logged; the frame rate detector also
 * inserts a control payload. The fixture puts one settable clock behind both the filters and the
 * log throttles, so tests can count the exact lines that appear. Expected lines are picked from a
 * capturing log sink by a part of their text.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/FramesPerSecondDetectorFilter.h"
#include "Pipeline/FullFrameThroughputLoggingPayloadFilter.h"
#include "Pipeline/PayloadLoggingFilter.h"
#include "Pipeline/PayloadsPerSecondMonitoringFilter.h"
#include "Pipeline/ProcessingDurationLoggingPayloadFilter.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using namespace std::chrono_literals;
using tavrin::pipeline::test::Collector;

// Returns the matching messages in the order they were captured, so tests can index them by time.
std::vector<std::string> LinesWith(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    std::vector<std::string> lines;
    for (const auto& line : sink.Lines()) {
        if (line.message.find(text) != std::string::npos) {
            lines.push_back(line.message);
        }
    }
    return lines;
}

// One clock for the filters and for the throttles of the logging layer.
class MonitoringFiltersTest : public ::testing::Test {
protected:
    // Installs the fixture's clock for the throttles and remembers the one it replaces. clock_ is
    // declared before previousThrottleClock_ and so already exists when this initializer uses it.
    MonitoringFiltersTest() : previousThrottleClock_(logging::Logger::timeProvider_.exchange(clock_.get())) {}
    // The logger holds a raw pointer to the clock. The destructor's body runs before the members
    // are destroyed, so the old clock is back in place before this one goes away.
    ~MonitoringFiltersTest() override { logging::Logger::timeProvider_.store(previousThrottleClock_); }

    // Stamps the payload with the current time, so a test has to advance the clock between frames
    // for them to differ in age.
    std::shared_ptr<Payload> Frame(uint64_t sequenceNumber, uint64_t rtpTimeStamp = 0) {
        return PayloadBuilder(tavrin::pipeline::test::MakeVideo(sequenceNumber))
            .WithRtpTimeStamp(rtpTimeStamp)
            .WithLocalTimeStamp(clock_->GetSteadyClockTimePoint().time_since_epoch())
            .BuildPayload();
    }

    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("MonitoringTest", boost::none, false);
    tavrin::test::CapturingLogSink log_;

private:
    const environment::ITimeProvider* previousThrottleClock_;
};

// The detector reports a new rate in the log and also as a control payload in the stream itself,
// placed directly after the frame that closed the window. The audio sent in between passes and
// does not affect the count.
TEST_F(MonitoringFiltersTest, FrameRateDetectorAnnouncesChangesInBand) {
    auto controlFactory = std::make_shared<ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                                 std::make_shared<PayloadFactory>(), clock_);
    FramesPerSecondDetectorFilter filter(logger_, clock_, controlFactory, MediaType::kVideo, 16s);
    Collector out;
    const auto sink = out.Sink();
    const auto audio = tavrin::pipeline::test::MakePayload(MediaType::kAudio, MediaProtocol::kOpus, 999);
    // 30 frames per second: the short window closes with the first frame after 3 s.
    for (uint64_t sn = 0; sn <= 91; ++sn) {
        filter.ApplyFilter(Frame(sn), sink);
        filter.ApplyFilter(audio, sink);
        clock_->Advance(std::chrono::microseconds(1000000 / 30));
    }
    ASSERT_EQ(LinesWith(log_, "FPS changed: [0] -> [30]").size(), 1u);
    std::vector<std::shared_ptr<Payload>> controls;
    for (size_t i = 0; i < out.Received().size(); ++i) {
        if (out.Received()[i]->GetMediaType() == MediaType::kControl) {
            controls.push_back(out.Received()[i]);
            EXPECT_EQ(out.Received()[i - 1]->GetMediaType(), MediaType::kVideo) << "right after the closing frame";
        }
    }
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0]->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
              control::ControlPayloadType::kSetFramesPerSecond);
    EXPECT_EQ(controls[0]->GetPayloadInfo().GetControlInfo().GetUint64Value(), 30u);
    // The announcement carries the identifier of the measured stream, the 7 that other tests here
    // log as the SSRC of these frames.
    EXPECT_EQ(controls[0]->GetPayloadIdentifier(), PayloadIdentifier(7));
    EXPECT_EQ(test::Printed(filter), "FramesPerSecondDetectorFilter[lastFramePerSecond=30]");
    // 92 frames, 92 audio payloads and one announcement.
    EXPECT_EQ(out.Received().size(), 2u * 92u + 1u);

    // Steady at 30 over the long window: nothing more.
    for (uint64_t sn = 92; sn < 92 + 30 * 20; ++sn) {
        filter.ApplyFilter(Frame(sn), sink);
        clock_->Advance(std::chrono::microseconds(1000000 / 30));
    }
    EXPECT_EQ(LinesWith(log_, "FPS changed:").size(), 1u);
}

// A rate announced from upstream is taken as the known one. The frames then arrive every 40 ms,
// which is the announced 25 per second, so over 20 s no change is logged and no second
// announcement is added to the stream.
TEST_F(MonitoringFiltersTest, AnnouncedRateSkipsTheShortWindow) {
    auto controlFactory = std::make_shared<ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                                 std::make_shared<PayloadFactory>(), clock_);
    FramesPerSecondDetectorFilter filter(logger_, clock_, controlFactory, MediaType::kVideo, 16s);
    Collector out;
    const auto announcement = controlFactory->CreatePacket(
        control::ControlPayloadInfo(control::ControlPayloadType::kSetFramesPerSecond, uint64_t{25}),
        PayloadIdentifier(7));
    filter.ApplyFilter(announcement, out.Sink());
    // The announcement is forwarded as the same object, not as a rebuilt copy.
    EXPECT_EQ(out.Received().at(0), announcement);
    for (uint64_t sn = 0; sn < 25 * 20; ++sn) {
        filter.ApplyFilter(Frame(sn), out.Sink());
        clock_->Advance(40ms);
    }
    EXPECT_TRUE(LinesWith(log_, "FPS changed:").empty());
    EXPECT_EQ(out.Received().size(), 1u + 25u * 20u);
}

// A frame is the run of payloads with one RTP time stamp, and it is closed by the first payload
// with another. Its size is compared with the mean size of the frames so far, itself included: (2
// + 4) / 2 = 3, then 9 / 3 = 3, then 14 / 4 = 3.5.
TEST_F(MonitoringFiltersTest, FullFramesAgainstTheRunningMean) {
    FullFrameThroughputLoggingPayloadFilter<SharedPayloadFlow> filter(network::TrafficDirection::kOutgoing, "video",
                                                                      clock_, logger_);
    EXPECT_EQ(test::Printed(filter), "FullFrameThroughputLoggingPayloadFilter[TrafficDirection=>, Description=video]");
    Collector out;
    // Each video payload is followed by a control payload, which must pass without being counted
    // or closing the frame. The sequence numbers stay distinct as long as a frame has no more than
    // 100 payloads.
    auto sendFrame = [&](uint64_t rtpTimeStamp, int payloads) {
        for (int i = 0; i < payloads; ++i) {
            filter.ApplyFilter(Frame(rtpTimeStamp * 100 + static_cast<uint64_t>(i), rtpTimeStamp), out.Sink());
            filter.ApplyFilter(tavrin::pipeline::test::MakeControl(0), out.Sink());
            clock_->Advance(1ms);
        }
    };
    sendFrame(1, 2);  // closed by frame 2: too small
    sendFrame(2, 4);  // closed by frame 3: mean 3, a full frame of 4 payloads in 4 ms
    sendFrame(3, 3);  // closed by frame 4: mean 3, full, but within 2 s of the last line
    sendFrame(4, 5);
    clock_->Advance(3s);
    sendFrame(5, 1);  // closes frame 4: mean 3.5, full, logged with the note
    const auto lines = LinesWith(log_, "] payloads in [");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "> [4] payloads in [4ms] for [video] SSRC [7]");
    // Frame 4 took 5 ms to send, but its duration runs until frame 5 begins, so the 3 s pause is
    // included. The note counts frame 3, whose line was held back.
    EXPECT_EQ(lines[1],
              "> [5] payloads in [3005ms] for [video] SSRC [7] -- dropped [1] such message(s) in the past [2s]");
    EXPECT_EQ(out.Received().size(), 2u * 15u);
}

// One payload per second from 0 to 60 s gives lines at 0, 30 and 60 s, so the first payload is
// logged at once and the interval's end is inclusive.
TEST_F(MonitoringFiltersTest, PayloadLoggingFilterLogsOnceEvery30Seconds) {
    PayloadLoggingFilter<ContainerFlow> filter("publisher", logger_);
    EXPECT_EQ(test::Printed(filter), "PayloadLoggingFilter[logInterval=30s, description=publisher]");
    std::vector<PayloadContainer> out;
    const ContainerSinkHandler sink([&out](ContainerFlow container) { out.push_back(std::move(container)); });
    for (int second = 0; second < 61; ++second) {
        filter.ApplyFilter(PayloadContainer(tavrin::pipeline::test::MakeVideo(static_cast<uint64_t>(second))), sink);
        clock_->Advance(1s);
    }
    const auto lines =
        LinesWith(log_, "PayloadLoggingFilter[logInterval=30s, description=publisher], logged payload=[");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("logged payload=[Payload[Type=video"), std::string::npos) << lines[0];
    EXPECT_EQ(out.size(), 61u);

    // A predicate that returns false keeps the payload out of the log, but not out of the stream.
    PayloadLoggingFilter<SharedPayloadFlow> rejecting("rejecting", logger_,
                                                      [](const std::shared_ptr<const Payload>&) { return false; });
    Collector passed;
    rejecting.ApplyFilter(tavrin::pipeline::test::MakeVideo(1), passed.Sink());
    EXPECT_EQ(passed.Received().size(), 1u);
    EXPECT_TRUE(LinesWith(log_, "description=rejecting").empty());
}

// A line is written for the first period, when the rate changes, and otherwise every 5 s. At 25
// per second for 12 s this gives lines at 1, 6 and 11 s.
TEST_F(MonitoringFiltersTest, PayloadsPerSecondLogsChangesAndEveryFiveSeconds) {
    PayloadsPerSecondMonitoringFilter filter(clock_, logger_, {"VideoMediaSource", "main"}, MediaType::kVideo, 1s);
    EXPECT_EQ(test::Printed(filter), "PacketsPerSecondMonitoringFilter[Tags=VideoMediaSource, main]");
    Collector out;
    auto run = [&](int seconds, int perSecond) {
        for (int i = 0; i < seconds * perSecond; ++i) {
            filter.ApplyFilter(tavrin::pipeline::test::MakeVideo(1), out.Sink());
            filter.ApplyFilter(tavrin::pipeline::test::MakeControl(2), out.Sink());
            clock_->Advance(std::chrono::microseconds(1000000 / perSecond));
        }
    };
    run(12, 25);
    auto lines = LinesWith(log_, "[VideoMediaSource, main]: Last period (1000000us): [");
    ASSERT_EQ(lines.size(), 3u);  // the first period, then every 5 s while steady
    // The payload that arrives on the period's boundary still belongs to it. The first period thus
    // has the payloads at 0, 40, ... 1000 ms, which are 26, while later ones have 25.
    EXPECT_NE(lines[0].find("[26] pps, all time: [26] pps"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("[25] pps, all time: ["), std::string::npos) << lines[1];
    // The first of these payloads arrives at 12 s and closes a period that still has 25. The next
    // period, up to 13 s, has 20 and produces the fourth line.
    run(2, 20);  // a drop of 5 per second is logged at the next period boundary
    lines = LinesWith(log_, "Last period");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("[20] pps"), std::string::npos) << lines[3];
    EXPECT_EQ(out.Received().size(), 2u * (12u * 25u + 2u * 20u));

    // The 6 s period is also the shortest logging interval and may not exceed the longest one, 5
    // s. The constructor logs the conflict and throws.
    EXPECT_THROW(PayloadsPerSecondMonitoringFilter(clock_, logger_, {}, MediaType::kVideo, 6s),
                 system::TavrinException);
    EXPECT_TRUE(
        !LinesWith(log_, "Maximum logging interval [5s] must be no less than mininimum logging interval [6s]").empty());
}

TEST_F(MonitoringFiltersTest, ProcessingDurationWarnsAboveThresholdAndReportsEachSecond) {
    ProcessingDurationLoggingPayloadFilter filter("Transcoder", logger_, clock_);
    // Dates the local time stamp back by the given age. That age is what the filter measures as
    // processing duration.
    auto aged = [&](int64_t milliseconds) {
        return PayloadBuilder(tavrin::pipeline::test::MakeVideo(1))
            .WithLocalTimeStamp(clock_->GetSteadyClockTimePoint().time_since_epoch() -
                                std::chrono::milliseconds(milliseconds))
            .BuildPayload();
    };
    Collector out;
    filter.ApplyFilter(aged(150), out.Sink());
    // The threshold is exclusive: 150 ms gives no warning, 151 ms does.
    EXPECT_TRUE(LinesWith(log_, "Processing duration").empty());
    filter.ApplyFilter(aged(151), out.Sink());
    filter.ApplyFilter(aged(200), out.Sink());  // within the second: suppressed
    filter.ApplyFilter(tavrin::pipeline::test::MakeControl(3), out.Sink());
    filter.ApplyFilter(tavrin::pipeline::test::MakeVideo(4), out.Sink());  // no local time stamp: not measured
    clock_->Advance(1s);
    filter.ApplyFilter(aged(10), out.Sink());
    const auto warnings = LinesWith(log_, "Transcoder: Processing duration [");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "Transcoder: Processing duration [151ms] for Ssrc [7] is greater than the threshold [150ms]");
    const auto reports = LinesWith(log_, "Transcoder: 1-second processing duration report for Ssrc [7] is [");
    ASSERT_EQ(reports.size(), 1u);
    // The report covers the measured payloads up to and including the one that triggers it: (150 +
    // 151 + 200 + 10) / 4 = 127.75, shown as 128. The 200 ms sample counts here although its
    // warning was suppressed.
    EXPECT_NE(reports[0].find("[MIN=10ms;AVG=128ms;MAX=200ms]"), std::string::npos) << reports[0];
    EXPECT_EQ(out.Received().size(), 6u);
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
