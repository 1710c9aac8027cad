#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/System/IPrintable.h"

#include <cstdint>
#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A length-prefixed vector of RFC 5246, section 4.3: a big-endian prefix of 1, 2 or 3 bytes, then that
// many bytes. Read once; reports failure through its result and an error text, never logs or throws.
class IDtlsVariableLengthFieldReader : public system::IPrintable {
public:
    ~IDtlsVariableLengthFieldReader() override = default;

    // Reads the field at the start of the view (which may run on); on true *consumed is the prefix and
    // data size, on false *error says why and *consumed is not written.
    virtual bool TryParse(const memory::Buffer2View<const uint8_t*>& view, int* consumed, std::string* error) = 0;
    // The declared length, without the prefix.
    virtual uint32_t GetLength() const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
