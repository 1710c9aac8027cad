// Sender-report compounds as we send them to a subscriber, dissected by tshark: the SR's NTP time
// from the time point it was made for, its RTP time stamp and counts, the SDES CNAME and the own
// bit-rate notification (transport-layer feedback format 30), and nothing malformed. Our answer to a
// sender report: the receiver report's loss, LSR and DLSR, then the waiting TMMBR.
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/CnameSdesPacketGenerator.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpMessageGenerator.h"
#include "Rtcp/SenderReportGeneratorFromSenderReport.h"
#include "Rtcp/SenderReportGeneratorFromStatistics.h"
#include "Rtcp/SenderReportResponderFactory.h"
#include "Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Writes RTCP compounds to a capture file and compares what tshark reads in them with the values
// put in, so the bytes are judged by an independent parser and not by our own. Both tests go the
// same way: build a message, serialise it with the compound writer, store it as a UDP datagram on
// port 5005, run tshark with a list of fields and split its output into lines and columns. The
// order of the requested fields fixes the column order the expectations rely on. The first test
// covers reports we send for an own stream, the second our answer to a received one.
std::vector<std::string> Split(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    // Adjacent separators are not merged, so an empty field still yields an empty string and the
    // later columns keep their positions.
    boost::algorithm::split(parts, text, boost::is_any_of(separators));
    return parts;
}

TEST(SenderReportTsharkTest, OurSenderReportCompoundsAsTsharkSeesThem) {
    // Tried before anything is built, so a missing tool shows up as a missing host capability and
    // not as a failed dissection.
    const auto probe = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (probe.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const sdp::test::SdpTestObjects objects;
    // The CNAME is not handed to the generator as text: it reads it from the ssrc line of this
    // media section, so a small session description is built around it.
    sdp::test::SdpFixtureBuilder sdp(objects);
    sdp.Section(sdp::test::SdpTestLines::Media("video", 9, "RTP/AVPF", {96}))
        .Line(sdp::test::SdpTestLines::Ssrc(1111, "cname", boost::optional<std::string>("tavrin-cname")));
    const auto media = sdp.Build()->GetSdpMedias()[0];
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // Kept in a variable of its own only to be passed on; the notification is queued through the
    // message generator further down.
    const auto tmmbn = std::make_shared<TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator>(true);
    RtcpMessageGenerator generator(std::make_shared<SenderReportGeneratorFromSenderReport>(),
                                   std::make_shared<CnameSdesPacketGenerator>(media, bufferFactory), tmmbn, nullptr,
                                   std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory), clock,
                                   std::make_shared<logging::Logger>("Test", boost::none, false));

    // An own stream's report for 2020-09-13T12:26:40.25Z: NTP seconds 3808988800, fraction 2^30.
    const auto statistics = std::make_shared<rtp::RtpStatistics>();
    rtp::RtpStatisticsRecord record;
    // One cycle above the 32-bit packet count of the SR: 2^32 + 70 must appear as 70.
    record.packetCount = (uint64_t{1} << 32) + 70;
    record.octetCount = 4637;
    statistics->SetStatisticsRecord(record);
    SenderReportGeneratorFromStatistics own(statistics, rtp::parsing::RtpSsrc(0x11223344));
    std::shared_ptr<parsing::RtcpSenderReportPacket> sr;
    // 1600000000 seconds since 1970 plus the 2208988800 between 1900 and 1970 make 3808988800, and
    // a quarter of 2^32 is 1073741824. The RTP time stamp is also given beyond 32 bits: 2^32 +
    // 90000 must appear as 90000.
    ASSERT_TRUE(own.TryGenerateSenderReport(
        environment::ITimeProvider::SteadyClockTimePoint(std::chrono::microseconds(1600000000250000)),
        (uint64_t{1} << 32) + 90000, &sr));

    parsing::RtcpMessageReaderFactory factory(bufferFactory);
    std::vector<std::vector<uint8_t>> datagrams;
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // Made before a notification is queued, so this compound has just the SR and the SDES packet.
    ASSERT_TRUE(generator.TryGenerateSenderReportMessage(sr, &message));
    memory::Buffer2 written;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
    // The bytes are copied out here because the same buffer variable takes the second message.
    datagrams.push_back(tavrin::crypto::test::BytesOf(written));

    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.MediaSsrc = 0x55667788;
    notification.BitRateBitsPerSecond = 5000000;
    notification.Reason = parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::NetworkLimited;
    // Applies to the next report only when called before that report is generated. The same SR is
    // used again, so the second datagram differs from the first by the notification alone.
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
    // The file has to be complete before tshark, a separate process, opens it.
    pcap.Close();

    // Port 5005 says nothing about the protocol, so -d tells tshark to read it as RTCP. A compound
    // has several packets in one frame: occurrence=a prints every value of a field and the
    // aggregator joins them with commas, so the packet types come out as 200,202. The pipe
    // separates the eleven columns, which are numbered from 0 in the checks below.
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
    // Trimming removes the final line break, which would otherwise split off an empty third line.
    const auto lines = Split(boost::algorithm::trim_copy(result.output), "\n");
    ASSERT_EQ(lines.size(), 2u) << result.output;
    const std::string report = "0x11223344|3808988800|1073741824|90000|70|4637|tavrin-cname|";
    // The three empty columns at the end are the feedback format, the malformed mark and the
    // expert severity, so the first compound must not raise even a note.
    EXPECT_EQ(lines[0], "200,202|" + report + "||") << result.output;
    // tshark knows no format 30, so it notes it (an expert note, not a malformation).
    const auto fields = Split(lines[1], "|");
    // Column 10, the expert severity, is counted here but its value is left unchecked because of
    // that note.
    ASSERT_EQ(fields.size(), 11u) << lines[1];
    EXPECT_EQ(fields[0], "200,202,205");
    // The address of our stream appears twice because the SR and the feedback packet each name
    // their sender. The SDES packet adds no value to this field.
    EXPECT_EQ(fields[1], "0x11223344,0x11223344");
    EXPECT_EQ(fields[2], "3808988800");
    EXPECT_EQ(fields[3], "1073741824");
    EXPECT_EQ(fields[8], "30");
    // An empty malformed mark is what matters here: the lengths must be right even for a format
    // tshark cannot interpret.
    EXPECT_EQ(fields[9], "") << lines[1];
}

