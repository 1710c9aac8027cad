/*
 * Reads hand-written STUN messages and checks the outcome: a message or null, the attribute types
 * in wire order, the warnings logged and the drops counted. Message puts a header with a matching
 * length in front of attribute bytes, and the codec turns the result into a StunMessage. The
 * fixture further down starts from a message the codec wrote with MESSAGE-INTEGRITY, appends bytes
 * behind it and lets StunReference renew the fingerprint, which separates what the integrity value
 * covers from what follows it.
 */
#include "Common/System/InputDropCounter.h"
#include "Protocol/Stun/Parsing/StunHeaderReader.h"
#include "Protocol/Stun/Parsing/StunMessageReader.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"

#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunCodec.h"
#include "ProtocolTest/Stun/StunReference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;
using stun::test::FromHex;
using stun::test::StunReference;
using View = memory::Buffer2View<const uint8_t*>;

const StunTransactionId kStunMessageReaderTransactionId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A Binding request (or the given type) around the attribute bytes, its length field counting them.
Bytes Message(const std::string& attributes, const std::string& type = "0001") {
    const Bytes body = FromHex(attributes);
    Bytes message = FromHex(type);
    // Big-endian and without the header: a body of 16 bytes gives 00 10. As it counts the real
    // body, a case can break the framing of an attribute while the message's own length stays
    // right.
    message.push_back(static_cast<uint8_t>(body.size() >> 8));
    message.push_back(static_cast<uint8_t>(body.size()));
    const Bytes rest = FromHex("2112a442 0102030405060708090a0b0c");
    message.insert(message.end(), rest.begin(), rest.end());
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

std::vector<StunAttributeType> TypesOf(const StunMessage& message) {
    std::vector<StunAttributeType> types;
    for (const auto& attribute : message.GetAttributes()) {
        types.push_back(attribute->GetAttributeType());
    }
    return types;
}

// A refusal comes in two forms: too few bytes or an unrecognized type leave the header null, while
// a wrong cookie or length returns false with the header already set. Callers must go by the
// return value, not the pointer. Of these refusals, only the unrecognized type logs a warning.
TEST(StunHeaderReaderTest, ChecksTypeCookieAndLength) {
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        bool headerSet;
        std::string warning;
    } cases[] = {
        {"binding request", "0001 0000 2112a442 0102030405060708090a0b0c", true, true, ""},
        {"longer view", "0001 0004 2112a442 0102030405060708090a0b0c 00250000", true, true, ""},
        {"binding indication", "0011 0000 2112a442 0102030405060708090a0b0c", true, true, ""},
        {"data request", "0007 0000 2112a442 0102030405060708090a0b0c", true, true, ""},
        {"19 bytes", "0001 0000 2112a442 0102030405060708090a0b", false, false, ""},
        {"method 5", "0005 0000 2112a442 0102030405060708090a0b0c", false, false,
         "Stun message type [5] is unrecognized"},
        {"top bit", "4001 0000 2112a442 0102030405060708090a0b0c", false, false,
         "Stun message type [16385] is unrecognized"},
        {"class bits alone", "0110 0000 2112a442 0102030405060708090a0b0c", false, false,
         "Stun message type [272] is unrecognized"},
        {"cookie off by one bit", "0001 0000 2112a443 0102030405060708090a0b0c", false, true, ""},
        {"length 6", "0001 0006 2112a442 0102030405060708090a0b0c", false, true, ""},
    };
    const StunHeaderReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stun::test::ExpectedWarnings warnings;
        // Cut at 3, between the two length bytes, and at 9, inside the transaction ID, so that
        // reading a field as one contiguous piece would fail.
        const memory::Buffer2 buffer = stun::test::MakeBuffer2(FromHex(c.bytes), {3, 9});
        std::shared_ptr<StunHeader> header;
        EXPECT_EQ(reader.TryRead(View(buffer), &header), c.ok);
        EXPECT_EQ(header != nullptr, c.headerSet);
        EXPECT_EQ(warnings.Count(), c.warning.empty() ? 0u : 1u);
        if (!c.warning.empty()) {
            EXPECT_TRUE(warnings.Contains(c.warning));
        }
        if (header != nullptr) {
            EXPECT_EQ(header->transactionId, kStunMessageReaderTransactionId);
        }
    }
    // The header left behind by a refusal holds the cookie as it was read, not the expected
    // constant.
    std::shared_ptr<StunHeader> header;
    const memory::Buffer2 wrongCookie = stun::test::MakeBuffer2(FromHex("0001 0000 2112a443 0102030405060708090a0b0c"));
    reader.TryRead(View(wrongCookie), &header);
    EXPECT_EQ(header->magicCookie, 0x2112a443u);
}

