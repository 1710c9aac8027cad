#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include "Common/System/Uri.h"
#include "Media/DVR/HLS/HlsPrimaryManifestEntry.h"
#include "Media/DVR/HLS/HlsSharedUri.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// One chunk of a media playlist. The URIs of the chunks that one read or one expansion makes share
// one buffer.
struct HlsManifestEntry {
    HlsSharedUri uri;
    std::chrono::microseconds duration;
};

// A media playlist as read: entry k has index chunkIndexRange.first + k, and the range holds exactly
// one index per entry.
class HlsManifest {
public:
    // Expansion synthesises at most this many chunks: the first index comes from a server's chunk
    // name, and memory must not follow it.
    static constexpr uint64_t kMaximumExpandedChunks = 1000000;

    HlsManifest(std::vector<HlsManifestEntry>&& entries, boost::posix_time::ptime&& startUniversalTime,
                std::pair<uint64_t, uint64_t>&& chunkIndexRange, const HlsPrimaryManifestEntry& primaryManifestEntry,
                const system::Uri& uri);

    // Reads the chunks ("#EXTINF:" lines and the next URI line, tags and blank lines between them
    // skipped), their indices from the chunk names, and the first PROGRAM-DATE-TIME. LF and CRLF
    // both end a line. A malformed playlist is reported through the log-only check and gives none; a
    // number that cannot be converted throws boost::bad_lexical_cast, a path the URI parser rejects
    // Poco::SyntaxException.
    static boost::optional<HlsManifest> TryParse(const std::string& text,
                                                 const HlsPrimaryManifestEntry& primaryManifestEntry,
                                                 const system::Uri& baseUri);

    // The manifest moved back to start at firstIndex, the missing chunks named after the first
    // listed one with its duration. On success the entries have moved into the result; none (this
    // manifest unchanged) when firstIndex is above the first index, the first chunk's name does not
    // carry its index, or more than kMaximumExpandedChunks would be synthesised.
    boost::optional<HlsManifest> TryExpandToFirstIndex(uint64_t firstIndex);

    std::vector<HlsManifestEntry> entries;
    boost::posix_time::ptime startUniversalTime;
    std::pair<uint64_t, uint64_t> chunkIndexRange;
    HlsPrimaryManifestEntry primaryManifestEntry;
    system::Uri uri;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
