// Sender reports of a stream this process produces, on a fake clock: when they are due (the start
// phase, limitation, video frame ends), what leaves the generating source around a request, and the
// whole pipeline publishing [SR, SDES] with the wall-clock NTP time to the stream's origin.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Rtcp/SenderReportPipelineFactory.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/SenderReportGeneratorFromStatistics.h"
#include "Rtcp/SenderReportTriggeringRtcpSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using Flow = const std::shared_ptr<Payload>&;

// Used for the SDP, the monitor and the pipeline alike, so the sender SSRC of a published report
// can be checked against it.
constexpr uint32_t kSsrc = 0x0badcafe;

// Makes an RTP payload. Times are given in milliseconds and multiplied by 1000 because payload
// time stamps are in microseconds. The default is an Opus packet without a marker.
std::shared_ptr<Payload> Media(int64_t timeStampMs, MediaProtocol protocol = MediaProtocol::kOpus,
                               MediaMarker marker = MediaMarker::kNone, uint64_t rtpTimeStamp = 0) {
    pipeline::PayloadBuilder builder;
    builder.WithMediaType(MediaType::kRtp)
        .WithMediaProtocol(protocol)
        .WithMarker(marker)
        .WithTimeStamp(Payload::TimeStamp(timeStampMs * 1000))
        .WithRtpTimeStamp(rtpTimeStamp);
    return builder.BuildPayloadWithMoving();
}

// The media type is tested first, so the control information is read only from control payloads.
bool IsRequest(const Payload& payload) {
    return payload.GetMediaType() == MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
               pipeline::control::ControlPayloadType::kRequestSenderReport;
}

class SenderReportTriggeringTest : public ::testing::Test {
protected:
    // The time stamps (ms) after which a request follows.
    std::vector<int64_t> Triggers(SenderReportTriggeringRtcpSource& source,
                                  const std::vector<std::shared_ptr<Payload>>& payloads) {
        std::vector<int64_t> triggers;
        // Starts at -1, so a request emitted ahead of the first payload would show up as a time
        // stamp that no test expects.
        int64_t last = -1;
        const pipeline::MediaSinkHandler2<Flow> sink([&](Flow payload) {
            // The source passes a payload on and then emits the request, so a request belongs to
            // the payload seen last. Any other payload, including a control payload of another
            // kind, just updates that time.
            if (IsRequest(*payload)) {
                triggers.push_back(last);
            } else {
                last = payload->GetTimeStamp().count() / 1000;
            }
        });
        for (const auto& payload : payloads) {
            source.ApplyFilter(payload, sink);
        }
        return triggers;
    }

    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_ =
        std::make_shared<pipeline::ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                         std::make_shared<pipeline::PayloadFactory>(), clock_);
    BitRateLimitationMonitorFactory monitorFactory_{
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>())};
};

// Feeds a packet every 20 ms. The intervals follow the payload time stamps, as the fake clock does
// not move here. At 3000 ms the last trigger, at 2800, is 200 ms old, but the start phase is over
// and 500 ms apply, so the next one comes at 3300. After 4300 the next would be due at 4800,
// beyond the last packet.
TEST_F(SenderReportTriggeringTest, AudioIsReportedEvery200MsForThreeSecondsThenEvery500Ms) {
    std::vector<std::shared_ptr<Payload>> audio;
    for (int64_t ms = 0; ms <= 4400; ms += 20) {
        audio.push_back(Media(ms));
    }
    std::vector<int64_t> expected;
    for (int64_t ms = 0; ms <= 2800; ms += 200) {
        expected.push_back(ms);
    }
    expected.insert(expected.end(), {3300, 3800, 4300});
    const auto unlimited =
        SenderReportTriggeringRtcpSource::CreateSenderReportTriggeringRtcpSource(controlPacketFactory_, boost::none);
    EXPECT_EQ(Triggers(*unlimited, audio), expected);

    const auto monitor = monitorFactory_.CreateBitRateLimitationMonitor(
        rtp::parsing::RtpSsrc(kSsrc), std::make_shared<logging::Logger>("T", boost::none, false));
    const auto limited =
        SenderReportTriggeringRtcpSource::CreateSenderReportTriggeringRtcpSource(controlPacketFactory_, monitor);
    // Set before the first payload, so the limitation holds for the whole run and the 200 ms
    // interval continues past the start phase.
    monitor->ReportBitRateLimitationStatus(bitrate::BitRateSource::AvailableBandwidth, 300000);
    std::vector<int64_t> every200;
    for (int64_t ms = 0; ms <= 4400; ms += 200) {
        every200.push_back(ms);
    }
    EXPECT_EQ(Triggers(*limited, audio), every200) << "limited: short intervals throughout";
    // The rate is the same 300000 as before, so it is the source of the limit that decides. The
    // last trigger was at 4400. Under the short interval 4600 would be due, but now nothing is due
    // before 4900, which makes 4920 the first payload to trigger.
    monitor->ReportBitRateLimitationStatus(bitrate::BitRateSource::Override, 300000);
    EXPECT_EQ(Triggers(*limited, {Media(4600), Media(4800), Media(4920)}), std::vector<int64_t>{4920})
        << "no longer limited: 500 ms";
}

