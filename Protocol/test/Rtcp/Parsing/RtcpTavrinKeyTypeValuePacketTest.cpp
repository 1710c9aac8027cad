// TVRN application packets: key-type-value payloads from hand-worked bytes, read at every two-fragment
// cut to their blocks and values and written back byte for byte; the other names and subtypes kept as
// bytes; refused payloads; the values' texts and equality; the writer's limits.
#include "Common/System/InputDropCounter.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinBool.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinDecimal.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValuePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinSignedInteger.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinString.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnknownValue.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinUnsignedInteger.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationDefinedPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/Parsing/RtcpTavrinValueReaderFactory.h"
#include "Rtcp/Parsing/RtcpTavrinValueWriterFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;
using View = memory::Buffer2View<const uint8_t*>;

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// clang-format off
const std::string kTavrinCompound =
    // RR without blocks from 12345678
    "80c90001 12345678"
    // APP subtype 0, length 30, name TVRN: 14 blocks (110 bytes) and 2 bytes of padding
    " 80cc001e 12345678 5456524e"
    " 00016101 01"                 // bool a = true
    " 01016201 07"                 // uint8_t b = 7
    " 02016301 ff"                 // int8_t c = -1
    " 03016402 0102"               // uint16_t d = 258
    " 04016502 fffe"               // int16_t e = -2
    " 05016602 00010000"           // uint32_t f = 65536, its value-length byte 2 (kept as it came)
    " 06016704 ffffffff"           // int32_t g = -1
    " 07016808 ffffffff ffffffff"  // uint64_t h = 2^64 - 1
    " 08016908 80000000 00000000"  // int64_t i = -2^63
    " 09016a04 3dcccccd"           // float j = 0.1
    " 0a016b08 3fb99999 9999999a"  // double k = 0.1
    " 0b036b65 79036100 62"        // string key = "a\0b"
    " c8016c02 0aff"               // type 200, l: two bytes kept
    " 09016d04 7fa00000"           // float m: a signalling NaN
    " 0000"
    // BYE: 12345678
    " 81cb0001 12345678";
// clang-format on

