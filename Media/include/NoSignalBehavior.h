#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace media {

// What a capture-card source does when its SDI signal is lost.
enum class NoSignalBehavior : uint32_t {
    Terminate = 0,
    RepeatLast = 1,
    Ignore = 2,
    UseImage = 3,
};

// "terminate", "repeat-last", "ignore" or "use-image"; "[Unknown tavrin::media::NoSignalBehavior=<n>]"
// for any other value.
std::ostream& operator<<(std::ostream& stream, const NoSignalBehavior& behavior);

// The exact (case-sensitive) text of a behaviour; false, and *behavior untouched, for any other text.
bool TryReadNoSignalBehavior(const std::string& text, NoSignalBehavior* behavior);

}  // namespace media

std::string ToStdString(const media::NoSignalBehavior& behavior);

}  // namespace tavrin
