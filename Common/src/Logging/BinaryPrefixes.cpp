/*
 * Prints a binary prefix as the letters that stand before a unit, so Kibi and "B" read "KiB",
 * while None prints nothing.
 */
#include "Common/Logging/BinaryPrefixes.h"

namespace tavrin {
namespace logging {

std::ostream& operator<<(std::ostream& stream, const BinaryPrefixes& prefix) {
    switch (prefix) {
        case BinaryPrefixes::None:
            return stream;
        case BinaryPrefixes::Kibi:
            return stream << "Ki";
        case BinaryPrefixes::Mebi:
            return stream << "Mi";
        case BinaryPrefixes::Gibi:
            return stream << "Gi";
        case BinaryPrefixes::Tebi:
            return stream << "Ti";
    }
    // Reached for a value outside the enumeration, such as one made by a cast.
    return stream << "[Unknown tavrin::logging::BinaryPrefixes=" << static_cast<uint32_t>(static_cast<int64_t>(prefix))
                  << "]";
}

}  // namespace logging
}  // namespace tavrin
