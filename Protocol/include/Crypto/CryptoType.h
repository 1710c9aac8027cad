#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace crypto {

// Which master key of an association: the one protecting what this side sends, or the peer's.
enum class CryptoType : uint8_t {
    Local = 0,
    Remote = 1,
};

// "local", "remote"; any other value as "[Unknown tavrin::crypto::CryptoType=<n>]".
std::ostream& operator<<(std::ostream& stream, CryptoType type);

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
