/*
 * Checks the MESSAGE-INTEGRITY computation and the address conversion of StunUtilities against
 * known results. The integrity tests pass in the bytes that precede the attribute, split into
 * segments, and compare the 20-byte result with the sample message's own value or with
 * StunReference. The address test needs a StunCodec to exist first, since its constructor installs
 * the factory that the conversion uses.
 */
#include "Protocol/Stun/Parsing/StunUtilities.h"

#include "Common/Crypto/HmacSha1Calculator.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "ProtocolTest/Stun/Rfc5769Vectors.h"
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
using stun::test::Rfc5769;
using stun::test::StunReference;
using stun::test::ToHex;

// The bytes as an IBuffer of one segment per piece, cut before each of the offsets.
std::shared_ptr<const memory::IBuffer> Segmented(const Bytes& bytes, const std::vector<size_t>& cuts) {
    // The cuts must be in ascending order and no larger than the size of the bytes, since each
    // piece runs from the previous cut to the next.
    const auto factory = std::make_shared<memory::BufferFactory>();
    std::vector<std::shared_ptr<const memory::IBuffer>> pieces;
    size_t start = 0;
    std::vector<size_t> ends(cuts);
    // The size closes the last piece: cuts {1, 3, 5} give the pieces 0-1, 1-3, 3-5 and 5 to the
    // end.
    ends.push_back(bytes.size());
    for (size_t end : ends) {
        pieces.push_back(memory::BufferUtilities::CreateBufferWithData(
            factory, std::string(bytes.begin() + start, bytes.begin() + end)));
        start = end;
    }
    return factory->CreateBuffer(pieces);
}

// Both forms of the computation over the bytes before MESSAGE-INTEGRITY, cut anywhere (the cuts inside
// the type and length fields included), give the sample's value.
TEST(StunUtilitiesTest, IntegrityOfBothFormsMatchesTheSampleWhereverTheBytesAreCut) {
    const Bytes request = Rfc5769::Request();
    const Bytes before(request.begin(), request.begin() + Rfc5769::kRequestIntegrityOffset);
    // The 20 bytes of the HMAC-SHA1 value start at 80, after the four bytes of the attribute's
    // type and length.
    const std::string expected = ToHex(Bytes(request.begin() + 80, request.begin() + 100));
    const auto hmac = std::make_shared<tavrin::crypto::HmacSha1Calculator>();
    const std::string key = Rfc5769::kShortTermPassword;
    // Starting at 1 and stopping before the size keeps both pieces of a single cut non-empty.
    for (size_t cut = 1; cut < before.size(); ++cut) {
        // The cuts at 1 and 3 split the two-byte type and the two-byte length. A third cut below 4
        // becomes 5 to keep the order ascending: cut 2 gives {1, 3, 5}, cut 4 gives {1, 3, 4}.
        for (const std::vector<size_t>& cuts :
             {std::vector<size_t>{cut}, std::vector<size_t>{1, 3, cut < 4 ? 5 : cut}}) {
            Bytes out(20);
            hmac->StartHmac(key.data(), key.size());
            StunUtilities::FinishCalculatingMessageIntegrity(hmac, Segmented(before, cuts), out.data());
            EXPECT_EQ(ToHex(out), expected) << cut;

            const memory::Buffer2 buffer = stun::test::MakeBuffer2(before, cuts);
            // The calculator is shared by both forms, so it is started again with the key before
            // each of them.
            hmac->StartHmac(key.data(), key.size());
            StunUtilities::FinishCalculatingMessageIntegrity(hmac, memory::Buffer2View<const uint8_t*>(buffer),
                                                             out.data());
            EXPECT_EQ(ToHex(out), expected) << cut;
        }
    }
}

TEST(StunUtilitiesTest, LongTermKeyIsTheDigestOfUserRealmAndPassword) {
    const Bytes request = Rfc5769::LongTermRequest();
    // The cut at 30 lies past the 20-byte header, so the view spans two segments.
    const memory::Buffer2 before = stun::test::MakeBuffer2(
        Bytes(request.begin(), request.begin() + Rfc5769::kLongTermRequestIntegrityOffset), {30});
    const auto hmac = std::make_shared<tavrin::crypto::HmacSha1Calculator>();
    const auto md5 = std::make_shared<const tavrin::crypto::Md5Calculator>();
    Bytes out(20);
    // Unlike the test above there is no StartHmac call here: this function takes the credentials
    // and the digest, and the key depends on all three strings.
    StunUtilities::CalculateMessageIntegrity(hmac, md5, Rfc5769::kLongTermUsername, Rfc5769::kRealm,
                                             Rfc5769::kLongTermPassword, memory::Buffer2View<const uint8_t*>(before),
                                             out.data());
    // MESSAGE-INTEGRITY is the last attribute of this sample, so its value is the final 20 bytes.
    EXPECT_EQ(ToHex(out), ToHex(Bytes(request.end() - 20, request.end())));

    // An empty user name still takes its place before the first colon.
    StunUtilities::CalculateMessageIntegrity(hmac, md5, "", "realm", "password",
                                             memory::Buffer2View<const uint8_t*>(before), out.data());
    // The sample has no variant with an empty name, so the expected value comes from
    // StunReference, which works on contiguous bytes.
    const Bytes plain(request.begin(), request.begin() + Rfc5769::kLongTermRequestIntegrityOffset);
    EXPECT_EQ(ToHex(out), ToHex(StunReference::MessageIntegrity(plain, plain.size(),
                                                                StunReference::LongTermKey("", "realm", "password"))));
}

TEST(StunUtilitiesTest, ConvertsAddressesThroughTheInstalledFactory) {
    stun::test::StunCodec codec;  // installs the factory
    IpAddressUnion v4{};
    // The IPv4 member holds the number in host order: 0xC0, 0x00, 0x02, 0x01 reads as 192.0.2.1.
    v4.ipV4 = 0xC0000201;
    EXPECT_EQ(StunUtilities::ConvertIpAddress(StunMappedAddressFamilyType::kIpV4, v4)->ToString(), "192.0.2.1");
    IpAddressUnion v6{};
    // The IPv6 member holds the bytes in network order, and the run of zeros is shortened to "::"
    // in the text.
    v6.ipV6 = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(StunUtilities::ConvertIpAddress(StunMappedAddressFamilyType::kIpV6, v6)->ToString(), "fe80::1");
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