class RtcpTavrinKeyTypeValuePacketTest : public ::testing::Test {
protected:
    bool Read(const std::string& hex, std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
        const Buffer2 buffer = MakeFragmented({FromHex(hex)});
        return reader.TryBuildMessage(View(buffer), 0, message);
    }
    bool Write(const std::shared_ptr<IRtcpPacket>& packet, std::string* hex) const {
        Buffer2 written;
        if (!writer.TryWritePayloadToBuffer(
                RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build(), &written)) {
            return false;
        }
        *hex = ToHex(BytesOf(written));
        return true;
    }
    static RtcpApplicationDefinedPacketHeader HeaderOf(uint8_t firstByte, uint16_t length, std::array<char, 4> name) {
        RtcpApplicationDefinedPacketHeader header;
        header.rtcpHeader.firstByte = firstByte;
        header.rtcpHeader.payloadType = RtcpPayloadType::kApplicationDefined;
        header.rtcpHeader.length = length;
        header.senderSsrc.ssrcIdentifier = 0x12345678;
        header.name = name;
        return header;
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
    const RtcpDecryptedCompoundMessageWriter& writer = *factory.GetDecryptedCompoundMessageWriter();
};

TEST_F(RtcpTavrinKeyTypeValuePacketTest, ReadsEveryValueTypeAtEveryCutAndWritesThePacketBack) {
    struct Expected {
        RtcpTavrinValueType type;
        const char* key;
        size_t size;
        const char* text;
    };
    const Expected expected[] = {
        {RtcpTavrinValueType::Bool, "a", 1, "true"},
        {RtcpTavrinValueType::UInt8, "b", 1, "7"},
        {RtcpTavrinValueType::Int8, "c", 1, "-1"},
        {RtcpTavrinValueType::UInt16, "d", 2, "258"},
        {RtcpTavrinValueType::Int16, "e", 2, "-2"},
        {RtcpTavrinValueType::UInt32, "f", 4, "65536"},
        {RtcpTavrinValueType::Int32, "g", 4, "-1"},
        {RtcpTavrinValueType::UInt64, "h", 8, "18446744073709551615"},
        {RtcpTavrinValueType::Int64, "i", 8, "-9223372036854775808"},
        {RtcpTavrinValueType::Float, "j", 4, "0.100000001"},
        {RtcpTavrinValueType::Double, "k", 8, "0.10000000000000001"},
        {RtcpTavrinValueType::String, "key", 3, ""},  // "a\0b", compared below
        {static_cast<RtcpTavrinValueType>(200), "l", 2, "0A FF"},
        {RtcpTavrinValueType::Float, "m", 4, "nan"},
    };
    const auto bytes = FromHex(kTavrinCompound);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        ASSERT_EQ(message->GetPackets().size(), 3u);
        const auto* tavrin = dynamic_cast<const RtcpTavrinKeyTypeValuePacket*>(message->GetPackets()[1].get());
        ASSERT_NE(tavrin, nullptr);
        EXPECT_EQ(tavrin->GetSize(), 124u);
        EXPECT_TRUE(tavrin->GetMediaSsrcs().empty());
        EXPECT_EQ(tavrin->GetPayloadType(), RtcpPayloadType::kApplicationDefined);
        const auto& blocks = tavrin->GetApplicationDependentData()->GetBlocks();
        ASSERT_EQ(blocks.size(), std::size(expected));
        for (size_t index = 0; index < blocks.size(); ++index) {
            SCOPED_TRACE(expected[index].key);
            EXPECT_EQ(blocks[index].GetValueType(), expected[index].type);
            EXPECT_EQ(blocks[index].GetKey(), expected[index].key);
            EXPECT_EQ(blocks[index].GetValue()->GetSize(), expected[index].size);
            if (expected[index].type != RtcpTavrinValueType::String) {
                EXPECT_EQ(blocks[index].GetValue()->GetValueAsString(), expected[index].text);
            }
        }
        EXPECT_EQ(blocks[11].GetValue()->GetValueAsString(), std::string("a\0b", 3));
        EXPECT_EQ(blocks[5].GetValueLengthField(), 2u);  // a uint32_t is four bytes whatever the block says
        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));  // the signalling NaN's pattern included
    }
}

TEST_F(RtcpTavrinKeyTypeValuePacketTest, ReadsTheSmallestPayloadsAndPrintsThem) {
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    // bool a = true and three bytes of padding.
    ASSERT_TRUE(Read("80cc0004 12345678 5456524e 00016101 01000000", &message));
    const auto* tavrin = dynamic_cast<const RtcpTavrinKeyTypeValuePacket*>(message->GetPackets()[0].get());
    ASSERT_NE(tavrin, nullptr);
    EXPECT_EQ(tavrin->GetSize(), 20u);
    EXPECT_EQ(tavrin->GetApplicationDependentData()->GetSize(), 8u);
    EXPECT_EQ(Printed(*tavrin),
              "RtcpTavrinKeyTypeValuePacket[RtcpApplicationDefinedPacketHeader[RtcpHeader[Version=2, "
              "PacketTypeSpecificInformation=0, PayloadType=APP, Length=4], RtcpSenderSsrc[SsrcIdentifier=305419896], "
              "Name=TVRN], KeyTypeValueBlocks[[KeyTypeValueBlock[Type=bool, KeyLength=1, Key=a, ValueLength=1, "
              "Value=true]]]]");

    // No payload at all.
    ASSERT_TRUE(Read("80cc0002 12345678 5456524e", &message));
    tavrin = dynamic_cast<const RtcpTavrinKeyTypeValuePacket*>(message->GetPackets()[0].get());
    ASSERT_NE(tavrin, nullptr);
    EXPECT_TRUE(tavrin->GetApplicationDependentData()->GetBlocks().empty());
    EXPECT_EQ(tavrin->GetSize(), 12u);

    // A 4-byte last block (string a = "") is read when padding follows it, and written back.
    const std::string shortLast = "80cc0005 12345678 5456524e 00016101 010b0161 00000000";
    ASSERT_TRUE(Read(shortLast, &message));
    tavrin = dynamic_cast<const RtcpTavrinKeyTypeValuePacket*>(message->GetPackets()[0].get());
    ASSERT_NE(tavrin, nullptr);
    ASSERT_EQ(tavrin->GetApplicationDependentData()->GetBlocks().size(), 2u);
    EXPECT_EQ(tavrin->GetApplicationDependentData()->GetBlocks()[1].GetValue()->GetSize(), 0u);
    std::string written;
    ASSERT_TRUE(Write(message->GetPackets()[0], &written));
    EXPECT_EQ(written, ToHex(FromHex(shortLast)));
}

