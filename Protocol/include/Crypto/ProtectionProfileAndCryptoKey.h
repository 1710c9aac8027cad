#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace crypto {

// One candidate master key of a stream: its profile, the key, and the address pair of the DTLS
// association it came from (absent for keys from SDP).
struct ProtectionProfileAndCryptoKey {
    std::shared_ptr<const SrtpProtectionProfile> protectionProfile;
    std::shared_ptr<const SrtpCryptoKey> cryptoKey;
    boost::optional<std::shared_ptr<const system::IPrintable>> addressPair;
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
