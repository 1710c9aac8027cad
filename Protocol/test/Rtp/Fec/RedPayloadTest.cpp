/*
 * Checks the one-byte RED block header that sits between a packet's header extension and its
 * payload. RedPayloadReader and RedPayloadWriter are taken through unwrapping, wrapping and
 * replacing that byte, then through many packets held at once and through input that has no block
 * header. The last test leaves the project's own reader behind: it wraps FEC and media as RED,
 * writes them to a capture file as complete RTP packets, and has tshark, run as an external
 * process, take them apart. Comparisons are made on bytes copied out by BytesOf, so they cover
 * content and not how the buffers are shared.
 */
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "Pipeline/PayloadContainer.h"
#include "ProtocolTest/FecTestPackets.h"
#include "ProtocolTest/PcapWriter.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadSetGenerator.h"
#include "Rtp/Fec/RedPayloadReader.h"
#include "Rtp/Fec/RedPayloadWriter.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;

// Gives the media data as one run of bytes: the header extension, if there is one, and then the
// payload.
std::vector<uint8_t> BytesOf(const pipeline::Payload& payload) {
    const memory::Buffer2& data = payload.GetBuffer2();
    std::vector<uint8_t> bytes(data.GetTotalSize());
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(data), bytes.data(), 0, bytes.size());
    return bytes;
}

// A RED packet of type 96 with the block header as first payload byte. The media bytes count up
// from 0 and wrap after 255, so a shift by one position shows in a comparison.
FecTestMediaPacket Red(std::vector<uint8_t> extension, uint8_t blockType, size_t mediaSize) {
    FecTestMediaPacket packet;
    packet.payloadType = 96;
    packet.sequenceNumber = 42;
    packet.extension = std::move(extension);
    packet.payload.push_back(blockType);
    for (size_t index = 0; index < mediaSize; ++index) {
        packet.payload.push_back(static_cast<uint8_t>(index));
    }
    return packet;
}

class RedPayloadTest : public ::testing::Test {
protected:
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    RedPayloadReader reader_{96};
    RedPayloadWriter writer_{bufferFactory_};
};

TEST_F(RedPayloadTest, UnwrapsAndWrapsTheBlockBehindTheExtension) {
    // Without an extension the block header is at offset 0, with the second one at offset 12. The
    // writer has to find it in both places and leave the extension alone.
    const std::vector<std::vector<uint8_t>> extensions = {{}, {0xbe, 0xde, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8}};
    for (const auto& extension : extensions) {
        SCOPED_TRACE(extension.size());
        const FecTestMediaPacket packet = Red(extension, 0x6f, 300);
        const auto red = MakeFecTestPayload(packet);
        RedPayload header;
        ASSERT_TRUE(reader_.TryReadRedPayload(*red, &header));
        EXPECT_EQ(header.redPacketType, 96);
        EXPECT_EQ(header.encodedMediaPacketType, 0x6f);

        // `red` is wrapped again and unwrapped again further down, so unwrapping must leave the
        // source payload as it was.
        const auto media = writer_.WriteToEncodedMediaPayload(header, red);
        EXPECT_EQ(media->GetPayloadInfo().GetRtpInfo().type, 0x6f);
        std::vector<uint8_t> expected = extension;
        // Starts at begin() + 1: the block header is the one byte that goes, and the extension
        // stays in front.
        expected.insert(expected.end(), packet.payload.begin() + 1, packet.payload.end());
        EXPECT_EQ(BytesOf(*media), expected);
        EXPECT_EQ(media->GetSequenceNumber(), 42u);

        // The reverse step must give back the very bytes the packet started with.
        const auto again = writer_.WriteToRedPayload(header, media);
        EXPECT_EQ(again->GetPayloadInfo().GetRtpInfo().type, 96);
        EXPECT_EQ(BytesOf(*again), packet.MediaData());

        // Wrapping RED again replaces the block header; nothing grows.
        const auto replaced = writer_.WriteToRedPayload({96, 0x70}, red);
        std::vector<uint8_t> replacedBytes = packet.MediaData();
        // The block header is the first byte behind the extension, so its index is the extension's
        // size, 0 or 12.
        replacedBytes[extension.size()] = 0x70;
        EXPECT_EQ(BytesOf(*replaced), replacedBytes);

        // The overload for containers unwraps the payload alone. The assembly-line payload is the
        // same object going in, and the check below wants that very pointer back, still wrapped.
        pipeline::PayloadContainer container(red, red);
        const pipeline::PayloadContainer unwrapped = writer_.WriteToEncodedMediaPayload(header, std::move(container));
        EXPECT_EQ(BytesOf(*unwrapped.payload), expected);
        EXPECT_EQ(unwrapped.assemblyLinePayload.value_or(nullptr), red);
    }
}

