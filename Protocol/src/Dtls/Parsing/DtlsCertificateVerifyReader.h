#pragma once

#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// certificate_verify (RFC 5246, section 7.4.8): the signature stays undecoded; only the size of the
// body view is kept.
class DtlsCertificateVerifyReader : public IDtlsHandshakeTypeReader {
public:
    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override {
        length_ = body.GetSize();
        return true;
    }
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override { *stream << "DtlsCertificateVerifyReader[Signature[]]"; }

private:
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