// A whole message and what reading it must give. An empty warning means that none may be logged.
struct MessageCase {
    const char* name;
    Bytes bytes;
    bool ok;
    std::vector<StunAttributeType> types;
    std::string warning;
};

// The walk steps by padded size: a USERNAME of 5 bytes takes 4 + 8 = 12, so the PRIORITY behind it
// starts at 12. The last value needs its padding too: 4 + 5 = 9 bytes are there where 12 are
// wanted. One broken attribute refuses the whole message, even behind good ones, as the two stray
// bytes after a valid PRIORITY show.
TEST(StunMessageReaderTest, WalksAttributesInWireOrderAndRefusesBrokenFraming) {
    using T = StunAttributeType;
    const std::vector<MessageCase> cases = {
        {"no attributes", Message(""), true, {}, ""},
        {"padded username then priority",
         Message("0006 0005 6162636465 000000  0024 0004 00000100"),
         true,
         {T::kUsername, T::kPriority},
         ""},
        {"two priorities", Message("0024 0004 00000001  0024 0004 00000002"), true, {T::kPriority, T::kPriority}, ""},
        {"software", Message("8022 0003 616263 00"), true, {T::kSoftware}, ""},
        // RFC 5389, section 7.3: ignored, without a word.
        {"unlisted optional", Message("c001 0001 01 000000"), true, {T::kUnknown}, ""},
        {"0xFFFF", Message("ffff 0000"), true, {T::kUnknown}, ""},
        {"fingerprint not last",
         Message("8028 0004 00000000  0024 0004 00000001"),
         true,
         {T::kFingerprint, T::kPriority},
         ""},
        {"last value unpadded",
         Message("0006 0005 6162636465"),
         false,
         {},
         "The attributeLength, after being rounded up to a multiple of four [12] is longer than the actual buffer "
         "length [9]"},
        {"value runs past the end",
         Message("0006 0028 0102030405060708"),
         false,
         {},
         "The attribute message length is longer than the actual buffer length [12], with header "
         "[StunAttributeHeader[stunAttributeType=kUsername, messageLength=40]]"},
        {"stray bytes", Message("0024 0004 00000001 0000"), false, {}, "Unable to read header"},
        {"value refused",
         Message("0024 0003 000001 00"),
         false,
         {},
         "Unable to parse attribute with type [kPriority], header [StunAttributeHeader[stunAttributeType=kPriority, "
         "messageLength=3]], and data buffer [00 00 01]"},
    };
    stun::test::StunCodec codec;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stun::test::ExpectedWarnings warnings;
        // The count carries over from case to case, so the difference is compared, not the value
        // itself.
        const uint64_t dropsBefore = system::InputDropCounter::CountOf("stun-malformed-attribute");
        // Splits the magic cookie and the tail of the message. The shortest message, 20 bytes,
        // still gives rising cuts: 5 and 17.
        const auto message = codec.Build(c.bytes, {5, c.bytes.size() - 3});
        EXPECT_EQ(message != nullptr, c.ok);
        EXPECT_EQ(system::InputDropCounter::CountOf("stun-malformed-attribute") - dropsBefore, c.ok ? 0u : 1u);
        if (message != nullptr) {
            EXPECT_EQ(TypesOf(*message), c.types);
        }
        EXPECT_EQ(warnings.Count(), c.warning.empty() ? 0u : 1u);
        if (!c.warning.empty()) {
            EXPECT_TRUE(warnings.Contains(c.warning));
        }
    }
}

