#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"

#include <cstdint>
#include <string>

namespace tavrin {
namespace crypto {

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) between buffers and text. Both
// operations return 0 and throw on failure.
class IBase64Codec {
public:
    virtual ~IBase64Codec() = default;

    virtual int32_t Base64Encode(const memory::Buffer2View<const uint8_t*>& input, std::string* output) const = 0;
    virtual int32_t Base64Decode(const std::string& text, memory::Buffer2* output) const = 0;
};

}  // namespace crypto
}  // namespace tavrin
