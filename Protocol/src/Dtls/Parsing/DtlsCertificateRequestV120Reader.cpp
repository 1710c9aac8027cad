#include "Dtls/Parsing/DtlsCertificateRequestV120Reader.h"

#include "Dtls/Parsing/DtlsFieldSequence.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsCertificateRequestV120Reader::TryParse(const memory::Buffer2View<const uint8_t*>& body) {
    DtlsFieldSequence fields(body, "DtlsCertificateRequestV120Reader");
    const bool read = fields.TryRead(&certificateTypes_, "certificateTypes_") &&
                      fields.TryRead(&supportedSignatureAlgorithms_, "supportedSignatureAlgorithms_") &&
                      fields.TryRead(&certificateAuthorities_, "certificateAuthorities_");
    length_ += fields.GetTaken();
    return read && length_ <= body.GetSize();
}

void DtlsCertificateRequestV120Reader::Print(std::ostream* stream) const {
    *stream << "DtlsCertificateRequestV120Reader[CertificateTypes[" << certificateTypes_
            << "], SignatureAndHashAlgorithm[" << supportedSignatureAlgorithms_ << "], CertificateAuthorities["
            << certificateAuthorities_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
