#include "Dtls/Parsing/DtlsClientHelloReader.h"

#include "Dtls/Parsing/DtlsFieldSequence.h"
#include "Dtls/Parsing/DtlsHelloBody.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsClientHelloReader::TryParse(const memory::Buffer2View<const uint8_t*>& body) {
    DtlsFieldSequence fields(body, "DtlsClientHelloReader");
    const bool read = DtlsHelloBody::TryReadVersion(&fields, &version_) &&
                      DtlsHelloBody::TryReadRandom(&fields, &random_) && fields.TryRead(&sessionId_, "sessionId_") &&
                      fields.TryRead(&cookie_, "cookie_") && fields.TryRead(&cipherSuites_, "cipherSuites_") &&
                      fields.TryRead(&compressionMethods_, "compressionMethods_");
    length_ += fields.GetTaken();
    if (!read) {
        return false;
    }
    // The extension block reader reports its own failures.
    const int extensions = extensionsReader_->Parse(fields.GetRest());
    if (extensions < 0 || !fields.TrySkip(static_cast<size_t>(extensions))) {
        return false;
    }
    length_ += static_cast<uint64_t>(extensions);
    return length_ <= body.GetSize();
}

void DtlsClientHelloReader::Print(std::ostream* stream) const {
    *stream << "DtlsClientHelloReader[Header[" << version_ << "], Random[" << random_ << "], SessionId[" << sessionId_
            << "], Cookie[" << cookie_ << "], CipherSuites[" << cipherSuites_ << "], CompressionMethods["
            << compressionMethods_ << "], HelloExtension[" << *extensionsReader_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
