/*
 * Turns OpenSSL certificate and key objects into the program's own certificate and key types. The
 * DER routes measure the encoding, allocate a buffer of that size and encode into it; the PEM
 * routes write into a memory BIO and copy the text out. A certificate is built from its DER bytes,
 * its signature digest and, in the PEM variant, its text. The Try methods return false on failure
 * and set their output once the conversion has succeeded, so a failed call leaves it untouched.
 */
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"

#include "Common/Memory/Buffer.h"
#include "Common/System/Checks.h"
#include "Crypto/DerEncodedRsaKey.h"
#include "Crypto/DerEncodedTlsCertificate.h"
#include "Crypto/PemEncodedRsaKey.h"
#include "Crypto/PemEncodedTlsCertificate.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace tavrin {
namespace crypto {
namespace {

using MemoryBio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// The result may be null, which callers check. Otherwise the BIO is freed when the pointer leaves
// scope, on error paths too.
MemoryBio NewMemoryBio() {
    return MemoryBio(BIO_new(BIO_s_mem()), &BIO_free);
}

}  // namespace

OpenSslTlsCertificateAndRsaKeyUtilities::OpenSslTlsCertificateAndRsaKeyUtilities(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : bufferFactory_(bufferFactory) {}

// The local buffer handle is dropped on return, so callers rely on the direct pointer to keep the
// memory alive.
std::shared_ptr<const memory::DirectPointer> OpenSslTlsCertificateAndRsaKeyUtilities::Allocate(size_t length) const {
    const auto buffer = bufferFactory_->CreateBuffer(length, bufferFactory_->CalculateBufferCapacity(length));
    return buffer->GetDirectPointer(0, length);
}

bool OpenSslTlsCertificateAndRsaKeyUtilities::TryGetDerEncodedCertificateData(
    X509* certificate, std::shared_ptr<const memory::DirectPointer>* out) const {
    if (certificate == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: get certificate returned NULL");
        return false;
    }
    // With a null output i2d_X509 just returns the size it would write.
    const int length = i2d_X509(certificate, nullptr);
    // Zero would make the second pass allocate an output of its own.
    if (length <= 0) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: i2d_X509 returned negative length of ["
                                       << length << "] with no buffer passed to it");
        return false;
    }
    auto der = Allocate(static_cast<size_t>(length));
    // i2d_X509 moves the pointer it is given past the bytes written, so a separate cursor is
    // passed: for 900 bytes it ends at start + 900 while der still refers to the start.
    unsigned char* cursor = der->GetPointer();
    const int written = i2d_X509(certificate, &cursor);
    // A size other than the measured one would leave the buffer's length wrong for its contents.
    if (written < 0 || written != length) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: i2d_X509 returned negative length of [" << written << "]");
        return false;
    }
    *out = std::move(der);
    return true;
}

// Reduces the signature algorithm to its hash. RSA, DSA and ECDSA have separate identifiers for
// the same hash, hence the grouped cases; for instance, ECDSA with SHA-256 and RSA with SHA-256
// both give sha256.
bool OpenSslTlsCertificateAndRsaKeyUtilities::TryGetSignatureDigestAlgorithm(const X509* certificate,
                                                                             MessageDigestType* out) const {
    if (certificate == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: get certificate returned NULL");
        return false;
    }
    const int nid = X509_get_signature_nid(certificate);
    switch (nid) {
        case NID_md5WithRSAEncryption:
        case NID_md5WithRSA:
            *out = MessageDigestType::md5;
            return true;
        case NID_sha1WithRSAEncryption:
        case NID_dsaWithSHA1_2:
        case NID_dsaWithSHA1:
        case NID_sha1WithRSA:
        case NID_ecdsa_with_SHA1:
            *out = MessageDigestType::sha1;
            return true;
        case NID_sha224WithRSAEncryption:
        case NID_ecdsa_with_SHA224:
        case NID_dsa_with_SHA224:
            *out = MessageDigestType::sha224;
            return true;
        case NID_sha256WithRSAEncryption:
        case NID_ecdsa_with_SHA256:
        case NID_dsa_with_SHA256:
            *out = MessageDigestType::sha256;
            return true;
        case NID_sha384WithRSAEncryption:
        case NID_ecdsa_with_SHA384:
            *out = MessageDigestType::sha384;
            return true;
        case NID_sha512WithRSAEncryption:
        case NID_ecdsa_with_SHA512:
            *out = MessageDigestType::sha512;
            return true;
        // Signature types outside the list end here, among them RSA-PSS and Ed25519, whose
        // identifiers name no hash.
        default:
            TAVRIN_DEBUG_ASSERT(false,
                                "OpenSsl Error: Unknown algorithm [" << nid << "] when calling X509_get_signature_nid");
            return false;
    }
}

