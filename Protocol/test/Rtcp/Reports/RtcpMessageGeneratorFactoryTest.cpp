// Generators made from the local and remote media sections: without a local cname only goodbyes,
// the own TMMBN only towards a remote that names tavrin-tmmbn, counts from the statistics and NTP
// time stamps recorded only in the overload with statistics.
#include "Common/Memory/BufferFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Time/NtpTimeStampConverterFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/RtcpMessageGeneratorFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using parsing::RtcpPayloadType;

// Builds a video section whose two flags are what the generator factory looks at: whether an SSRC
// names a cname, and whether the feedback lines name tavrin-tmmbn.
std::shared_ptr<sdp::SdpMedia> Media(bool cname, bool tmmbn) {
    static const sdp::test::SdpTestObjects objects;
    sdp::test::SdpFixtureBuilder builder(objects);
    builder.Section(sdp::test::SdpTestLines::Media("video", 9, "RTP/AVPF", {96}));
    if (tmmbn) {
        builder.Line(sdp::test::SdpTestLines::RtcpFb("96", "tavrin-tmmbn"));
    }
    // The SSRC line is present either way. Without a cname it carries an msid instead, so the
    // tests isolate the missing cname and not a missing SSRC.
    builder.Line(sdp::test::SdpTestLines::Ssrc(1111, cname ? "cname" : "msid",
                                               boost::optional<std::string>(cname ? "local-cname" : "s t")));
    return builder.Build()->GetSdpMedias()[0];
}

// An incoming sender report with a chosen NTP time. Its packet count of 70 is a marker that tells
// copied counts from counts taken out of the statistics.
std::shared_ptr<parsing::RtcpSenderReportPacket> SenderReport(uint64_t ntp) {
    parsing::SenderInfo info;
    info.ntpTimestamp = ntp;
    info.sendersPacketCount = 70;
    return parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({0x11223344}).WithSenderInfo(info).Build();
}

// Keeps the packet order, so comparing the result also checks the layout of the compound message.
std::vector<RtcpPayloadType> TypesOf(const parsing::RtcpDecryptedCompoundMessage& message) {
    std::vector<RtcpPayloadType> types;
    for (const auto& packet : message.GetPackets()) {
        types.push_back(packet->GetPayloadType());
    }
    return types;
}

// Supplies a real factory together with the time-series registry in which the statistics overload
// leaves its points. Later members are built from earlier ones, so their order matters.
class RtcpMessageGeneratorFactoryTest : public ::testing::Test {
protected:
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SR", boost::none, false);
    tavrin::test::ThreadingTestServices services_;
    // Runs on a calling-thread dispatcher, and the test reads the recorded points back straight
    // away without waiting.
    std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "");
    RtcpMessageGeneratorFactory factory_{std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory_),
                                         bufferFactory_, clock_, std::make_shared<statistics::PointFactory>(clock_),
                                         logger_};
};

// The remote section has both a cname and the feedback line, so the refusal can only come from the
// local side.
TEST_F(RtcpMessageGeneratorFactoryTest, WithoutALocalCnameOnlyGoodbyesAreMade) {
    const auto generator = factory_.CreateRtcpMessageGenerator(Media(false, true), Media(true, true), logger_);
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    try {
        // The missing cname shows up here as an exception, not as a false return, and not yet when
        // the generator is created.
        generator->TryGenerateSenderReportMessage(SenderReport(1), &message);
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("senderReportGenerator needs to exist"), std::string::npos);
    }
    const auto bye = parsing::RtcpGoodbyePacketBuilder().WithSsrcs({rtp::parsing::RtpSsrc(0x11223344)}).Build();
    // A goodbye needs no local cname, so the same generator still makes one.
    EXPECT_TRUE(generator->TryGenerateGoodbye(bye, &message));
}