// Both attributes stay in the list, but the lookup by type returns the later one.
TEST(StunMessageReaderTest, LooksUpTheLastOfRepeatedAttributes) {
    stun::test::StunCodec codec;
    const auto message = codec.Read(Message("0024 0004 00000001  0024 0004 00000002"));
    ASSERT_NE(message, nullptr);
    std::shared_ptr<IStunAttribute> priority;
    ASSERT_TRUE(message->TryGetAttribute(StunAttributeType::kPriority, &priority));
    EXPECT_EQ(std::dynamic_pointer_cast<StunPriorityAttribute>(priority)->GetPriority(), 2u);
}

// The header is made by hand, so the message reader gets a view of 8 bytes that the header reader
// would have refused. It has to check the size itself before stepping over the 20 header bytes.
TEST(StunMessageReaderTest, RefusesBytesTooShortForAHeader) {
    stun::test::StunCodec codec;
    stun::test::ExpectedWarnings warnings;
    const memory::Buffer2 bytes = stun::test::MakeBuffer2(FromHex("0001 0000 2112a442"));
    const auto header =
        std::make_shared<StunHeader>(0x0001, 0, StunHeader::kMagicCookie, kStunMessageReaderTransactionId);
    std::shared_ptr<StunMessage> message;
    EXPECT_FALSE(codec.messageReader->TryBuildMessageStructure(View(bytes), header, &message));
    EXPECT_EQ(message, nullptr);
    EXPECT_TRUE(warnings.Contains("The size of a StunHeader [20] is bigger than the actual buffer length [8]"));
}

// A request carrying a comprehension-required type the codec does not know must be answered with 420, a
// response carrying one discarded (RFC 5389, section 7.3): the message lists them for its receiver.
TEST(StunMessageReaderTest, ListsUnknownComprehensionRequiredAttributes) {
    stun::test::StunCodec codec;
    stun::test::ExpectedWarnings warnings;
    // The attributes take 8 + 4 + 12 + 8 = 32 bytes. 0x7FFF is the edge case: it is the last
    // comprehension-required type, and the optional ones start at 0x8000.
    const auto message =
        codec.Read(Message("0017 0004 00000000  c001 0000  0001 0008 0001a147e112a643  7fff 0001 01000000"));
    ASSERT_NE(message, nullptr);
    // MAPPED-ADDRESS is known by name, 0xC001 is optional: only 0x0017 and 0x7FFF are listed.
    EXPECT_EQ(message->GetUnknownComprehensionRequiredAttributes(), (std::vector<uint16_t>{0x0017, 0x7fff}));
    EXPECT_EQ(message->GetAttributes().size(), 4u);
}

// The codec's part is 60 bytes: 20 of header, 4 + 12 of USERNAME (9 characters, padded) and 24 of
// MESSAGE-INTEGRITY, which starts at 36. What Make appends starts at 60.
class StunIntegrityPositionTest : public ::testing::Test {
protected:
    // [USERNAME, MESSAGE-INTEGRITY] written by the codec, then the given attributes, and a FINGERPRINT
    // when asked, the length field and the fingerprint set as a sender would.
    Bytes Make(const std::string& after, bool fingerprint) {
        const auto message =
            codec_.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
        message->AddAttribute(std::make_shared<StunUsernameAttribute>("user:name"));
        message->SetPassword(kPassword);
        Bytes bytes = codec_.Write(message, kStunMessageReaderTransactionId, false);
        const Bytes tail = FromHex(after + (fingerprint ? "8028 0004 00000000" : ""));
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        // The length now covers the tail as well: 48 with just a fingerprint, although the
        // integrity value was computed with 40. Verifying has to put 40 back, the length up to the
        // end of MESSAGE-INTEGRITY.
        bytes[2] = static_cast<uint8_t>((bytes.size() - 20) >> 8);
        bytes[3] = static_cast<uint8_t>(bytes.size() - 20);
        // Has to follow the length update, because the fingerprint covers the length field. Offset
        // 0 leaves MESSAGE-INTEGRITY as the codec wrote it.
        return StunReference::Reseal(bytes, 0, "");
    }

