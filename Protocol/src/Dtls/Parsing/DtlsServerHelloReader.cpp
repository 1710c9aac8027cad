/*
 * Reads the fixed ServerHello fields in wire order through one DtlsFieldSequence, then gives the
 * remaining bytes to the extensions reader. The bytes taken by both steps add up in length_, which
 * GetLength reports.
 */
#include "Dtls/Parsing/DtlsServerHelloReader.h"

#include "Dtls/Parsing/DtlsFieldSequence.h"
#include "Dtls/Parsing/DtlsHelloBody.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsServerHelloReader::TryParse(const memory::Buffer2View<const uint8_t*>& body) {
    DtlsFieldSequence fields(body, "DtlsServerHelloReader");
    // The && chain stops at the first field that fails, so the members after it keep their earlier
    // values.
    const bool read = DtlsViewCursor::HasBytes(body, DtlsHelloBody::kVersionSize) &&
                      DtlsHelloBody::TryReadVersion(&fields, &version_) &&
                      DtlsHelloBody::TryReadRandom(&fields, &random_) && fields.TryRead(&sessionId_, "sessionId_") &&
                      fields.TryReadNumber(&cipherSuite_) &&
                      fields.TryRead(&compressionMethods_, "compressionMethods_");
    length_ += fields.GetTaken();
    if (!read) {
        return false;
    }
    // A negative count is the extensions reader's failure signal; zero is a valid result and skips
    // nothing.
    const int extensions = extensionsReader_->Parse(fields.GetRest());
    if (extensions < 0 || !fields.TrySkip(static_cast<size_t>(extensions))) {
        return false;
    }
    length_ += static_cast<uint64_t>(extensions);
    // Bytes left over after the extensions are accepted: a body of 80 bytes with a length_ of 70
    // passes.
    return body.GetSize() >= length_;
}

void DtlsServerHelloReader::Print(std::ostream* stream) const {
    *stream << "DtlsServerHelloReader[Header[" << version_ << ", ], Random[" << random_ << "], SessionId[" << sessionId_
            << "], CipherSuite[" << cipherSuite_ << "], CompressionMethods[" << compressionMethods_
            << "], HelloExtension[" << *extensionsReader_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
