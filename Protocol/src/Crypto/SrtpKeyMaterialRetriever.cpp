/*
 * Turns a finished DTLS handshake into an SRTP profile and a local and remote key pair. The
 * handler names the selected profile, the name is mapped to a profile type and then to a
 * protection profile, and the lengths in that profile fix how much keying material is exported and
 * where it is cut. Each step needs the result of the one before, and the first failure ends the
 * chain. The finished retriever only hands out the two shared results.
 */
#include "Crypto/SrtpKeyMaterialRetriever.h"

#include "Common/System/Checks.h"
#include "Crypto/DtlsKeyRingReader.h"
#include "Crypto/SecretBuffer.h"
#include "Crypto/SrtpProfileTypeToProtectionProfile.h"

#include <array>
#include <utility>

namespace tavrin {
namespace protocol {
namespace crypto {
namespace {

// The DTLS library's profile names, in the order of SrtpProfileType.
constexpr std::array<const char*, 6> kProfileNames = {
    "SRTP_AES128_CM_SHA1_80", "SRTP_AES128_CM_SHA1_32", "SRTP_AES128_F8_SHA1_80",
    "SRTP_AES128_F8_SHA1_32", "SRTP_NULL_SHA1_80",      "SRTP_NULL_SHA1_32",
};

// The position in the table becomes the enum value, so the enumerators must count up from zero in
// table order: "SRTP_AES128_CM_SHA1_32" is found at index 1 and gives the type with value 1. The
// match is exact, and without one *type is not written.
bool TryGetProfileType(const std::string& name, SrtpProfileType* type) {
    for (size_t index = 0; index < kProfileNames.size(); ++index) {
        if (name == kProfileNames[index]) {
            *type = static_cast<SrtpProfileType>(index);
            return true;
        }
    }
    return false;
}

}  // namespace

SrtpKeyMaterialRetriever::SrtpKeyMaterialRetriever(std::shared_ptr<const SrtpProtectionProfile> profile,
                                                   std::shared_ptr<const SrtpCryptoKeyPair> keyPair)
    : profile_(std::move(profile)), keyPair_(std::move(keyPair)) {}

bool SrtpKeyMaterialRetriever::TryCreateSrtpKeyMaterialRetriever(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const IDtlsSrtpKeyingMaterialSource>& handler,
    std::shared_ptr<SrtpKeyMaterialRetriever>* retriever) {
    // Results go into locals first, so *retriever is written only once both exist.
    std::shared_ptr<const SrtpProtectionProfile> profile;
    std::shared_ptr<const SrtpCryptoKeyPair> keyPair;
    if (!TryCalculateSrtpKeyMaterial(bufferFactory, handler, &profile, &keyPair)) {
        return false;
    }
    *retriever = std::make_shared<SrtpKeyMaterialRetriever>(std::move(profile), std::move(keyPair));
    return true;
}

bool SrtpKeyMaterialRetriever::TryCalculateSrtpKeyMaterial(
    const std::shared_ptr<const memory::BufferFactory>& /*bufferFactory*/,
    const std::shared_ptr<const IDtlsSrtpKeyingMaterialSource>& handler,
    std::shared_ptr<const SrtpProtectionProfile>* profile, std::shared_ptr<const SrtpCryptoKeyPair>* keyPair) {
    const std::string name = handler->GetSelectedSrtpProfile();
    // Has no value until the lookup succeeds, so it must not be read on the failure path.
    SrtpProfileType type;
    if (!TryGetProfileType(name, &type)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get string from profile [" << name << "]");
        return false;
    }
    // Also refuses types that have a name in the table but no support on the DTLS path. From here
    // on *profile is set, even if a later step fails, while *keyPair is written only at the very
    // end.
    if (!SrtpProfileTypeToProtectionProfile::TryConvert(type, profile)) {
        return false;
    }
    // The reference stays valid because *profile owns the object.
    const SrtpProtectionProfile& chosen = **profile;
    // Capacity equals size, so the handler exports exactly the bytes of RFC 5764 and no more.
    memory::Buffer2 keyingMaterial = SecretBuffer::Create(2 * (chosen.CipherKeyLength + chosen.CipherSaltLength));
    // The order matters: the buffer holds only zeros until the export succeeds, and the && keeps
    // those from being cut into keys. The keys share the buffer's block, so it outlives this local
    // variable and is wiped when the last key lets go.
    const bool read =
        handler->TryCalculateSrtpKeyingMaterial(&keyingMaterial) &&
        DtlsKeyRingReader::TryRead(memory::Buffer2View<const uint8_t*>(keyingMaterial), chosen.CipherKeyLength,
                                   chosen.CipherSaltLength, handler->IsServer(), keyPair);
    if (!read) {
        TAVRIN_DEBUG_ASSERT(false, "protectionProfile [" << static_cast<const void*>(profile->get())
                                                         << "] and/or cryptoKeyPair was not calculated successfully.");
        return false;
    }
    return true;
}

// Hands out shared ownership, so the results stay usable after the retriever is gone.
void SrtpKeyMaterialRetriever::RetrieveSrtpKeyMaterial(std::shared_ptr<const SrtpProtectionProfile>* profile,
                                                       std::shared_ptr<const SrtpCryptoKeyPair>* keyPair) const {
    *profile = profile_;
    *keyPair = keyPair_;
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