    static constexpr char kPassword[] = "pass:word";
    stun::test::StunCodec codec_;
};

// With a fingerprint behind, the length field is 8 larger than the one the integrity was computed
// with; both forms must verify. Without a FINGERPRINT, VerifyFingerprint returns false.
TEST_F(StunIntegrityPositionTest, VerifiesWithOrWithoutFingerprintBehind) {
    for (bool fingerprint : {false, true}) {
        const auto message = codec_.Read(Make("", fingerprint));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->VerifyIntegrity(kPassword)) << fingerprint;
        EXPECT_FALSE(message->VerifyIntegrity("pass:worD")) << fingerprint;
        EXPECT_EQ(message->VerifyFingerprint(), fingerprint);
    }
}

// RFC 5389, section 15.4: attributes that follow MESSAGE-INTEGRITY, FINGERPRINT excepted, are ignored. A
// forger appending attributes to an authenticated message therefore gets none of them read.
TEST_F(StunIntegrityPositionTest, IgnoresAttributesBehindIntegrityButFingerprint) {
    stun::test::ExpectedWarnings warnings;
    // Between the two lie 28 bytes: a good PRIORITY, an empty attribute, an unknown
    // comprehension-required type and a PRIORITY of 3 bytes, which ahead of the integrity would
    // refuse the whole message. The reader must still step over them by length to reach the
    // FINGERPRINT.
    const Bytes bytes = Make("0024 0004 00000001  0025 0000  0017 0003 010203 00  0024 0003 000001 00", true);
    const auto message = codec_.Read(bytes);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(TypesOf(*message),
              (std::vector<StunAttributeType>{StunAttributeType::kUsername, StunAttributeType::kMessageIntegrity,
                                              StunAttributeType::kFingerprint}));
    EXPECT_FALSE(message->Contains(StunAttributeType::kPriority));
    EXPECT_TRUE(message->GetUnknownComprehensionRequiredAttributes().empty());
    EXPECT_TRUE(message->VerifyIntegrity(kPassword));
    EXPECT_TRUE(message->VerifyFingerprint());
    // The malformed PRIORITY behind it was not even read.
    EXPECT_EQ(warnings.Count(), 0u);
}

TEST_F(StunIntegrityPositionTest, AnyChangedByteBeforeIntegrityFailsItAndAChangedFingerprintDoesNot) {
    const Bytes bytes = Make("", true);
    const size_t integrityOffset = bytes.size() - 32;
    stun::test::ExpectedWarnings warnings;  // changed types and lengths make some reads fail
    // Covers bytes 0 to 59, so the type, length and value of MESSAGE-INTEGRITY itself are changed
    // too. The fingerprint, from 60 on, has its own check below.
    for (size_t i = 0; i < integrityOffset + 24; ++i) {
        if (i == 2 || i == 3) {
            continue;  // the length field is replaced in the computation
        }
        Bytes changed = bytes;
        changed[i] ^= 0x01;
        // With the fingerprint renewed for the changed bytes, the integrity value is left as the
        // one that no longer fits.
        const auto message = codec_.Read(StunReference::Reseal(changed, 0, ""));
        if (message != nullptr) {
            EXPECT_FALSE(message->VerifyIntegrity(kPassword)) << i;
        }
    }
    // Not resealed, so the stored fingerprint is wrong. The message is built all the same: reading
    // does not verify, the receiver has to ask.
    Bytes changedFingerprint = bytes;
    changedFingerprint.back() ^= 0x01;
    const auto message = codec_.Read(changedFingerprint);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->VerifyIntegrity(kPassword));
    EXPECT_FALSE(message->VerifyFingerprint());
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
