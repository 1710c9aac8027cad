#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/System/IPrintable.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Reads one hello extension, from the length that follows its type.
class IDtlsHelloExtensionReader : public system::IPrintable {
public:
    ~IDtlsHelloExtensionReader() override = default;

    // The bytes consumed (at least 1), -1 when the input cannot be read, 0 when a consumed count turned
    // out larger than the view.
    virtual int Parse(const memory::Buffer2View<const uint8_t*>& view) = 0;
    virtual uint32_t GetLength() const = 0;
};

// Reads the extension block of a hello message (RFC 5246, section 7.4.1.4).
class IDtlsHelloExtensionsReader : public system::IPrintable {
public:
    ~IDtlsHelloExtensionsReader() override = default;

    // As IDtlsHelloExtensionReader::Parse, for the whole block.
    virtual int Parse(const memory::Buffer2View<const uint8_t*>& view) = 0;
    virtual uint32_t GetLength() const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
