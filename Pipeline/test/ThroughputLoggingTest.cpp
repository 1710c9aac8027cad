/*
 * Feeds payloads of known size through a throughput logging filter while moving a settable clock
 * by hand, then compares the logged rates and totals with exact figures. No real time passes, so a
 * period ends only when a test advances the clock and applies another payload. The fixture builds
 * the payloads and gives each filter its own calculators, while the clock and the collector are
 * shared within a test. Captured lines are picked out by filter name, which lets two filters write
 * to one log.
 */
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"
#include "Pipeline/ThroughputLoggingPayloadFilter.h"
#include "PipelineTest/TestPayloads.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace pipeline {
namespace {

using namespace std::chrono_literals;
using tavrin::pipeline::test::Collector;
using tavrin::pipeline::test::MakeControl;

class ThroughputLoggingTest : public ::testing::Test {
protected:
    // The three overhead sizes only describe the payload; the buffer itself is always size bytes.
    // With 125 and 3, 1, 1 the rate without overhead counts 125 - 5 = 120 bytes.
    std::shared_ptr<Payload> MakeRtp(size_t size, uint32_t header, uint32_t extension, uint32_t footer) {
        rtp::RtpPayloadInfo info;
        info.headerSize = header;
        info.extensionHeaderSize = extension;
        info.footerSize = footer;
        return PayloadBuilder()
            .WithMediaType(MediaType::kRtp)
            .WithMediaProtocol(MediaProtocol::kH264)
            .WithPayloadIdentifier(PayloadIdentifier(1234))
            .WithPayloadInfo(PayloadInfo(info, MediaType::kRtp))
            .WithMediaData(bufferFactory_.CreateBuffer(size, size))
            .BuildPayload();
    }
    // The qualified call is required: an unqualified MakeVideo would find this member and recurse.
    std::shared_ptr<Payload> MakeVideo(size_t size) {
        return PayloadBuilder(tavrin::pipeline::test::MakeVideo(1))
            .WithMediaData(bufferFactory_.CreateBuffer(size, size))
            .BuildPayload();
    }
    std::shared_ptr<ThroughputLoggingPayloadFilter> Create(const std::string& name) {
        return std::make_shared<ThroughputLoggingPayloadFilter>(
            std::make_shared<ThroughputLoggingPayloadFilter::Calculators>(1000, clock_),
            network::TrafficDirection::kOutgoing, name, clock_,
            std::make_shared<logging::Logger>("ThroughputTest", boost::none, false));
    }
    // Searches for the name with its brackets, so a filter whose name merely contains this one
    // does not match.
    std::vector<std::string> Lines(const tavrin::test::CapturingLogSink& log, const std::string& name) const {
        std::vector<std::string> lines;
        for (const auto& line : log.Lines()) {
            if (line.message.find("[" + name + "]") != std::string::npos) {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    memory::BufferFactory bufferFactory_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    Collector collector_;
};

TEST_F(ThroughputLoggingTest, LogsRatesAndTotalsOncePerPeriodAndPassesEverything) {
    tavrin::test::CapturingLogSink log;
    auto filter = Create("Transcoder");
    // 125 bytes every 1 ms, 120 of them after the RTP overhead; the payload that ends the period counts too
    // (1001 payloads over 1 s).
    for (int i = 0; i < 1000; ++i) {
        filter->ApplyFilter(MakeRtp(125, 3, 1, 1), collector_.Sink());
        clock_->Advance(1ms);
    }
    // Arrives when the clock already stands at 1000 ms, yet it is only passed on. Had it closed
    // the period, the total would be 1000 * 125 = 125000 bytes, or 1000kbps, instead of the
    // 1001kbps expected below.
    filter->ApplyFilter(MakeControl(5), collector_.Sink());
    filter->ApplyFilter(MakeRtp(125, 3, 1, 1), collector_.Sink());
    EXPECT_EQ(collector_.Received().size(), 1002u);
    const auto lines = Lines(log, "Transcoder");
    ASSERT_EQ(lines.size(), 1u);
    // 1001 * 125 = 125125 bytes is 1001000 bits in one second, and 1001 * 120 = 120120 bytes is
    // 960960 bits. The rates keep their decimals, while the totals appear as whole KB.
    EXPECT_EQ(lines[0],
              "> [Transcoder] SSRC [1234] Throughput [kWithoutRtpOverhead=960.96kbps, kTotal=1001kbps] over the last "
              "[1000ms] with [kWithoutRtpOverhead=120KB, kTotal=125KB] of total data received");
}

TEST_F(ThroughputLoggingTest, NonRtpCountsOnlyTheTotalAndOverheadNeverUnderflows) {
    tavrin::test::CapturingLogSink log;
    auto video = Create("Video");
    video->ApplyFilter(MakeVideo(500), collector_.Sink());
    clock_->Advance(1s);
    video->ApplyFilter(MakeVideo(500), collector_.Sink());
    ASSERT_EQ(Lines(log, "Video").size(), 1u);
    // Two payloads of 500 bytes make 1000 bytes, which is 8000 bits over one second. The match
    // starts at "Throughput [" and so also proves that no kWithoutRtpOverhead entry comes first.
    EXPECT_NE(Lines(log, "Video")[0].find("Throughput [kTotal=8kbps] over the last [1000ms] with [kTotal=1KB]"),
              std::string::npos)
        << Lines(log, "Video")[0];

    auto broken = Create("Broken");
    // 12 + 8 + 4 = 24 bytes of overhead against 10 of data must count as 0; an unsigned
    // subtraction would wrap to a huge rate.
    broken->ApplyFilter(MakeRtp(10, 12, 8, 4), collector_.Sink());  // overhead larger than the data
    clock_->Advance(1s);
    broken->ApplyFilter(MakeRtp(10, 12, 8, 4), collector_.Sink());
    ASSERT_EQ(Lines(log, "Broken").size(), 1u);
    EXPECT_NE(Lines(log, "Broken")[0].find("kWithoutRtpOverhead=0kbps"), std::string::npos) << Lines(log, "Broken")[0];
}

TEST_F(ThroughputLoggingTest, PrintsAndNamesValues) {
    std::ostringstream printed;
    // Both casts give values without a named enumerator, which print as the type name and the
    // number.
    printed << *Create("x") << " " << static_cast<ThroughputType>(3) << " "
            << static_cast<network::TrafficDirection>(2);
    EXPECT_EQ(printed.str(),
              "ThroughputLoggingPayloadFilter [Unknown tavrin::pipeline::ThroughputType=3] "
              "[Unknown tavrin::network::TrafficDirection=2]");
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
