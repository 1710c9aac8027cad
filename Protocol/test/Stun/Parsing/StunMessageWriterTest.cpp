/*
 * Builds messages attribute by attribute, writes them through the codec or the writer itself and
 * compares the bytes with hand-written hex or with values StunReference computes independently.
 * Writing also changes the message object: it gains its header and the integrity and fingerprint
 * attributes it was sent with, so a test takes a new message for another write. The refusal tests
 * check the opposite, that a message which cannot be written leaves the caller's buffer as it was
 * and logs why.
 */
#include "Protocol/Stun/Parsing/StunMessageWriter.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUnknownAttribute.h"
#include "Protocol/Stun/Parsing/StunUseCandidateAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnDontFragmentAttribute.h"

#include "Common/System/TavrinException.h"
#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunCodec.h"
#include "ProtocolTest/Stun/StunReference.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;
using stun::test::FromHex;
using stun::test::FromText;
using stun::test::StunReference;
using stun::test::ToHex;

const StunTransactionId kStunMessageWriterTransactionId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Gives arbitrary bytes any attribute type, past the typed classes, so a test can choose type and
// value independently.
std::shared_ptr<IStunAttribute> Raw(StunAttributeType type, const Bytes& value) {
    return std::make_shared<StunUnknownAttribute>(StunUnknownAttributeContent(stun::test::MakeBuffer2(value)), type);
}

class StunMessageWriterTest : public ::testing::Test {
protected:
    // A new message has no transaction ID of its own; the ID is passed to the write, which stores
    // it in the header it attaches.
    std::shared_ptr<StunMessage> Binding() {
        return codec_.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    }

    stun::test::StunCodec codec_;
};

TEST_F(StunMessageWriterTest, WritesAnEmptyBindingRequestAsItsHeader) {
    const auto message = Binding();
    EXPECT_EQ(ToHex(codec_.Write(message, kStunMessageWriterTransactionId, false)),
              "000100002112a442"
              "0102030405060708090a0b0c");
    ASSERT_NE(message->GetHeader(), nullptr);
    EXPECT_EQ(message->GetHeader()->messageLength, 0);
    EXPECT_EQ(message->GetHeader()->transactionId, kStunMessageWriterTransactionId);
}

// The attributes take 12 + 8 + 4 + 8 = 32 bytes, hence 0x0020 in the header. Their own length
// fields leave the padding out: USERNAME says 5 and NONCE 2, though they fill 8 and 4 bytes.
TEST_F(StunMessageWriterTest, PadsWithZerosAndCountsThePaddingInTheLength) {
    const auto message = Binding();
    message->AddAttribute(std::make_shared<StunUsernameAttribute>("abcde"));
    message->AddAttribute(std::make_shared<StunPriorityAttribute>(1));
    message->AddAttribute(std::make_shared<StunUseCandidateAttribute>());
    message->AddAttribute(std::make_shared<StunNonceAttribute>("xy"));
    EXPECT_EQ(ToHex(codec_.Write(message, kStunMessageWriterTransactionId, false)),
              ToHex(FromHex("0001 0020 2112a442 0102030405060708090a0b0c"
                            "0006 0005 6162636465 000000"
                            "0024 0004 00000001"
                            "0025 0000"
                            "0015 0002 7879 0000")));
}

// 20 + 12 + 8 + 24 + 8 = 72 bytes, MESSAGE-INTEGRITY at 40 and FINGERPRINT at 64, the length field 52.
TEST_F(StunMessageWriterTest, AppendsIntegrityThenFingerprintAndDescribesWhatItWrote) {
    const auto message = Binding();
    message->AddAttribute(std::make_shared<StunUsernameAttribute>("8 bytes!"));
    message->AddAttribute(std::make_shared<StunPriorityAttribute>(0x7e7f00ff));
    message->SetPassword("secret");
    const Bytes bytes = codec_.Write(message, kStunMessageWriterTransactionId);
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 2, bytes.begin() + 4)), "0034");
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 40, bytes.begin() + 44)), "00080014");
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 64, bytes.begin() + 68)), "80280004");
    // The integrity is computed with a length of 44, ending behind MESSAGE-INTEGRITY, while the
    // finished bytes already say 52 because of the fingerprint. The reference gets the finished
    // bytes and has to allow for that.
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 44, bytes.begin() + 64)),
              ToHex(StunReference::MessageIntegrity(bytes, 40, "secret")));
    const uint32_t fingerprint = StunReference::Fingerprint(bytes);
    EXPECT_EQ(ToHex(Bytes(bytes.begin() + 68, bytes.end())),
              ToHex(Bytes{static_cast<uint8_t>(fingerprint >> 24), static_cast<uint8_t>(fingerprint >> 16),
                          static_cast<uint8_t>(fingerprint >> 8), static_cast<uint8_t>(fingerprint)}));
    // The message now lists the two attributes it was sent with.
    ASSERT_EQ(message->GetAttributes().size(), 4u);
    EXPECT_EQ(message->GetAttributes()[2]->GetAttributeType(), StunAttributeType::kMessageIntegrity);
    EXPECT_EQ(message->GetAttributes()[3]->GetAttributeType(), StunAttributeType::kFingerprint);
    EXPECT_EQ(message->GetHeader()->messageLength, 52);

    const auto read = codec_.Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->VerifyIntegrity("secret"));
    EXPECT_TRUE(read->VerifyFingerprint());
}

