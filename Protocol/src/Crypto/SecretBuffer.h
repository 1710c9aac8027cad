#pragma once

#include "Common/Memory/Buffer2.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace crypto {

// Blocks for key material: sized exactly (capacity equals size, so nothing asks for more than the
// key), zeroed, and overwritten with OPENSSL_cleanse when their last owner lets go, slices included.
class SecretBuffer {
public:
    static memory::Buffer2 Create(size_t size);
};

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
