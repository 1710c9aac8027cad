#pragma once

#include "Common/Crypto/MessageDigestType.h"

#include <cstddef>
#include <string>

namespace tavrin {
namespace crypto {

// An immutable X.509 certificate, in PEM or DER form or both. A form the value does not hold fails
// with "Not currently supported".
class ITlsCertificate {
public:
    virtual ~ITlsCertificate() = default;

    virtual const std::string& GetPemEncodedString() const = 0;
    // Writes the DER length to *length and returns the first DER byte (null for an empty encoding).
    virtual const unsigned char* GetDerEncodedBuffer(size_t* length) const = 0;
    // The digest of the certificate's own signature algorithm.
    virtual MessageDigestType GetMessageDigestType() const = 0;
};

}  // namespace crypto
}  // namespace tavrin
