#include "Dtls/Parsing/DtlsCertificateRequestReader.h"

#include "Dtls/Parsing/DtlsFieldSequence.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsCertificateRequestReader::TryParse(const memory::Buffer2View<const uint8_t*>& body) {
    DtlsFieldSequence fields(body, "DtlsCertificateRequestReader");
    const bool read = fields.TryRead(&certificateTypes_, "certificateTypes_") &&
                      fields.TryRead(&certificateAuthorities_, "certificateAuthorities_");
    length_ += fields.GetTaken();
    return read && length_ <= body.GetSize();
}

void DtlsCertificateRequestReader::Print(std::ostream* stream) const {
    *stream << "DtlsCertificateRequestReader[CertificateTypes[" << certificateTypes_ << "], CertificateAuthorities["
            << certificateAuthorities_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
