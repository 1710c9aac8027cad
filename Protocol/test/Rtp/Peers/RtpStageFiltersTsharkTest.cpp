// tshark dissects what the send-side stages write: the ori-seq (id 7, 8 bytes), ext-marker (id 8,
// 1 byte) and playout-delay (id 5, 3 bytes) elements as RFC 8285 elements in both forms, and the RED conversion as one
// final RFC 2198 block of the media's payload type behind them.
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/TsharkFields.h"
#include "Rtp/ExtendedMarkerHeaderExtensionAddingFilter.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/PayloadSequenceNumberToHeaderExtensionFilter.h"
#include "Rtp/PlayoutDelayHeaderExtensionAddingFilter.h"
#include "Rtp/RateLimitedPlayoutDelayUpdateStrategy.h"
#include "Rtp/RedConversionFilter.h"

#include <gtest/gtest.h>

#include <boost/algorithm/string.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::Payload;
using pipeline::PayloadContainer;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using ContainerSink = pipeline::MediaSinkHandler2<PayloadContainer&&>;

// The payload type given to the RED reader and writer. The decoding rule in Dissect spells out 116
// in its text, so the two have to change together.
constexpr uint8_t kRed = 116;

// Builds a type 98 packet whose data are the extension block followed by the media. The extension
// size is the block's own length, so an empty block gives 0. The pre-roll marker set here is what
// the ext-marker element later carries as 02.
std::shared_ptr<Payload> Media(uint64_t sequenceNumber, const std::string& block, const std::string& media) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 98;
    auto bytes = FromHex(block);
    info.extensionHeaderSize = static_cast<uint32_t>(bytes.size());
    const auto after = FromHex(media);
    bytes.insert(bytes.end(), after.begin(), after.end());
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kRtp)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(90000)
        .WithExtendedMarker(pipeline::ExtendedMediaMarker::kPreRoll)
        .WithMediaData(protocol::test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
        .BuildPayload();
}