// Every block header byte, held by many packets at once, is that packet's own; the one byte leaves
// no room to grow into, so no packet can reach the headers of the others.
TEST_F(RedPayloadTest, BlockHeadersOfEveryValueStayApartAcrossPackets) {
    // Values on both sides of the seven-bit limit: 0x80 and 0xff must be written as given, with no
    // bit masked off.
    const std::vector<uint8_t> values = {0, 1, 0x6f, 0x7f, 0x80, 0xff};
    std::vector<std::shared_ptr<pipeline::Payload>> wrapped;
    for (const uint8_t value : values) {
        FecTestMediaPacket media = Red({0xbe, 0xde, 0, 1, 0x10, 0xaa, 0, 0}, 0x11, 2);
        // Gives the media a type that differs from `value`, so the block header can be right only
        // if it comes from the argument. The type is also not 96, which makes the writer insert a
        // header where it would replace one in a RED packet.
        media.payloadType = value == 0x6f ? 0x70 : 0x6f;
        wrapped.push_back(writer_.WriteToRedPayload({96, value}, MakeFecTestPayload(media)));
        // Neither extension nor payload, so the wrapped result consists of the block header alone.
        // Red puts a block type in by itself, hence the clear.
        FecTestMediaPacket bare = Red({}, 0, 0);
        bare.payload.clear();
        wrapped.push_back(writer_.WriteToRedPayload({96, value}, MakeFecTestPayload(bare)));
    }
    // The checks start after every packet has been wrapped, so a header overwritten by a later one
    // would show. Each value has two entries, the media packet at 2 * index and the bare one
    // behind it.
    for (size_t index = 0; index < values.size(); ++index) {
        SCOPED_TRACE(static_cast<int>(values[index]));
        const auto& media = *wrapped[2 * index];
        EXPECT_EQ(BytesOf(media),
                  (std::vector<uint8_t>{0xbe, 0xde, 0, 1, 0x10, 0xaa, 0, 0, values[index], 0x11, 0, 1}));
        EXPECT_EQ(media.GetPayloadInfo().GetRtpInfo().type, 96);
        // A shallow copy refers to the same bytes but can be resized here without touching the
        // payload's own buffer object.
        memory::Buffer2 bare = wrapped[2 * index + 1]->GetBuffer2().CreateShallowCopy();
        EXPECT_EQ(BytesOf(*wrapped[2 * index + 1]), std::vector<uint8_t>{values[index]});
        EXPECT_EQ(bare.GetAvailableCapacity(), 1u);
        tavrin::test::ExpectedDebugAssertions expected;
        // One byte is the whole capacity, so growing to two is refused: the size stays 1 and one
        // debug assertion is raised.
        bare.SetSize(2);
        EXPECT_EQ(bare.GetTotalSize(), 1u);
        EXPECT_EQ(expected.Count(), 1u);
    }
}

// A RED payload type on a packet that ends at its extension has no block header to read.
TEST_F(RedPayloadTest, RefusesOtherTypesAndPacketsWithoutABlockHeader) {
    // Marker values: both refused reads must leave the header as it was.
    RedPayload header{1, 2};
    FecTestMediaPacket other = Red({}, 0x6f, 3);
    // The reader was made for type 96, so 97 is turned down although the payload itself is well
    // formed.
    other.payloadType = 97;
    EXPECT_FALSE(reader_.TryReadRedPayload(*MakeFecTestPayload(other), &header));
    FecTestMediaPacket empty = Red({0xbe, 0xde, 0, 0}, 0, 0);
    // The type is right, but the data end with the four bytes of the empty extension. Without the
    // size check the reader would look past the end for a block header.
    empty.payload.clear();
    EXPECT_FALSE(reader_.TryReadRedPayload(*MakeFecTestPayload(empty), &header));
    EXPECT_EQ(header.redPacketType, 1);
    EXPECT_EQ(header.encodedMediaPacketType, 2);
}

