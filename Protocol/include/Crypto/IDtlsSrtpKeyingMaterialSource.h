#pragma once

#include "Common/Memory/Buffer2.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace crypto {

// What the SRTP key material retrieval asks of the DTLS handler of a finished handshake (DTLS-SRTP,
// RFC 5764 section 4.2). The DTLS handler implements it; every call comes on the handler's thread.
class IDtlsSrtpKeyingMaterialSource {
public:
    virtual ~IDtlsSrtpKeyingMaterialSource() = default;

    // The selected profile as the DTLS library names it ("SRTP_AES128_CM_SHA1_80", ...).
    virtual std::string GetSelectedSrtpProfile() const = 0;
    // Sets the buffer's size to its capacity and fills it with that many bytes exported with the
    // label "EXTRACTOR-dtls_srtp" and no context (RFC 5705); false, after logging, on failure.
    virtual bool TryCalculateSrtpKeyingMaterial(memory::Buffer2* keyingMaterial) const = 0;
    // True when this side took the DTLS server role.
    virtual bool IsServer() const = 0;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
