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
bool HlsUrlResolverIsPlainRelativePath(const std::string& path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    for (const char c : path) {
        if (!HlsUrlResolverIsPlainPathCharacter(c)) {
            return false;
        }
    }
    const std::string wrapped = "/" + path + "/";
    return wrapped.find("//") == std::string::npos && wrapped.find("/./") == std::string::npos &&
           wrapped.find("/../") == std::string::npos;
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

system::Uri HlsUrlResolver::PreparedBase::Resolve(const std::string& artifact) const {
    if (!directory_.empty() && HlsUrlResolverIsPlainRelativePath(artifact)) {
        return system::Uri(directory_ + artifact);
    }
    return GetAbsoluteArtifactUrl(baseUri_, artifact);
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
