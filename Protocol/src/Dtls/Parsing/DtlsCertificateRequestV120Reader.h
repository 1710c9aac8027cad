#pragma once

#include "Dtls/Parsing/DtlsCertificateRequestReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The CertificateRequest of TLS 1.2 (RFC 5246, section 7.4.4), the base of DTLS 1.2:
//
//   certificate_types (1-byte length) | supported_signature_algorithms <2..2^16-2> (2-byte length)
//   | certificate_authorities (2-byte length)
class DtlsCertificateRequestV120Reader : public IDtlsHandshakeTypeReader {
public:
    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override;
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    DtlsCertificateRequestReader::CertificateTypesReader certificateTypes_;
    DtlsVariableLengthFieldReader<unsigned short, SignatureAndHashAlgorithm> supportedSignatureAlgorithms_;
    DtlsCertificateRequestReader::CertificateAuthoritiesReader certificateAuthorities_;
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
