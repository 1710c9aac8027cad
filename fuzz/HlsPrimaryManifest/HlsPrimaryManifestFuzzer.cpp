// Primary playlists come from a server: reading must give a manifest with entries, give none, or
// throw only the conversion and URI errors it documents.
#include "Media/DVR/HLS/HlsPrimaryManifest.h"

#include <Poco/Exception.h>
#include <boost/lexical_cast.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const tavrin::system::Uri base("https://cdn.example.com/a/b/primary.m3u8?token=1");
    try {
        const auto manifest = tavrin::media::dvr::hls::HlsPrimaryManifest::TryParse(text, base);
        if (manifest && manifest->entries.empty()) {
            std::abort();
        }
    } catch (const boost::bad_lexical_cast&) {
    } catch (const Poco::SyntaxException&) {
    }
    return 0;
}
