/*
 * Compares certificate digests with the fingerprints of a session description, for the certificate
 * a peer presented and for the certificate held by the local manager. Both paths write the digest
 * as colon-separated upper-case hex and compare text. The peer path hashes the certificate itself
 * and accepts one match among several entries, while the local path takes a ready digest and needs
 * exactly one entry. A false result comes with an explanation in *reason.
 */
#include "Protocol/Dtls/FingerprintVerifier.h"

#include "Common/System/Checks.h"
#include "Dtls/MessageDigestTypeConverter.h"

#include <openssl/evp.h>

#include <boost/algorithm/string/predicate.hpp>

#include <sstream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

constexpr const char* kFingerprintNotFound = "A fingerprint attribute was expected but not found";

// RFC 8122 leaves md5 and sha-1 behind.
bool IsStrongEnough(tavrin::crypto::MessageDigestType type) {
    // Unrecognised hash names fail here too, since they convert to unknown, so no digest is
    // computed for them.
    return type == tavrin::crypto::MessageDigestType::sha256 || type == tavrin::crypto::MessageDigestType::sha384 ||
           type == tavrin::crypto::MessageDigestType::sha512;
}

std::vector<unsigned char> DigestOf(const tavrin::crypto::ITlsCertificate& certificate,
                                    tavrin::crypto::MessageDigestType type,
                                    const tavrin::crypto::MessageDigestCalculator& calculator) {
    size_t length = 0;
    const unsigned char* der = certificate.GetDerEncodedBuffer(&length);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr) {
        return {};
    }
    // If feeding fails, the finish below still has to run, because returning early would leak the
    // context. Its result is then discarded, and an empty vector signals the failure.
    const bool fed = EVP_DigestInit_ex(context, calculator.CreateMessageDigest(type), nullptr) == 1 &&
                     EVP_DigestUpdate(context, der, length) == 1;
    // FinishAsArray takes the context over.
    std::vector<unsigned char> digest = calculator.FinishAsArray(context);
    return fed ? digest : std::vector<unsigned char>();
}

std::string HashFunctionMismatch(const std::string& token, const std::string& expected) {
    return "Fingerprint has hash function [" + token + "] that is not equal to the expected hash function [" +
           expected + "]";
}

std::string FingerprintMismatch(const std::string& expected, const std::string& announced) {
    return "Fingerprint from dtls handshake [" + expected + "] does not match fingerprint in SDP [" + announced + "]";
}

}  // namespace

// {0x0A, 0xFF} becomes "0A:FF". A 32-byte digest needs 95 characters, within the 96 reserved. Zero
// length gives an empty string without touching the pointer.
std::string FingerprintVerifier::GenerateSdpFingerprintString(const unsigned char* bytes, size_t length) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(length * 3);
    for (size_t index = 0; index < length; ++index) {
        if (index != 0) {
            text += ':';
        }
        text += kDigits[bytes[index] >> 4];
        text += kDigits[bytes[index] & 0x0F];
    }
    return text;
}

bool FingerprintVerifier::VerifyPeerFingerprint(
    const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& peerCertificate,
    const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& calculator, std::string* reason) const {
    std::vector<DtlsFingerprint> fingerprints;
    if (remoteMedia != nullptr) {
        fingerprints = remoteMedia->GetFingerprints();
        // Session-level entries count only when the media section has none of its own; the two
        // lists are not merged.
        if (fingerprints.empty()) {
            fingerprints = remoteMedia->GetSessionFingerprints();
        }
    }
    if (fingerprints.empty()) {
        *reason = kFingerprintNotFound;
        return false;
    }
    if (peerCertificate == nullptr) {
        *reason = "The peer presented no certificate";
        return false;
    }
    std::string lastReason;
    // One match is enough. With a sha-1 entry followed by a sha-256 entry, the first is skipped
    // and the second decides; if that fails too, the reason reported is that of the last entry.
    for (const DtlsFingerprint& fingerprint : fingerprints) {
        const tavrin::crypto::MessageDigestType type =
            MessageDigestTypeConverter::HashFunctionToMessageDigestType(fingerprint.hashFunction);
        if (!IsStrongEnough(type)) {
            lastReason = HashFunctionMismatch(fingerprint.hashFunction, "sha-256, sha-384 or sha-512");
            continue;
        }
        const std::vector<unsigned char> digest = DigestOf(*peerCertificate, type, *calculator);
        const std::string expected = GenerateSdpFingerprintString(digest.data(), digest.size());
        // The empty check matters: a failed digest formats as an empty string, which would equal
        // an empty announced fingerprint and accept the peer. Hex case is ignored.
        if (!digest.empty() && boost::algorithm::iequals(expected, fingerprint.fingerprint)) {
            return true;
        }
        lastReason = FingerprintMismatch(expected, fingerprint.fingerprint);
    }
    *reason = lastReason;
    return false;
}

bool FingerprintVerifier::VerifyFingerprint(
    const std::shared_ptr<const IDtlsSessionDescription>& description,
    const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>& tlsCertificateManager,
    std::string* reason) const {
    // The description must not be null: unlike remoteMedia above, it is used without a check.
    const std::vector<DtlsFingerprint> fingerprints = description->GetSessionFingerprints();
    TAVRIN_DEBUG_ASSERT(fingerprints.size() <= 1, "Cannot have more than 1 attribute line value of type [fingerprint]");
    if (fingerprints.size() != 1) {
        *reason = kFingerprintNotFound;
        return false;
    }
    const DtlsFingerprint& fingerprint = fingerprints.front();
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> certificateAndKey;
    if (!tlsCertificateManager->TryGetTlsCertificateAndRsaKey(&certificateAndKey)) {
        *reason = "A dtls certificate and key are not available";
        return false;
    }
    const tavrin::crypto::MessageDigestType announced =
        MessageDigestTypeConverter::HashFunctionToMessageDigestType(fingerprint.hashFunction);
    const tavrin::crypto::MessageDigestType certificateType =
        certificateAndKey->GetTlsCertificate()->GetMessageDigestType();
    // GetCertificateMessageDigest takes no hash argument, so the announced type has to agree with
    // the certificate's own before comparing the texts means anything.
    if (announced != certificateType) {
        std::ostringstream expected;
        expected << certificateType;
        *reason = HashFunctionMismatch(fingerprint.hashFunction, expected.str());
        return false;
    }
    const std::vector<unsigned char>& digest = certificateAndKey->GetCertificateMessageDigest();
    const std::string expected = GenerateSdpFingerprintString(digest.data(), digest.size());
    if (expected != fingerprint.fingerprint) {
        *reason = FingerprintMismatch(expected, fingerprint.fingerprint);
        return false;
    }
    return true;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
