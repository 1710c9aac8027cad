#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Crypto/RtpKeyDerivationLabelType.h"
#include "Rtp/RtpKeychain.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The SRTCP session keys of an index (RFC 3711 section 4.3), the keychain's batch moved on first
// when the index needs it.
class RtcpSessionKeys {
public:
    static const memory::Buffer2& GetKey(rtp::RtpKeychain& keychain, protocol::crypto::RtpKeyDerivationLabelType label,
                                         uint64_t index) {
        keychain.EnsureCalculatorIsInitialized();
        if ((index >> keychain.GetBatchShiftAmount()) > keychain.GetCurrentBatchIndex()) {
            keychain.RequestNewKeys(index);
        }
        return keychain.GetCryptoKeyWithSequenceNumber(label, index);
    }
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
