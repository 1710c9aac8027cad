#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Dtls/Parsing/IDtlsMessage.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Builds the message of one record. Immutable.
class IDtlsMessageReader {
public:
    virtual ~IDtlsMessageReader() = default;

    // view starts at a record header and may run past the record to the end of the datagram.
    virtual bool TryBuildMessageStructure(const memory::Buffer2View<const uint8_t*>& view,
                                          std::shared_ptr<IDtlsMessage>* message) const = 0;
    virtual bool IsEncrypted() const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
