#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>
#include <string>

namespace tavrin {
namespace media {

// Where a local media source reads from; the printed name leads every composite device id.
enum class MediaSourceType : int32_t {
    Sdl = 1,
    MediaFoundation = 2,
    AvFoundation = 3,
    CoreAudio = 4,
    AndroidCamera = 5,
    AndroidJavaAudio = 6,
    AndroidOpenSl = 7,
    AndroidScreen = 8,
    Null = 1000,
    Synthetic = 1001,
    MpegTsSocket = 1002,
    Uri = 1003,
    DeckLink = 1004,
};

// The value's name; "[Unknown tavrin::media::MediaSourceType=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const MediaSourceType& value);

// The type whose printed name is exactly name; empty for any other text.
boost::optional<MediaSourceType> TryParseMediaSourceType(const std::string& name);

}  // namespace media
}  // namespace tavrin
