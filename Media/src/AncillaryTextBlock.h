#pragma once

#include "Common/Memory/Base64FormatBuffer.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tavrin {
namespace media {

// Writes the text block of an ancillary message: the id line, the Base64 length, the Base64 text
// and an empty line.
class AncillaryTextBlock final {
public:
    // Encodes length bytes of the buffer from offset.
    static std::string Format(const std::string& idLine, const std::shared_ptr<const memory::IBuffer>& bytes,
                              size_t offset, size_t length, memory::Base64FormatBuffer* formatBuffer);
};

}  // namespace media
}  // namespace tavrin
