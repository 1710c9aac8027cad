/*
 * Converts the behavior to text and back through one shared table, so each text written from a
 * table entry reads back as the same value.
 */
#include "Media/NoSignalBehavior.h"

#include <sstream>
#include <utility>

namespace tavrin {
namespace media {
namespace {

// A new enumerator needs a row here; without one it prints as unknown and cannot be read.
const std::pair<NoSignalBehavior, const char*> kTexts[] = {
    {NoSignalBehavior::Terminate, "terminate"},
    {NoSignalBehavior::RepeatLast, "repeat-last"},
    {NoSignalBehavior::Ignore, "ignore"},
    {NoSignalBehavior::UseImage, "use-image"},
};

}  // namespace

std::ostream& operator<<(std::ostream& stream, const NoSignalBehavior& behavior) {
    for (const auto& entry : kTexts) {
        if (entry.first == behavior) {
            return stream << entry.second;
        }
    }
    return stream << "[Unknown tavrin::media::NoSignalBehavior=" << static_cast<uint32_t>(behavior) << "]";
}

// Matching is exact, so "Repeat-Last" fails; on failure the output value is left untouched.
bool TryReadNoSignalBehavior(const std::string& text, NoSignalBehavior* behavior) {
    for (const auto& entry : kTexts) {
        if (text == entry.second) {
            *behavior = entry.first;
            return true;
        }
    }
    return false;
}

}  // namespace media

std::string ToStdString(const media::NoSignalBehavior& behavior) {
    std::ostringstream text;
    text << behavior;
    return text.str();
}

}  // namespace tavrin
