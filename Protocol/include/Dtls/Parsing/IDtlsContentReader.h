#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeader.h"
#include "Protocol/Dtls/Parsing/IDtlsContent.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Decodes the body of a plaintext record of one content type. Immutable.
class IDtlsContentReader {
public:
    virtual ~IDtlsContentReader() = default;

    // body starts right after the record header and runs to the end of the datagram.
    virtual bool TryParse(const std::shared_ptr<DtlsMessageHeader>& header,
                          const memory::Buffer2View<const uint8_t*>& body,
                          std::shared_ptr<IDtlsContent>* content) const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
