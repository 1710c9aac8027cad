#include "Media/DVR/HLS/HlsUrlResolver.h"

#include <Poco/URI.h>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

system::Uri HlsUrlResolver::GetAbsoluteArtifactUrl(const system::Uri& baseUri, const std::string& artifact) {
    const Poco::URI reference(artifact);
    if (!reference.getScheme().empty()) {
        return system::Uri(artifact);
    }
    Poco::URI resolved(baseUri.GetText());
    resolved.resolve(reference);
    return system::Uri(resolved.toString());
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
