#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The handshake message types (RFC 5246, RFC 6347, RFC 5077, RFC 6066, RFC 4680). The byte from the
// wire is kept as it is, named or not.
enum class DtlsHandshakeMessageType : uint8_t {
    kHelloRequest = 0,
    kClientHello = 1,
    kServerHello = 2,
    kHelloVerifyRequest = 3,
    kNewSessionTicket = 4,
    kCertificate = 11,
    kServerKeyExchange = 12,
    kCertificateRequest = 13,
    kServerHelloDone = 14,
    kCertificateVerify = 15,
    kClientKeyExchange = 16,
    kFinished = 20,
    kCertificateUrl = 21,
    kCertificateStatus = 22,
    kSupplementalData = 23,
};

std::ostream& operator<<(std::ostream& stream, const DtlsHandshakeMessageType& type);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
