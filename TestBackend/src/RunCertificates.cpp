/*
 * Makes a fresh certificate authority and a server certificate signed by it, and writes them as
 * PEM files. The constructor drives the work: MakeKey and MakeCertificate run first for the
 * authority and then for the server, since the server's certificate needs the authority's name,
 * key identifier and private key. Pem turns the results into text for the directory, and
 * Fingerprint hashes the server certificate. A failed OpenSSL step throws through Check, and the
 * owning pointers free what was made until then.
 */
#include "RunCertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tavrin {
namespace testbackend {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void Check(bool ok, const char* step) {
    if (!ok) {
        throw std::runtime_error(std::string("Cannot make the run's certificates: ") + step);
    }
}

Key MakeKey() {
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    Check(key != nullptr, "key");
    return key;
}

// The context gives OpenSSL both certificates, from which values such as "hash" and "keyid:always"
// are computed. The subject's public key must therefore be set before this is called, and an
// issuer must already have its own subject key identifier.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Check(extension != nullptr, "extension");
    // X509_add_ext stores a copy, so the extension is freed here in either case; the result is
    // kept first, because Check may throw.
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    Check(added, "extension");
}

// With a null issuer the certificate is its own issuer, and issuerKey must then be the private
// half of key. Otherwise issuerKey belongs to the issuer.
Certificate MakeCertificate(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
    Certificate certificate(X509_new(), &X509_free);
    Check(certificate != nullptr, "certificate");
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof(serial)) == 1, "serial");
    // Clearing the top bit keeps the serial below 2^127, so it is encoded in at most 16 bytes
    // without a leading zero byte: a first byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof(serial), nullptr);
    // The outcome is stored so that the number is freed before Check can throw; BN_free accepts
    // null.
    const bool numbered =
        number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get())) != nullptr;
    BN_free(number);
    Check(numbered, "serial");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    Check(X509_set_version(certificate.get(), 2) == 1, "version");
    // Starting an hour in the past lets a clock that runs up to an hour behind accept the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 2 * 24 * 60 * 60);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                                     -1, 0) == 1,
          "name");
    // A self-signed certificate takes the issuer name from itself, which works only because its
    // subject name is already filled in.
    X509* signer = issuer != nullptr ? issuer : certificate.get();
    Check(X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer)) == 1, "issuer");
    Check(X509_set_pubkey(certificate.get(), key) == 1, "public key");
    if (issuer == nullptr) {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
        AddExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(certificate.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        AddExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // The signature covers everything set above, so it has to come last.
    Check(X509_sign(certificate.get(), issuerKey, EVP_sha256()) > 0, "signature");
    return certificate;
}

template <typename Write>
std::string Pem(Write write) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    Check(bio != nullptr && write(bio.get()), "PEM");
    // The data pointer belongs to the BIO, so the bytes are copied into the string before the BIO
    // is freed on return.
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

std::string Fingerprint(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    Check(X509_digest(certificate, EVP_sha256(), digest, &size) == 1, "fingerprint");
    std::string text = "sha-256 ";
    for (unsigned int index = 0; index < size; ++index) {
        // Two hex digits, a colon and the terminating zero fill the four bytes; the last byte of
        // the digest gets no colon. The 32 bytes of SHA-256 give 32 * 2 + 31 = 95 characters after
        // the prefix.
        char hex[4];
        std::snprintf(hex, sizeof(hex), index + 1 < size ? "%02X:" : "%02X", digest[index]);
        text += hex;
    }
    return text;
}

}  // namespace

RunCertificates::RunCertificates(const PrivateDirectory& directory) {
    const Key authorityKey = MakeKey();
    const Certificate authority =
        MakeCertificate("Tavrin Test Backend CA", authorityKey.get(), nullptr, authorityKey.get());
    const Key serverKey = MakeKey();
    const Certificate server = MakeCertificate("localhost", serverKey.get(), authority.get(), authorityKey.get());
    caBundle_ =
        directory.WriteFile("ca.pem", Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, authority.get()) == 1; }));
    certificateFile_ =
        directory.WriteFile("server.pem", Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()) == 1; }));
    // A null cipher writes the key unencrypted, so loading it takes no passphrase.
    keyFile_ = directory.WriteFile("server.key", Pem([&](BIO* bio) {
                                       return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0,
                                                                       nullptr, nullptr) == 1;
                                   }));
    fingerprint_ = Fingerprint(server.get());
}

}  // namespace testbackend
}  // namespace tavrin
