/*
 * Holds the codec against the sample messages of RFC 5769 in both directions. The reading tests
 * check fields, fingerprint and integrity of the samples, whole and cut into fragments. The
 * writing tests build the same messages from their attributes and compare bytes. Where a sample
 * pads with spaces, the expected bytes come from StunReference, which computes integrity and
 * fingerprint again over zero padding. That is sound only because another test shows the reference
 * reproducing the untouched samples; if that one fails, look there first.
 */
#include "Protocol/Stun/Parsing/StunFingerprintAttribute.h"
#include "Protocol/Stun/Parsing/StunIceControlledAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageIntegrityAttribute.h"
#include "Protocol/Stun/Parsing/StunNonceAttribute.h"
#include "Protocol/Stun/Parsing/StunPriorityAttribute.h"
#include "Protocol/Stun/Parsing/StunRealmAttribute.h"
#include "Protocol/Stun/Parsing/StunUnknownAttribute.h"
#include "Protocol/Stun/Parsing/StunUsernameAttribute.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"

#include "ProtocolTest/Stun/Rfc5769Vectors.h"
#include "ProtocolTest/Stun/StunCodec.h"
#include "ProtocolTest/Stun/StunReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;
using stun::test::Rfc5769;
using stun::test::StunReference;

// Gives null both when the attribute is absent and when it is there but of another class than the
// one asked for.
template <typename Attribute>
std::shared_ptr<Attribute> Find(const StunMessage& message, StunAttributeType type) {
    std::shared_ptr<IStunAttribute> attribute;
    if (!message.TryGetAttribute(type, &attribute)) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<Attribute>(attribute);
}

// SOFTWARE is read as an unknown attribute holding raw bytes, so the text is put together from its
// buffer. The marker keeps a missing attribute apart from an empty one.
std::string SoftwareOf(const StunMessage& message) {
    const auto software = Find<StunUnknownAttribute>(message, StunAttributeType::kSoftware);
    if (software == nullptr) {
        return "<none>";
    }
    const auto bytes = stun::test::ToBytes(software->GetContent().buffer2);
    return std::string(bytes.begin(), bytes.end());
}

// The ID follows type, length and cookie, 2 + 2 + 4 = 8 bytes. The message must hold a whole
// header of 20 bytes.
StunTransactionId TransactionIdOf(const Bytes& message) {
    StunTransactionId id;
    std::copy(message.begin() + 8, message.begin() + 20, id.begin());
    return id;
}

// This is the key for VerifyIntegrity; for writing, the plain password is set and the writer
// derives the key.
std::string LongTermKey() {
    return StunReference::LongTermKey(Rfc5769::kLongTermUsername, Rfc5769::kRealm, Rfc5769::kLongTermPassword);
}

// Every cut of the bytes into two fragments, and some into four.
std::vector<std::vector<size_t>> Cuts(size_t size) {
    // Starts with the empty list, which leaves the bytes in one piece. For the request of 108
    // bytes this gives 1 + 107 + 2 = 110 lists. The last one splits the length field, the first
    // attribute's header and the last attribute; the size must exceed 26 for its cuts to rise.
    std::vector<std::vector<size_t>> cuts = {{}};
    for (size_t cut = 1; cut < size; ++cut) {
        cuts.push_back({cut});
    }
    cuts.push_back({1, 2, 3});
    cuts.push_back({3, 21, size - 5});
    return cuts;
}

TEST(StunRfc5769Test, ReadsTheShortTermRequest) {
    stun::test::StunCodec codec;
    const auto message = codec.Read(Rfc5769::Request());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetMessageClass(), StunMessageClass::kRequest);
    EXPECT_EQ(message->GetMessageMethod(), StunMessageMethod::kBinding);
    EXPECT_EQ(message->GetHeader()->messageLength, 0x58);
    EXPECT_EQ(message->GetHeader()->transactionId, TransactionIdOf(Rfc5769::Request()));
    // The four attributes the write test adds for this sample, then MESSAGE-INTEGRITY and
    // FINGERPRINT.
    ASSERT_EQ(message->GetAttributes().size(), 6u);
    EXPECT_EQ(SoftwareOf(*message), Rfc5769::kSoftwareOfRequest);
    EXPECT_EQ(Find<StunPriorityAttribute>(*message, StunAttributeType::kPriority)->GetPriority(), 0x6e0001ffu);
    EXPECT_EQ(Find<StunIceControlledAttribute>(*message, StunAttributeType::kIceControlled)->GetTieBreakingNumber(),
              0x932ff9b151263b36u);
    std::string username;
    ASSERT_TRUE(message->TryGetUsername(&username));
    EXPECT_EQ(username, Rfc5769::kRequestUsername);
    EXPECT_EQ(Find<StunFingerprintAttribute>(*message, StunAttributeType::kFingerprint)->GetFingerprint(), 0xe57a3bcfu);
    EXPECT_TRUE(message->VerifyFingerprint());
    EXPECT_TRUE(message->VerifyIntegrity(Rfc5769::kShortTermPassword));
    EXPECT_FALSE(message->VerifyIntegrity("VOkJxbRl1RmTxUk/WvJxBT"));
    EXPECT_TRUE(message->GetUnknownComprehensionRequiredAttributes().empty());
}

