// The router's RTCP collaborators over the protocol module's real classes: the compounds they make,
// written into payloads by the real converter, dissected by tshark.
#include "ApplicationTrackTestDoubles.h"

#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/IRtcpMessageGeneratorFactory.h"
#include "Protocol/Rtcp/IRtcpMessageToPipelinePayloadConverter.h"
#include "Protocol/Rtcp/ISenderReportResponderFactory.h"
#include "Protocol/Rtcp/RtcpSenderReportStatistics.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/TsharkFields.h"
#include "Webrtc/Master/RtcpMessageGeneratorFactoryAdapter.h"
#include "Webrtc/Master/RtcpMessageToPipelinePayloadConverterAdapter.h"
#include "Webrtc/Master/SenderReportResponderFactoryAdapter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

constexpr uint32_t kMasterSsrc = 0x11223344;
constexpr uint32_t kRouterSsrc = 0xa1b2c3d4;
// Dissect repeats this number as a literal in its decode rule, so the two have to change together
// or tshark will not read the datagrams as RTCP.
constexpr uint16_t kPort = 5005;

// A payload holds its media in one of two forms, as a Buffer2 or as an indexed buffer. Both are
// flattened here, so the tests can compare and dissect bytes without caring which form the
// converter chose.
std::vector<uint8_t> BytesOf(const pipeline::Payload& payload) {
    if (payload.HasMediaDataAsBuffer2()) {
        return crypto::test::BytesOf(payload.GetBuffer2());
    }
    const auto& data = payload.GetMediaData();
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < data->GetSize(); ++i) {
        bytes.push_back(data->GetUInt8(i));
    }
    return bytes;
}

bool HasTshark() {
    return tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode == 0;
}

class RtcpCollaboratorAdaptersTest : public ::testing::Test {
protected:
    // Parses a description with one audio section and returns that section. The given lines are
    // appended at the end, so they become attributes of the audio section, and each needs its own
    // line break.
    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::string& lines) const {
        const auto sdp = sdp_.Read(
            "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\nm=audio 9 RTP/AVPF 111\n"
            "a=rtpmap:111 opus/48000/2\n" +
            lines);
        // The helpers that return a value use EXPECT, because the ASSERT macros of gtest work only
        // in functions returning void. After a failed parse the caller therefore gets null.
        EXPECT_NE(sdp, nullptr) << lines;
        // A section refers to its description weakly, so the fixture keeps the description for as
        // long as the test runs.
        sdps_.push_back(sdp);
        return sdp ? sdp->GetSdpMedias().front() : nullptr;
    }

    // The compound as the converter writes it into an RTCP payload.
    std::shared_ptr<pipeline::Payload> Converted(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>& message) const {
        // Stays null when the conversion fails, so callers assert on the result before they
        // dereference it.
        std::shared_ptr<pipeline::Payload> payload;
        EXPECT_TRUE(converter_.TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload));
        return payload;
    }

    // Returns one line per datagram with the requested fields in order, separated by a bar. Values
    // of a field that occurs more than once in a datagram are joined by commas.
    std::vector<std::string> Dissect(const std::vector<std::vector<uint8_t>>& datagrams,
                                     const std::vector<std::string>& fields) const {
        const auto dissected = protocol::test::DissectFields(datagrams, kPort, {"udp.port==5005,rtcp"}, fields);
        EXPECT_EQ(dissected.exitCode, 0) << dissected.errors;
        return dissected.lines;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Adapters", 3, false);
    // Built from bufferFactory_ and clock_, so it has to stay declared after them: members are
    // initialized in the order of their declaration.
    const RtcpMessageToPipelinePayloadConverterAdapter converter_{
        protocol::rtcp::IRtcpMessageToPipelinePayloadConverter::Create({bufferFactory_, clock_})};
    protocol::sdp::test::SdpCodecTestSupport sdp_;
    mutable std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
};

