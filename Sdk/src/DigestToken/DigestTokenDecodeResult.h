#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace digesttoken {

enum class DigestTokenDecodeResult : int32_t {
    kDecoded = 0,
    kBadToken = 1,
    kNotADigestToken = 3,
};

std::ostream& operator<<(std::ostream& stream, const DigestTokenDecodeResult& result);

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