TEST_F(RtcpTavrinKeyTypeValuePacketTest, KeepsOtherNamesAndSubtypesAsBytes) {
    // TVRN with subtype 1, and with subtype 0 lower-case tvrn and names one letter off TVRN at either
    // end (UVRN, TVRM): opaque data, written back unchanged.
    for (const std::string hex :
         {"81cc0004 12345678 5456524e 00016101 02000007", "80cc0004 12345678 7476726e 00016101 02000007",
          "80cc0004 12345678 5556524e 00016101 02000007", "80cc0004 12345678 5456524d 00016101 02000007"}) {
        SCOPED_TRACE(hex);
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(Read(hex, &message));
        const auto* opaque = dynamic_cast<const RtcpUnknownApplicationDefinedPacket*>(message->GetPackets()[0].get());
        ASSERT_NE(opaque, nullptr);
        EXPECT_EQ(ToHex(BytesOf(opaque->GetApplicationDependentData())), "0001610102000007");
        std::string written;
        ASSERT_TRUE(Write(message->GetPackets()[0], &written));
        EXPECT_EQ(written, ToHex(FromHex(hex)));
    }
}

TEST_F(RtcpTavrinKeyTypeValuePacketTest, RefusesPayloadsThatDoNotHold) {
    struct Case {
        const char* what;
        const char* hex;
    };
    // clang-format off
    const Case cases[] = {
        {"a non-zero padding byte", "80cc0004 12345678 5456524e 00016101 01000007"},
        {"four bytes after the last block", "80cc0003 12345678 5456524e 0b016100"},
        {"four zero bytes after the last block", "80cc0005 12345678 5456524e 00016101 01000000 00000000"},
        {"a key length of 0", "80cc0004 12345678 5456524e 00000101 00000000"},
        {"a key past the payload", "80cc0004 12345678 5456524e 00c86101 01000000"},
        {"a value length byte past the payload", "80cc0004 12345678 5456524e 00056162 636465"},
        {"a bool of 2", "80cc0004 12345678 5456524e 00016101 02000000"},
        {"a string past the payload", "80cc0004 12345678 5456524e 0b016109 41424300"},
        {"a uint64_t past the payload", "80cc0004 12345678 5456524e 07016108 01020300"},
        {"an unknown type's bytes past the payload", "80cc0004 12345678 5456524e c8016109 01020300"},
        {"a name with no room", "80cc0001 12345678"},
        {"a TVRN packet past the end after an RR", "80c90001 12345678 80cc0004 12345678 5456524e 00016101"},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_FALSE(Read(test.hex, &message));
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
    }
}