// Puts a 12-byte RTP header in front of the payload's data, which already begin with the extension
// block, so nothing has to be inserted between them. The SSRC is fixed and the marker bit stays
// clear.
std::vector<uint8_t> RtpPacketOf(const Payload& payload) {
    const auto& info = payload.GetPayloadInfo().GetRtpInfo();
    // The header has room for 16 bits only. The full number is visible to tshark just in the
    // ori-seq element: 65541 is 0x10005, of which the header could hold no more than 5.
    const uint16_t sequenceNumber = payload.GetRtpSequenceNumber();
    const auto timestamp = static_cast<uint32_t>(payload.GetRtpTimeStamp());
    // 0x80 is RTP version 2. The 0x10 bit announces an extension block and must be set exactly
    // when there is one, or tshark would take the block for media or the media for a block.
    std::vector<uint8_t> packet = {static_cast<uint8_t>(0x80 | (info.extensionHeaderSize != 0 ? 0x10 : 0)),
                                   static_cast<uint8_t>(info.type & 0x7f),
                                   static_cast<uint8_t>(sequenceNumber >> 8),
                                   static_cast<uint8_t>(sequenceNumber),
                                   static_cast<uint8_t>(timestamp >> 24),
                                   static_cast<uint8_t>(timestamp >> 16),
                                   static_cast<uint8_t>(timestamp >> 8),
                                   static_cast<uint8_t>(timestamp),
                                   0x11,
                                   0x22,
                                   0x33,
                                   0x44};
    const auto data = tavrin::crypto::test::BytesOf(payload.GetBuffer2());
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// tshark's fields of each packet, "|" between fields and "," between occurrences.
std::vector<std::string> Dissect(const std::vector<std::shared_ptr<Payload>>& sent,
                                 const std::vector<std::string>& fields) {
    std::vector<std::vector<uint8_t>> packets;
    for (const auto& payload : sent) {
        packets.push_back(RtpPacketOf(*payload));
    }
    // The first rule makes tshark read the UDP port as RTP, the second hands payload type 116 to
    // its RFC 2198 dissector. Packets that keep type 98 are not touched by the second rule.
    const auto result =
        protocol::test::DissectFields(packets, 5004, {"udp.port==5004,rtp", "rtp.pt==116,rtp_rfc2198"}, fields);
    // Does not stop the test by itself, so callers check the number of lines before they index
    // them.
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.lines;
}

TEST(RtpStageFiltersTsharkTest, TsharkReadsOurElementsAndRedBlock) {
    if (tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    // One map serves the reader and both extension filters, so that they agree on the element ids.
    const auto map = parsing::RtpHeaderExtensionMap::CreateDefault();
    const parsing::RtpMessageReaderFactory readers(map);
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto factory =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(bufferFactory, parsing::RtpHeaderExtensionWriter());
    // Accepts type 98, the one Media sets. Any other type would be passed on without the element.
    PayloadSequenceNumberToHeaderExtensionFilter<PayloadContainer&&> sequenceNumbers(
        {98}, factory, readers.GetHeaderExtensionReader(), map);
    ExtendedMarkerHeaderExtensionAddingFilter markers(factory, readers.GetHeaderExtensionReader(), map);
    RedConversionFilter red({98}, std::make_shared<fec::RedPayloadReader>(kRed),
                            std::make_shared<fec::RedPayloadWriter>(bufferFactory));

    // One packet without a block, one with a two-byte-form block holding toffset (2).
    const std::vector<std::shared_ptr<Payload>> inputs = {Media((uint64_t{1} << 32) + 2, "", "c0ffee"),
                                                          Media(65541, "10000002 0203aabbcc000000", "beef")};
    std::vector<std::shared_ptr<Payload>> sent;
    for (const auto& input : inputs) {
        // The filters are chained by nesting: each sink moves its container into the next filter.
        // The order matters. The sequence number filter knows the media by type 98, which RED
        // conversion replaces with 116, so it has to run before that. It also runs before the
        // marker filter, which is why id 7 stands ahead of id 8 in the output.
        sequenceNumbers.ApplyFilter(PayloadContainer(input), ContainerSink([&](PayloadContainer&& a) {
                                        markers.ApplyFilter(
                                            std::move(a), ContainerSink([&](PayloadContainer&& b) {
                                                red.ApplyFilter(std::move(b), ContainerSink([&](PayloadContainer&& c) {
                                                                    sent.push_back(c.payload);
                                                                }));
                                            }));
                                    }));
    }
    // Each input must come out once. A packet dropped by one of the three stages would shift the
    // lines compared below.
    ASSERT_EQ(sent.size(), inputs.size());

    // The order of the fields fixes the indexes used below: 0 to 3 describe the extension, 4 the
    // payload types, 5 the F bit, 6 the payload, 7 and 8 tshark's complaints.
    const std::vector<std::string> lines =
        Dissect(sent, {"rtp.ext.profile", "rtp.ext.rfc5285.id", "rtp.ext.rfc5285.len", "rtp.ext.rfc5285.data",
                       "rtp.p_type", "rtp.follow", "rtp.payload", "_ws.malformed", "_ws.expert.severity"});
    ASSERT_EQ(lines.size(), sent.size());
    // profile, ids, lengths, data, payload types (the RTP header's, then the block's), F bit, the
    // media behind the block header.
    const std::vector<std::vector<std::string>> expected = {
        {"0xbede", "7,8", "8,1", "0000000100000002,02", "116,98", "0", "c0ffee"},
        {"0x1000", "2,7,8", "3,8,1", "aabbcc,0000000000010005,02", "116,98", "0", "beef"},
    };
    for (size_t index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(lines[index]);
        std::vector<std::string> fields;
        // Adjacent separators are not merged, so a field tshark left empty still takes its place
        // and the indexes hold.
        boost::algorithm::split(fields, lines[index], boost::is_any_of("|"));
        // Needed before the fields are indexed, as a short line would otherwise be read past its
        // end.
        ASSERT_EQ(fields.size(), 9u);
        for (size_t field = 0; field < 4; ++field) {
            EXPECT_EQ(fields[field], expected[index][field]) << "field " << field;
        }
        EXPECT_EQ(fields[4], expected[index][4]);
        EXPECT_EQ(fields[5], expected[index][5]);
        // The field can occur more than once in a RED packet, and the last occurrence is the media
        // behind the block header, so only that one is compared.
        std::vector<std::string> payloads;
        boost::algorithm::split(payloads, fields[6], boost::is_any_of(","));
        EXPECT_EQ(payloads.back(), expected[index][6]);
        // Both must be empty: tshark found the packet neither malformed nor worth an expert
        // remark.
        EXPECT_EQ(fields[7], "");
        EXPECT_EQ(fields[8], "");
    }
}

TEST(RtpStageFiltersTsharkTest, TsharkReadsOurPlayoutDelayElement) {
    if (tavrin::test::ExternalProcess::Run({"tshark", "--version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto map = parsing::RtpHeaderExtensionMap::CreateDefault();
    const parsing::RtpMessageReaderFactory readers(map);
    const auto factory = std::make_shared<parsing::ExtendedPayloadBuilderFactory>(
        std::make_shared<memory::BufferFactory>(), parsing::RtpHeaderExtensionWriter());
    // The target is 200 ms, yet both packets are expected to carry a minimum of 50 ms, so the
    // strategy must not jump to a new target at once.
    auto strategy = std::make_shared<RateLimitedPlayoutDelayUpdateStrategy>(
        std::chrono::milliseconds(50), std::chrono::milliseconds(15), std::chrono::milliseconds(50));
    strategy->SetTargetValue(std::chrono::milliseconds(200));
    // The element counts in units of 10 ms with 12 bits for each limit. 45000 ms would be 4500
    // units, more than the 4095 that fit, so the maximum is written as fff. With a minimum of 5
    // units the three bytes are 005fff.
    PlayoutDelayHeaderExtensionAddingFilter playoutDelay(strategy, std::chrono::milliseconds(45000), factory,
                                                         readers.GetHeaderExtensionReader(), map);
    // One packet without a block, one with a two-byte-form block holding toffset (2); both start a frame.
    const std::vector<std::shared_ptr<Payload>> inputs = {Media(3, "", "c0ffee"),
                                                          Media(4, "10000002 0203aabbcc000000", "beef")};
    std::vector<std::shared_ptr<Payload>> sent;
    for (const auto& input : inputs) {
        // Marks each packet as the last of its frame, which Media does not do. Packet 3 thus ends
        // a frame and packet 4 opens the next, so that the second one also gets the element.
        pipeline::PayloadBuilder frameEnd(input);
        frameEnd.WithMarker(pipeline::MediaMarker::kLastPacketInFrame);
        // The builder is made anew for each packet, since its content is moved out here.
        playoutDelay.ApplyFilter(PayloadContainer(frameEnd.BuildPayloadWithMoving()),
                                 ContainerSink([&](PayloadContainer&& out) { sent.push_back(out.payload); }));
    }
    ASSERT_EQ(sent.size(), inputs.size());
    // No RED stage runs here, so the payload occurs once for each packet and can be compared as it
    // stands.
    const std::vector<std::string> lines =
        Dissect(sent, {"rtp.ext.profile", "rtp.ext.rfc5285.id", "rtp.ext.rfc5285.len", "rtp.ext.rfc5285.data",
                       "rtp.payload", "_ws.malformed", "_ws.expert.severity"});
    ASSERT_EQ(lines.size(), sent.size());
    // Minimum 50 ms (5 units), maximum 45 s held to 4095 units.
    const std::vector<std::vector<std::string>> expected = {
        {"0xbede", "5", "3", "005fff", "c0ffee", "", ""},
        {"0x1000", "2,5", "3,3", "aabbcc,005fff", "beef", "", ""},
    };
    for (size_t index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(lines[index]);
        std::vector<std::string> fields;
        boost::algorithm::split(fields, lines[index], boost::is_any_of("|"));
        // Comparing whole vectors also checks the number of fields, and the two empty strings at
        // the end demand that tshark reports no problem.
        EXPECT_EQ(fields, expected[index]);
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
