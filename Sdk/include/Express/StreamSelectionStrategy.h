#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace express {

// How viewers of a channel pick among its streams.
enum class StreamSelectionStrategy : int32_t {
    HighAvailability = 0,
    MostRecent = 1,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const StreamSelectionStrategy& value) {
    switch (value) {
        case StreamSelectionStrategy::HighAvailability:
            return stream << "HighAvailability";
        case StreamSelectionStrategy::MostRecent:
            return stream << "MostRecent";
    }
    return stream;
}

}  // namespace express
}  // namespace tavrin
