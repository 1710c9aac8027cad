#include "PlaylistOffer.h"

#include <algorithm>

namespace tavrin {
namespace testbackend {

bool PlaylistOffer::IsLineValue(const std::string& uri) {
    return !uri.empty() && std::all_of(uri.begin(), uri.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string PlaylistOffer::Add(const std::string& sdp, const std::string& uri) {
    const std::string line = "a=x-playlist:" + uri + "\r\n";
    std::string result;
    result.reserve(sdp.size() + 4 * line.size());
    bool inMedia = false;
    bool added = false;
    size_t at = 0;
    while (at < sdp.size()) {
        const auto end = sdp.find('\n', at);
        const size_t next = end == std::string::npos ? sdp.size() : end + 1;
        const auto kind = sdp.compare(at, 2, "m=") == 0 ? 'm' : sdp.compare(at, 2, "a=") == 0 ? 'a' : ' ';
        if (kind == 'm') {
            if (inMedia && !added) {
                result += line;
            }
            inMedia = true;
            added = false;
        } else if (kind == 'a' && inMedia && !added) {
            result += line;
            added = true;
        }
        result.append(sdp, at, next - at);
        at = next;
    }
    if (inMedia && !added) {
        if (!result.empty() && result.back() != '\n') {
            result += "\r\n";
        }
        result += line;
    }
    return result;
}

}  // namespace testbackend
}  // namespace tavrin
