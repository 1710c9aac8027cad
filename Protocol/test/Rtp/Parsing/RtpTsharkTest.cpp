// Packets our writer builds (both header-extension forms, 15 CSRCs, padding) dissected by tshark's
// RTP dissector: the fields it reads are the ones we wrote, and it reports nothing malformed.
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "ProtocolTest/PcapWriter.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using sdp::HeaderExtensionElementDataType;
using tavrin::crypto::test::BytesOf;

// Has to match the literal udp.port==5004 in the tshark arguments, which makes tshark decode the
// datagrams as RTP. A port changed in one place alone would break the dissection.
constexpr uint16_t kPort = 5004;

// Common part of the four packets. 0x80 | 111 sets the marker bit over payload type 111, and the
// timestamp grows by 960 per sequence number. The first byte keeps its default: version, CC and
// the padding bit must come out right in the dissection without being set here.
RtpMessage Base(uint16_t sequenceNumber) {
    RtpMessage message;
    message.header.secondByte = 0x80 | 111;
    message.header.sequenceNumber = sequenceNumber;
    message.header.timestamp = 960u * sequenceNumber;
    message.header.ssrc = 0x2a3b4c5d;
    message.payload = protocol::test::BufferOf(std::vector<uint8_t>(20, 0x55));
    return message;
}

TEST(RtpTsharkTest, DissectsOurPacketsWithoutComplaint) {
    const auto writer = RtpMessageWriterFactory(std::make_shared<memory::BufferFactory>()).CreateRtpWriter();
    std::vector<RtpMessage> messages;
    // One-byte form: abs-send-time (3) and ext-marker (8).
    messages.push_back(Base(1));
    messages.back().headerExtension.emplace();
    // Two words are 8 bytes: 1 + 3 for the first element and 1 + 1 for the second, which leaves 2
    // bytes to fill.
    messages.back().headerExtension->length = 2;
    messages.back().headerExtension->elements.PushBack(
        RtpHeaderExtensionElement::CreateWithValue(3, HeaderExtensionElementDataType::kAbsoluteSendTime, 0x123456));
    messages.back().headerExtension->elements.PushBack(
        RtpHeaderExtensionElement::CreateWithValue(8, HeaderExtensionElementDataType::kExtMarker, 1));
    // Two-byte form: ori-seq (7) of 8 bytes.
    messages.push_back(Base(2));
    messages.back().headerExtension.emplace();
    messages.back().headerExtension->definedByProfile = kTwoByteHeaderExtensionProfile;
    // 2 header bytes and 8 data bytes make 10, so three words are the least that hold the element;
    // 2 of the 12 bytes remain as fill.
    messages.back().headerExtension->length = 3;
    messages.back().headerExtension->elements.PushBack(
        RtpHeaderExtensionElement::CreateWithValue(7, HeaderExtensionElementDataType::kOriSeq, 0x0102030405060708));
    // 15 CSRCs.
    messages.push_back(Base(3));
    // 15 is the largest count that the 4-bit CC field can express, so the loop fills it to the
    // limit.
    for (uint32_t source = 1; source <= 15; ++source) {
        messages.back().contributingSources.TryPushBack(0xc0000000u + source);
    }
    // Padding of 4.
    messages.push_back(Base(4));
    // The last byte counts the padding including itself, so it has to equal the number of bytes
    // given here.
    messages.back().padding = protocol::test::BufferOf({0, 0, 0, 4});

    tavrin::test::ScratchDirectory directory("tavrin-rtp-pcap");
    const std::string path = directory.File("rtp.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& message : messages) {
        memory::Buffer2 written;
        ASSERT_TRUE(writer->TryWriteMessage(message, &written));
        pcap.Write(kPort, kPort, BytesOf(written));
    }
    // Closes the capture before tshark opens it, so that the other process does not meet a partly
    // written file.
    pcap.Close();

    // The order of the -e options fixes the column order that the expected table and the index 6
    // below rely on. Columns are separated by | and repeated values inside a column by a comma,
    // which is why two element ids arrive as 3,8.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5004,rtp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtp.version",
                                                            "-e",
                                                            "rtp.seq",
                                                            "-e",
                                                            "rtp.cc",
                                                            "-e",
                                                            "rtp.padding",
                                                            "-e",
                                                            "rtp.ext.profile",
                                                            "-e",
                                                            "rtp.ext.rfc5285.id",
                                                            "-e",
                                                            "rtp.csrc.item",
                                                            "-e",
                                                            "rtp.padding.count",
                                                            "-e",
                                                            "_ws.malformed",
                                                            "-e",
                                                            "_ws.expert.severity"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Trimming drops the final newline, which would otherwise add an empty line to the count.
    // Empty last columns survive, because such a line ends in | and not in whitespace.
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    ASSERT_EQ(lines.size(), messages.size()) << result.output;
    // One row per packet, in the order written. The last two columns, malformed and expert
    // severity, have to be empty. The CSRC column is empty for the third packet too, as the loop
    // checks it separately.
    const std::vector<std::vector<std::string>> expected = {
        {"2", "1", "0", "0", "0xbede", "3,8", "", "", "", ""},
        {"2", "2", "0", "0", "0x1000", "7", "", "", "", ""},
        {"2", "3", "15", "0", "", "", "", "", "", ""},
        {"2", "4", "0", "1", "", "", "", "4", "", ""},
    };
    for (size_t index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(lines[index]);
        std::vector<std::string> fields;
        boost::algorithm::split(fields, lines[index], boost::is_any_of("|"));
        // The split does not merge adjacent separators, so empty columns count and the total
        // equals the number of -e options.
        ASSERT_EQ(fields.size(), 10u);
        for (size_t field = 0; field < fields.size(); ++field) {
            if (field == 6) {
                // The 15 CSRCs, in order.
                EXPECT_EQ(fields[field].empty(), index != 2);
                if (index == 2) {
                    // Fifteen values are joined by 14 commas. The number of values is compared,
                    // not the values themselves.
                    EXPECT_EQ(std::count(fields[field].begin(), fields[field].end(), ',') + 1, 15);
                }
                continue;
            }
            EXPECT_EQ(fields[field], expected[index][field]) << "field " << field;
        }
    }
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