// For video a request waits until a frame is complete, so that it does not fall between the
// packets of one. The packets at 0 and 10 ms would be due, as there was no trigger yet, but the
// request comes after the one at 20 that carries the end marker. The next frame end, at 400, is
// 380 ms later and triggers again.
TEST_F(SenderReportTriggeringTest, VideoWaitsForTheEndOfAFrameAndOtherPayloadsNeverTrigger) {
    const auto source =
        SenderReportTriggeringRtcpSource::CreateSenderReportTriggeringRtcpSource(controlPacketFactory_, boost::none);
    const std::vector<std::shared_ptr<Payload>> payloads = {
        controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kJitterUpdate),
            pipeline::PayloadIdentifier(0)),
        Media(0, MediaProtocol::kH264),
        Media(10, MediaProtocol::kH264),
        Media(20, MediaProtocol::kH264, MediaMarker::kLastPacketInFrame),
        Media(100, MediaProtocol::kRed),
        Media(400, MediaProtocol::kVp8, MediaMarker::kLastPacketInFrame),
        Media(500, MediaProtocol::kI420, MediaMarker::kLastPacketInFrame),
    };
    EXPECT_EQ(Triggers(*source, payloads), (std::vector<int64_t>{20, 400}));
    std::ostringstream printed;
    source->Print(&printed);
    // The state kept is the time stamp of the payload that triggered, in microseconds, not a
    // reading of the clock.
    EXPECT_EQ(printed.str(), "SenderReportTriggeringRtcpSource[LastTimeStampOfTrigger=@400000us]");
}

// The SSRC's outgoing statistics, made on first request.
class FakeStatisticsRegistry final : public IOutgoingRtpStatisticsRegistry {
public:
    // Hands out the same statistics object whatever the stream or SSRC. The null return means that
    // there is nothing to unregister later.
    std::unique_ptr<disposable::IDisposable> CreateOutgoingStatisticsIfNotExist(
        rtp::SubscriptionStreamIdentifier, rtp::parsing::RtpSsrc, std::shared_ptr<rtp::RtpStatistics>* out) override {
        *out = statistics;
        return nullptr;
    }
    // Public and shared with the pipeline, so a test can change the counts after the pipeline has
    // been created.
    std::shared_ptr<rtp::RtpStatistics> statistics = std::make_shared<rtp::RtpStatistics>();
};

// Stands at the end of the pipeline and keeps the sender reports in the order of arrival; BYEs and
// bit-rate notifications are ignored.
class RecordingOrigin final : public IRtcpSourceOrigin {
public:
    void PublishSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& report) override {
        senderReports.push_back(report);
    }
    void PublishBye(const std::shared_ptr<parsing::RtcpGoodbyePacket>&) override {}
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}
    rtp::StreamIdentifier GetIdentifier() const override { return rtp::StreamIdentifier(1); }
    // The argument is taken by value and not stored, so it is destroyed when the call ends.
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::vector<std::shared_ptr<parsing::RtcpSenderReportPacket>> senderReports;
};

// Runs work at once, on the caller's thread.
class InlineDispatcher final : public threading::IDispatcher {
public:
    void Print(std::ostream* stream) const override { *stream << "InlineDispatcher[]"; }
    // Running the work before returning means that a test can look at the origin right after
    // ApplyFilters, with no waiting or thread synchronization.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
};

// Repeats the same audio section count times. One section is what the pipeline accepts; two serve
// the test of the refusal.
std::shared_ptr<sdp::Sdp> SdpWithMedias(size_t count) {
    static const sdp::test::SdpTestObjects objects;
    sdp::test::SdpFixtureBuilder builder(objects);
    for (size_t i = 0; i < count; ++i) {
        builder.Section(sdp::test::SdpTestLines::Media("audio", 9, "RTP/AVPF", {111}));
        builder.Line(sdp::test::SdpTestLines::Ssrc(kSsrc, "cname", boost::optional<std::string>("sr-cname")));
    }
    return builder.Build();
}

class SenderReportPipelineTest : public ::testing::Test {
protected:
    // The factory returns the pipeline through its last parameter and a disposable as its result.
    // The disposable is kept in registration_ so that it lives as long as the fixture; a further
    // call would replace it and destroy the previous one.
    std::shared_ptr<pipeline::IPayloadPipeline2<Flow>> Create(const std::shared_ptr<sdp::Sdp>& sdp) {
        std::shared_ptr<pipeline::IPayloadPipeline2<Flow>> pipeline;
        registration_ = factory_.CreateSenderReportPipeline(
            rtp::SubscriptionStreamIdentifier(3), rtp::parsing::RtpSsrc(kSsrc),
            std::make_shared<threading::ThreadsafeDispatcher>(std::make_shared<InlineDispatcher>()), sdp, origin_,
            boost::none, logger_, &pipeline);
        return pipeline;
    }

