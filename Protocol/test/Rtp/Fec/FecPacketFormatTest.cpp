/*
 * Pins down the byte layout of an FEC packet from the inside out: the header alone, the widening
 * of its base sequence number, the RED block around it, and the whole message. Tables of cases
 * mark the exact sizes at which a read starts to succeed. ReadHeader serves the reader and the
 * writer tests alike, so written bytes are checked against literals and then read back. The
 * message tests work on payloads from MakeFecTestPayload, laid out as header extension, one-byte
 * RED block header, FEC header, protected data. The last test holds the writer's taking path
 * against its path that builds a new buffer.
 */
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Rtp/Fec/FecUtilities.h"
#include "ProtocolTest/FecTestPackets.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecHeaderWriter.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecMessageWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {
namespace {

using tavrin::protocol::test::FecTestMediaPacket;
using tavrin::protocol::test::MakeFecTestPayload;

// Copies the bytes into a Buffer2 and reads through a view of it, so the reader sees exactly
// bytes.size() bytes and cases can differ by a single byte. The factory is static and thus shared
// by the calls.
bool ReadHeader(const std::vector<uint8_t>& bytes, FecPacketHeader* header) {
    static const auto factory = std::make_shared<memory::BufferFactory>();
    const memory::Buffer2 buffer = memory::BufferUtilities::CreateBuffer2WithData(factory, bytes.data(), bytes.size());
    return FecHeaderReader().TryRead(memory::Buffer2View<const uint8_t*>(buffer), header);
}

// The mask is left-aligned in 64 bits whatever its width on the wire, so bit 63 stands for the
// base sequence number with short and long masks alike. A 16-bit C0 00 becomes 0xc000000000000000;
// a 48-bit 80 00 00 00 00 01 becomes 0x8000000000010000.
TEST(FecHeaderReaderTest, ReadsFieldsAndPlacesTheMaskAtTheTop) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        uint16_t protectionLength;
        uint64_t mask;
    };
    // The ten bytes every FEC header has: flags, marker and payload type recovery, base 0x1234,
    // timestamp recovery 0xdeadbeef, length recovery 0x0102.
    const std::vector<uint8_t> fixed = {0x05, 0xe1, 0x12, 0x34, 0xde, 0xad, 0xbe, 0xef, 0x01, 0x02};
    // Appends the level-0 fields: two bytes of protection length, then two or six bytes of mask.
    // Flags 0x45 is 0x05 plus the long-mask bit 0x40.
    auto with = [&](std::vector<uint8_t> tail, uint8_t flags = 0x05) {
        std::vector<uint8_t> bytes = fixed;
        bytes[0] = flags;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    // Ten bytes are enough for a successful read; level-0 fields that are not complete come back
    // as zero instead of failing it. With 13 bytes the protection length 0x0020 is there in full
    // but still reads as 0, since the mask is cut. With the long-mask flag, 14 bytes are four
    // short of 10 + 2 + 6 and must not be taken for a short mask.
    const Case cases[] = {
        {"nine bytes", std::vector<uint8_t>(fixed.begin(), fixed.end() - 1), false, 0, 0},
        {"ten bytes: no level-0 fields", fixed, true, 0, 0},
        {"short mask incomplete", with({0x00, 0x20, 0xc0}), true, 0, 0},
        {"short mask C0 00", with({0x00, 0x20, 0xc0, 0x00}), true, 0x20, 0xc000000000000000ull},
        {"long mask flag with 14 bytes", with({0x00, 0x20, 0xc0, 0x00}, 0x45), true, 0, 0},
        {"long mask 80..01", with({0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01}, 0x45), true, 0x100,
         0x8000000000010000ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FecPacketHeader header;
        // A marker value with two uses: a failed read must leave it at 77, and a successful one
        // must overwrite it, even with 0 when there is no mask.
        header.mask = 77;
        ASSERT_EQ(ReadHeader(c.bytes, &header), c.read);
        if (!c.read) {
            EXPECT_EQ(header.mask, 77u);
            continue;
        }
        EXPECT_EQ(header.flags, c.bytes[0]);
        EXPECT_EQ(header.markerAndPayloadTypeRecovery, 0xe1);
        EXPECT_EQ(header.sequenceNumberBase, 0x1234);
        // The header reader has no FEC sequence number to widen with, so this field just repeats
        // the 16-bit base. FecMessageReader fills in the widened value.
        EXPECT_EQ(header.rolloverSequenceNumberBase, 0x1234u);
        EXPECT_EQ(header.timestampRecovery, 0xdeadbeefu);
        EXPECT_EQ(header.lengthRecovery, 0x0102);
        EXPECT_EQ(header.protectionLength, c.protectionLength);
        EXPECT_EQ(header.mask, c.mask);
    }
}

// The long-mask bit in the flags picks the mask width and the option decides whether level-0
// fields are written at all, which gives sizes of 10, 14 and 18 bytes.
TEST(FecHeaderWriterTest, WritesTheTransmittedMaskWidthOnly) {
    struct Case {
        const char* name;
        uint8_t flags;
        FecHeaderWriteOption option;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"header only",
         0x00,
         FecHeaderWriteOption::kFecHeaderOnly,
         {0x00, 0x9a, 0xff, 0xf8, 0x01, 0x02, 0x03, 0x04, 0x00, 0x58}},
        {"short mask",
         0x00,
         FecHeaderWriteOption::kIncludeLevel0Header,
         {0x00, 0x9a, 0xff, 0xf8, 0x01, 0x02, 0x03, 0x04, 0x00, 0x58, 0x00, 0x64, 0xa0, 0x01}},
        {"long mask",
         0x40,
         FecHeaderWriteOption::kIncludeLevel0Header,
         {0x40, 0x9a, 0xff, 0xf8, 0x01, 0x02, 0x03, 0x04, 0x00, 0x58, 0x00, 0x64, 0xa0, 0x01, 0x00, 0x00, 0x00, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FecPacketHeader header;
        header.flags = c.flags;
        header.markerAndPayloadTypeRecovery = 0x9a;
        header.sequenceNumberBase = 65528;
        header.timestampRecovery = 0x01020304;
        header.lengthRecovery = 88;
        header.protectionLength = 100;
        // The short mask sends the top 16 bits, a0 01; the long one sends the top 48, a0 01 00 00
        // 00 03. The lowest 16 bits, 0x8001, are there to be dropped.
        header.mask = 0xa001000000038001ull;  // bits below the 48-bit width must not reach the wire
        // 18 is the longest header, 10 + 2 + 6. The filler 0xee occurs in none of the expected
        // headers, so a byte the writer skips shows up in the comparison.
        std::vector<uint8_t> written(18, 0xee);
        EXPECT_EQ(FecHeaderWriter().WriteToBuffer(header, written.data(), c.option), c.expected.size());
        written.resize(c.expected.size());
        EXPECT_EQ(written, c.expected);

        FecPacketHeader back;
        ASSERT_TRUE(ReadHeader(written, &back));
        // A header written without level-0 fields has no mask to compare. Otherwise what comes
        // back is the original cut to the width that was sent.
        if (c.option == FecHeaderWriteOption::kIncludeLevel0Header) {
            EXPECT_EQ(back.mask, header.mask & (header.HasLongMask() ? 0xffffffffffff0000ull : 0xffff000000000000ull));
        }
    }
}

// The base lies before the FEC packet, so it takes the packet's cycle unless that would put it
// later, and then the one before. 70000 is 65536 + 4464, and 4000 fits below 4464, giving 69536.
// 65539 is 65536 + 3, and 65528 is above 3, giving 65528 in cycle 0. With 5 and 65530 there is no
// earlier cycle, so the base stays as it is.
TEST(FecUtilitiesTest, WidensTheBaseIntoTheFecPacketsCycle) {
    struct Case {
        uint64_t fecSequenceNumber;
        uint16_t base;
        uint64_t expected;
    };
    const Case cases[] = {
        {65539, 65528, 65528},
        {70000, 4000, 69536},
        {1010, 1000, 1000},
        {5, 65530, 65530},
        {(uint64_t{7} << 16) + 3, 65535, (uint64_t{6} << 16) + 65535},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FecUtilities::WidenSequenceNumberBase(c.fecSequenceNumber, c.base), c.expected)
            << c.fecSequenceNumber << " " << c.base;
    }
}

// Two things must hold: the RTP payload type is the RED type 116, and the first byte behind the
// extension is exactly 117. A set F bit turns that byte into 0xf5, which announces a further block
// header, so it does not match. Without a payload there is no such byte to look at.
TEST(FecUtilitiesTest, RecognisesOnlyRedBlocksOfTheFecType) {
    struct Case {
        const char* name;
        uint8_t rtpPayloadType;
        std::vector<uint8_t> extension;
        std::vector<uint8_t> payload;
        bool fec;
    };
    const Case cases[] = {
        {"RED with ulpfec block", 116, {}, {117, 1, 2}, true},
        {"RED with ulpfec block behind an extension", 116, {0xbe, 0xde, 0, 1, 0x10, 0xff, 0, 0}, {117, 1}, true},
        {"F bit set", 116, {}, {0x80 | 117, 1, 2}, false},
        {"RED carrying media", 116, {}, {96, 1, 2}, false},
        {"ulpfec payload type without RED", 117, {}, {117, 1, 2}, false},
        {"media data ends at the extension", 116, {1, 2, 3, 4}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FecTestMediaPacket packet;
        packet.payloadType = c.rtpPayloadType;
        packet.extension = c.extension;
        packet.payload = c.payload;
        EXPECT_EQ(FecUtilities::IsFecPacket(*MakeFecTestPayload(packet), 116, 117), c.fec);
    }
}

// The sizes leave out the RED block header. A short-mask header takes 10 + 2 + 2 = 14 bytes and a
// long-mask one 18, so the first readable sizes are 15 and 19.
TEST(FecMessageReaderTest, NeedsTheLevel0HeaderAndAtLeastOneProtectedByte) {
    struct Case {
        const char* name;
        size_t fecPacketSize;
        bool longMask;
        bool read;
    };
    const Case cases[] = {
        {"RED block header only", 0, false, false},
        {"10 bytes", 10, false, false},
        {"13 bytes", 13, false, false},
        {"14 bytes, short mask", 14, false, false},
        {"15 bytes, short mask", 15, false, true},
        {"15 bytes, long mask", 15, true, false},
        {"18 bytes, long mask", 18, true, false},
        {"19 bytes, long mask", 19, true, true},
    };
    const FecMessageReader reader(std::make_shared<FecHeaderReader>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FecTestMediaPacket packet;
        packet.payloadType = 116;
        packet.sequenceNumber = 65539;
        packet.extension = {0xbe, 0xde, 0, 0};
        packet.payload.assign(1 + c.fecPacketSize, 0);
        packet.payload[0] = 117;
        // Each byte holds its own index, so the last one equals fecPacketSize and shows below that
        // the protected data start at the right offset. The flags and the base are then set over
        // this filler.
        for (size_t index = 1; index < packet.payload.size(); ++index) {
            packet.payload[index] = static_cast<uint8_t>(index);
        }
        if (c.fecPacketSize > 0) {
            packet.payload[1] = c.longMask ? 0x40 : 0x00;
        }
        if (c.fecPacketSize >= 4) {
            packet.payload[3] = 0xff;  // base 65528
            packet.payload[4] = 0xf8;
        }
        FecMessage message;
        ASSERT_EQ(reader.TryRead(*MakeFecTestPayload(packet), &message), c.read);
        if (c.read) {
            // The filler puts 0x0b0c into the protection length, yet the payload is one byte: its
            // size comes from the bytes present, not from that field.
            EXPECT_EQ(message.level0Payload.GetTotalSize(), 1u);
            // The packet's number 65539 is in cycle 1 and the base 65528 in cycle 0, so this also
            // covers the widening across a wrap.
            EXPECT_EQ(message.header.rolloverSequenceNumberBase, 65528u);
            uint8_t protectedByte = 0;
            memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(message.level0Payload),
                                                   &protectedByte, 0, 1);
            EXPECT_EQ(protectedByte, c.fecPacketSize);
        }
    }
}

TEST(FecMessageReaderTest, ReportsAnFecPayloadThatEndsAtItsExtension) {
    // Has to exist before the call that raises the assertion, since it does the counting. Here
    // even the RED block header is absent, and that is reported once besides the false result.
    const tavrin::test::ExpectedDebugAssertions expected;
    FecTestMediaPacket packet;
    packet.payloadType = 116;
    packet.extension = {0xbe, 0xde, 0, 0};
    FecMessage message;
    EXPECT_FALSE(FecMessageReader(std::make_shared<FecHeaderReader>()).TryRead(*MakeFecTestPayload(packet), &message));
    EXPECT_EQ(expected.Count(), 1u);
}

// The packet written in place in front of protected data that the message alone holds is the packet a
// new buffer gets; data whose storage someone else still holds (a received FEC payload) are copied,
// and the holder's bytes stay as they were.
TEST(FecMessageWriterTest, WritesInFrontOfDataItAloneHoldsAndCopiesSharedData) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    const FecMessageWriter writer(factory);
    const std::vector<uint8_t> data = {0xde, 0xad, 0xbe, 0xef, 0x01};
    const auto bytesOf = [](const memory::Buffer2& buffer) {
        std::vector<uint8_t> bytes(buffer.GetTotalSize());
        memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(buffer), bytes.data(), 0,
                                               bytes.size());
        return bytes;
    };
    // Data behind `room` bytes of a buffer of its own, or a slice of a buffer that stays held.
    const auto message = [&](bool longMask, size_t room, memory::Buffer2* holder) {
        FecMessage result;
        result.header.flags = longMask ? FecPacketHeader::kLongMaskBit : 0;
        result.header.sequenceNumberBase = 0x1234;
        result.header.timestampRecovery = 0x01020304;
        result.header.lengthRecovery = 5;
        result.header.protectionLength = static_cast<uint16_t>(data.size());
        // The top two bits: the packets 0x1234 and 0x1235 are protected.
        result.header.mask = FecLevel0HeaderMask{0xc000} << 48;
        std::vector<uint8_t> whole(room, 0x77);
        whole.insert(whole.end(), data.begin(), data.end());
        memory::Buffer2 storage = memory::BufferUtilities::CreateBuffer2WithData(factory, whole.data(), whole.size());
        result.level0Payload = memory::Buffer2(memory::Buffer2View<const uint8_t*>(storage, room, data.size()));
        // Moving the storage out gives it a second owner next to the message. Without a holder it
        // goes away with this scope, and the message is left as the sole owner.
        if (holder != nullptr) {
            *holder = std::move(storage);
        }
        return result;
    };
    for (const bool longMask : {false, true}) {
        // No room at all, the exact length of a short-mask header (10 + 2 + 2), and the room the
        // writer itself names.
        for (const size_t room : {size_t{0}, size_t{14}, FecMessageWriter::kFrontRoom}) {
            for (const bool held : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "long " << longMask << ", room " << room << ", held " << held);
                memory::Buffer2 holder;
                FecMessage taken = message(longMask, room, held ? &holder : nullptr);
                const std::vector<uint8_t> heldBefore = bytesOf(holder);
                // The reference comes from a second message with the same content, because `taken`
                // is moved away in the next step.
                const auto expected = bytesOf(writer.CreateBufferWithFecMessage(message(longMask, room, nullptr), 1));
                memory::Buffer2 written = writer.TakeBufferWithFecMessage(std::move(taken), 1);
                // Writes into the result as a later owner would. Byte 0 is therefore left out of
                // the comparison, and the holder's bytes are checked after this write.
                written.GetFragment(0).GetBytes()[0] = 0x77;
                std::vector<uint8_t> bytes = bytesOf(written);
                ASSERT_EQ(bytes.size(), expected.size());
                EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1, bytes.end()),
                          std::vector<uint8_t>(expected.begin() + 1, expected.end()));
                EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(data.size()), bytes.end()),
                          data);
                EXPECT_EQ(bytesOf(holder), heldBefore);
            }
        }
    }
}

}  // namespace
}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
