#pragma once

#include "Common/System/Uint24_t.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReaderComposite.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The body of a Certificate message (RFC 5246, section 7.4.2): a 24-bit list length, then certificates
// each with a 24-bit length. The certificates stay raw bytes, neither decoded nor checked.
class DtlsCertificateReader : public IDtlsHandshakeTypeReader {
public:
    using CertificateListReader =
        DtlsVariableLengthFieldReaderComposite<system::Uint24_t,
                                               DtlsVariableLengthFieldReader<system::Uint24_t, unsigned char>>;

    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override;
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    CertificateListReader certificateList_;
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
