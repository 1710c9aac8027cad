#pragma once

#include "Common/Crypto/MessageDigestType.h"

#include <openssl/types.h>

#include <vector>

namespace tavrin {
namespace crypto {

// Maps digest types to the library's digests and finishes running digests. Stateless: share it freely.
class MessageDigestCalculator {
public:
    // The library's digest for md5 to sha512; any other type fails with "Unknown digest type [...]".
    const EVP_MD* CreateMessageDigest(MessageDigestType type) const;

    // Finishes a digest context that the caller created, initialised and fed; takes ownership of it and
    // destroys it on every path.
    std::vector<unsigned char> FinishAsArray(EVP_MD_CTX* context) const;
};

}  // namespace crypto
}  // namespace tavrin
