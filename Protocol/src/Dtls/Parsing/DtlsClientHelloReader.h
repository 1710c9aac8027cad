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

// The body of a ClientHello (RFC 6347, section 4.2.1):
//
//   client_version (2) | random (32) | session_id <0..32> (1-byte length) | cookie <0..2^8-1> (1)
//   | cipher_suites <2..2^16-2> (2) | compression_methods <1..2^8-1> (1) | extensions (2-byte length)
//
// Only the length prefixes and the bytes present limit the fields; values stay raw bytes.
class DtlsClientHelloReader : public IDtlsHandshakeTypeReader {
public:
    explicit DtlsClientHelloReader(const std::shared_ptr<IDtlsHelloExtensionsReader>& extensionsReader)
        : extensionsReader_(extensionsReader) {}

    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override;
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    DtlsProtocolVersion version_;
    DtlsRandom random_;
    DtlsVariableLengthFieldReader<unsigned char, unsigned char> sessionId_;
    DtlsVariableLengthFieldReader<unsigned char, unsigned char> cookie_;
    DtlsVariableLengthFieldReader<unsigned short, unsigned short> cipherSuites_;
    DtlsVariableLengthFieldReader<unsigned char, unsigned char> compressionMethods_;
    const std::shared_ptr<IDtlsHelloExtensionsReader> extensionsReader_;
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
