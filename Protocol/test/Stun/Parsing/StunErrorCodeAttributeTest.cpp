/*
 * Reads ERROR-CODE values from raw bytes, checks code, reason and size, and writes attributes back
 * to bytes. The value is two reserved bytes, a class byte, a number byte and the reason text, and
 * the code is class * 100 + number. Reading goes through the attribute reader factory and writing
 * through the writer factory, with buffers in one piece and in several. Rejected or shortened
 * input is recognised by its warnings.
 */
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunErrorCodeType.h"

#include "Common/Memory/BufferFactory.h"
#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunTestBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;
using stun::test::FromHex;
using stun::test::FromText;
using View = memory::Buffer2View<const uint8_t*>;

// The attribute is null when the reader produced none, so ok has to be checked before it is used.
struct Read {
    bool ok = false;
    std::shared_ptr<StunErrorCodeAttribute> attribute;
};

// Values above six bytes are cut at 3 and 6, which separates the number byte from the class byte
// and splits the reason. Shorter values stay in one piece, since the second cut would not fall
// inside them. The attribute header always carries the true length.
Read ReadErrorCode(const Bytes& value) {
    const StunAttributeReaderFactory factory;
    const memory::Buffer2 buffer =
        stun::test::MakeBuffer2(value, value.size() > 6 ? std::vector<size_t>{3, 6} : std::vector<size_t>{});
    std::shared_ptr<IStunAttribute> attribute;
    Read read;
    read.ok = factory.CreateStunAttributeReader(StunAttributeType::kErrorCode)
                  ->TryRead(std::make_shared<StunAttributeHeader>(0x0009, static_cast<uint16_t>(value.size())),
                            View(buffer), StunTransactionId{}, &attribute);
    read.attribute = std::dynamic_pointer_cast<StunErrorCodeAttribute>(attribute);
    return read;
}

Bytes Code(const std::string& head, const Bytes& reason) {
    Bytes value = FromHex(head);
    value.insert(value.end(), reason.begin(), reason.end());
    return value;
}

