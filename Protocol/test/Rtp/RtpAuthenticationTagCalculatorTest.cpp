/*
 * Checks the SRTP authentication tag calculator against OpenSSL's own HMAC. Each test wraps the
 * fixture's key and portion in buffers, lets the calculator write a tag for them and the shared
 * rollover counter, and compares it with a digest computed in one call over the same bytes. Whole
 * and fragmented buffers have to give equal tags, and the counter is only read.
 */
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"

#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using memory::Buffer2;
using ConstView = memory::Buffer2View<const uint8_t*>;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;

// HMAC-SHA1 by the library's one-shot call: RFC 2104 over the portion and the 4-byte ROC.
std::vector<uint8_t> Reference(const std::vector<uint8_t>& key, const std::vector<uint8_t>& portion,
                               const std::vector<uint8_t>& rolloverCount) {
    std::vector<uint8_t> message(portion);
    // The rollover count follows the portion as 4 bytes, most significant first, which is how the
    // callers spell it out.
    message.insert(message.end(), rolloverCount.begin(), rolloverCount.end());
    std::vector<uint8_t> digest(20);
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), digest.data(), &length);
    return digest;
}

class RtpAuthenticationTagCalculatorTest : public testing::Test {
protected:
    // The output has room for the full 20-byte SHA-1 digest; cutting it to a profile's tag length
    // is not the calculator's work.
    std::vector<uint8_t> Tag(const Buffer2& portion, const Buffer2& key, short offset) {
        std::vector<uint8_t> output(20);
        calculator_->CalculateAuthenticationTag(ConstView(portion), ConstView(key), counter_, offset, output.data());
        return output;
    }

    const std::shared_ptr<RtpAuthenticationTagCalculator> calculator_ =
        RtpAuthenticationTagCalculatorFactory(std::make_shared<memory::BufferFactory>())
            .CreateRtpAuthenticationTagCalculator();
    // Four different bytes, so a count hashed in the wrong byte order gives another tag.
    std::shared_ptr<RtpRolloverCounter> counter_ = std::make_shared<RtpRolloverCounter>(0x01020304);
    const std::vector<uint8_t> key_ = FromHex("CEBE321F6FF7716B6FD4AB49AF256A156D38BAA4");
    const std::vector<uint8_t> portion_ = FromHex("800f1234decafbadcafebabe4e55dc4ce79978d88ca4d215949d2402");
};

TEST_F(RtpAuthenticationTagCalculatorTest, IsHmacSha1OverThePortionAndTheRolloverCount) {
    const Buffer2 portion = tavrin::protocol::test::BufferOf(portion_);
    const Buffer2 key = tavrin::protocol::test::BufferOf(key_);
    EXPECT_EQ(Reference(key_, portion_, {1, 2, 3, 4}), Tag(portion, key, 0));
    EXPECT_EQ(Reference(key_, portion_, {1, 2, 3, 5}), Tag(portion, key, 1));
    EXPECT_EQ(Reference(key_, portion_, {1, 2, 3, 3}), Tag(portion, key, -1));
    // The offset is taken modulo 2^32 and changes nothing in the counter.
    counter_ = std::make_shared<RtpRolloverCounter>(0);
    EXPECT_EQ(Reference(key_, portion_, {0xff, 0xff, 0xff, 0xff}), Tag(portion, key, -1));
    EXPECT_EQ(0u, counter_->GetRolloverCount());
}

TEST_F(RtpAuthenticationTagCalculatorTest, FragmentsOfPortionAndKeyGiveTheSameTag) {
    const Buffer2 portion = tavrin::protocol::test::BufferOf(portion_);
    const Buffer2 key = tavrin::protocol::test::BufferOf(key_);
    const std::vector<uint8_t> whole = Tag(portion, key, 0);
    // The 28 bytes become fragments of 1, 11, 1 and 15, so the hash has to continue across uneven
    // pieces.
    EXPECT_EQ(whole, Tag(MakeFragmented(Split(portion_, {1, 12, 13})), key, 0));
    EXPECT_EQ(whole, Tag(portion, MakeFragmented(Split(key_, {9})), 0));
    // An empty portion is valid: the tag then covers the 4 count bytes alone.
    EXPECT_EQ(Reference(key_, {}, {1, 2, 3, 4}), Tag(Buffer2(), key, 0));
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
