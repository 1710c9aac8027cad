// Printers of the parser's value types.
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Logging/TimeLogging.h"
#include "Protocol/Dtls/Parsing/DtlsContentType.h"
#include "Protocol/Dtls/Parsing/DtlsHandshakeMessageType.h"
#include "Protocol/Dtls/Parsing/DtlsHelloExtensionType.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeader.h"
#include "Protocol/Dtls/Parsing/DtlsProtocolVersion.h"
#include "Protocol/Dtls/Parsing/DtlsRandom.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

std::ostream& operator<<(std::ostream& stream, const DtlsContentType& type) {
    switch (type) {
        case DtlsContentType::kChangeCipherSpec:
            return stream << "kChangeCipherSpec";
        case DtlsContentType::kAlert:
            return stream << "kAlert";
        case DtlsContentType::kHandshake:
            return stream << "kHandshake";
        case DtlsContentType::kApplicationData:
            return stream << "kApplicationData";
        case DtlsContentType::kHeartbeat:
            return stream << "kHeartbeat";
    }
    return stream << "[Unknown tavrin::protocol::dtls::parsing::DtlsContentType=" << static_cast<uint32_t>(type) << "]";
}

std::ostream& operator<<(std::ostream& stream, const DtlsHandshakeMessageType& type) {
    switch (type) {
        case DtlsHandshakeMessageType::kHelloRequest:
            return stream << "kHelloRequest";
        case DtlsHandshakeMessageType::kClientHello:
            return stream << "kClientHello";
        case DtlsHandshakeMessageType::kServerHello:
            return stream << "kServerHello";
        case DtlsHandshakeMessageType::kHelloVerifyRequest:
            return stream << "kHelloVerifyRequest";
        case DtlsHandshakeMessageType::kNewSessionTicket:
            return stream << "kNewSessionTicket";
        case DtlsHandshakeMessageType::kCertificate:
            return stream << "kCertificate";
        case DtlsHandshakeMessageType::kServerKeyExchange:
            return stream << "kServerKeyExchange";
        case DtlsHandshakeMessageType::kCertificateRequest:
            return stream << "kCertificateRequest";
        case DtlsHandshakeMessageType::kServerHelloDone:
            return stream << "kServerHelloDone";
        case DtlsHandshakeMessageType::kCertificateVerify:
            return stream << "kCertificateVerify";
        case DtlsHandshakeMessageType::kClientKeyExchange:
            return stream << "kClientKeyExchange";
        case DtlsHandshakeMessageType::kFinished:
            return stream << "kFinished";
        case DtlsHandshakeMessageType::kCertificateUrl:
            return stream << "kCertificateUrl";
        case DtlsHandshakeMessageType::kCertificateStatus:
            return stream << "kCertificateStatus";
        case DtlsHandshakeMessageType::kSupplementalData:
            return stream << "kSupplementalData";
    }
    return stream << "[Unknown tavrin::protocol::dtls::parsing::DtlsHandshakeMessageType="
                  << static_cast<uint32_t>(type) << "]";
}

std::ostream& operator<<(std::ostream& stream, const DtlsHelloExtensionType& type) {
    switch (type) {
        case DtlsHelloExtensionType::kEcPointFormats:
            return stream << "kEcPointFormats";
        case DtlsHelloExtensionType::kUseSrtp:
            return stream << "kUseSrtp";
        case DtlsHelloExtensionType::kRenegotiationInfo:
            return stream << "kRenegotiationInfo";
    }
    return stream << "[Unknown tavrin::protocol::dtls::parsing::DtlsHelloExtensionType=" << static_cast<uint32_t>(type)
                  << "]";
}

std::ostream& operator<<(std::ostream& stream, const DtlsProtocolVersion& version) {
    return stream << "DtlsVersion[" << -static_cast<int>(version.major) << "." << -static_cast<int>(version.minor)
                  << "]";
}

std::ostream& operator<<(std::ostream& stream, const DtlsRandom& random) {
    stream << "DtlsRandom[GmtUnixTime=";
    const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
    logging::TimeLogging::DateTimeToStreamInZuluFormat(
        &stream, epoch + boost::posix_time::seconds(static_cast<long>(random.gmtUnixTime)));
    stream << ", RandomBytes=";
    logging::LoggingUtilities::HexByteBufferToStream(&stream, memory::Buffer2View<const uint8_t*>(random.randomBytes));
    return stream << "]";
}

void DtlsMessageHeader::Print(std::ostream* stream) const {
    *stream << "DtlsMessageHeader[ContentType=" << contentType_ << ", Version=" << version_ << ", Epoch=" << epoch_
            << ", SequenceNumber=" << sequenceNumber_ << ", Length=" << length_ << "]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
