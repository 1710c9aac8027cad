#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The bytes of the raw value of an attribute the codec has no class for, in one of two forms, neither a copy: a
// slice of a received IBuffer, or a Buffer2 sharing the fragments it was made from. Exactly one form
// carries the bytes; the other is empty.
struct StunUnknownAttributeContent {
    StunUnknownAttributeContent() = default;
    explicit StunUnknownAttributeContent(std::shared_ptr<const memory::IBuffer> buffer) : buffer(std::move(buffer)) {}
    explicit StunUnknownAttributeContent(memory::Buffer2&& buffer2) : buffer2(std::move(buffer2)) {}

    // The size of the form that carries the bytes.
    size_t GetSize() const { return buffer != nullptr ? buffer->GetSize() : buffer2.GetTotalSize(); }

    std::shared_ptr<const memory::IBuffer> buffer;
    memory::Buffer2 buffer2;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
