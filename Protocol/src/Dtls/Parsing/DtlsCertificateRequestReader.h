#pragma once

#include "Protocol/Dtls/Parsing/DtlsFieldElementTypes.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReaderComposite.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The CertificateRequest of TLS 1.1 (RFC 4346, section 7.4.4), the base of DTLS 1.0:
//
//   certificate_types <1..2^8-1> (1-byte length) | certificate_authorities <0..2^16-1> (2-byte length,
//   each distinguished name with a 2-byte length)
class DtlsCertificateRequestReader : public IDtlsHandshakeTypeReader {
public:
    using CertificateTypesReader = DtlsVariableLengthFieldReader<unsigned char, DtlsClientCertificateType>;
    using CertificateAuthoritiesReader =
        DtlsVariableLengthFieldReaderComposite<unsigned short,
                                               DtlsVariableLengthFieldReader<unsigned short, unsigned char>>;

    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override;
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    CertificateTypesReader certificateTypes_;
    CertificateAuthoritiesReader certificateAuthorities_;
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
