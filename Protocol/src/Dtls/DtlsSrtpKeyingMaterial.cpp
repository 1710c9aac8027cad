/*
 * Turns the result of a DTLS negotiation into SRTP keys: the profile name the engine reports is
 * looked up in a fixed table, the table's lengths size the buffer, and the engine fills it. The
 * finished object bundles profile, role and key bytes, and those bytes are wiped when their block
 * is released.
 */
#include "Protocol/Dtls/DtlsSrtpKeyingMaterial.h"

#include "Common/Memory/BufferFragment.h"
#include "Common/System/Checks.h"
#include "Protocol/Dtls/IOpenSslDtlsHandler.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// The profiles the TLS library negotiates for us (RFC 5764, section 4.1.2).
constexpr DtlsSrtpKeyingMaterial::Profile kProfiles[] = {
    {"SRTP_AES128_CM_SHA1_80", 0x0001, 16, 14},
    {"SRTP_AES128_CM_SHA1_32", 0x0002, 16, 14},
};

// One fragment over a block of exactly `size` bytes, wiped before it is freed.
memory::Buffer2 CreateWipedOnReleaseBuffer(size_t size) {
    // The deleter receives only the pointer, so it captures the size for wiping. OPENSSL_cleanse
    // is used because a compiler may drop a plain memset on memory about to be freed.
    std::shared_ptr<uint8_t> block(new uint8_t[size](), [size](uint8_t* bytes) {
        OPENSSL_cleanse(bytes, size);
        delete[] bytes;
    });
    return memory::Buffer2(memory::BufferFragment(std::move(block), size, size, 0));
}

}  // namespace

bool DtlsSrtpKeyingMaterial::TryGetProfile(const std::string& name, Profile* profile) {
    for (const Profile& known : kProfiles) {
        if (name == known.name) {
            *profile = known;
            return true;
        }
    }
    return false;
}

bool DtlsSrtpKeyingMaterial::TryExport(IOpenSslDtlsHandler* engine,
                                       std::shared_ptr<const DtlsSrtpKeyingMaterial>* material) {
    // *material is written only on success; both failure paths leave the caller's pointer as it
    // was.
    const std::string name = engine->GetSelectedSrtpProfile();
    Profile profile{};
    if (!TryGetProfile(name, &profile)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get string from profile [" << name << "]");
        return false;
    }
    // Each side has its own master key and salt: with 16 and 14 bytes, 2 * (16 + 14) gives a
    // 60-byte buffer.
    memory::Buffer2 keyingMaterial =
        CreateWipedOnReleaseBuffer(2 * (profile.masterKeyLength + profile.masterSaltLength));
    if (!engine->TryCalculateSrtpKeyingMaterial(&keyingMaterial)) {
        TAVRIN_DEBUG_ASSERT(false, "protectionProfile [" << name
                                                         << "] and/or cryptoKeyPair was not calculated "
                                                            "successfully.");
        return false;
    }
    *material = std::make_shared<const DtlsSrtpKeyingMaterial>(profile, engine->IsServer(), std::move(keyingMaterial));
    return true;
}

DtlsSrtpKeyingMaterial::DtlsSrtpKeyingMaterial(const Profile& profile, bool isServer, memory::Buffer2&& keyingMaterial)
    : profile_(profile), isServer_(isServer), keyingMaterial_(std::move(keyingMaterial)) {}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
