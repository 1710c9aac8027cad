/*
 * Serves a certificate's PEM text and DER bytes, both made beforehand, so no conversion happens on
 * request.
 */
#include "Crypto/PemEncodedTlsCertificate.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace crypto {

PemEncodedTlsCertificate::PemEncodedTlsCertificate(std::string pem, std::shared_ptr<const memory::DirectPointer> der,
                                                   MessageDigestType signatureDigest)
    : pem_(std::move(pem)), der_(std::move(der)), signatureDigest_(signatureDigest) {
    // Checked here because GetDerEncodedBuffer uses der_ without a test of its own.
    TAVRIN_CHECK(der_ != nullptr, "DER data cannot be null");
}

const unsigned char* PemEncodedTlsCertificate::GetDerEncodedBuffer(size_t* length) const {
    *length = der_->GetLength();
    return der_->GetPointer();
}

}  // namespace crypto
}  // namespace tavrin