TEST(StunRfc5769Test, ReadsTheResponsesWithTheirMappedAddresses) {
    stun::test::StunCodec codec;
    const auto ipV4 = codec.Read(Rfc5769::ResponseIpV4());
    ASSERT_NE(ipV4, nullptr);
    EXPECT_EQ(ipV4->GetMessageClass(), StunMessageClass::kSuccessResponse);
    EXPECT_EQ(SoftwareOf(*ipV4), Rfc5769::kSoftwareOfResponses);
    // The address and port arrive already decoded. On the wire they are XORed with the magic
    // cookie: port 32853 is 0x8055, sent as 0x8055 ^ 0x2112 = 0xA147. For IPv6 the transaction ID
    // takes part as well, so a wrong ID would garble the address.
    const auto v4 = Find<StunXorMappedAddressAttribute>(*ipV4, StunAttributeType::kXorMappedAddress);
    ASSERT_NE(v4, nullptr);
    EXPECT_EQ(v4->GetMappedAddress().family, StunMappedAddressFamilyType::kIpV4);
    EXPECT_EQ(v4->GetMappedAddress().port, 32853);
    EXPECT_EQ(
        StunUtilities::ConvertIpAddress(v4->GetMappedAddress().family, v4->GetMappedAddress().address)->ToString(),
        "192.0.2.1");
    EXPECT_TRUE(ipV4->VerifyFingerprint());
    EXPECT_TRUE(ipV4->VerifyIntegrity(Rfc5769::kShortTermPassword));

    const auto ipV6 = codec.Read(Rfc5769::ResponseIpV6());
    ASSERT_NE(ipV6, nullptr);
    const auto v6 = Find<StunXorMappedAddressAttribute>(*ipV6, StunAttributeType::kXorMappedAddress);
    ASSERT_NE(v6, nullptr);
    EXPECT_EQ(v6->GetMappedAddress().family, StunMappedAddressFamilyType::kIpV6);
    EXPECT_EQ(v6->GetMappedAddress().port, 32853);
    EXPECT_EQ(
        StunUtilities::ConvertIpAddress(v6->GetMappedAddress().family, v6->GetMappedAddress().address)->ToString(),
        "2001:db8:1234:5678:11:2233:4455:6677");
    EXPECT_TRUE(ipV6->VerifyFingerprint());
    EXPECT_TRUE(ipV6->VerifyIntegrity(Rfc5769::kShortTermPassword));
}

// MESSAGE-INTEGRITY is the last attribute here: it verifies at its own place, with no FINGERPRINT behind.
TEST(StunRfc5769Test, ReadsTheLongTermRequestAndVerifiesItsIntegrityWhereItStands) {
    stun::test::StunCodec codec;
    const auto message = codec.Read(Rfc5769::LongTermRequest());
    ASSERT_NE(message, nullptr);
    std::string text;
    ASSERT_TRUE(message->TryGetUsername(&text));
    EXPECT_EQ(text, Rfc5769::kLongTermUsername);
    ASSERT_TRUE(message->TryGetRealm(&text));
    EXPECT_EQ(text, Rfc5769::kRealm);
    EXPECT_EQ(Find<StunNonceAttribute>(*message, StunAttributeType::kNonce)->GetNonce(), Rfc5769::kNonce);
    EXPECT_TRUE(message->VerifyIntegrity(LongTermKey()));
    // The plain password is not the key here, and VerifyIntegrity does not derive one from the
    // message's USERNAME and REALM.
    EXPECT_FALSE(message->VerifyIntegrity(Rfc5769::kLongTermPassword));
    EXPECT_FALSE(message->VerifyFingerprint());
}

