/*
 * Holds a certificate's DER bytes together with the digest type of its signature, and hands out
 * the bytes without converting them.
 */
#include "Crypto/DerEncodedTlsCertificate.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace crypto {

DerEncodedTlsCertificate::DerEncodedTlsCertificate(std::shared_ptr<const memory::DirectPointer> der,
                                                   MessageDigestType signatureDigest)
    : der_(std::move(der)), signatureDigest_(signatureDigest) {
    TAVRIN_CHECK(der_ != nullptr, "DER data cannot be null");
}

const std::string& DerEncodedTlsCertificate::GetPemEncodedString() const {
    TAVRIN_FAIL("Not currently supported");
}

// The caller borrows the pointer; its memory is held through der_, which this object shares.
const unsigned char* DerEncodedTlsCertificate::GetDerEncodedBuffer(size_t* length) const {
    *length = der_->GetLength();
    return der_->GetPointer();
}

}  // namespace crypto
}  // namespace tavrin
