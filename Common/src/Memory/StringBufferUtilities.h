#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>
#include <string>

namespace tavrin {
namespace memory {

// Bytes as text, one character per byte, without conversion or escaping.
class StringBufferUtilities {
public:
    static std::string ToAsciiString(const std::shared_ptr<const IBuffer>& buffer);
    static std::string ToAsciiString(const std::shared_ptr<const IBuffer>& buffer, size_t length);
    static std::string ToAsciiString(const Buffer2View<const uint8_t*>& view);
    static std::string ToAsciiString(const Buffer2View<const uint8_t*>& view, size_t length);
};

}  // namespace memory
}  // namespace tavrin