// The whole RTP packet as it leaves: fixed header, then the media data (extension and payload).
std::vector<uint8_t> RtpPacketOf(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo().GetRtpInfo();
    const uint16_t sequenceNumber = payload.GetRtpSequenceNumber();
    const auto timestamp = static_cast<uint32_t>(payload.GetRtpTimeStamp());
    // Version 2 with no CSRC entries gives a fixed header of 12 bytes. Bit 0x10 announces the
    // extension and must match what the media data begin with, or the extension would be read as
    // payload. The marker bit stays 0, and the last four bytes are an arbitrary fixed SSRC.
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
    const std::vector<uint8_t> data = BytesOf(payload);
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

// tshark's RFC 2198 dissector reads the RED packets we write, FEC blocks and media blocks alike, as
// one final block of the payload type we put there.
TEST_F(RedPayloadTest, TsharkReadsOurRedPacketsAsOneFinalBlock) {
    const auto generator = std::make_shared<FecPayloadSetGenerator>(
        std::make_shared<FecPayloadGenerator>(bufferFactory_), bufferFactory_,
        FecMaskArrayFactory([] { return 5u; }).CreateFecMaskArray(),
        std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>()));
    std::vector<std::shared_ptr<pipeline::Payload>> block;
    // Six numbers across the 16-bit wrap: 65534 and 65535, then 0 to 3 on the wire. Payload sizes
    // vary between 40 and 42 bytes.
    for (uint64_t number = 65534; number < 65534 + 6; ++number) {
        FecTestMediaPacket packet;
        packet.sequenceNumber = number;
        packet.timestamp = 90000;
        packet.payloadType = 100;
        packet.extension = {0xbe, 0xde, 0x00, 0x01, 0x10, static_cast<uint8_t>(number), 0x00, 0x00};
        packet.payload.assign(40 + number % 3, static_cast<uint8_t>(number));
        block.push_back(MakeFecTestPayload(packet));
    }
    FecPayloadSetGenerator::FecPayloads fec;
    generator->BuildFecPayloads(block, 116, 117, 2, 2, 0, &fec);
    ASSERT_EQ(fec.size(), 2u);
    // The FEC payloads come first, numbered 65540 and 65541 after the six media packets. Behind
    // them goes the first media packet, wrapped with its own type 100 as the block type.
    std::vector<std::shared_ptr<pipeline::Payload>> packets(fec.begin(), fec.end());
    packets.push_back(RedPayloadWriter(bufferFactory_).WriteToRedPayload({116, 100}, block[0]));

    tavrin::test::ScratchDirectory directory("tavrin-red-pcap");
    const std::string path = directory.File("red.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& payload : packets) {
        pcap.Write(5004, 5004, RtpPacketOf(*payload));
    }
    // Closed before tshark starts, so that it finds the complete file.
    pcap.Close();
    // The port and payload type 116 have no fixed meaning, so the two -d options tell tshark to
    // decode them as RTP and as RED. The -e options set the order of the seven columns checked
    // below. With occurrence=a a field found more than once is printed each time, joined by
    // commas. The separator | keeps the empty last columns from being trimmed as white space.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5004,rtp",
                                                            "-d",
                                                            "rtp.pt==116,rtp_rfc2198",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtp.seq",
                                                            "-e",
                                                            "rtp.ext",
                                                            "-e",
                                                            "rtp.p_type",
                                                            "-e",
                                                            "rtp.follow",
                                                            "-e",
                                                            "rtp.payload",
                                                            "-e",
                                                            "_ws.malformed",
                                                            "-e",
                                                            "_ws.expert.severity"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Trimming removes the final newline, which would otherwise add an empty line to the count.
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    ASSERT_EQ(lines.size(), packets.size()) << result.output;
    const std::vector<std::string> sequenceNumbers = {"4", "5", "65534"};  // 65540 and 65541 on the wire
    const std::vector<std::string> blockTypes = {"117", "117", "100"};
    for (size_t index = 0; index < lines.size(); ++index) {
        SCOPED_TRACE(lines[index]);
        std::vector<std::string> fields;
        boost::algorithm::split(fields, lines[index], boost::is_any_of("|"));
        ASSERT_EQ(fields.size(), 7u);
        EXPECT_EQ(fields[0], sequenceNumbers[index]);
        EXPECT_EQ(fields[1], "1");
        // The payload type occurs twice: in the RTP header as 116, and in the block header as the
        // type that was put there.
        EXPECT_EQ(fields[2], "116," + blockTypes[index]);
        // The follow bit is 0, which marks this as the last block, with a header of just one byte.
        EXPECT_EQ(fields[3], "0");
        // The RTP payload, then the block's data: everything behind the one-byte block header.
        const std::vector<uint8_t> data = BytesOf(*packets[index]);
        std::string hex;
        // Skips the eight bytes of extension, which the FEC packets carry as well, and the block
        // header.
        for (size_t at = 8 + 1; at < data.size(); ++at) {
            static const char kDigits[] = "0123456789abcdef";
            hex += kDigits[data[at] >> 4];
            hex += kDigits[data[at] & 0x0f];
        }
        std::vector<std::string> payloads;
        boost::algorithm::split(payloads, fields[4], boost::is_any_of(","));
        ASSERT_EQ(payloads.size(), 2u);
        // Entry 0 is the whole RTP payload including the block header; entry 1 is the block's data
        // alone.
        EXPECT_EQ(payloads[1], hex);
        // Empty columns mean that tshark neither found the packet malformed nor attached any
        // expert remark to it.
        EXPECT_EQ(fields[5], "");
        EXPECT_EQ(fields[6], "");
    }
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
