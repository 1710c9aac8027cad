#include "Dtls/Parsing/DtlsHelloExtensionsReader.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Dtls/Parsing/DtlsViewCursor.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

int DtlsHelloExtensionsReader::Parse(const memory::Buffer2View<const uint8_t*>& input) {
    memory::Buffer2View<const uint8_t*> view = input;
    if (view.GetSize() < kBlockLengthSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << view.GetSize()
                             << "] isn't big enough for a DtlsHelloExtensionsHeader [" << kBlockLengthSize << "]";
        return -1;
    }
    memory::BufferUtilities::GetUnsignedValue(view, 0, kBlockLengthSize, &extensionsLength_);
    length_ += kBlockLengthSize;
    DtlsViewCursor::TryAdvance(&view, kBlockLengthSize);
    uint32_t remaining = extensionsLength_;
    while (remaining != 0) {
        if (view.GetSize() < kExtensionTypeSize) {
            TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << view.GetSize()
                                 << "] isn't big enough for a DtlsHelloExtensionType [" << kExtensionTypeSize << "]";
            return -1;
        }
        uint16_t type = 0;
        memory::BufferUtilities::GetUnsignedValue(view, 0, kExtensionTypeSize, &type);
        auto reader =
            helloExtensionReaderFactory_->CreateHelloExtensionReader(static_cast<DtlsHelloExtensionType>(type));
        length_ += kExtensionTypeSize;
        DtlsViewCursor::TryAdvance(&view, kExtensionTypeSize);
        const int consumed = reader->Parse(view);
        if (consumed < 1) {
            return -1;
        }
        extensions_.push_back(reader);
        length_ += static_cast<uint32_t>(consumed);
        if (!DtlsViewCursor::TryAdvance(&view, static_cast<size_t>(consumed))) {
            return 0;
        }
        const uint32_t used = kExtensionTypeSize + static_cast<uint32_t>(consumed);
        if (used > remaining) {
            TAVRIN_DROP_DETAIL() << "Extension of type [" << static_cast<DtlsHelloExtensionType>(type) << "] ends ["
                                 << used - remaining << "] bytes past the declared extension block ["
                                 << extensionsLength_ << "]";
            return -1;
        }
        remaining -= used;
    }
    return static_cast<int>(length_);
}

void DtlsHelloExtensionsReader::Print(std::ostream* stream) const {
    const char* separator = "";
    for (const auto& extension : extensions_) {
        *stream << separator;
        separator = ", ";
        extension->Print(stream);
    }
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
