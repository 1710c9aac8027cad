#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// One key parameter of a crypto line. KeyAndSalt is a secret: no printer writes it.
struct SdpCryptoKeyParam {
    std::string KeyMethod;
    std::string KeyAndSalt;
    boost::optional<std::string> Lifetime;
    boost::optional<uint32_t> Mki;
    boost::optional<uint32_t> Length;

    // The five fields in order; an absent optional before a present one.
    bool operator<(const SdpCryptoKeyParam& other) const;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