// Long-term credentials: the key is MD5(user ":" realm ":" password); the NONCE is only hashed, not keyed.
TEST_F(StunMessageWriterTest, DerivesTheLongTermKeyFromUserRealmAndPassword) {
    // A REALM in the message is what makes the writer derive the key; without one, as in the test
    // above, the password is the key itself. VerifyIntegrity derives nothing, so it is handed the
    // finished key. Both nonces must verify under the same key.
    for (const std::string nonce : {"nonce-1", "nonce-2"}) {
        const auto message = Binding();
        message->AddAttribute(std::make_shared<StunUsernameAttribute>("user"));
        message->AddAttribute(std::make_shared<StunRealmAttribute>("realm"));
        message->AddAttribute(std::make_shared<StunNonceAttribute>(nonce));
        message->SetPassword("password");
        const Bytes bytes = codec_.Write(message, kStunMessageWriterTransactionId);
        const std::string key = StunReference::LongTermKey("user", "realm", "password");
        // From the end: 8 bytes of FINGERPRINT, before them the 20 of the integrity value, and 4
        // of its attribute header, which starts at size - 32.
        EXPECT_EQ(ToHex(Bytes(bytes.end() - 28, bytes.end() - 8)),
                  ToHex(StunReference::MessageIntegrity(bytes, bytes.size() - 32, key)));
        EXPECT_TRUE(codec_.Read(bytes)->VerifyIntegrity(key));
    }

    // Without USERNAME the key is derived from an empty user name, and the message still goes out.
    stun::test::ExpectedWarnings warnings;
    const auto message = Binding();
    message->AddAttribute(std::make_shared<StunRealmAttribute>("realm"));
    message->SetPassword("password");
    const Bytes bytes = codec_.Write(message, kStunMessageWriterTransactionId);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(warnings.Contains("Unable to get username from stun message"));
    EXPECT_TRUE(codec_.Read(bytes)->VerifyIntegrity(StunReference::LongTermKey("", "realm", "password")));
}

// The type number goes out as it stands, 0xFFFF for kUnknown, and raw values are padded like
// others: 8 + 8 = 16 bytes, 0x0010.
TEST_F(StunMessageWriterTest, WritesUnknownAttributesBackUnderTheirType) {
    const auto message = Binding();
    message->AddAttribute(Raw(StunAttributeType::kSoftware, FromText("abc")));
    message->AddAttribute(Raw(StunAttributeType::kUnknown, FromHex("01")));
    EXPECT_EQ(ToHex(codec_.Write(message, kStunMessageWriterTransactionId, false)),
              ToHex(FromHex("0001 0010 2112a442 0102030405060708090a0b0c 8022 0003 616263 00 ffff 0001 01 000000")));
}

// The length field has 16 bits: a message that would need more is not written at all.
TEST_F(StunMessageWriterTest, RefusesMessagesLongerThan65535Bytes) {
    // The limit holds for the whole message, header included, since the returned count has 16 bits
    // too. Messages are multiples of four, so the largest has 65532 bytes: 20 + 4 + 65508. One
    // data byte more pads to 65512 and gives 65536. With 65484 bytes of data, MESSAGE-INTEGRITY
    // still fits at 65532, but the fingerprint's 8 bytes make it 65540.
    const struct {
        const char* name;
        size_t dataSize;
        bool password;
        bool fingerprint;
        bool written;
    } cases[] = {
        {"largest", 65535 - 20 - 4 - 3, false, false, true},
        {"one padded word more", 65535 - 20 - 4 - 3 + 1, false, false, false},
        {"largest with both", 65535 - 20 - 4 - 3 - 32, true, true, true},
        {"fingerprint tips it", 65535 - 20 - 4 - 3 - 24, true, true, false},
        {"longer than its length field", 70000, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stun::test::ExpectedWarnings warnings;
        const auto message =
            codec_.messageFactory->CreateStunMessage(StunMessageClass::kIndication, StunMessageMethod::kSend);
        message->AddAttribute(std::make_shared<TurnDataAttribute>(
            TurnDataAttributeContent(stun::test::MakeBuffer2(Bytes(c.dataSize, 0x5A)))));
        if (c.password) {
            message->SetPassword("password");
        }
        // The marker byte tells the outcomes apart: a successful write replaces it, so the
        // buffer's size equals the count returned, and a refused one leaves it in place.
        memory::Buffer2 output = stun::test::MakeBuffer2(FromHex("ee"));
        const uint16_t written =
            codec_.writer->AddToBuffer(c.fingerprint, message, kStunMessageWriterTransactionId, &output);
        if (c.written) {
            EXPECT_EQ(written, output.GetTotalSize());
            EXPECT_GE(written, 65532);
            EXPECT_NE(codec_.Read(stun::test::ToBytes(output)), nullptr);
        } else {
            EXPECT_EQ(written, 0);
            // Nothing changed: the caller's buffer, the message's header and attributes.
            EXPECT_EQ(stun::test::ToBytes(output), FromHex("ee"));
            EXPECT_EQ(message->GetHeader(), nullptr);
            EXPECT_EQ(message->GetAttributes().size(), 1u);
            EXPECT_EQ(warnings.Count(), 1u);
        }
    }
}

// An attribute whose value is not what its size announces would misframe every attribute behind it.
class LyingAttribute : public IStunAttribute {
public:
    void Print(std::ostream* stream) const override { *stream << "LyingAttribute[]"; }
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kPriority; }
    // Claims PRIORITY's type and size without being a StunPriorityAttribute. The writer for that
    // type then writes 0 bytes where 4 were announced, and the mismatch is what must be caught.
    size_t GetSize() const override { return 4; }
};

