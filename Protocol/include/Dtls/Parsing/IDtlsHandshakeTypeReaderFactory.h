#pragma once

#include "Protocol/Dtls/Parsing/DtlsHandshakeMessageType.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

class IDtlsHandshakeTypeReaderFactory {
public:
    virtual ~IDtlsHandshakeTypeReaderFactory() = default;

    // A new reader for one message of the type; empty when the type has none.
    virtual std::shared_ptr<IDtlsHandshakeTypeReader> CreateHandshakeTypeReader(
        DtlsHandshakeMessageType type) const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
