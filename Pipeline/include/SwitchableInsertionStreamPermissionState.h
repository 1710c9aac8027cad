#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// Whether an insertion stream may take over from the main stream.
enum class SwitchableInsertionStreamPermissionState : int32_t {
    kDisabled = 0,
    // Disabling happens at the stream's next payload.
    kDisabledRequested = 1,
    kEnabled = 2,
};

inline std::ostream& operator<<(std::ostream& stream, SwitchableInsertionStreamPermissionState value) {
    switch (value) {
        case SwitchableInsertionStreamPermissionState::kDisabled:
            return stream << "kDisabled";
        case SwitchableInsertionStreamPermissionState::kDisabledRequested:
            return stream << "kDisabledRequested";
        case SwitchableInsertionStreamPermissionState::kEnabled:
            return stream << "kEnabled";
    }
    return stream << "[Unknown tavrin::pipeline::SwitchableInsertionStreamPermissionState="
                  << static_cast<int64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
