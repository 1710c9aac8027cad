/*
 * Cuts exported DTLS keying material into a client and a server key with their salts, then pairs
 * them as local first and remote second. The size check comes before the cuts because all four
 * slices rely on it.
 */
#include "Crypto/DtlsKeyRingReader.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace crypto {

bool DtlsKeyRingReader::TryRead(const memory::Buffer2View<const uint8_t*>& keyingMaterial, size_t keyLength,
                                size_t saltLength, bool isServer, std::shared_ptr<const SrtpCryptoKeyPair>* keyPair) {
    // A key of 16 and a salt of 14 bytes need 60. Longer material is accepted and its tail
    // ignored.
    const size_t needed = 2 * (keyLength + saltLength);
    if (keyingMaterial.GetSize() < needed) {
        TAVRIN_DEBUG_ASSERT(false, "The size of data read ["
                                       << needed << "] cannot be greater than the size of the buffer ["
                                       << keyingMaterial.GetSize() << "] for reading the DTLS key ring");
        return false;
    }
    // With those lengths the client key starts at 0 and its salt at 32, the server key at 16 and
    // its salt at 46.
    auto clientKey =
        std::make_shared<const SrtpCryptoKey>(memory::Buffer2(keyingMaterial.Slice(0, keyLength)),
                                              memory::Buffer2(keyingMaterial.Slice(2 * keyLength, saltLength)));
    auto serverKey = std::make_shared<const SrtpCryptoKey>(
        memory::Buffer2(keyingMaterial.Slice(keyLength, keyLength)),
        memory::Buffer2(keyingMaterial.Slice(2 * keyLength + saltLength, saltLength)));
    // The two ends get mirrored pairs, so what one encrypts with its local key the other reads
    // with its remote key.
    if (isServer) {
        *keyPair = std::make_shared<const SrtpCryptoKeyPair>(std::move(serverKey), std::move(clientKey));
    } else {
        *keyPair = std::make_shared<const SrtpCryptoKeyPair>(std::move(clientKey), std::move(serverKey));
    }
    return true;
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
