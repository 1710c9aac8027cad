// Paths in playlists come from a server: resolving against a fixed base gives a URI or throws the URI
// parser's syntax error, nothing else, and a prepared base resolves exactly as the parser does.
#include "Media/DVR/HLS/HlsUrlResolver.h"

#include <Poco/Exception.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t split = text.find('\n');
    const tavrin::system::Uri base(split == std::string::npos ? "https://cdn.example.com/a/b/primary.m3u8?q=1"
                                                              : text.substr(0, split));
    const std::string artifact = split == std::string::npos ? text : text.substr(split + 1);
    std::string resolved;
    bool threw = false;
    try {
        resolved = tavrin::media::dvr::hls::HlsUrlResolver::GetAbsoluteArtifactUrl(base, artifact).GetText();
    } catch (const Poco::SyntaxException&) {
        threw = true;
    }
    // The prepared base joins plain paths as text: it must agree with the parser.
    try {
        const tavrin::media::dvr::hls::HlsUrlResolver::PreparedBase prepared(base);
        const std::string preparedResolved = prepared.Resolve(artifact).GetText();
        if (threw || preparedResolved != resolved) {
            std::fprintf(stderr, "[%s] resolved as [%s], prepared [%s]\n", artifact.c_str(), resolved.c_str(),
                         preparedResolved.c_str());
            std::abort();
        }
    } catch (const Poco::SyntaxException&) {
        if (!threw) {
            std::abort();
        }
    }
    return 0;
}
