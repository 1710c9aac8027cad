#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>

namespace tavrin {
namespace memory {

// Where a seek counts from; the value is passed to fseeko as its whence.
enum class SeekOriginType : uint16_t {
    kBeginning = SEEK_SET,
    kCurrent = SEEK_CUR,
    kEnd = SEEK_END,
};

std::ostream& operator<<(std::ostream& stream, const SeekOriginType& origin);

}  // namespace memory
}  // namespace tavrin
