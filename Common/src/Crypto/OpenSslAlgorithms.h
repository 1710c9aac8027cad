#pragma once

#include <openssl/types.h>

namespace tavrin {
namespace crypto {

// The library's algorithm implementations that the per-packet paths use, fetched once per process so
// that making a cipher or a MAC calculator does not search the provider tables again.
class OpenSslAlgorithms {
public:
    static const EVP_CIPHER* Aes128Ctr();
    static const EVP_CIPHER* Aes128Ecb();
    static const EVP_MD* Sha1();
};

}  // namespace crypto
}  // namespace tavrin
