#include "Media/MediaSourceType.h"

#include <array>
#include <utility>

namespace tavrin {
namespace media {
namespace {

constexpr std::array<std::pair<MediaSourceType, const char*>, 13> kNames{{
    {MediaSourceType::Sdl, "Sdl"},
    {MediaSourceType::MediaFoundation, "MediaFoundation"},
    {MediaSourceType::AvFoundation, "AvFoundation"},
    {MediaSourceType::CoreAudio, "CoreAudio"},
    {MediaSourceType::AndroidCamera, "AndroidCamera"},
    {MediaSourceType::AndroidJavaAudio, "AndroidJavaAudio"},
    {MediaSourceType::AndroidOpenSl, "AndroidOpenSl"},
    {MediaSourceType::AndroidScreen, "AndroidScreen"},
    {MediaSourceType::Null, "Null"},
    {MediaSourceType::Synthetic, "Synthetic"},
    {MediaSourceType::MpegTsSocket, "MpegTsSocket"},
    {MediaSourceType::Uri, "Uri"},
    {MediaSourceType::DeckLink, "DeckLink"},
}};

}  // namespace

std::ostream& operator<<(std::ostream& stream, const MediaSourceType& value) {
    for (const auto& [type, name] : kNames) {
        if (type == value) {
            return stream << name;
        }
    }
    return stream << "[Unknown tavrin::media::MediaSourceType=" << static_cast<int64_t>(value) << "]";
}

boost::optional<MediaSourceType> TryParseMediaSourceType(const std::string& name) {
    for (const auto& [type, typeName] : kNames) {
        if (name == typeName) {
            return type;
        }
    }
    return boost::none;
}

}  // namespace media
}  // namespace tavrin
