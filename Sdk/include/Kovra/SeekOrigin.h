#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// Where a seek by an offset counts from.
enum class SeekOrigin : int32_t {
    Beginning = 0,
    Current = 1,
    End = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const SeekOrigin& origin) {
    switch (origin) {
        case SeekOrigin::Beginning:
            return stream << "Beginning";
        case SeekOrigin::Current:
            return stream << "Current";
        case SeekOrigin::End:
            return stream << "End";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
