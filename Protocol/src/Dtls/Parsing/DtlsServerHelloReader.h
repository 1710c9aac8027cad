#pragma once

#include "Protocol/Dtls/Parsing/DtlsProtocolVersion.h"
#include "Protocol/Dtls/Parsing/DtlsRandom.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"
#include "Protocol/Dtls/Parsing/IDtlsHelloExtensionReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The body of a ServerHello (RFC 5246, section 7.4.1.3):
//
//   server_version (2) | random (32) | session_id (1-byte length) | cipher_suite (2)
//   | compression_method | extensions (2-byte length)
//
// The compression method is read like the ClientHello's list, as a one-byte length and that many bytes:
// the null method (0) takes one byte and leaves the field empty.
class DtlsServerHelloReader : public IDtlsHandshakeTypeReader {
public:
    explicit DtlsServerHelloReader(const std::shared_ptr<IDtlsHelloExtensionsReader>& extensionsReader)
        : extensionsReader_(extensionsReader) {}

    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override;
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    DtlsProtocolVersion version_;
    DtlsRandom random_;
    DtlsVariableLengthFieldReader<unsigned char, unsigned char> sessionId_;
    uint16_t cipherSuite_ = 0;
    DtlsVariableLengthFieldReader<unsigned char, unsigned char> compressionMethods_;
    const std::shared_ptr<IDtlsHelloExtensionsReader> extensionsReader_;
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
