#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// How a device constraint binds its value.
enum class ConstraintType : int32_t {
    Min = 0,
    Max = 1,
    Exact = 2,
    Ideal = 3,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const ConstraintType& type) {
    switch (type) {
        case ConstraintType::Min:
            return stream << "Min";
        case ConstraintType::Max:
            return stream << "Max";
        case ConstraintType::Exact:
            return stream << "Exact";
        case ConstraintType::Ideal:
            return stream << "Ideal";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
