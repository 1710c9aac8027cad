#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/System/IPrintable.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Reads the body of one handshake message, once, and prints what it read.
class IDtlsHandshakeTypeReader : public system::IPrintable {
public:
    ~IDtlsHandshakeTypeReader() override = default;

    // body starts after the 12-byte handshake header and runs to the end of the datagram.
    virtual bool TryParse(const memory::Buffer2View<const uint8_t*>& body) = 0;
    // The body bytes the reader consumed.
    virtual uint64_t GetLength() const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