// Integrity and fingerprint are computed over the message's bytes, so a fragment boundary
// anywhere, even inside the integrity value or a length field, must not change the result.
TEST(StunRfc5769Test, EveryVectorVerifiesWhereverItsBytesAreCut) {
    const struct {
        const char* name;
        Bytes bytes;
        std::string key;
        // The result expected of VerifyFingerprint: the long-term sample carries no FINGERPRINT,
        // so it must report false.
        bool fingerprint;
    } vectors[] = {
        {"2.1", Rfc5769::Request(), Rfc5769::kShortTermPassword, true},
        {"2.2", Rfc5769::ResponseIpV4(), Rfc5769::kShortTermPassword, true},
        {"2.3", Rfc5769::ResponseIpV6(), Rfc5769::kShortTermPassword, true},
        {"2.4", Rfc5769::LongTermRequest(), LongTermKey(), false},
    };
    stun::test::StunCodec codec;
    for (const auto& vector : vectors) {
        for (const auto& cuts : Cuts(vector.bytes.size())) {
            const auto message = codec.Read(vector.bytes, cuts);
            ASSERT_NE(message, nullptr) << vector.name;
            EXPECT_TRUE(message->VerifyIntegrity(vector.key)) << vector.name << " cut at " << cuts[0];
            EXPECT_EQ(message->VerifyFingerprint(), vector.fingerprint) << vector.name << " cut at " << cuts[0];
        }
    }
}

// The independent computation reproduces the samples exactly, so what it computes for zero padding is
// what a correct writer must produce.
TEST(StunRfc5769Test, TheReferenceComputationReproducesTheSamples) {
    // Both values are computed again over the sample's own padding, spaces included. The offset
    // says where MESSAGE-INTEGRITY starts, and the fingerprint has to come second, since it covers
    // the integrity value.
    EXPECT_EQ(StunReference::Reseal(Rfc5769::Request(), Rfc5769::kRequestIntegrityOffset, Rfc5769::kShortTermPassword),
              Rfc5769::Request());
    EXPECT_EQ(StunReference::Reseal(Rfc5769::ResponseIpV4(), Rfc5769::kResponseIpV4IntegrityOffset,
                                    Rfc5769::kShortTermPassword),
              Rfc5769::ResponseIpV4());
    EXPECT_EQ(StunReference::Reseal(Rfc5769::ResponseIpV6(), Rfc5769::kResponseIpV6IntegrityOffset,
                                    Rfc5769::kShortTermPassword),
              Rfc5769::ResponseIpV6());
    EXPECT_EQ(
        StunReference::Reseal(Rfc5769::LongTermRequest(), Rfc5769::kLongTermRequestIntegrityOffset, LongTermKey()),
        Rfc5769::LongTermRequest());
}

// The counterpart of SoftwareOf: raw text bytes under the SOFTWARE type, which the writer sends
// back under that type.
std::shared_ptr<IStunAttribute> Software(stun::test::StunCodec& codec, const std::string& text) {
    return std::make_shared<StunUnknownAttribute>(
        StunUnknownAttributeContent(stun::test::MakeBuffer2(stun::test::FromText(text))), StunAttributeType::kSoftware);
}

// The text must be an address of the given family, as the family decides which member is filled.
// The port is the one both sample responses carry.
StunMappedAddress Address(StunMappedAddressFamilyType family, const std::string& text) {
    std::shared_ptr<network::IpAddress> address;
    EXPECT_TRUE(StunUtilities::ipAddressFactory_->TryCreateIpAddress(text, &address));
    StunMappedAddress mapped;
    mapped.family = family;
    mapped.port = 32853;
    if (family == StunMappedAddressFamilyType::kIpV4) {
        mapped.address.ipV4 = address->GetAddress().to_v4().to_uint();
    } else {
        mapped.address.ipV6 = address->GetAddress().to_v6().to_bytes();
    }
    return mapped;
}

// The samples pad with spaces; this writer pads with zeros, as RFC 5389 recommends. Apart from the padding
// and the two values computed over it, the bytes written are those of the samples.
Bytes WithZeroPadding(Bytes bytes, const std::vector<size_t>& padding) {
    // Offsets count from the start of the message. Integrity and fingerprint no longer fit the
    // bytes afterwards, so the result needs a Reseal before it is compared.
    for (size_t offset : padding) {
        bytes[offset] = 0;
    }
    return bytes;
}