bool OpenSslTlsCertificateAndRsaKeyUtilities::TryGetCertificate(X509* certificate,
                                                                std::shared_ptr<const ITlsCertificate>* out) const {
    std::shared_ptr<const memory::DirectPointer> der;
    MessageDigestType digest = MessageDigestType::unknown;
    // The DER step runs first and rejects a null certificate; locals collect the parts so that out
    // is set when both steps have succeeded.
    if (!TryGetDerEncodedCertificateData(certificate, &der) || !TryGetSignatureDigestAlgorithm(certificate, &digest)) {
        return false;
    }
    *out = std::make_shared<DerEncodedTlsCertificate>(std::move(der), digest);
    return true;
}

bool OpenSslTlsCertificateAndRsaKeyUtilities::TryGetCertificatePEM(X509* certificate,
                                                                   std::shared_ptr<const ITlsCertificate>* out) const {
    std::shared_ptr<const memory::DirectPointer> der;
    std::string pem;
    MessageDigestType digest = MessageDigestType::unknown;
    // TryGetCertificatePemText has no null check of its own and relies on the DER step before it.
    if (!TryGetDerEncodedCertificateData(certificate, &der) || !TryGetCertificatePemText(certificate, &pem) ||
        !TryGetSignatureDigestAlgorithm(certificate, &digest)) {
        return false;
    }
    *out = std::make_shared<PemEncodedTlsCertificate>(std::move(pem), std::move(der), digest);
    return true;
}

bool OpenSslTlsCertificateAndRsaKeyUtilities::TryGetCertificatePemText(X509* certificate, std::string* out) const {
    const MemoryBio bio = NewMemoryBio();
    if (!bio) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot allocate bio for certificate to PEM string.");
        return false;
    }
    if (PEM_write_bio_X509(bio.get(), certificate) != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot convert certificate to PEM.");
        return false;
    }
    char* text = nullptr;
    // The text lies inside the BIO and has no terminator, so it is copied by length before the BIO
    // is freed.
    const long length = BIO_get_mem_data(bio.get(), &text);
    out->assign(text, static_cast<size_t>(length));
    return true;
}

bool OpenSslTlsCertificateAndRsaKeyUtilities::TryPrivateKeyToPEMString(EVP_PKEY* key, std::string* out) const {
    if (key == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: get key returned NULL");
        return false;
    }
    const MemoryBio bio = NewMemoryBio();
    if (!bio) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot allocate bio for key to PEM string.");
        return false;
    }
    // Null cipher and passphrase arguments make OpenSSL write the private key unencrypted, so out
    // holds the key in the clear and must be handled as a secret.
    if (PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot convert private key to PEM.");
        return false;
    }
    char* text = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &text);
    out->assign(text, static_cast<size_t>(length));
    // The memory BIO's copy of the private key is wiped before it is freed.
    OPENSSL_cleanse(text, static_cast<size_t>(length));
    return true;
}

// The null check is left to TryPrivateKeyToPEMString. The resulting object offers PEM but no DER.
bool OpenSslTlsCertificateAndRsaKeyUtilities::TryGetPrivateKeyPEM(EVP_PKEY* key,
                                                                  std::shared_ptr<const IRsaKey>* out) const {
    std::string pem;
    if (!TryPrivateKeyToPEMString(key, &pem)) {
        return false;
    }
    *out = std::make_shared<PemEncodedRsaKey>(std::move(pem));
    return true;
}

// The result carries the public part alone: i2d_PUBKEY encodes SubjectPublicKeyInfo even when key
// also holds a private part. TryGetPrivateKeyPEM is the route that yields the private key.
bool OpenSslTlsCertificateAndRsaKeyUtilities::TryGetPrivateKey(EVP_PKEY* key,
                                                               std::shared_ptr<const IRsaKey>* out) const {
    if (key == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: get key returned NULL");
        return false;
    }
    const int length = i2d_PUBKEY(key, nullptr);
    // Negative means an encoding error and zero means nothing was encoded; neither may reach
    // Allocate.
    if (length <= 0) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: i2d_PUBKEY returned negative length of ["
                                       << length << "] with no buffer passed to it");
        return false;
    }
    auto der = Allocate(static_cast<size_t>(length));
    // As with certificates, the encoder advances the cursor, so der's own pointer stays at the
    // start.
    unsigned char* cursor = der->GetPointer();
    const int written = i2d_PUBKEY(key, &cursor);
    if (written < 0 || written != length) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: i2d_PUBKEY returned negative length of [" << written << "]");
        return false;
    }
    *out = std::make_shared<DerEncodedRsaKey>(std::move(der));
    return true;
}

}  // namespace crypto
}  // namespace tavrin
