#pragma once

#include "Protocol/Dtls/Parsing/DtlsProtocolVersion.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A new body reader per whole handshake message, by type; the protocol version picks the form of the
// CertificateRequest. Immutable.
class DtlsHandshakeTypeReaderFactory : public IDtlsHandshakeTypeReaderFactory {
public:
    explicit DtlsHandshakeTypeReaderFactory(DtlsProtocolVersion version) : version_(version) {}

    std::shared_ptr<IDtlsHandshakeTypeReader> CreateHandshakeTypeReader(DtlsHandshakeMessageType type) const override;

private:
    const DtlsProtocolVersion version_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
