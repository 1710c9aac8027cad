/*
 * Covers the digest type enum and the calculator that maps it to OpenSSL digests: how values
 * print, which digest each selects, how unknown values fail and how a running context becomes an
 * array of bytes. Printing and failing are linked, since the exception message contains the
 * printed type. The last test follows the whole path, from creating a digest through feeding a
 * context to finishing it.
 */
#include "Common/Crypto/MessageDigestCalculator.h"

#include "Common/System/TavrinException.h"

#include "CommonTest/HexBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <sstream>
#include <string>

namespace tavrin {
namespace crypto {
namespace {

std::string Printed(MessageDigestType type) {
    std::ostringstream stream;
    stream << type;
    return stream.str();
}

TEST(MessageDigestTypeTest, PrintsItsTextOrTheUnknownForm) {
    const struct {
        // A plain integer, so the table can hold values without a named type. -1 has a text of its
        // own, while -2 takes the unknown form and prints as unsigned 32-bit: 4294967296 minus 2.
        int32_t value;
        const char* text;
    } cases[] = {
        {-1, "unknown"},
        {1, "md5"},
        {2, "sha1"},
        {3, "sha224"},
        {4, "sha256"},
        {5, "sha384"},
        {6, "sha512"},
        {0, "[Unknown tavrin::crypto::MessageDigestType=0]"},
        {7, "[Unknown tavrin::crypto::MessageDigestType=7]"},
        {-2, "[Unknown tavrin::crypto::MessageDigestType=4294967294]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printed(static_cast<MessageDigestType>(c.value)), c.text) << c.value;
    }
}

TEST(MessageDigestCalculatorTest, CreatesTheLibraryDigestOfEachKnownType) {
    // Sizes are in bytes, so 28 stands for the 224 bits of sha224.
    const struct {
        MessageDigestType type;
        int nid;
        int size;
    } cases[] = {
        {MessageDigestType::md5, NID_md5, 16},       {MessageDigestType::sha1, NID_sha1, 20},
        {MessageDigestType::sha224, NID_sha224, 28}, {MessageDigestType::sha256, NID_sha256, 32},
        {MessageDigestType::sha384, NID_sha384, 48}, {MessageDigestType::sha512, NID_sha512, 64},
    };
    const MessageDigestCalculator calculator;
    for (const auto& c : cases) {
        const EVP_MD* digest = calculator.CreateMessageDigest(c.type);
        // Fatal, so that a null digest does not reach the two queries below.
        ASSERT_NE(digest, nullptr) << c.type;
        EXPECT_EQ(EVP_MD_get_type(digest), c.nid) << c.type;
        EXPECT_EQ(EVP_MD_get_size(digest), c.size) << c.type;
    }
}

TEST(MessageDigestCalculatorTest, UnknownTypesThrowWithThePrintedType) {
    // The message puts its own brackets around the printed type, hence the doubled ones for 0 and
    // 7 but single ones for -1.
    const struct {
        int32_t value;
        const char* message;
    } cases[] = {
        {-1, "Unknown digest type [unknown]"},
        {0, "Unknown digest type [[Unknown tavrin::crypto::MessageDigestType=0]]"},
        {7, "Unknown digest type [[Unknown tavrin::crypto::MessageDigestType=7]]"},
    };
    const MessageDigestCalculator calculator;
    for (const auto& c : cases) {
        try {
            calculator.CreateMessageDigest(static_cast<MessageDigestType>(c.value));
            ADD_FAILURE() << "no exception for " << c.value;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos) << exception.what();
            // The message must also name the source file that threw. The path is matched without
            // extension or line number, so edits there do not break the test, but moving or
            // renaming the file does.
            EXPECT_NE(std::string(exception.what()).find("Common/src/Crypto/MessageDigestCalculator"),
                      std::string::npos)
                << exception.what();
        }
    }
}

TEST(MessageDigestCalculatorTest, FinishAsArrayGivesTheDigestAndTakesTheContext) {
    const MessageDigestCalculator calculator;
    const struct {
        MessageDigestType type;
        const char* expected;
    } cases[] = {
        // FIPS 180-2 and RFC 1321 values for "abc".
        {MessageDigestType::sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {MessageDigestType::sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {MessageDigestType::md5, "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& c : cases) {
        // The context is released by FinishAsArray; the leak checker catches it otherwise.
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        ASSERT_EQ(EVP_DigestInit_ex(context, calculator.CreateMessageDigest(c.type), nullptr), 1);
        ASSERT_EQ(EVP_DigestUpdate(context, "abc", 3), 1);
        // The context pointer is dead after this call and must be neither used nor freed.
        // Comparing hex also checks the length: 64, 40 and 32 characters for the three types.
        EXPECT_EQ(test::ToHex(calculator.FinishAsArray(context)), c.expected) << c.type;
    }
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