// Returns one line per datagram, in the order given, with the requested fields in the caller's
// order, separated by pipes. Several values of one field in a datagram are joined with commas.
std::vector<std::string> Dissect(const std::vector<std::vector<uint8_t>>& datagrams,
                                 const std::vector<std::string>& fields) {
    tavrin::test::ScratchDirectory directory("tavrin-rr-pcap");
    const std::string path = directory.File("rr.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& datagram : datagrams) {
        pcap.Write(5005, 5005, datagram);
    }
    pcap.Close();
    std::vector<std::string> command = {"tshark",       "-r",     path,          "-d",          "udp.port==5005,rtcp",
                                        "-T",           "fields", "-E",          "separator=|", "-E",
                                        "occurrence=a", "-E",     "aggregator=,"};
    // Each field needs its own -e, and the order of these options is the order of the columns.
    for (const auto& field : fields) {
        command.push_back("-e");
        command.push_back(field);
    }
    const auto result = tavrin::test::ExternalProcess::Run(command);
    // The function returns a value, so ASSERT_EQ is not possible here. After a failed run the
    // tool's error text is reported and the output is still split, and the caller checks the
    // number of lines.
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return Split(boost::algorithm::trim_copy(result.output), "\n");
}

// Sets up by hand what a running session would have gathered: the key lookup, the packet counts,
// the last SR and a waiting request. 0x55667788 is the remote stream and 0x11223344 is our own
// SSRC, which sends both packets of the answer.
TEST(SenderReportTsharkTest, OurAnswerToASenderReportAsTsharkSeesIt) {
    const auto probe = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (probe.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    const auto rtpStatistics = std::make_shared<ReceiverReportGenerator::RtpStatisticsManagerType>();
    const auto rtcpStatistics = std::make_shared<ReceiverReportGenerator::RtcpStatisticsManagerType>();
    const auto keyLookup = std::make_shared<rtp::RtpStatisticsKeyLookup>();
    const rtp::RtpOriginStatisticsLookupKey key{rtp::StreamIdentifier(1), rtp::parsing::RtpSsrc(0x55667788)};
    keyLookup->AddSsrc(key.ssrc, key.streamIdentifier);
    // The handle is held in a local until the test ends, since the statistics are fetched again
    // further down.
    const auto registration = rtpStatistics->CreateIfNotExist(rtp::StatisticsType::Incoming, key);
    // The pointer is kept so that the recorded SR can be set directly later, without looking it up
    // in the manager.
    const auto senderReports = std::make_shared<RtcpSenderReportStatistics>();
    rtcpStatistics->TryAddSenderReportStatistics(rtp::StatisticsType::Incoming, key, senderReports);
    rtcpStatistics->TryAddReceiverReportStatistics(rtp::StatisticsType::Outgoing, key,
                                                   std::make_shared<RtcpReceiverReportStatistics>());
    const auto lastTmmbr = std::make_shared<LastTemporaryMaximumMediaStreamBitRateRequestPacket>();
    const auto responder =
        SenderReportResponderFactory(
            clock, std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory),
            std::make_shared<ReceiverReportGeneratorFactory>(rtpStatistics, rtcpStatistics, clock, logger), logger)
            .CreateSenderReportResponder({0x11223344}, keyLookup, lastTmmbr, logger);

    // 1000 expected, 900 received, jitter 25; the SR with NTP e020a2a9.52a53fc0 arrived 1.5 s ago.
    std::shared_ptr<rtp::RtpStatistics> statistics;
    ASSERT_TRUE(rtpStatistics->TryGetStatistics(rtp::StatisticsType::Incoming, key, &statistics));
    rtp::RtpStatisticsRecord record;
    // 1000 - 900 gives the cumulative loss of 100. The highest sequence number loses its first
    // cycle, 65536 + 1999 becoming 1999, and the jitter is held at 16 times its value, 400 / 16 =
    // 25.
    record.expectedPacketCount = 1000;
    record.packetCount = 900;
    record.highestSequenceNumber = 65536 + 1999;
    record.interarrivalJitterScaled = 400;
    statistics->SetStatisticsRecord(record);
    auto lastSr = std::make_shared<RtcpSenderReportStatisticsRecord>();
    lastSr->NtpTimestamp = 0xe020a2a952a53fc0u;
    // Taken before the clock advances, so the 1.5 seconds that follow are the delay since the SR.
    lastSr->PayloadTimestamp = clock->GetSteadyClockTimePoint().time_since_epoch().count();
    senderReports->SetSenderReportStatisticsRecord(lastSr);
    clock->Advance(std::chrono::milliseconds(1500));
    // It has to name the SSRC whose SR is answered; a request for another stream would not be
    // attached.
    lastTmmbr->SetLastPacket(parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder()
                                 .SetSenderSsrc(0x11223344)
                                 .AddBitRate(key.ssrc, 300000)
                                 .Build());

    parsing::SenderInfo info;
    info.ntpTimestamp = 0xe020a2a952a53fc0u;
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // The SR must come from the SSRC entered in the lookup above. Its NTP time is the same as the
    // recorded one.
    ASSERT_TRUE(responder->TryHandleSenderReportPacketFromOrigin(
        parsing::RtcpSenderReportPacketBuilder().WithSenderSsrc({0x55667788}).WithSenderInfo(info).Build(), 9,
        &message));
    memory::Buffer2 written;
    ASSERT_TRUE(parsing::RtcpMessageReaderFactory(bufferFactory)
                    .GetDecryptedCompoundMessageWriter()
                    ->TryWritePayloadToBuffer(message, &written));

    // The fields of the report block come from the first packet and the feedback format from the
    // second, while the packet type and the sender SSRC have a value from each.
    const auto lines = Dissect({tavrin::crypto::test::BytesOf(written)},
                               {"rtcp.pt", "rtcp.senderssrc", "rtcp.ssrc.identifier", "rtcp.ssrc.fraction",
                                "rtcp.ssrc.cum_nr", "rtcp.ssrc.high_seq", "rtcp.ssrc.jitter", "rtcp.ssrc.lsr",
                                "rtcp.ssrc.dlsr", "rtcp.rtpfb.fmt", "_ws.malformed"});
    // One datagram gives one line. The check also guards the access to the first line below.
    ASSERT_EQ(lines.size(), 1u);
    // Fraction 25 (100 x 256 / 1000), LSR the middle of the NTP time (0xa2a952a5), DLSR 1.5 x 65536,
    // then the TMMBR (format 3).
    EXPECT_EQ(lines[0], "201,205|0x11223344,0x11223344|0x55667788|25|100|1999|25|2729005733|98304|3|") << lines[0];
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
