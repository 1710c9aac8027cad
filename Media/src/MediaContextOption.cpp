/*
 * Converts media context options to text and back through one shared table, so a printed name can
 * be parsed again.
 */
#include "Media/MediaContextOption.h"

#include <boost/algorithm/string/predicate.hpp>

#include <array>
#include <utility>

namespace tavrin {
namespace media {
namespace {

// A new option needs a row here and a larger array size; without the row it prints as unknown with
// its number and cannot be parsed.
constexpr std::array<std::pair<MediaContextOption, const char*>, 2> kNames{{
    {MediaContextOption::RequireDeviceRendering, "RequireDeviceRendering"},
    {MediaContextOption::InitializeMediaSubsystem, "InitializeMediaSubsystem"},
}};

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MediaContextOption& value) {
    for (const auto& [option, name] : kNames) {
        if (option == value) {
            return stream << name;
        }
    }
    return stream << "[Unknown tavrin::media::MediaContextOption=" << static_cast<int64_t>(value) << "]";
}

// Ignores case but needs the whole name, so "requiredevicerendering" matches and a name with a
// space in front gives none.
boost::optional<MediaContextOption> TryParseMediaContextOption(const std::string& name) {
    for (const auto& [option, optionName] : kNames) {
        if (boost::algorithm::iequals(name, optionName)) {
            return option;
        }
    }
    return boost::none;
}

}  // namespace media
}  // namespace tavrin
