#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// Activation state of the platform audio session.
enum class AudioSessionState : uint32_t {
    Inactive = 0,
    Active = 1,
    Deactivating = 2,
    Activating = 3,
};

std::ostream& operator<<(std::ostream& stream, const AudioSessionState& state);

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
