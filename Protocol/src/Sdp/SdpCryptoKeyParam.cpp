/*
 * Orders key parameters field by field, so a later field counts only when those before it are
 * equal.
 */
#include "Protocol/Sdp/SdpCryptoKeyParam.h"

#include <tuple>

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpCryptoKeyParam::operator<(const SdpCryptoKeyParam& other) const {
    return std::tie(KeyMethod, KeyAndSalt, Lifetime, Mki, Length) <
           std::tie(other.KeyMethod, other.KeyAndSalt, other.Lifetime, other.Mki, other.Length);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
