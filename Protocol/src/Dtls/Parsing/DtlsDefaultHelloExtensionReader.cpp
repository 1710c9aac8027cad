#include "Dtls/Parsing/DtlsDefaultHelloExtensionReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Dtls/Parsing/DtlsViewCursor.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

int DtlsDefaultHelloExtensionReader::Parse(const memory::Buffer2View<const uint8_t*>& view) {
    int consumed = 0;
    std::string error;
    if (!extension_.TryParse(view, &consumed, &error)) {
        TAVRIN_DROP_DETAIL() << "Error trying to parse DtlsDefaultHelloExtensionReader::extension_: " << error;
        return -1;
    }
    length_ += static_cast<uint32_t>(consumed);
    if (!DtlsViewCursor::HasBytes(view, static_cast<size_t>(consumed))) {
        return 0;
    }
    return static_cast<int>(length_);
}

void DtlsDefaultHelloExtensionReader::Print(std::ostream* stream) const {
    *stream << "DtlsDefaultHelloExtensionReader[ExtensionType[" << extensionType_ << "], Data[" << extension_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
