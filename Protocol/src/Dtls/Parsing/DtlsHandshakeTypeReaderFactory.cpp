#include "Dtls/Parsing/DtlsHandshakeTypeReaderFactory.h"

#include "Dtls/Parsing/DtlsCertificateReader.h"
#include "Dtls/Parsing/DtlsCertificateRequestReader.h"
#include "Dtls/Parsing/DtlsCertificateRequestV120Reader.h"
#include "Dtls/Parsing/DtlsCertificateVerifyReader.h"
#include "Dtls/Parsing/DtlsClientHelloReader.h"
#include "Dtls/Parsing/DtlsClientKeyExchangeReader.h"
#include "Dtls/Parsing/DtlsHelloExtensionReaderFactory.h"
#include "Dtls/Parsing/DtlsHelloExtensionsReader.h"
#include "Dtls/Parsing/DtlsNewSessionTicketReader.h"
#include "Dtls/Parsing/DtlsServerHelloDoneReader.h"
#include "Dtls/Parsing/DtlsServerHelloReader.h"
#include "Dtls/Parsing/DtlsServerKeyExchangeReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace {

std::shared_ptr<IDtlsHelloExtensionsReader> NewExtensionsReader() {
    return std::make_shared<DtlsHelloExtensionsReader>(std::make_shared<const DtlsHelloExtensionReaderFactory>());
}

}  // namespace

std::shared_ptr<IDtlsHandshakeTypeReader> DtlsHandshakeTypeReaderFactory::CreateHandshakeTypeReader(
    DtlsHandshakeMessageType type) const {
    switch (type) {
        case DtlsHandshakeMessageType::kClientHello:
            return std::make_shared<DtlsClientHelloReader>(NewExtensionsReader());
        case DtlsHandshakeMessageType::kServerHello:
            return std::make_shared<DtlsServerHelloReader>(NewExtensionsReader());
        case DtlsHandshakeMessageType::kNewSessionTicket:
            return std::make_shared<DtlsNewSessionTicketReader>();
        case DtlsHandshakeMessageType::kCertificate:
            return std::make_shared<DtlsCertificateReader>();
        case DtlsHandshakeMessageType::kServerKeyExchange:
            return std::make_shared<DtlsServerKeyExchangeReader>();
        case DtlsHandshakeMessageType::kCertificateRequest:
            if (version_.major == 254 && version_.minor == 253) {
                return std::make_shared<DtlsCertificateRequestV120Reader>();
            }
            return std::make_shared<DtlsCertificateRequestReader>();
        case DtlsHandshakeMessageType::kServerHelloDone:
            return std::make_shared<DtlsServerHelloDoneReader>();
        case DtlsHandshakeMessageType::kCertificateVerify:
            return std::make_shared<DtlsCertificateVerifyReader>();
        case DtlsHandshakeMessageType::kClientKeyExchange:
            return std::make_shared<DtlsClientKeyExchangeReader>();
        default:
            return nullptr;
    }
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
