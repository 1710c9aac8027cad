// The engine's TLS context: method, versions, ciphers, peer verification, the SRTP profile, the local
// certificate and key and the Diffie-Hellman group.
#include "Dtls/OpenSslDtlsHandler.h"

#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Dtls/DtlsDiffieHellmanParameter.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tavrin {
namespace protocol {
namespace dtls {

// Builds the context step by step and stores it in connection->sslContext. On true the connection
// owns it; on false the field is nullptr again. The certificate, the key and the Diffie-Hellman
// parameter are dereferenced without a check, so the caller must pass them non-null.
bool OpenSslDtlsHandler::SslContextInitialize(
    OpenSslConnection* connection, SrtpProfileType profile,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
    const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
    const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) {
    connection->sslContext = SSL_CTX_new(DTLS_method());
    if (connection->sslContext == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot create SSL_CTX.");
        // SSL_CTX_new reports failure with a null pointer and has no return code, so 0 is passed
        // in its place.
        HandleInitializationError(0, "SSL_CTX_new");
        return false;
    }
    // Covers the early returns from here on: whichever step fails, the half-configured context is
    // freed and the field cleared, so no later code meets a dangling pointer. A new step needs no
    // cleanup of its own for the context.
    system::ScopeExit freeContext([connection] {
        SSL_CTX_free(connection->sslContext);
        connection->sslContext = nullptr;
    });
    SSL_CTX* context = connection->sslContext;

    // DTLS 1.0 (TLS 1.1 ciphers and hashes) is not offered.
    int rc = SSL_CTX_set_min_proto_version(context, DTLS1_2_VERSION);
    if (rc != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot set the minimum protocol version.");
        HandleInitializationError(rc, "SSL_CTX_set_min_proto_version");
        return false;
    }
    // OpenSSL skips names in the list that it doesn't know and fails the call only when no usable
    // cipher is left, so success doesn't prove that the whole list was accepted.
    rc = SSL_CTX_set_cipher_list(context, kCipherList);
    if (rc != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot set the cipher list.");
        HandleInitializationError(rc, "SSL_CTX_set_cipher_list");
        return false;
    }
    SSL_CTX_set_verify_depth(context, kVerifyDepth);
    // Both ends present a certificate (RFC 5763); the verify callback judges it.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, SslVerifyPeer);

    // Reports success with 0.
    rc = SSL_CTX_set_tlsext_use_srtp(context, GetSrtpProfileName(profile));
    if (rc != 0) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot setup srtp.");
        HandleInitializationError(rc, "SSL_CTX_set_tlsext_use_srtp");
        return false;
    }

    const std::string& certificatePem = certificate->GetPemEncodedString();
    // The memory BIO reads the string's bytes in place without copying them, so certificatePem has
    // to outlive it. The const reference ensures that even if the getter returns a temporary.
    BIO* certificateBio = BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size()));
    if (certificateBio == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot allocate bio from rsa certificate.");
        return false;
    }
    const system::ScopeExit freeCertificateBio([certificateBio] { BIO_free(certificateBio); });
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    if (x509 == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot read in rsa certificate.");
        return false;
    }
    // SSL_CTX_use_certificate takes its own reference, so this one is released on success as well
    // as on failure.
    const system::ScopeExit freeCertificate([x509] { X509_free(x509); });
    rc = SSL_CTX_use_certificate(context, x509);
    if (rc != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot load certificate file.");
        HandleInitializationError(rc, "SSL_CTX_use_certificate_file");
        return false;
    }

    const std::string& keyPem = key->GetPemEncodedString();
    BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    if (keyBio == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot allocate bio from rsa key.");
        return false;
    }
    const system::ScopeExit freeKeyBio([keyBio] { BIO_free(keyBio); });
    EVP_PKEY* privateKey = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    if (privateKey == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot read in rsa key.");
        return false;
    }
    // As with the certificate, the context holds a reference of its own after
    // SSL_CTX_use_PrivateKey, and the local one is dropped on return.
    const system::ScopeExit freeKey([privateKey] { EVP_PKEY_free(privateKey); });
    rc = SSL_CTX_use_PrivateKey(context, privateKey);
    if (rc != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot load private key file.");
        HandleInitializationError(rc, "SSL_CTX_use_PrivateKey_file");
        return false;
    }
    // Compares the loaded key with the public key in the loaded certificate, so it has to come
    // after both. A certificate paired with another key stops here and not in the first handshake.
    rc = SSL_CTX_check_private_key(context);
    if (rc != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: checking the private key failed.");
        HandleInitializationError(rc, "SSL_CTX_check_private_key");
        return false;
    }

    // The context takes over a reference of its own; the shared parameter keeps its one.
    EVP_PKEY* parameters = diffieHellmanParameter->GetParameters();
    if (EVP_PKEY_up_ref(parameters) != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot set diffie hellman parameter.");
        HandleInitializationError(0, "EVP_PKEY_up_ref");
        return false;
    }
    rc = SSL_CTX_set0_tmp_dh_pkey(context, parameters);
    // The set0 call takes over the reference only when it succeeds. On failure the one added by
    // EVP_PKEY_up_ref still belongs to this function and has to be given back, or the parameters
    // would leak.
    if (rc != 1) {
        EVP_PKEY_free(parameters);
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot set diffie hellman parameter.");
        HandleInitializationError(rc, "SSL_CTX_set0_tmp_dh_pkey");
        return false;
    }

    // Must stay the last step: once dismissed, the guard no longer frees the context. The guards
    // for the BIOs, the certificate and the key still run.
    freeContext.Dismiss();
    return true;
}

// Reads Diffie-Hellman parameters from PEM text and validates them. *parameters is written only on
// success, and the caller then owns the reference and must free it.
bool OpenSslDtlsHandler::TryCreateDiffieHellmanParameter(const std::string& parameter, EVP_PKEY** parameters) {
    BIO* bio = BIO_new_mem_buf(parameter.data(), static_cast<int>(parameter.size()));
    if (bio == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot allocate bio from diffie hellman parameter.");
        return false;
    }
    const system::ScopeExit freeBio([bio] { BIO_free(bio); });
    EVP_PKEY* read = PEM_read_bio_Parameters(bio, nullptr);
    // PEM_read_bio_Parameters also accepts other kinds of parameters, such as EC, so the type is
    // tested as well. EVP_PKEY_free takes null, which lets one branch serve both failures.
    if (read == nullptr || EVP_PKEY_is_a(read, "DH") != 1) {
        EVP_PKEY_free(read);
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot read in diffie hellman parameter.");
        return false;
    }
    system::ScopeExit freeParameters([read] { EVP_PKEY_free(read); });
    EVP_PKEY_CTX* checker = EVP_PKEY_CTX_new_from_pkey(nullptr, read, nullptr);
    // If the checker can't be allocated, rc becomes 0 and takes the same path as parameters that
    // fail the check. The checker is freed before rc is looked at, so it needs no guard.
    const int rc = checker == nullptr ? 0 : EVP_PKEY_param_check(checker);
    EVP_PKEY_CTX_free(checker);
    if (rc != 1) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: checking the diffie hellman key failed.");
        HandleInitializationError(rc, "EVP_PKEY_param_check");
        return false;
    }
    freeParameters.Dismiss();
    *parameters = read;
    return true;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
