#include "Dtls/Parsing/DtlsHelloExtensionReaderFactory.h"

#include "Dtls/Parsing/DtlsDefaultHelloExtensionReader.h"
#include "Dtls/Parsing/DtlsUseSrtpDataExtensionReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

std::shared_ptr<IDtlsHelloExtensionReader> DtlsHelloExtensionReaderFactory::CreateHelloExtensionReader(
    DtlsHelloExtensionType type) const {
    if (type == DtlsHelloExtensionType::kUseSrtp) {
        return std::make_shared<DtlsUseSrtpDataExtensionReader>();
    }
    return std::make_shared<DtlsDefaultHelloExtensionReader>(type);
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