TEST(StunErrorCodeAttributeTest, ReadsEveryCodeOfTheRangeListedOrNot) {
    // The number is a binary byte: 00000426 is class 4 and number 0x26 = 38, so 438. The class has
    // to be 3 to 6 and the number below 100, which is why 4 * 100 + 0x64 is refused although 500
    // itself is in range. The class is taken from the whole byte, so 0c gives 12 * 100 + 1 = 1201,
    // while the two bytes before it do not affect the code.
    const struct {
        const char* name;
        Bytes value;
        bool ok;
        uint16_t code;
        std::string message;
        std::string warning;
    } cases[] = {
        {"401", Code("00000401", FromText("Unauthorized")), true, 401, "Unauthorized", ""},
        {"300 without reason", FromHex("00000300"), true, 300, "", ""},
        {"438", Code("00000426", FromText("Stale Nonce")), true, 438, "Stale Nonce", ""},
        // Codes the enumeration does not name still reach the caller.
        {"402 unlisted", Code("00000402", FromText("Payment")), true, 402, "Payment", ""},
        {"499 unlisted", FromHex("00000463"), true, 499, "", ""},
        {"599 unlisted", FromHex("00000563"), true, 599, "", ""},
        {"699 unlisted", FromHex("00000663"), true, 699, "", ""},
        {"reason cut at a zero byte", FromHex("00000400 41 00 42"), true, 400, "A", ""},
        {"reserved bits kept", FromHex("12340401"), true, 401, "", ""},
        {"3 bytes", FromHex("000004"), false, 0, "", ""},
        {"class 2", FromHex("00000200"), false, 0, "", "Unable to cast value [200] to StunErrorCodeType"},
        {"class 7", FromHex("00000700"), false, 0, "", "Unable to cast value [700] to StunErrorCodeType"},
        {"number 100", FromHex("00000464"), false, 0, "", "Unable to cast value [500] to StunErrorCodeType"},
        {"reserved bit in the class byte", FromHex("00000c01"), false, 0, "",
         "Unable to cast value [1201] to StunErrorCodeType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stun::test::ExpectedWarnings warnings;
        const Read read = ReadErrorCode(c.value);
        EXPECT_EQ(read.ok, c.ok);
        // A value too short for the four fixed bytes fails without a warning, unlike a code out of
        // range.
        EXPECT_EQ(warnings.Count(), c.warning.empty() ? 0u : 1u);
        if (!c.warning.empty()) {
            EXPECT_TRUE(warnings.Contains(c.warning));
        }
        if (!c.ok) {
            continue;
        }
        ASSERT_NE(read.attribute, nullptr);
        EXPECT_EQ(read.attribute->GetErrorCode(), c.code);
        EXPECT_EQ(read.attribute->GetErrorMessage(), c.message);
        // The size follows the reason that was kept: 41 00 42 is cut to "A" and gives 4 + 1 = 5,
        // not the 7 bytes received.
        EXPECT_EQ(read.attribute->GetSize(), 4 + c.message.size());
    }
}

TEST(StunErrorCodeAttributeTest, TellsNamedCodesFromOthers) {
    StunErrorCodeType type = StunErrorCodeType::kServerError;
    EXPECT_TRUE(StunErrorCodeTypeCast::TryCast(487, &type));
    EXPECT_EQ(type, StunErrorCodeType::kRoleConflict);
    EXPECT_FALSE(StunErrorCodeTypeCast::TryCast(402, &type));
    // A failed conversion leaves the output alone, so the result of the previous call is still
    // there.
    EXPECT_EQ(type, StunErrorCodeType::kRoleConflict);
}

TEST(StunErrorCodeAttributeTest, KeepsAtMost1599BytesOfReason) {
    const struct {
        size_t length;
        size_t kept;
        bool warned;
    } cases[] = {{1599, 1599, false}, {1600, 1599, true}, {2000, 1599, true}};
    for (const auto& c : cases) {
        stun::test::ExpectedWarnings warnings;
        // A reason that is too long is shortened and does not make the read fail. Of 2000 bytes
        // 1599 stay, and the size becomes 1603.
        const Read read = ReadErrorCode(Code("00000426", Bytes(c.length, 'x')));
        ASSERT_TRUE(read.ok) << c.length;
        EXPECT_EQ(read.attribute->GetErrorMessage(), std::string(c.kept, 'x'));
        EXPECT_EQ(read.attribute->GetSize(), 4 + c.kept);
        // Comparing with the flag also proves that no such warning appears at exactly 1599 bytes.
        EXPECT_EQ(
            warnings.Contains("Error string is too long [" + std::to_string(c.length) + "], we are truncating it"),
            c.warned);
    }
}

TEST(StunErrorCodeAttributeTest, PrintsAndWritesBackWhatItRead) {
    // The reserved bytes 1234 are not printed, but they have to survive until the attribute is
    // written.
    const Read read = ReadErrorCode(Code("12340401", FromText("Unauthorized")));
    ASSERT_TRUE(read.ok);
    std::ostringstream printed;
    printed << *read.attribute;
    EXPECT_EQ(printed.str(), "StunErrorCodeAttribute[ErrorCode=401, ErrorMessage=Unauthorized]");

    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const StunAttributeWriterFactory factory(bufferFactory);
    const auto writer = factory.CreateStunAttributeWriter(StunAttributeType::kErrorCode);
    // The target is cut at 5, so the four fixed bytes and one byte of the reason go to the first
    // piece and the other eleven to the second.
    memory::Buffer2 buffer = stun::test::MakeBuffer2(Bytes(16, 0), {5});
    EXPECT_EQ(writer->AddToBuffer(read.attribute, StunTransactionId{}, memory::Buffer2View<uint8_t*>(buffer), 0), 16u);
    EXPECT_EQ(stun::test::ToBytes(buffer), Code("12340401", FromText("Unauthorized")));
    const auto contiguous = bufferFactory->CreateBuffer(16, 16);
    // The same 16 bytes are expected from the overload that takes a contiguous buffer.
    EXPECT_EQ(writer->AddToBuffer(read.attribute, StunTransactionId{}, contiguous, 0), 16u);
    EXPECT_EQ(Bytes(contiguous->GetDirectPointer()->GetPointer(), contiguous->GetDirectPointer()->GetPointer() + 16),
              Code("12340401", FromText("Unauthorized")));

    // A reason of odd length: five bytes written, the message writer pads.
    const StunErrorCodeAttribute short_(0, 4, 0, "A");
    // The buffer has no room for padding, and its EE filling would show a byte that was not
    // written.
    memory::Buffer2 five = stun::test::MakeBuffer2(Bytes(5, 0xEE));
    EXPECT_EQ(writer->AddToBuffer(std::make_shared<StunErrorCodeAttribute>(short_), StunTransactionId{},
                                  memory::Buffer2View<uint8_t*>(five), 0),
              5u);
    EXPECT_EQ(stun::test::ToBytes(five), FromHex("0000040041"));
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
