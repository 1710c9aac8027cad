#pragma once

#include <string>
#include <string_view>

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

    // The same resolution against one base for many artifacts (a playlist's entries): a plain relative
    // path is joined to the base's directory as text, which is what the URI parser would make of it;
    // anything else goes through GetAbsoluteArtifactUrl.
    class PreparedBase {
    public:
        explicit PreparedBase(const system::Uri& baseUri);
        system::Uri Resolve(std::string_view artifact) const;
        // Whether Resolve joins the artifact to GetDirectory() as text.
        bool IsJoinedAsText(std::string_view artifact) const;
        const std::string& GetDirectory() const { return directory_; }

    private:
        system::Uri baseUri_;
        // The base up to the last "/" of its path; empty when the base is not plain enough to join to.
        std::string directory_;
    };
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
