#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Crypto/SrtpCryptoKeyPair.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace crypto {

// Cuts DTLS-SRTP keying material into the two master keys and salts (RFC 5764 section 4.2):
//
//   client write master key (k) | server write master key (k) |
//   client write master salt (s) | server write master salt (s)
//
// The keys share the material's block; nothing is copied.
class DtlsKeyRingReader {
public:
    // The server takes the server write key as its local key, the client the client write key.
    // False, with a warning, when the material holds fewer than 2 * (k + s) bytes.
    static bool TryRead(const memory::Buffer2View<const uint8_t*>& keyingMaterial, size_t keyLength, size_t saltLength,
                        bool isServer, std::shared_ptr<const SrtpCryptoKeyPair>* keyPair);
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
