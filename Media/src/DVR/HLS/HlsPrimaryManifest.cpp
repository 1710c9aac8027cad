/*
 * Turns the text of a primary playlist into a list of variants. A variant takes two lines: a tag
 * line, matched by one regular expression for codecs, bandwidth and frame rate, and the line right
 * after it, which gives the URI and the resolution. A tag line that does not match or has no line
 * after it rejects the whole playlist, and so does a playlist without variants. Lines outside
 * these pairs are skipped.
 */
#include "Media/DVR/HLS/HlsPrimaryManifest.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/regex.hpp>

#include "Common/System/Checks.h"
#include "DVR/HLS/HlsLineReader.h"
#include "Media/DVR/HLS/HlsUrlResolver.h"
#include "Media/DVR/HLS/ResolutionStringResolver.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

constexpr std::string_view kHlsPrimaryManifestEntryPrefix = "#EXT-X-STREAM-INF";

// CODECS, AVERAGE-BANDWIDTH and FRAME-RATE in this order; other attributes are not read.
const boost::regex kVariantEntryRegex(
    R"(.+?CODECS=(?<codecs>".+?").+?AVERAGE-BANDWIDTH=(?<averageBandwidth>\d+).+?FRAME-RATE=(?<frameRate>[.\d+]+).*?)");
// The identifier after the first hyphen of the path, before ".m3u8".
const boost::regex kVariantPathRegex(R"((.*?-)?(?<resolution>.+?)\.m3u8(\?.*)?)");

bool HlsPrimaryManifestStartsWith(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() && boost::algorithm::iequals(line.substr(0, prefix.size()), prefix);
}

}  // namespace

boost::optional<HlsPrimaryManifest> HlsPrimaryManifest::TryParse(const std::string& text, const system::Uri& baseUri) {
    HlsPrimaryManifest manifest;
    manifest.uri = baseUri;
    HlsLineReader reader(text);
    std::string_view line;
    while (reader.TryReadLine(&line)) {
        if (!HlsPrimaryManifestStartsWith(line, kHlsPrimaryManifestEntryPrefix)) {
            continue;
        }
        boost::match_results<std::string_view::const_iterator> entryMatch;
        if (!boost::regex_match(line.begin(), line.end(), entryMatch, kVariantEntryRegex)) {
            TAVRIN_DEBUG_ASSERT(false, "Found unparseable manifest entry [" << line << "]");
            return boost::none;
        }
        HlsPrimaryManifestEntry entry;
        const std::string codecs = entryMatch["codecs"].str();
        // The capture keeps its quotes, and a comma inside it is the whole test for video:
        // "mp4a.40.2" gives audio, "avc1.4d401f,mp4a.40.2" gives audio and video.
        const bool hasSecondCodec = codecs.find(',') != std::string::npos;
        entry.mediaTypes.push_back(pipeline::MediaType::kAudio);
        if (hasSecondCodec) {
            entry.mediaTypes.push_back(pipeline::MediaType::kVideo);
        }
        const double frameRate = boost::lexical_cast<double>(entryMatch["frameRate"].str());
        // A rate of "0.000" leaves the entry's field at its initial value.
        if (frameRate > 0) {
            entry.frameRate = frameRate;
        }
        const std::string averageBandwidth = entryMatch["averageBandwidth"].str();

        // The next read overwrites the view in line, so the tag is kept here for the message. It
        // stays valid because both views point into text.
        const std::string_view entryLine = line;
        if (!reader.TryReadLine(&line)) {
            TAVRIN_DEBUG_ASSERT(false, "Expected to find a path after manifest entry line [" << entryLine << "]");
            return boost::none;
        }
        // The match below holds iterators into this string, so it has to be a named copy that
        // lives as long as the match.
        const std::string path(line);
        boost::smatch pathMatch;
        // For "live-720.m3u8?a=1" the identifier is "720". A path that does not fit the pattern
        // skips this step, and the entry is still added, with its initial resolution.
        if (boost::regex_match(path, pathMatch, kVariantPathRegex)) {
            const std::string identifier = pathMatch["resolution"].str();
            if (!ResolutionStringResolver::TryGetResolutionFromString(identifier, &entry.resolution)) {
                TAVRIN_DEBUG_ASSERT(false, "Found unknown resolution identifier ["
                                               << identifier
                                               << "], which is neither a known resolution identifier nor a "
                                                  "valid number");
            }
        }
        entry.uri = HlsUrlResolver::GetAbsoluteArtifactUrl(baseUri, path);
        entry.averageBandwidth = boost::lexical_cast<uint64_t>(averageBandwidth);
        manifest.entries.push_back(std::move(entry));
    }
    if (manifest.entries.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "Primary manifest [" << text << "] has no variant entries");
        return boost::none;
    }
    return manifest;
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