TEST_F(RtcpTavrinKeyTypeValuePacketTest, WriterKeepsTheKeyAndValueLimits) {
    const auto packetOf = [](std::vector<RtcpTavrinKeyTypeValuePacketBlock> blocks) {
        auto data = std::make_shared<const RtcpTavrinKeyTypeValueData>(
            RtcpTavrinKeyTypeValueData::kMaximumNumberOfBlocks, std::move(blocks));
        const auto length = static_cast<uint16_t>((12 + data->GetSize()) / 4 - 1);
        return std::make_shared<RtcpTavrinKeyTypeValuePacket>(HeaderOf(0x80, length, {'T', 'V', 'R', 'N'}), data);
    };
    // A 255-byte key and a 255-byte string are written with length bytes ff, and read back the same.
    const auto longest =
        packetOf({RtcpTavrinKeyTypeValuePacketBlock(RtcpTavrinValueType::String, std::string(255, 'k'),
                                                    std::make_shared<RtcpTavrinString>(std::string(255, 'v')))});
    std::string written;
    ASSERT_TRUE(Write(longest, &written));
    EXPECT_EQ(written.substr(24, 4), "0bff");
    EXPECT_EQ(written.substr(24 + 4 + 2 * 255, 2), "ff");
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(Read(written, &message));
    const auto* read = dynamic_cast<const RtcpTavrinKeyTypeValuePacket*>(message->GetPackets()[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetApplicationDependentData()->GetBlocks()[0].GetKey(), std::string(255, 'k'));

    struct Case {
        const char* what;
        RtcpTavrinKeyTypeValuePacketBlock block;
        const char* error;
    };
    const Case cases[] = {
        {"a 256-byte key",
         RtcpTavrinKeyTypeValuePacketBlock(RtcpTavrinValueType::Bool, std::string(256, 'k'),
                                           std::make_shared<RtcpTavrinBool>(true)),
         "] length: [256] Maximum length is [255] due to 8-bit Key Length field."},
        {"an empty key",
         RtcpTavrinKeyTypeValuePacketBlock(RtcpTavrinValueType::Bool, "", std::make_shared<RtcpTavrinBool>(true)),
         "key must have at least 1 character. key: [] length: [0]"},
        {"a 256-byte string",
         RtcpTavrinKeyTypeValuePacketBlock(RtcpTavrinValueType::String, "k",
                                           std::make_shared<RtcpTavrinString>(std::string(256, 'v'))),
         "value is too many bytes: [256] Maximum is [255] due to 8-bit Value Length field."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const auto packet = packetOf({test.block});
        std::ostringstream errors;
        EXPECT_FALSE(packet->VerifyValid(&errors));
        EXPECT_NE(errors.str().find(test.error), std::string::npos) << errors.str();
        tavrin::test::ExpectedDebugAssertions assertions;
        EXPECT_FALSE(Write(packet, &written));
        EXPECT_GE(assertions.Count(), 1u);
    }

    // The packet class checks its own name, subtype and length.
    const RtcpTavrinKeyTypeValuePacket misnamed(
        HeaderOf(0x81, 3, {'A', 'B', '\0', 'D'}),
        std::make_shared<const RtcpTavrinKeyTypeValueData>(RtcpTavrinKeyTypeValueData::kMaximumNumberOfBlocks,
                                                           std::vector<RtcpTavrinKeyTypeValuePacketBlock>{}));
    std::ostringstream errors;
    EXPECT_FALSE(misnamed.VerifyValid(&errors));
    EXPECT_EQ(errors.str(),
              "Error1[The length field must be consistent with the actual length of the packet. Length field contains "
              "[3]. Calculated length - 1 is [2]], Error2[An RtcpTavrinKeyTypeValuePacket must contain [TVRN] in the "
              "name field of the header.This packet contains [AB] in the name field.], Error3[An "
              "RtcpTavrinKeyTypeValuePacket must contain [0] in the subtype field of the header.  This packet "
              "contains [1] in the subtype field.]");
}

TEST(RtcpTavrinValueTest, ComparesAndPrintsValuesByClass) {
    const RtcpTavrinUnsignedInteger uint8Five(5, RtcpTavrinValueType::UInt8);
    EXPECT_TRUE(uint8Five == RtcpTavrinUnsignedInteger(5, RtcpTavrinValueType::UInt64));
    EXPECT_FALSE(uint8Five == RtcpTavrinSignedInteger(5, RtcpTavrinValueType::Int8));
    EXPECT_FALSE(RtcpTavrinString("ab") == RtcpTavrinString("abc"));
    EXPECT_TRUE(RtcpTavrinString(std::string("a\0b", 3)) == RtcpTavrinString(std::string("a\0b", 3)));
    EXPECT_FALSE(RtcpTavrinString(std::string("a\0b", 3)) == RtcpTavrinString("a"));
    // Float 1.5 and Double 1.5 are equal; a NaN equals nothing; +0 equals -0.
    const RtcpTavrinDecimal floatOneAndAHalf(0x3fc00000, RtcpTavrinValueType::Float);
    EXPECT_TRUE(floatOneAndAHalf == RtcpTavrinDecimal(0x3ff8000000000000, RtcpTavrinValueType::Double));
    EXPECT_EQ(floatOneAndAHalf.GetValueAsString(), "1.5");
    const RtcpTavrinDecimal nan(0xfff8000000000000, RtcpTavrinValueType::Double);
    EXPECT_FALSE(nan == nan);
    EXPECT_EQ(nan.GetValueAsString(), "-nan");
    EXPECT_EQ(RtcpTavrinDecimal(0x7ff0000000000000, RtcpTavrinValueType::Double).GetValueAsString(), "inf");
    EXPECT_TRUE(RtcpTavrinDecimal(0, RtcpTavrinValueType::Double) ==
                RtcpTavrinDecimal(0x8000000000000000, RtcpTavrinValueType::Double));
    EXPECT_EQ(Printed(RtcpTavrinBool(true)), "1");
    EXPECT_EQ(Printed(RtcpTavrinUnknownValue({0x0a, 0xff})), "RtcpTavrinUnknownValue[0A FF]");
    EXPECT_EQ(Printed(RtcpTavrinUnknownValue({})), "RtcpTavrinUnknownValue[]");
    std::ostringstream types;
    types << RtcpTavrinValueType::String << " " << static_cast<RtcpTavrinValueType>(12);
    EXPECT_EQ(types.str(), "string [Unknown tavrin::protocol::rtcp::parsing::RtcpTavrinValueType=12]");
    // A width of another class is a programming error.
    EXPECT_THROW(RtcpTavrinUnsignedInteger(1, RtcpTavrinValueType::Int8), system::TavrinException);
    EXPECT_THROW(RtcpTavrinSignedInteger(1, RtcpTavrinValueType::Float), system::TavrinException);
    EXPECT_THROW(RtcpTavrinDecimal(1, RtcpTavrinValueType::UInt32), system::TavrinException);
}

TEST(RtcpTavrinValueTest, FactoriesHandOutOneCodecPerTypeAndTheUnknownOneFromTwelve) {
    const RtcpTavrinValueReaderFactory readers;
    const RtcpTavrinValueWriterFactory writers;
    for (unsigned type = 0; type < 256; ++type) {
        ASSERT_NE(readers.CreateRtcpTavrinValueReader(static_cast<unsigned char>(type)), nullptr);
        ASSERT_NE(writers.CreateRtcpTavrinValueWriter(static_cast<unsigned char>(type)), nullptr);
    }
    EXPECT_EQ(readers.CreateRtcpTavrinValueReader(12), readers.CreateRtcpTavrinValueReader(255));
    EXPECT_NE(readers.CreateRtcpTavrinValueReader(1), readers.CreateRtcpTavrinValueReader(3));
    EXPECT_EQ(readers.CreateRtcpTavrinValueReader(5), readers.CreateRtcpTavrinValueReader(5));
    EXPECT_EQ(writers.CreateRtcpTavrinValueWriter(12), writers.CreateRtcpTavrinValueWriter(200));
    // A writer of one width given a value of another writes its own width: Int16 -2 as ff fe.
    std::vector<uint8_t> bytes(8);
    Buffer2 buffer = MakeFragmented({bytes});
    const memory::Buffer2View<uint8_t*> view(buffer);
    EXPECT_EQ(writers.CreateRtcpTavrinValueWriter(4)->AddToBuffer(
                  RtcpTavrinSignedInteger(-2, RtcpTavrinValueType::Int64), view, 1),
              2u);
    EXPECT_EQ(ToHex(BytesOf(buffer)), "00fffe0000000000");
    // A Double written by the Float writer is narrowed: 0.1 as 3dcccccd.
    EXPECT_EQ(writers.CreateRtcpTavrinValueWriter(9)->AddToBuffer(
                  RtcpTavrinDecimal(0x3fb999999999999a, RtcpTavrinValueType::Double), view, 0),
              4u);
    EXPECT_EQ(ToHex(BytesOf(buffer)).substr(0, 8), "3dcccccd");
    tavrin::test::ExpectedDebugAssertions assertions;
    EXPECT_EQ(writers.CreateRtcpTavrinValueWriter(0)->AddToBuffer(RtcpTavrinString("x"), view, 0), 0u);
    EXPECT_EQ(assertions.Count(), 1u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
