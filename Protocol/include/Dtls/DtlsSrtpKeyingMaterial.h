#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {

class IOpenSslDtlsHandler;

// The SRTP keying of one finished DTLS-SRTP handshake (RFC 5764, section 4.2): the negotiated protection
// profile and the exporter's output, exactly 2 x (master key + master salt) bytes in the order client
// write key, server write key, client write salt, server write salt, with the local DTLS role that says
// which of them protect what this end sends. Immutable; the bytes are wiped when the last holder lets
// go. Never printed.
class DtlsSrtpKeyingMaterial {
public:
    // A profile the exporter knows: the TLS library's name, its RFC 5764 identifier and its lengths.
    struct Profile {
        const char* name;
        uint16_t identifier;
        size_t masterKeyLength;
        size_t masterSaltLength;
    };

    // From an engine whose handshake is complete and selected a known profile; false (with a warning)
    // and no material otherwise.
    static bool TryExport(IOpenSslDtlsHandler* engine, std::shared_ptr<const DtlsSrtpKeyingMaterial>* material);

    // The known profile of that name; false for any other.
    static bool TryGetProfile(const std::string& name, Profile* profile);

    DtlsSrtpKeyingMaterial(const Profile& profile, bool isServer, memory::Buffer2&& keyingMaterial);

    DtlsSrtpKeyingMaterial(const DtlsSrtpKeyingMaterial&) = delete;
    DtlsSrtpKeyingMaterial& operator=(const DtlsSrtpKeyingMaterial&) = delete;

    const char* GetProfileName() const { return profile_.name; }
    uint16_t GetProfileIdentifier() const { return profile_.identifier; }
    size_t GetMasterKeyLength() const { return profile_.masterKeyLength; }
    size_t GetMasterSaltLength() const { return profile_.masterSaltLength; }
    // True when this end was the DTLS server: its write key is the server's.
    bool IsServer() const { return isServer_; }
    memory::Buffer2View<const uint8_t*> GetKeyingMaterial() const {
        return memory::Buffer2View<const uint8_t*>(keyingMaterial_);
    }

private:
    const Profile profile_;
    const bool isServer_;
    const memory::Buffer2 keyingMaterial_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
