#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Reads the record header at the start of a view. Checks only that 13 bytes are there and that the
// content type is one of 20 to 24. Stateless.
class DtlsMessageHeaderReader {
public:
    // On false *header is left as it was.
    bool TryParse(const memory::Buffer2View<const uint8_t*>& view, std::shared_ptr<DtlsMessageHeader>* header) const;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
