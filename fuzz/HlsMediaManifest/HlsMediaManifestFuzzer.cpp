// Media playlists come from a server: reading must keep one index per entry, and expanding to index 0
// must stay bounded and keep that rule, whatever the chunk names say.
#include "Media/DVR/HLS/HlsManifest.h"

#include <Poco/Exception.h>
#include <boost/lexical_cast.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void HlsMediaManifestFuzzerCheck(const tavrin::media::dvr::hls::HlsManifest& manifest) {
    const auto& range = manifest.chunkIndexRange;
    if (manifest.entries.empty() || range.second < range.first ||
        range.second - range.first + 1 != manifest.entries.size()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tavrin::system::Uri base("https://cdn.example.com/r/x-hd/index.m3u8?sessionId=s");
    tavrin::media::dvr::hls::HlsPrimaryManifestEntry entry;
    entry.uri = base;
    try {
        auto manifest = tavrin::media::dvr::hls::HlsManifest::TryParse(text, entry, base);
        if (!manifest) {
            return 0;
        }
        HlsMediaManifestFuzzerCheck(*manifest);
        const auto expanded = manifest->TryExpandToFirstIndex(0);
        if (expanded) {
            HlsMediaManifestFuzzerCheck(*expanded);
            if (expanded->chunkIndexRange.first != 0 ||
                expanded->entries.size() > tavrin::media::dvr::hls::HlsManifest::kMaximumExpandedChunks + size) {
                std::abort();
            }
        }
    } catch (const boost::bad_lexical_cast&) {
    } catch (const Poco::SyntaxException&) {
    }
    return 0;
}
