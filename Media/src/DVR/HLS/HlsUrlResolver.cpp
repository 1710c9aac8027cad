#include "Media/DVR/HLS/HlsUrlResolver.h"

#include <algorithm>
#include <array>

#include <Poco/Exception.h>
#include <Poco/URI.h>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

// Characters the URI writer leaves as they are in a path.
const std::array<bool, 256> kHlsUrlResolverPlainCharacters = [] {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c) {
        plain[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                   c == '.' || c == '~';
    }
    return plain;
}();

// Plain characters in segments that are neither empty nor "." or "..", no leading or trailing "/".
bool HlsUrlResolverIsPlainRelativePath(std::string_view path) {
    // A chunk name is one segment: checked without a branch per character first.
    bool plain = !path.empty();
    bool dotsOnly = true;
    for (const char c : path) {
        plain &= kHlsUrlResolverPlainCharacters[static_cast<unsigned char>(c)];
        dotsOnly &= c == '.';
    }
    if (plain) {
        return !(dotsOnly && path.size() <= 2);
    }
    size_t segmentLength = 0;
    size_t dots = 0;
    for (const char c : path) {
        if (c == '/') {
            if (segmentLength == 0 || (dots == segmentLength && segmentLength <= 2)) {
                return false;
            }
            segmentLength = 0;
            dots = 0;
            continue;
        }
        if (!kHlsUrlResolverPlainCharacters[static_cast<unsigned char>(c)]) {
            return false;
        }
        ++segmentLength;
        dots += c == '.' ? 1 : 0;
    }
    return segmentLength != 0 && !(dots == segmentLength && segmentLength <= 2);
}

}  // namespace

HlsUrlResolver::PreparedBase::PreparedBase(const system::Uri& baseUri) : baseUri_(baseUri) {
    const std::string& text = baseUri.GetText();
    size_t authority = 0;
    try {
        // Joinable only when the parser writes the base back unchanged, with an authority right after
        // its scheme and a path: a "://" further on lies in a path without authority.
        const Poco::URI parsed(text);
        if (parsed.toString() != text || text.find('#') != std::string::npos) {
            return;
        }
        authority = parsed.getScheme().size();
        if (authority == 0 || text.compare(authority, 3, "://") != 0) {
            return;
        }
    } catch (const Poco::Exception&) {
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

bool HlsUrlResolver::PreparedBase::IsJoinedAsText(std::string_view artifact) const {
    return !directory_.empty() && HlsUrlResolverIsPlainRelativePath(artifact);
}

system::Uri HlsUrlResolver::PreparedBase::Resolve(std::string_view artifact) const {
    if (IsJoinedAsText(artifact)) {
        // Sized once, with no fill: a playlist joins one per chunk.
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