TEST(StunRfc5769Test, WritesTheSamplesByteForByte) {
    stun::test::StunCodec codec;

    const auto request =
        codec.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    // Attributes are written in the order they are added, so this must be the order of the sample.
    // MESSAGE-INTEGRITY and FINGERPRINT are not added here: the writer appends them itself.
    request->AddAttribute(Software(codec, Rfc5769::kSoftwareOfRequest));
    request->AddAttribute(std::make_shared<StunPriorityAttribute>(0x6e0001ff));
    request->AddAttribute(std::make_shared<StunIceControlledAttribute>(0x932ff9b151263b36));
    request->AddAttribute(std::make_shared<StunUsernameAttribute>(Rfc5769::kRequestUsername));
    request->SetPassword(Rfc5769::kShortTermPassword);
    // The padding sits behind the USERNAME: 20 of header, 20 of SOFTWARE, 8 of PRIORITY, 12 of
    // ICE-CONTROLLED, 4 of attribute header and 9 characters end at 73, so bytes 73 to 75 fill up
    // to 76, where MESSAGE-INTEGRITY starts.
    EXPECT_EQ(stun::test::ToHex(codec.Write(request, TransactionIdOf(Rfc5769::Request()))),
              stun::test::ToHex(StunReference::Reseal(WithZeroPadding(Rfc5769::Request(), {73, 74, 75}),
                                                      Rfc5769::kRequestIntegrityOffset, Rfc5769::kShortTermPassword)));

    const auto ipV4 =
        codec.messageFactory->CreateStunMessage(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding);
    ipV4->AddAttribute(Software(codec, Rfc5769::kSoftwareOfResponses));
    ipV4->AddAttribute(
        std::make_shared<StunXorMappedAddressAttribute>(Address(StunMappedAddressFamilyType::kIpV4, "192.0.2.1")));
    ipV4->SetPassword(Rfc5769::kShortTermPassword);
    // SOFTWARE comes first, with 11 characters from 24 to 34, which leaves byte 35 as the single
    // one of padding. The IPv6 response below starts the same way.
    EXPECT_EQ(
        stun::test::ToHex(codec.Write(ipV4, TransactionIdOf(Rfc5769::ResponseIpV4()))),
        stun::test::ToHex(StunReference::Reseal(WithZeroPadding(Rfc5769::ResponseIpV4(), {35}),
                                                Rfc5769::kResponseIpV4IntegrityOffset, Rfc5769::kShortTermPassword)));

    const auto ipV6 =
        codec.messageFactory->CreateStunMessage(StunMessageClass::kSuccessResponse, StunMessageMethod::kBinding);
    ipV6->AddAttribute(Software(codec, Rfc5769::kSoftwareOfResponses));
    ipV6->AddAttribute(std::make_shared<StunXorMappedAddressAttribute>(
        Address(StunMappedAddressFamilyType::kIpV6, "2001:db8:1234:5678:11:2233:4455:6677")));
    ipV6->SetPassword(Rfc5769::kShortTermPassword);
    EXPECT_EQ(
        stun::test::ToHex(codec.Write(ipV6, TransactionIdOf(Rfc5769::ResponseIpV6()))),
        stun::test::ToHex(StunReference::Reseal(WithZeroPadding(Rfc5769::ResponseIpV6(), {35}),
                                                Rfc5769::kResponseIpV6IntegrityOffset, Rfc5769::kShortTermPassword)));

    // The long-term sample pads with zeros and ends with MESSAGE-INTEGRITY: written exactly as published.
    const auto longTerm =
        codec.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    longTerm->AddAttribute(std::make_shared<StunUsernameAttribute>(Rfc5769::kLongTermUsername));
    longTerm->AddAttribute(std::make_shared<StunNonceAttribute>(Rfc5769::kNonce));
    longTerm->AddAttribute(std::make_shared<StunRealmAttribute>(Rfc5769::kRealm));
    longTerm->SetPassword(Rfc5769::kLongTermPassword);
    // The last argument turns the fingerprint off, since the sample has none. No Reseal is needed,
    // so this compares the writer's own key derivation directly with the published bytes.
    EXPECT_EQ(stun::test::ToHex(codec.Write(longTerm, TransactionIdOf(Rfc5769::LongTermRequest()), false)),
              stun::test::ToHex(Rfc5769::LongTermRequest()));
}

// Written messages read back with the same attributes and verify with the same key.
TEST(StunRfc5769Test, WrittenSamplesReadBackAndVerify) {
    stun::test::StunCodec codec;
    const auto request =
        codec.messageFactory->CreateStunMessage(StunMessageClass::kRequest, StunMessageMethod::kBinding);
    request->AddAttribute(Software(codec, Rfc5769::kSoftwareOfRequest));
    request->AddAttribute(std::make_shared<StunUsernameAttribute>(Rfc5769::kRequestUsername));
    request->SetPassword(Rfc5769::kShortTermPassword);
    const Bytes written = codec.Write(request, TransactionIdOf(Rfc5769::Request()));
    const auto read = codec.Read(written);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->VerifyFingerprint());
    EXPECT_TRUE(read->VerifyIntegrity(Rfc5769::kShortTermPassword));
    EXPECT_EQ(SoftwareOf(*read), Rfc5769::kSoftwareOfRequest);
    // Compared after the write, when the request also lists the two attributes the writer added: 2
    // + 2 = 4 on both sides. The assertion stops the test before the loop could index past the
    // shorter list.
    ASSERT_EQ(read->GetAttributes().size(), request->GetAttributes().size());
    for (size_t i = 0; i < read->GetAttributes().size(); ++i) {
        EXPECT_EQ(read->GetAttributes()[i]->GetAttributeType(), request->GetAttributes()[i]->GetAttributeType());
    }
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
