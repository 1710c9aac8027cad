#pragma once

#include <string>
#include <vector>

#include <boost/optional.hpp>

#include "Common/System/Uri.h"
#include "Media/DVR/HLS/HlsPrimaryManifestEntry.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// A primary (multivariant) playlist as read: its renditions in playlist order.
struct HlsPrimaryManifest {
    // Never empty.
    std::vector<HlsPrimaryManifestEntry> entries;
    // The URI the playlist was read from.
    system::Uri uri;

    // Reads every "#EXT-X-STREAM-INF" line and the path line after it; LF and CRLF both end a line.
    // A malformed playlist is reported through the log-only check and gives none. A number that
    // cannot be converted throws boost::bad_lexical_cast, a path the URI parser rejects
    // Poco::SyntaxException.
    static boost::optional<HlsPrimaryManifest> TryParse(const std::string& text, const system::Uri& baseUri);
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
