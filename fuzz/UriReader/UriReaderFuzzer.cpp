// URIs come from the backend (discovery, redirects, playlists): reading must refuse a text with a
// reason, or give a URI whose parts can all be read without a throw and which reads again as itself.
#include "Common/System/Uri.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tavrin::system::Uri uri;
    std::string error;
    if (!tavrin::system::Uri::TryReadUri(text, &uri, &error)) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    try {
        uri.GetScheme();
        uri.GetAuthority();
        uri.GetPathSegments();
        uri.GetFileName();
        uri.GetQueryParameters();
        uri.GetPathUriWithoutQueryParameters();
    } catch (...) {
        std::fprintf(stderr, "accessor threw on [%s]\n", uri.GetText().c_str());
        std::abort();
    }
    tavrin::system::Uri again;
    if (!tavrin::system::Uri::TryReadUri(uri.GetText(), &again, &error) || again != uri) {
        std::fprintf(stderr, "[%s] read again as [%s]: %s\n", uri.GetText().c_str(), again.GetText().c_str(),
                     error.c_str());
        std::abort();
    }
    return 0;
}
