#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace logging {

// Binary prefixes, valued by their power of two.
enum class BinaryPrefixes : int64_t {
    None = 0,
    Kibi = 10,
    Mebi = 20,
    Gibi = 30,
    Tebi = 40,
};

// "", "Ki", "Mi", "Gi", "Ti"; other values as "[Unknown tavrin::logging::BinaryPrefixes=N]".
std::ostream& operator<<(std::ostream& stream, const BinaryPrefixes& prefix);

}  // namespace logging
}  // namespace tavrin
