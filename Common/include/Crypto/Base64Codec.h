#pragma once

#include "Common/Crypto/IBase64Codec.h"
#include "Common/Memory/BufferFactory.h"

#include <memory>

namespace tavrin {
namespace crypto {

// Base64 through the TLS library's base64 filter. Encoding feeds the fragments where they lie; decoding
// writes straight into one buffer of the length the text announces, and fails when the text decodes to
// any other number of bytes. Stateless: usable from several threads at once.
class Base64Codec final : public IBase64Codec {
public:
    explicit Base64Codec(const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    int32_t Base64Encode(const memory::Buffer2View<const uint8_t*>& input, std::string* output) const override;
    int32_t Base64Decode(const std::string& text, memory::Buffer2* output) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace crypto
}  // namespace tavrin
