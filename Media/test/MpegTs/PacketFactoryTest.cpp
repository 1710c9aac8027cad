#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/Parsing/PacketWriter.h"
#include "Media/MpegTs/PsiTracker.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/HexBytes.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

using parsing::psi::pmt::ElementaryStream;

std::string Hex(const memory::IBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = buffer.GetUInt8(i);
    }
    return crypto::test::ToHex(bytes);
}

// The packet's bytes: the given start, then 0xFF up to 188.
std::string Packet188Hex(const std::string& startHex) {
    std::string hex = startHex;
    hex.resize(376, 'f');
    return hex;
}

TEST(PacketFactoryTest, WritesThePatAndPmtOfOneProgram) {
    const auto buffers = std::make_shared<const memory::BufferFactory>();
    struct Case {
        const char* name;
        parsing::Packet packet;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"PAT, PMT on PID 35", PacketFactory::CreatePatPacket(0, 35),
         Packet188Hex("47400010"
                      "00"
                      "00b00d0001c100000001e023"
                      "af800f98")},
        {"one-stream PMT, H.264 on PID 32", PacketFactory::CreatePmtPacket(0, 35, 32, ElementaryStream::kH264),
         Packet188Hex("47402310"
                      "00"
                      "02b0120001c10000e020f0001be020f000"
                      "5fb5bf46")},
        {"continuity counter 5", PacketFactory::CreatePatPacket(5, 35),
         Packet188Hex("47400015"
                      "00"
                      "00b00d0001c100000001e023"
                      "af800f98")},
        {"continuity counter 17: its low 4 bits", PacketFactory::CreatePatPacket(17, 35),
         Packet188Hex("47400011"
                      "00"
                      "00b00d0001c100000001e023"
                      "af800f98")},
    };
    const parsing::PacketReader reader(std::make_shared<logging::Logger>("PacketFactory", boost::none, true));
    for (const auto& c : cases) {
        const auto data = PacketHelper::TryCreatePayloadMediaData(c.packet, buffers);
        ASSERT_TRUE(data) << c.name;
        EXPECT_EQ(Hex(**data), c.bytes) << c.name;
        const auto read = reader.TryParseAsType(*data, PacketType::kProgramSpecificInformation, boost::none);
        ASSERT_TRUE(read) << c.name << ": read back";
        EXPECT_EQ(read->programSpecificInformation->tableId, c.packet.programSpecificInformation->tableId) << c.name;
    }

    const auto two =
        PacketFactory::CreatePmtPacket(0, 35, {{ElementaryStream::kH264, 32}, {ElementaryStream::kAdtsAac, 33}}, 32);
    EXPECT_EQ(two.programSpecificInformation->tableHeader.secondAndThirdBits.GetSectionLength(), 23);
    const auto data = PacketHelper::TryCreatePayloadMediaData(two, buffers);
    ASSERT_TRUE(data);
    const auto read = reader.TryParseAsType(*data, PacketType::kProgramSpecificInformation, boost::none);
    ASSERT_TRUE(read);
    const auto& entries = *read->programSpecificInformation->pmtElementaryStreamDescriptors;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].GetPacketId(), 32);
    EXPECT_EQ(entries[1].elementaryStream, ElementaryStream::kAdtsAac);
    EXPECT_THROW(PacketFactory::CreatePmtPacket(0, 35, {}, 32), system::TavrinException);
}

TEST(PacketWriterTest, WritesElementaryStreamAndNullPacketsAsTheRecordHoldsThem) {
    const memory::BufferFactory buffers;
    const auto payload = [&buffers](size_t size) {
        auto buffer = buffers.CreateBuffer(size, size);
        for (size_t i = 0; i < size; ++i) {
            const uint8_t byte = static_cast<uint8_t>(i);
            buffer->CopyDataToBuffer(i, &byte, 1);
        }
        return std::shared_ptr<const memory::IBuffer>(buffer);
    };
    parsing::Packet pcr;
    pcr.header.syncByte = 0x47;
    pcr.header.packetId = 0x100;
    pcr.header.adaptationFieldControl = 3;
    pcr.adaptationField.emplace();
    pcr.adaptationField->header.adaptationFieldLength = 7;
    pcr.adaptationField->header.programClockReferenceFlag = true;
    pcr.adaptationField->programClockReference = parsing::ProgramClockReference{1, 0xFE05};
    pcr.payloads.emplace(1, payload(176));
    parsing::Packet shortOne = pcr;
    shortOne.payloads.emplace(1, payload(175));
    parsing::Packet lengthZero;
    lengthZero.header.syncByte = 0x47;
    lengthZero.adaptationField.emplace();
    lengthZero.payloads.emplace(1, payload(183));
    parsing::Packet tooMuch;
    tooMuch.header.syncByte = 0x47;
    tooMuch.payloads = parsing::Packet::Payloads{payload(100), payload(90)};
    parsing::Packet null;
    null.packetType = PacketType::kNull;
    null.header.syncByte = 0x47;
    null.header.packetId = 0x1FFF;
    parsing::Packet unassigned;
    unassigned.packetType = static_cast<PacketType>(2);
    struct Case {
        const char* name;
        const parsing::Packet& packet;
        size_t written;
        std::string startHex;
    };
    const std::vector<Case> cases = {
        {"adaptation field with a PCR, payload", pcr, 188,
         "47010030"
         "0710"
         "00000001fe05"
         "000102"},
        {"a byte short", shortOne, 187, "47010030"},
        {"adaptation field of length 0", lengthZero, 188,
         "47000000"
         "00"
         "0001"},
        {"second payload does not fit", tooMuch, 104,
         "47000000"
         "0001"},
        {"null packet without payloads", null, 4, "471fff00"},
        {"unassigned packet type", unassigned, 4, "00000000"},
    };
    tavrin::test::ExpectedDebugAssertions expected;
    for (const auto& c : cases) {
        auto buffer = buffers.CreateBuffer(188, 188);
        EXPECT_EQ(parsing::PacketWriter::AddToBuffer(c.packet, buffer, 0), c.written) << c.name;
        EXPECT_EQ(Hex(*buffer).substr(0, c.startHex.size()), c.startHex) << c.name;
    }
    EXPECT_EQ(expected.CountContaining("A payload with size [90] does not fit into MPEG-TS packet buffer"), 1u);
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