// The master's sender reports as one slave gets them: SR and SDES with the local section's CNAME,
// each compound with the next SRTCP index as its payload's sequence number.
TEST_F(RtcpCollaboratorAdaptersTest, SenderReportCompoundsCarryTheLocalCnameAndTheirIndex) {
    const RtcpMessageGeneratorFactoryAdapter factory(
        protocol::rtcp::IRtcpMessageGeneratorFactory::Create({bufferFactory_, clock_, logger_}));
    // The first section supplies the CNAME that the SDES must repeat. The second is the receiving
    // side and names no SSRC.
    const auto generator = factory.CreateRtcpMessageGenerator(
        Media("a=sendonly\na=ssrc:" + std::to_string(kMasterSsrc) + " cname:master-cname\n"), Media("a=recvonly\n"),
        logger_);
    ASSERT_NE(generator, nullptr);

    std::vector<std::vector<uint8_t>> datagrams;
    // The generator lives across both rounds because it counts the index between calls: the first
    // compound gets 0, the second 1.
    for (uint64_t expectedIndex : {0u, 1u}) {
        std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(generator->TryGenerateSenderReportMessage(doubles::SenderReport(kMasterSsrc), &message));
        const auto payload = Converted(message);
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(payload->GetSequenceNumber(), expectedIndex);
        EXPECT_EQ(payload->GetMediaType(), pipeline::MediaType::kRtcp);
        datagrams.push_back(BytesOf(*payload));
    }
    // Guards the indexing below. An RTCP header with the sender's SSRC takes 8 bytes, and its
    // second byte is the packet type, 200 for a sender report.
    ASSERT_GE(datagrams[0].size(), 8u);
    EXPECT_EQ(datagrams[0][1], 200) << "the compound begins with the SR";

    // The checks above need no outside program, so they hold even on a host where the rest of the
    // test is skipped.
    if (!HasTshark()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    // Packet types 200 and 202 are SR and SDES. The empty field after the last bar means that
    // tshark found nothing malformed. The index is not among the fields, so both compounds give
    // the same line.
    const std::string line = "200,202|0x11223344|10|1000|master-cname|";
    EXPECT_EQ(Dissect(datagrams, {"rtcp.pt", "rtcp.senderssrc", "rtcp.sender.packetcount", "rtcp.sender.octetcount",
                                  "rtcp.sdes.text", "_ws.malformed"}),
              (std::vector<std::string>{line, line}));
}

// The reply to a sender report of the master's stream: a receiver report from the router's SSRC about
// the reporting sender, from that stream's statistics; none without them.
TEST_F(RtcpCollaboratorAdaptersTest, SenderReportsAreAnsweredWithAReceiverReportAboutTheirSender) {
    using Services = protocol::rtcp::ISenderReportResponderFactory::Services;
    // The factory gets these two objects while they are empty, and the test fills them later. The
    // responder must therefore read them at the time of a report and not when it is created.
    const auto rtpStatistics = std::make_shared<protocol::rtcp::ISenderReportResponderFactory::RtpStatistics>();
    const auto rtcpStatistics = std::make_shared<protocol::rtcp::ISenderReportResponderFactory::RtcpStatistics>();
    const SenderReportResponderFactoryAdapter factory(protocol::rtcp::ISenderReportResponderFactory::Create(
        Services{bufferFactory_, clock_, rtpStatistics, rtcpStatistics, logger_}));
    const auto lookup = std::make_shared<protocol::rtp::RtpStatisticsKeyLookup>();
    const auto responder = factory.CreateSenderReportResponder(
        {kRouterSsrc}, lookup, std::make_shared<protocol::rtcp::LastTemporaryMaximumMediaStreamBitRateRequestPacket>(),
        logger_);
    ASSERT_NE(responder, nullptr);

    std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage> message;
    // The lookup has no stream for the SSRC and there are no statistics, so the responder declines
    // and leaves the message null.
    EXPECT_FALSE(responder->TryHandleSenderReportPacketFromOrigin(doubles::SenderReport(kMasterSsrc), 5, &message))
        << "nothing is known of the stream yet";
    EXPECT_EQ(message, nullptr);

    // The lookup leads from the SSRC to stream 7, and the key below pairs the same two values.
    // Statistics stored under another stream or SSRC would not be found for this report.
    lookup->AddSsrc(protocol::rtp::parsing::RtpSsrc(kMasterSsrc), protocol::rtp::StreamIdentifier(7));
    const protocol::rtp::RtpOriginStatisticsLookupKey key{protocol::rtp::StreamIdentifier(7),
                                                          protocol::rtp::parsing::RtpSsrc(kMasterSsrc)};
    const auto registration = rtpStatistics->CreateIfNotExist(protocol::rtp::StatisticsType::Incoming, key);
    std::shared_ptr<protocol::rtp::RtpStatistics> statistics;
    ASSERT_TRUE(rtpStatistics->TryGetStatistics(protocol::rtp::StatisticsType::Incoming, key, &statistics));
    protocol::rtp::RtpStatisticsRecord record;
    record.expectedPacketCount = 100;
    record.packetCount = 90;
    // This is 66536. Less the first cycle of 65536 it leaves 1000, which the report splits into
    // high_cycles 0 and high_seq 1000.
    record.highestSequenceNumber = 65536 + 1000;
    statistics->SetStatisticsRecord(record);
    const auto senderReports = std::make_shared<protocol::rtcp::RtcpSenderReportStatistics>();
    rtcpStatistics->TryAddSenderReportStatistics(protocol::rtp::StatisticsType::Incoming, key, senderReports);
    rtcpStatistics->TryAddReceiverReportStatistics(protocol::rtp::StatisticsType::Outgoing, key,
                                                   std::make_shared<protocol::rtcp::RtcpReceiverReportStatistics>());
    auto last = std::make_shared<protocol::rtcp::RtcpSenderReportStatisticsRecord>();
    // Dropping the outer 16 bits on either side leaves 0xa2a952a5, which is the 2729005733
    // expected as LSR below.
    last->NtpTimestamp = 0xe020a2a952a53fc0u;
    senderReports->SetSenderReportStatisticsRecord(last);

    // The same call as the one refused above; what changed is the entries made in between. The 5
    // passed in is the index for the reply and comes back as the payload's sequence number.
    ASSERT_TRUE(responder->TryHandleSenderReportPacketFromOrigin(doubles::SenderReport(kMasterSsrc), 5, &message));
    const auto payload = Converted(message);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->GetSequenceNumber(), 5u);

    if (!HasTshark()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    // Fraction lost floor(10 x 256 / 100), highest sequence number 1000 (the statistics count from a first cycle of
    // 65536), LSR the middle 32 bits of the last SR's NTP time.
    EXPECT_EQ(
        Dissect({BytesOf(*payload)}, {"rtcp.pt", "rtcp.senderssrc", "rtcp.ssrc.identifier", "rtcp.ssrc.fraction",
                                      "rtcp.ssrc.high_cycles", "rtcp.ssrc.high_seq", "rtcp.ssrc.lsr", "_ws.malformed"}),
        (std::vector<std::string>{"201|0xa1b2c3d4|0x11223344|25|0|1000|2729005733|"}));
}

// What the converter cannot write is refused, *payload untouched, and every service is required.
TEST_F(RtcpCollaboratorAdaptersTest, RefusalsLeaveThePayloadAndMissingServicesThrow) {
    const auto message = protocol::rtcp::parsing::RtcpDecryptedCompoundMessageBuilder()
                             .WithSenderSsrc({kMasterSsrc})
                             .AddPacket(doubles::SenderReport(kMasterSsrc))
                             .Build();
    // A real payload serves as the starting value, so that a refusal which cleared the pointer
    // would show as well as one which replaced it.
    const auto untouched = Converted(message);
    ASSERT_NE(untouched, nullptr);
    for (const auto type : {pipeline::MediaType::kSrtcp, pipeline::MediaType::kRtp}) {
        auto payload = untouched;
        // The message is one the converter has just accepted, so the media type alone causes the
        // refusal.
        EXPECT_FALSE(converter_.TryConvertToPayload(message, type, &payload)) << type;
        EXPECT_EQ(payload, untouched) << type;
    }
    auto payload = untouched;
    // Here it is the other way round: the type is acceptable and the missing message is the cause.
    EXPECT_FALSE(converter_.TryConvertToPayload(nullptr, pipeline::MediaType::kRtcp, &payload));
    EXPECT_EQ(payload, untouched);

    // The factories check their services in Create, so a gap in the wiring shows when they are
    // built and not at the first report.
    EXPECT_THROW(protocol::rtcp::IRtcpMessageToPipelinePayloadConverter::Create({bufferFactory_, nullptr}),
                 std::invalid_argument);
    EXPECT_THROW(protocol::rtcp::IRtcpMessageGeneratorFactory::Create({bufferFactory_, clock_, nullptr}),
                 std::invalid_argument);
    EXPECT_THROW(
        protocol::rtcp::ISenderReportResponderFactory::Create({bufferFactory_, clock_, nullptr, nullptr, logger_}),
        std::invalid_argument);
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