// The local section never names the feedback type, so the remote section alone decides whether the
// notification is sent.
TEST_F(RtcpMessageGeneratorFactoryTest, TheOwnTmmbnGoesOnlyToARemoteThatNamesIt) {
    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.MediaSsrc = 0x11223344;
    notification.BitRateBitsPerSecond = 300000;
    for (const bool remoteNamesIt : {false, true}) {
        const auto generator =
            factory_.CreateRtcpMessageGenerator(Media(true, false), Media(true, remoteNamesIt), logger_);
        // Only queues the notification; it leaves with the sender report generated next, so this
        // call has to come first.
        generator->GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(notification);
        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(generator->TryGenerateSenderReportMessage(SenderReport(1), &message));
        // The notification follows the sender report and source description as transport-layer
        // feedback. A remote that doesn't name it still gets the first two.
        std::vector<RtcpPayloadType> expected{RtcpPayloadType::kSenderReport, RtcpPayloadType::kSourceDescription};
        if (remoteNamesIt) {
            expected.push_back(RtcpPayloadType::kTransportLayerFeedback);
        }
        EXPECT_EQ(TypesOf(*message), expected) << remoteNamesIt;
    }
}

// Compares the overload with statistics, which rewrites the counts and records times, with the
// plain one, which passes the incoming counts through.
TEST_F(RtcpMessageGeneratorFactoryTest, WithStatisticsTheCountsAreOursAndTheNtpTimeIsRecorded) {
    const auto statistics = std::make_shared<rtp::RtpStatistics>();
    rtp::RtpStatisticsRecord record;
    // Differs from the 70 in the incoming report, so the source of the outgoing count is
    // unmistakable.
    record.packetCount = 5;
    record.octetCount = 900;
    statistics->SetStatisticsRecord(record);
    const auto converter = time::NtpTimeStampConverterFactory::CreateNtpTimeStampConverter();
    // The SSRC given here matches the sender of the reports and the media SSRC of the notification
    // below.
    const auto generator = factory_.CreateRtcpMessageGenerator(
        Media(true, false), Media(true, false), statistics, rtp::parsing::RtpSsrc(0x11223344),
        rtp::StatisticsType::Outgoing, builders_, converter, logger_);
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // Generating the message is also what records its NTP time in the converter, which is still
    // new at this point.
    ASSERT_TRUE(generator->TryGenerateSenderReportMessage(SenderReport(0x0123456789abcdefu), &message));
    const auto sr = std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(message->GetPackets()[0]);
    // The cast gives null when the first packet is of another type, so this also checks that the
    // sender report leads the message.
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(sr->GetSenderInfo().sendersPacketCount, 5u);
    EXPECT_EQ(sr->GetSenderInfo().sendersOctetCount, 900u);
    const auto last = converter->GetLastNtpAndLocalTimeStamp();
    ASSERT_TRUE(last);
    // Shifting 0x0123456789abcdef right by 16 bits and keeping the low 32 gives 0x456789ab.
    EXPECT_EQ(last->compactNtp, 0x456789abu);

    // The SSRC's bit-rate notifications are recorded as its target bit rate.
    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.MediaSsrc = 0x11223344;
    notification.BitRateBitsPerSecond = 500000;
    // No sender report is generated between this call and the lookup, so the point is recorded
    // when the notification is handed over, not when it is sent.
    generator->GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(notification);
    std::shared_ptr<statistics::ITimeSeries> series;
    // The key joins the statistics direction and the SSRC in decimal: 0x11223344 is 287454020.
    ASSERT_TRUE(
        registry_->TryGetTimeSeries(statistics::TimeSeriesLookupKey("Outgoing/287454020", "TargetBitRate"), &series));
    std::vector<int64_t> points;
    series->VisitPoints([&](const statistics::Point& point,
                            statistics::StatisticsVisitOptions) { points.push_back(point.GetValue().GetInteger()); },
                        statistics::StatisticsVisitOptions());
    // Comparing the whole vector also rules out a second point for the same notification.
    EXPECT_EQ(points, std::vector<int64_t>{500000});

    // The same sections without statistics: the incoming packet count of 70 must come through
    // unchanged.
    const auto withoutStatistics = factory_.CreateRtcpMessageGenerator(Media(true, false), Media(true, false), logger_);
    ASSERT_TRUE(withoutStatistics->TryGenerateSenderReportMessage(SenderReport(7), &message));
    const auto copied = std::dynamic_pointer_cast<parsing::RtcpSenderReportPacket>(message->GetPackets()[0]);
    EXPECT_EQ(copied->GetSenderInfo().sendersPacketCount, 70u) << "copied from the incoming SR";
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
