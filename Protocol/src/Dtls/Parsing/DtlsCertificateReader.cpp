#include "Dtls/Parsing/DtlsCertificateReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsCertificateReader::TryParse(const memory::Buffer2View<const uint8_t*>& body) {
    int consumed = 0;
    std::string error;
    if (!certificateList_.TryParse(body, &consumed, &error)) {
        TAVRIN_DROP_DETAIL() << "Error trying to parse DtlsCertificateReader: " << error;
        return false;
    }
    length_ = static_cast<uint64_t>(consumed);
    return body.GetSize() >= length_;
}

void DtlsCertificateReader::Print(std::ostream* stream) const {
    *stream << "DtlsCertificateReader[Certificate[" << certificateList_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
