#include "Media/DVR/HLS/HlsUrlResolver.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

bool HlsUrlResolverIsPlainPathCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~' || c == '/';
}

// Characters the URI writer leaves as they are, no empty or dot segment, no leading "/".
bool HlsUrlResolverIsPlainRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') {
        return false;
    }
    size_t segmentStart = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string_view segment = path.substr(segmentStart, i - segmentStart);
            if (segment.empty() || segment == "." || segment == "..") {
                return false;
            }
            segmentStart = i + 1;
        } else if (!HlsUrlResolverIsPlainPathCharacter(path[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

HlsUrlResolver::PreparedBase::PreparedBase(const system::Uri& baseUri) : baseUri_(baseUri) {
    const std::string& text = baseUri.GetText();
    try {
        // Joinable only when the parser writes the base back unchanged, with an authority and a path.
        if (Poco::URI(text).toString() != text || text.find('#') != std::string::npos) {
            return;
        }
    } catch (const Poco::Exception&) {
        return;
    }
    const size_t authority = text.find("://");
    if (authority == std::string::npos) {
        return;
    }
    const std::string withoutQuery = text.substr(0, text.find('?'));
    const size_t pathStart = withoutQuery.find('/', authority + 3);
    if (pathStart == std::string::npos) {
        return;
    }
    const std::string directoryPath = withoutQuery.substr(pathStart + 1, withoutQuery.rfind('/') - pathStart);
    if (!directoryPath.empty() && !HlsUrlResolverIsPlainRelativePath(directoryPath + "x")) {
        return;
    }
    directory_ = withoutQuery.substr(0, withoutQuery.rfind('/') + 1);
}

system::Uri HlsUrlResolver::PreparedBase::Resolve(std::string_view artifact) const {
    if (!directory_.empty() && HlsUrlResolverIsPlainRelativePath(artifact)) {
        std::string joined;
        joined.reserve(directory_.size() + artifact.size());
        joined.append(directory_).append(artifact);
        return system::Uri(std::move(joined));
    }
    return GetAbsoluteArtifactUrl(baseUri_, std::string(artifact));
}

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