    // Sets the totals outright and does not add to earlier ones. Until it is called the statistics
    // hold no record, and no report can be generated.
    void Count(uint64_t packets, uint64_t octets) {
        rtp::RtpStatisticsRecord record;
        record.packetCount = packets;
        record.octetCount = octets;
        statistics_->statistics->SetStatisticsRecord(record);
    }

    // 2020-01-01T00:00:00Z on the wall clock while the steady clock reads 50 s.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(50000000, int64_t{1577836800} * 1000000);
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SR", boost::none, false);
    parsing::RtcpMessageReaderFactory readers_{bufferFactory_};
    std::shared_ptr<FakeStatisticsRegistry> statistics_ = std::make_shared<FakeStatisticsRegistry>();
    std::shared_ptr<RecordingOrigin> origin_ = std::make_shared<RecordingOrigin>();
    // Its initializers use the buffer factory, logger, readers, statistics and clock, so those
    // members have to be declared above it. The control packets, the payload converter and the
    // pipeline factory share one clock.
    SenderReportPipelineFactory factory_{
        bufferFactory_,
        std::make_shared<pipeline::PayloadPipelineFactory2<Flow>>(logger_),
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, std::make_shared<pipeline::PayloadFactory>(),
                                                         clock_),
        statistics_,
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers_.GetDecryptedCompoundMessageWriter(), clock_),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers_.GetDecryptedCompoundMessageReader()),
        std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory_),
        std::make_shared<disposable::DisposableFactory>(),
        clock_,
        logger_};
    // Declared last, so it is destroyed first, while the factory and the other collaborators still
    // exist.
    std::unique_ptr<disposable::IDisposable> registration_;
};

// The payload at 50000 ms triggers a request, but without counts no report comes of it. Once
// counts are set, the payload at 50020 releases the report and supplies its times: RTP time stamp
// 48960, and a wall-clock time 20 ms after the clock's start. The clock itself stands still, so
// those 20 ms come from the payload's time stamp.
TEST_F(SenderReportPipelineTest, TheOriginGetsSenderReportsWithTheWallClockOfTheNextPayload) {
    const auto pipeline = Create(SdpWithMedias(1));
    pipeline->ApplyFilters(Media(50000, MediaProtocol::kOpus, MediaMarker::kNone, 48000));
    EXPECT_TRUE(origin_->senderReports.empty()) << "nothing counted yet: the request stays";
    Count(10, 1600);
    pipeline->ApplyFilters(Media(50020, MediaProtocol::kOpus, MediaMarker::kNone, 48960));
    // Asserted and not merely expected, because the first element is read next.
    ASSERT_EQ(origin_->senderReports.size(), 1u);
    const auto& info = origin_->senderReports[0]->GetSenderInfo();
    // 2020-01-01T00:00:00.020Z: 3786825600 s after 1900 and 0.020 x 2^32 = 85899345.92.
    EXPECT_EQ(info.ntpTimestamp >> 32, 3786825600u);
    EXPECT_EQ(info.ntpTimestamp & 0xffffffffu, 85899346u);
    EXPECT_EQ(info.rtpTimestamp, 48960u);
    EXPECT_EQ(info.sendersPacketCount, 10u);
    EXPECT_EQ(info.sendersOctetCount, 1600u);
    EXPECT_EQ(origin_->senderReports[0]->GetSenderSsrc().ssrcIdentifier, kSsrc);

    // The interval runs from the trigger at 50000, not from the report sent at 50020. At 50100
    // only 100 ms have passed. The payload at 50220 is past the 200 ms and causes a new request,
    // and the one at 50240 is the next payload, with which the second report is out.
    pipeline->ApplyFilters(Media(50100));
    EXPECT_EQ(origin_->senderReports.size(), 1u) << "not due again before 200 ms";
    pipeline->ApplyFilters(Media(50220));
    pipeline->ApplyFilters(Media(50240));
    EXPECT_EQ(origin_->senderReports.size(), 2u);
}

// The pipeline describes a single stream, so an SDP with two media sections is rejected while the
// pipeline is being created. The message states the number found.
TEST_F(SenderReportPipelineTest, ASessionWithTwoMediaSectionsIsRefused) {
    try {
        Create(SdpWithMedias(2));
        // Reached only if creation did not throw, which must fail the test. An exception of
        // another type is not caught here and is reported by gtest as a failure.
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Expected SDP to have 1 media, found [2] instead"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
