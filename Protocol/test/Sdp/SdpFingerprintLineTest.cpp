/*
 * Checks which a=fingerprint lines the SDP reader accepts. Each case passes one line to
 * SdpCodecTestSupport::ReadLine, where a null result means refusal. The first test walks through
 * hash names and digest lengths and also checks the drop counter and the warning text; the second
 * changes single characters of a valid digest.
 */
#include "Common/System/InputDropCounter.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include "CommonTest/CapturedWarnings.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

// n colon-separated bytes, as a browser writes them.
std::string HexBytes(size_t count, const char* byte = "A5") {
    // HexBytes(3) gives "A5:A5:A5": the colon goes before each byte but the first, so none trails.
    // A count of n gives 3n - 1 characters for two-digit bytes.
    std::string text;
    for (size_t index = 0; index < count; ++index) {
        text += (index == 0 ? "" : ":") + std::string(byte);
    }
    return text;
}

TEST(SdpFingerprintLineTest, TakesKnownHashesWithTheirDigestLengthAndRefusesTheRestWithItsReason) {
    // Each refusal names the digest length that belongs to the hash, so a sha-1 line with 32 bytes
    // is told about 20. Hash names match in either case, but "sha256" without the dash is unknown.
    const struct {
        const char* name;
        std::string value;
        const char* refusal;  // empty when the line is taken
    } cases[] = {
        // Chrome, Firefox and Safari offers
        {"sha-256 of 32 bytes", "sha-256 " + HexBytes(32), ""},
        {"sha-256 of 31 bytes", "sha-256 " + HexBytes(31), "is not [32] colon-separated hex bytes"},
        {"sha-256 of 33 bytes", "sha-256 " + HexBytes(33), "is not [32] colon-separated hex bytes"},
        {"sha-1 of 20 bytes", "sha-1 " + HexBytes(20), ""},
        {"sha-1 of 21 bytes", "sha-1 " + HexBytes(21), "is not [20] colon-separated hex bytes"},
        {"sha-1 carrying a sha-256 digest", "sha-1 " + HexBytes(32), "is not [20] colon-separated hex bytes"},
        {"sha-224", "sha-224 " + HexBytes(28), ""},
        {"sha-384", "sha-384 " + HexBytes(48), ""},
        {"sha-512", "sha-512 " + HexBytes(64), ""},
        {"sha-512 of 63 bytes", "sha-512 " + HexBytes(63), "is not [64] colon-separated hex bytes"},
        {"md5", "md5 " + HexBytes(16), ""},
        {"upper-case hash name (RFC 4572's example)", "SHA-1 " + HexBytes(20), ""},
        {"lower-case hex", "sha-256 " + HexBytes(32, "a5"), ""},
        {"unknown hash", "sha-3 " + HexBytes(32), "Unknown hash function [sha-3]"},
        {"hash name of the wrong spelling", "sha256 " + HexBytes(32), "Unknown hash function [sha256]"},
        {"a byte that is not hex", "sha-256 " + HexBytes(31) + ":G5", "is not [32] colon-separated hex bytes"},
        {"bytes without colons", "sha-256 " + std::string(64, 'A'), "is not [32] colon-separated hex bytes"},
        {"dashes for colons", "sha-1 " + std::string("AB-") + HexBytes(19), "is not [20] colon-separated hex bytes"},
        {"a one-digit byte", "sha-1 A:" + HexBytes(19) + "5", "is not [20] colon-separated hex bytes"},
        {"a trailing colon", "sha-1 " + HexBytes(20) + ":", "is not [20] colon-separated hex bytes"},
    };
    const SdpCodecTestSupport support;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Made anew for each case, so that a warning from an earlier line cannot satisfy the check
        // below.
        tavrin::test::CapturedWarnings warnings;
        // The count carries over from line to line, so the test compares the difference: one for a
        // refused line, none for an accepted one.
        const uint64_t refusedBefore = system::InputDropCounter::CountOf("sdp-refused");
        const auto line = support.ReadLine("a=fingerprint:" + entry.value);
        const bool taken = std::string(entry.refusal).empty();
        EXPECT_EQ(line != nullptr, taken);
        EXPECT_EQ(system::InputDropCounter::CountOf("sdp-refused") - refusedBefore, taken ? 0u : 1u);
        if (!taken) {
            EXPECT_TRUE(warnings.Contains(entry.refusal)) << entry.value;
        }
    }
}

// Each byte value in the place of a hex digit and in the place of a colon: a digit is taken in
// either case and a colon only where it separates.
TEST(SdpFingerprintLineTest, TakesHexDigitsAndColonsOnlyInTheirPlaces) {
    const SdpCodecTestSupport support;
    // 20 bytes make 59 characters, at indexes 0 to 58. Byte k has its digits at 3k and 3k + 1, and
    // its colon at 3k + 2.
    const std::string digest = HexBytes(20);
    for (int value = 1; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        // These two end a line in SDP, so they cannot stand for a character within one.
        if (byte == '\r' || byte == '\n') {
            continue;
        }
        SCOPED_TRACE(value);
        const bool hexDigit =
            (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
        // Both digits of the first byte, the second digit of the eleventh (3 * 10 + 1 = 31) and
        // the last character of the digest.
        for (const std::size_t place : {0u, 1u, 31u, 58u}) {
            std::string digit = digest;
            digit[place] = byte;
            tavrin::test::CapturedWarnings warnings;
            EXPECT_EQ(support.ReadLine("a=fingerprint:sha-1 " + digit) != nullptr, hexDigit) << place;
        }
        std::string colon = digest;
        // The colon after the tenth byte: 3 * 9 + 2 = 29. A hex digit is refused here, although it
        // is accepted one place earlier.
        colon[29] = byte;
        tavrin::test::CapturedWarnings warnings;
        EXPECT_EQ(support.ReadLine("a=fingerprint:sha-1 " + colon) != nullptr, byte == ':');
    }
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
