#include "Common/Random/AlphaNumericRandomStringGenerator.h"

#include "Common/System/Checks.h"

#include <openssl/rand.h>

#include <cstdint>

namespace tavrin {
namespace random {

std::string AlphaNumericRandomStringGenerator::Generate(size_t length) const {
    // 248 = 4 * 62: bytes from 248 up would favour the first characters.
    constexpr unsigned kLimit = 256 - 256 % kAlphabetSize;
    std::string text;
    text.reserve(length);
    uint8_t bytes[64];
    while (text.size() < length) {
        TAVRIN_CHECK(RAND_bytes(bytes, sizeof(bytes)) == 1, "Unable to draw random bytes");
        for (const uint8_t byte : bytes) {
            if (byte < kLimit && text.size() < length) {
                text.push_back(kAlphabet[byte % kAlphabetSize]);
            }
        }
    }
    return text;
}

}  // namespace random
}  // namespace tavrin
