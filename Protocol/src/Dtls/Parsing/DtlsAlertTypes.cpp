// Printers and the checked cast of the alert and change-cipher-spec enumerations.
#include "Protocol/Dtls/Parsing/DtlsAlertDescriptionType.h"
#include "Protocol/Dtls/Parsing/DtlsAlertLevelType.h"
#include "Protocol/Dtls/Parsing/DtlsChangeCipherSpecType.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace {

struct DescriptionName {
    DtlsAlertDescriptionType value;
    const char* name;
};

constexpr DescriptionName kDescriptions[] = {
    {DtlsAlertDescriptionType::kCloseNotify, "kCloseNotify"},
    {DtlsAlertDescriptionType::kUnexpectedMessage, "kUnexpectedMessage"},
    {DtlsAlertDescriptionType::kBadRecordMac, "kBadRecordMac"},
    {DtlsAlertDescriptionType::kDecryptionFailedRESERVED, "kDecryptionFailedRESERVED"},
    {DtlsAlertDescriptionType::kRecordOverflow, "kRecordOverflow"},
    {DtlsAlertDescriptionType::kDecompressionFailure, "kDecompressionFailure"},
    {DtlsAlertDescriptionType::kHandshakeFailure, "kHandshakeFailure"},
    {DtlsAlertDescriptionType::kNoCertificateRESERVED, "kNoCertificateRESERVED"},
    {DtlsAlertDescriptionType::kBadCertificate, "kBadCertificate"},
    {DtlsAlertDescriptionType::kUnsupportedCertificate, "kUnsupportedCertificate"},
    {DtlsAlertDescriptionType::kCertificateRevoked, "kCertificateRevoked"},
    {DtlsAlertDescriptionType::kCertificateExpired, "kCertificateExpired"},
    {DtlsAlertDescriptionType::kCertificateUnknown, "kCertificateUnknown"},
    {DtlsAlertDescriptionType::kIllegalParameter, "kIllegalParameter"},
    {DtlsAlertDescriptionType::kUnknownCa, "kUnknownCa"},
    {DtlsAlertDescriptionType::kAccessDenied, "kAccessDenied"},
    {DtlsAlertDescriptionType::kDecodeError, "kDecodeError"},
    {DtlsAlertDescriptionType::kDecryptError, "kDecryptError"},
    {DtlsAlertDescriptionType::kExportRestrictionRESERVED, "kExportRestrictionRESERVED"},
    {DtlsAlertDescriptionType::kProtocolVersion, "kProtocolVersion"},
    {DtlsAlertDescriptionType::kInsufficientSecurity, "kInsufficientSecurity"},
    {DtlsAlertDescriptionType::kInternalError, "kInternalError"},
    {DtlsAlertDescriptionType::kUserCanceled, "kUserCanceled"},
    {DtlsAlertDescriptionType::kNoRenegotiation, "kNoRenegotiation"},
    {DtlsAlertDescriptionType::kUnsupportedExtension, "kUnsupportedExtension"},
};

}  // namespace

bool TryCastDtlsAlertDescriptionType(uint8_t value, DtlsAlertDescriptionType* description) {
    for (const DescriptionName& entry : kDescriptions) {
        if (static_cast<uint8_t>(entry.value) == value) {
            *description = entry.value;
            return true;
        }
    }
    return false;
}

std::ostream& operator<<(std::ostream& stream, const DtlsAlertDescriptionType& description) {
    for (const DescriptionName& entry : kDescriptions) {
        if (entry.value == description) {
            return stream << entry.name;
        }
    }
    return stream << "[Unknown tavrin::protocol::dtls::parsing::DtlsAlertDescriptionType="
                  << static_cast<uint32_t>(description) << "]";
}

std::ostream& operator<<(std::ostream& stream, const DtlsAlertLevelType& level) {
    switch (level) {
        case DtlsAlertLevelType::kWarning:
            return stream << "kWarning";
        case DtlsAlertLevelType::kFatal:
            return stream << "kFatal";
    }
    return stream << "[Unknown tavrin::protocol::dtls::parsing::DtlsAlertLevelType=" << static_cast<uint32_t>(level)
                  << "]";
}

std::ostream& operator<<(std::ostream& stream, const DtlsChangeCipherSpecType& type) {
    if (type == DtlsChangeCipherSpecType::kChangeCipherSpec) {
        return stream << "kChangeCipherSpec";
    }
    return stream << "[Unknown tavrin::protocol::dtls::parsing::DtlsChangeCipherSpecType="
                  << static_cast<uint32_t>(type) << "]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
