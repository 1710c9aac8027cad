#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace media {

// A process-wide setting of the media layer.
enum class MediaContextOption : int32_t {
    RequireDeviceRendering = 1,
    InitializeMediaSubsystem = 2,
};

// The value's name; "[Unknown tavrin::media::MediaContextOption=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const MediaContextOption& value);

// The option whose name is name, compared without regard to case; empty for any other text.
boost::optional<MediaContextOption> TryParseMediaContextOption(const std::string& name);

}  // namespace media
}  // namespace tavrin
