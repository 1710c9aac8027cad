// Sender-report compounds as we send them to a subscriber, dissected by tshark: the SR's NTP time
// from the time point it was made for, its RTP time stamp and counts, the SDES CNAME and the own
// bit-rate notification (transport-layer feedback format 30), and nothing malformed.
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/CnameSdesPacketGenerator.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpMessageGenerator.h"
#include "Rtcp/SenderReportGeneratorFromSenderReport.h"
#include "Rtcp/SenderReportGeneratorFromStatistics.h"
#include "Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

std::vector<std::string> Split(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, boost::is_any_of(separators));
    return parts;
}

TEST(SenderReportTsharkTest, OurSenderReportCompoundsAsTsharkSeesThem) {
    const auto probe = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (probe.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const sdp::test::SdpTestObjects objects;
    sdp::test::SdpFixtureBuilder sdp(objects);
    sdp.Section(sdp::test::SdpTestLines::Media("video", 9, "RTP/AVPF", {96}))
        .Line(sdp::test::SdpTestLines::Ssrc(1111, "cname", boost::optional<std::string>("tavrin-cname")));
    const auto media = sdp.Build()->GetSdpMedias()[0];
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto tmmbn = std::make_shared<TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator>(true);
    RtcpMessageGenerator generator(std::make_shared<SenderReportGeneratorFromSenderReport>(),
                                   std::make_shared<CnameSdesPacketGenerator>(media, bufferFactory), tmmbn, nullptr,
                                   std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory), clock,
                                   std::make_shared<logging::Logger>("Test", boost::none, false));

    // An own stream's report for 2020-09-13T12:26:40.25Z: NTP seconds 3808988800, fraction 2^30.
    const auto statistics = std::make_shared<rtp::RtpStatistics>();
    rtp::RtpStatisticsRecord record;
    record.packetCount = (uint64_t{1} << 32) + 70;
    record.octetCount = 4637;
    statistics->SetStatisticsRecord(record);
    SenderReportGeneratorFromStatistics own(statistics, rtp::parsing::RtpSsrc(0x11223344));
    std::shared_ptr<parsing::RtcpSenderReportPacket> sr;
    ASSERT_TRUE(own.TryGenerateSenderReport(
        environment::ITimeProvider::SteadyClockTimePoint(std::chrono::microseconds(1600000000250000)),
        (uint64_t{1} << 32) + 90000, &sr));

    parsing::RtcpMessageReaderFactory factory(bufferFactory);
    std::vector<std::vector<uint8_t>> datagrams;
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(generator.TryGenerateSenderReportMessage(sr, &message));
    memory::Buffer2 written;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
    datagrams.push_back(tavrin::crypto::test::BytesOf(written));

    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.MediaSsrc = 0x55667788;
    notification.BitRateBitsPerSecond = 5000000;
    notification.Reason = parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::NetworkLimited;
    generator.GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(notification);
    ASSERT_TRUE(generator.TryGenerateSenderReportMessage(sr, &message));
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
    datagrams.push_back(tavrin::crypto::test::BytesOf(written));

    tavrin::test::ScratchDirectory directory("tavrin-sr-pcap");
    const std::string path = directory.File("sr.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& datagram : datagrams) {
        pcap.Write(5005, 5005, datagram);
    }
    pcap.Close();

    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5005,rtcp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtcp.pt",
                                                            "-e",
                                                            "rtcp.senderssrc",
                                                            "-e",
                                                            "rtcp.timestamp.ntp.msw",
                                                            "-e",
                                                            "rtcp.timestamp.ntp.lsw",
                                                            "-e",
                                                            "rtcp.timestamp.rtp",
                                                            "-e",
                                                            "rtcp.sender.packetcount",
                                                            "-e",
                                                            "rtcp.sender.octetcount",
                                                            "-e",
                                                            "rtcp.sdes.text",
                                                            "-e",
                                                            "rtcp.rtpfb.fmt",
                                                            "-e",
                                                            "_ws.malformed",
                                                            "-e",
                                                            "_ws.expert.severity"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto lines = Split(boost::algorithm::trim_copy(result.output), "\n");
    ASSERT_EQ(lines.size(), 2u) << result.output;
    const std::string report = "0x11223344|3808988800|1073741824|90000|70|4637|tavrin-cname|";
    EXPECT_EQ(lines[0], "200,202|" + report + "||") << result.output;
    // tshark knows no format 30, so it notes it (an expert note, not a malformation).
    const auto fields = Split(lines[1], "|");
    ASSERT_EQ(fields.size(), 11u) << lines[1];
    EXPECT_EQ(fields[0], "200,202,205");
    EXPECT_EQ(fields[1], "0x11223344,0x11223344");
    EXPECT_EQ(fields[2], "3808988800");
    EXPECT_EQ(fields[3], "1073741824");
    EXPECT_EQ(fields[8], "30");
    EXPECT_EQ(fields[9], "") << lines[1];
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
