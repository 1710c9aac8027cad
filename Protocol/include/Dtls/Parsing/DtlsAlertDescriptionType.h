#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The 25 AlertDescription values of RFC 5246, section 7.2.
enum class DtlsAlertDescriptionType : uint8_t {
    kCloseNotify = 0,
    kUnexpectedMessage = 10,
    kBadRecordMac = 20,
    kDecryptionFailedRESERVED = 21,
    kRecordOverflow = 22,
    kDecompressionFailure = 30,
    kHandshakeFailure = 40,
    kNoCertificateRESERVED = 41,
    kBadCertificate = 42,
    kUnsupportedCertificate = 43,
    kCertificateRevoked = 44,
    kCertificateExpired = 45,
    kCertificateUnknown = 46,
    kIllegalParameter = 47,
    kUnknownCa = 48,
    kAccessDenied = 49,
    kDecodeError = 50,
    kDecryptError = 51,
    kExportRestrictionRESERVED = 60,
    kProtocolVersion = 70,
    kInsufficientSecurity = 71,
    kInternalError = 80,
    kUserCanceled = 90,
    kNoRenegotiation = 100,
    kUnsupportedExtension = 110,
};

std::ostream& operator<<(std::ostream& stream, const DtlsAlertDescriptionType& description);

// True, with *description set, when the value is one of the 25; otherwise *description is untouched.
bool TryCastDtlsAlertDescriptionType(uint8_t value, DtlsAlertDescriptionType* description);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