TEST_F(StunMessageWriterTest, RefusesAnAttributeItsWriterCannotWriteAtItsSize) {
    stun::test::ExpectedWarnings warnings;
    const auto message = Binding();
    message->AddAttribute(std::make_shared<LyingAttribute>());
    memory::Buffer2 output;
    EXPECT_EQ(codec_.writer->AddToBuffer(true, message, kStunMessageWriterTransactionId, &output), 0);
    EXPECT_EQ(output.GetTotalSize(), 0u);
    EXPECT_TRUE(warnings.Contains("Stun attribute [LyingAttribute[]] was written with [0] of [4] bytes"));
}

TEST_F(StunMessageWriterTest, RefusesAnAttributeThatDoesNotFitTheView) {
    stun::test::ExpectedWarnings warnings;
    memory::Buffer2 buffer = stun::test::MakeBuffer2(Bytes(28, 0xEE));
    const memory::Buffer2View<uint8_t*> view(buffer);
    const auto priority = std::make_shared<StunPriorityAttribute>(1);
    // PRIORITY needs 8 bytes. From 20 it ends exactly at 28, the size of the view; from 21 it
    // would end at 29, and at 28 nothing is left. A refusal returns 0.
    EXPECT_EQ(codec_.writer->AddAttributeToBuffer(kStunMessageWriterTransactionId, view, 20, priority), 8);
    EXPECT_EQ(codec_.writer->AddAttributeToBuffer(kStunMessageWriterTransactionId, view, 21, priority), 0);
    EXPECT_EQ(codec_.writer->AddAttributeToBuffer(kStunMessageWriterTransactionId, view, 28, priority), 0);
    EXPECT_EQ(warnings.Count("does not fit"), 2u);
    // Hex digit 40 is byte 20. The first attribute is still intact, so the refused write at 21 did
    // not put down even a part of its bytes.
    EXPECT_EQ(ToHex(stun::test::ToBytes(buffer)).substr(40), "0024000400000001");
}

// The first write leaves its header and FINGERPRINT in the message. A second one throws instead of
// returning 0: it is a mistake of the caller, not a message that does not fit. The output stays
// untouched.
TEST_F(StunMessageWriterTest, WritesAMessageObjectOnce) {
    const auto message = Binding();
    ASSERT_FALSE(codec_.Write(message, kStunMessageWriterTransactionId).empty());
    memory::Buffer2 output = stun::test::MakeBuffer2(FromHex("ee"));
    EXPECT_THROW(codec_.writer->AddToBuffer(true, message, kStunMessageWriterTransactionId, &output),
                 system::TavrinException);
    EXPECT_EQ(stun::test::ToBytes(output), FromHex("ee"));
}

// The first write has to compute an integrity value on this thread, or there would be nothing to
// compare the second thread with. The change of thread is just reported: the second message is
// still written. The join comes before the checks, so the warnings are complete by then.
TEST_F(StunMessageWriterTest, ReportsIntegrityComputedOnASecondThread) {
    const auto first = Binding();
    first->SetPassword("password");
    ASSERT_FALSE(codec_.Write(first, kStunMessageWriterTransactionId).empty());
    stun::test::ExpectedWarnings warnings;
    std::thread([&] {
        const auto second = Binding();
        second->SetPassword("password");
        EXPECT_FALSE(codec_.Write(second, kStunMessageWriterTransactionId).empty());
    }).join();
    EXPECT_TRUE(warnings.Contains("We should be doing everything on the same thread ["));
    EXPECT_TRUE(warnings.Contains("add message integrity"));
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
