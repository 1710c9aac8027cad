/*
 * Runs one MD5 calculator over seven inputs, from the empty string to 80 characters, and compares
 * each digest as lowercase hex.
 */
#include "Common/Crypto/Md5Calculator.h"

#include "CommonTest/HexBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tavrin {
namespace crypto {
namespace {

// RFC 1321, appendix A.5.
TEST(Md5CalculatorTest, GivesRfc1321TestSuiteDigests) {
    // The inputs of 62 and 80 bytes both need a second 64-byte block, the shorter one only because
    // its padding no longer fits in the first.
    const struct {
        std::string input;
        std::string digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Shared by all cases, so a digest must not depend on the input before it.
    const Md5Calculator calculator;
    for (const auto& c : cases) {
        std::array<unsigned char, Md5Calculator::kOutputLength> out{};
        calculator.CalculateMd5(c.input.data(), c.input.size(), out.data());
        EXPECT_EQ(test::ToHex(out), c.digest) << c.input;
    }
}

}  // namespace
}  // namespace crypto
}  // namespace tavrin
