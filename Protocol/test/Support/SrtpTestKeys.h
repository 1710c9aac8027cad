/*
 * Turns plain byte vectors into the buffers and master key objects that the SRTP classes take.
 * Both key forms end in one place: the joined form is cut in two and passed to the two-part form,
 * which copies each part through BufferOf.
 */
#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// A one-fragment buffer holding the bytes.
inline memory::Buffer2 BufferOf(const std::vector<uint8_t>& bytes) {
    memory::BufferFactory factory;
    // The second size is kept at 1 or more, so an empty vector asks for 0 and 1, not 0 and 0.
    memory::Buffer2 buffer = factory.CreateBuffer2(bytes.size(), std::max<size_t>(bytes.size(), 1));
    if (!bytes.empty()) {
        std::copy(bytes.begin(), bytes.end(), buffer.GetFragment(0).GetBytes());
    }
    return buffer;
}

inline std::shared_ptr<const protocol::crypto::SrtpCryptoKey> MakeCryptoKey(const std::vector<uint8_t>& masterKey,
                                                                            const std::vector<uint8_t>& masterSalt) {
    return std::make_shared<const protocol::crypto::SrtpCryptoKey>(BufferOf(masterKey), BufferOf(masterSalt));
}

// libsrtp's master key form: 16 bytes of key followed by 14 bytes of salt.
inline std::shared_ptr<const protocol::crypto::SrtpCryptoKey> MakeCryptoKey(const std::vector<uint8_t>& keyAndSalt) {
    constexpr size_t kKeyLength = 16;
    // Needs at least 16 bytes: of 30, bytes 0-15 become the key and 16-29 the salt.
    return MakeCryptoKey(std::vector<uint8_t>(keyAndSalt.begin(), keyAndSalt.begin() + kKeyLength),
                         std::vector<uint8_t>(keyAndSalt.begin() + kKeyLength, keyAndSalt.end()));
}

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
