#include "Crypto/PemEncodedRsaKey.h"

#include "Common/System/Checks.h"

#include <openssl/crypto.h>

namespace tavrin {
namespace crypto {

PemEncodedRsaKey::~PemEncodedRsaKey() {
    // The private key should not outlive its value in freed memory.
    OPENSSL_cleanse(&pem_[0], pem_.size());
}

const unsigned char* PemEncodedRsaKey::GetDerEncodedBuffer(size_t* /*length*/) const {
    TAVRIN_FAIL("Not currently supported");
}

}  // namespace crypto
}  // namespace tavrin
