#pragma once

#include <string>

#include "Common/System/Uri.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// Turns a path written in a playlist into the absolute URI of what it names. Stateless.
class HlsUrlResolver {
public:
    // An artifact with a scheme is returned unchanged; any other is resolved against baseUri by the
    // reference resolution of RFC 3986 section 5.2. Throws Poco::SyntaxException for text the URI
    // parser rejects.
    static system::Uri GetAbsoluteArtifactUrl(const system::Uri& baseUri, const std::string& artifact);
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
