#include "Media/DVR/HLS/HlsManifest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include <Poco/URI.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/regex.hpp>

#include "Common/System/Checks.h"
#include "Common/Time/TimeUtilities.h"
#include "DVR/HLS/HlsLineReader.h"
#include "Media/DVR/HLS/HlsUrlResolver.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

constexpr std::string_view kHlsManifestStartTimePrefix = "#EXT-X-PROGRAM-DATE-TIME:";
constexpr std::string_view kHlsManifestEntryStartPrefix = "#EXTINF:";

const char* const kArtifactUrlPattern = R"(.*/(?<prefix>.+?)(?<index>[\d]+)\.ts(?<suffix>\?.*)?)";
const boost::regex kArtifactUrlRegex(kArtifactUrlPattern);

bool HlsManifestIsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The index of a chunk path: the run of digits right before the first ".ts" that ends the path or is
// followed by a query (what the expression .*?(?<index>[\d]+)\.ts(\?.*)?$ matches, read without one).
bool HlsManifestTryFindChunkIndex(std::string_view path, std::string_view* index) {
    for (size_t ts = path.find(".ts"); ts != std::string_view::npos; ts = path.find(".ts", ts + 1)) {
        const size_t after = ts + 3;
        if (ts == 0 || !HlsManifestIsDigit(path[ts - 1]) || (after != path.size() && path[after] != '?')) {
            continue;
        }
        size_t start = ts - 1;
        while (start > 0 && HlsManifestIsDigit(path[start - 1])) {
            --start;
        }
        *index = path.substr(start, ts - start);
        return true;
    }
    return false;
}

// Tags are ASCII: compared without a locale, which would cost more than the rest of the line. The
// prefixes are written in capitals, as playlists write them: that case is one comparison.
[[gnu::always_inline]] inline bool HlsManifestStartsWith(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) {
        return false;
    }
    if (std::memcmp(line.data(), prefix.data(), prefix.size()) == 0) {
        return true;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(line[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (a != b && ((a | 0x20) != (b | 0x20) || (a | 0x20) < 'a' || (a | 0x20) > 'z')) {
            return false;
        }
    }
    return true;
}

// Digits with at most one point and at most 15 significant digits: the digits as an integer, exact
// in a double, divided by an exact power of ten, which rounds once, as the correctly rounded
// conversion does. False for anything else.
bool HlsManifestTryReadShortDecimal(std::string_view text, double* value) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    uint64_t digits = 0;
    size_t significant = 0;
    size_t decimals = 0;
    bool point = false;
    bool any = false;
    for (const char c : text) {
        if (c == '.') {
            if (point) {
                return false;
            }
            point = true;
            continue;
        }
        if (!HlsManifestIsDigit(c)) {
            return false;
        }
        any = true;
        if (digits != 0 || c != '0') {
            ++significant;
        }
        if (significant > 15) {
            return false;
        }
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        decimals += point ? 1 : 0;
    }
    if (!any || decimals > 15) {
        return false;
    }
    *value = static_cast<double>(digits) / kPowersOfTen[decimals];
    return true;
}

// Plain decimal durations ("2.000000") are read directly; anything else as the lexical conversion
// reads it, with its error.
double HlsManifestReadSeconds(std::string_view text) {
    double shortDecimal = 0;
    if (HlsManifestTryReadShortDecimal(text, &shortDecimal)) {
        return shortDecimal;
    }
    bool plain = !text.empty();
    for (const char c : text) {
        plain = plain && (HlsManifestIsDigit(c) || c == '.');
    }
    if (plain) {
        double seconds = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size()) {
            return seconds;
        }
    }
    return boost::lexical_cast<double>(text.data(), text.size());
}

// Seconds to microseconds, truncated toward zero; NaN gives 0, a value beyond the range its bound.
std::chrono::microseconds HlsManifestSecondsToDuration(double seconds) {
    const double microseconds = seconds * 1000000.0;
    if (std::isnan(microseconds)) {
        return std::chrono::microseconds(0);
    }
    if (microseconds >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return std::chrono::microseconds(std::numeric_limits<int64_t>::max());
    }
    if (microseconds <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
        return std::chrono::microseconds(std::numeric_limits<int64_t>::min());
    }
    return std::chrono::microseconds(static_cast<int64_t>(microseconds));
}

}  // namespace

HlsManifest::HlsManifest(std::vector<HlsManifestEntry>&& entriesValue,
                         boost::posix_time::ptime&& startUniversalTimeValue,
                         std::pair<uint64_t, uint64_t>&& chunkIndexRangeValue,
                         const HlsPrimaryManifestEntry& primaryManifestEntryValue, const system::Uri& uriValue)
    : entries(std::move(entriesValue)),
      startUniversalTime(std::move(startUniversalTimeValue)),
      chunkIndexRange(std::move(chunkIndexRangeValue)),
      primaryManifestEntry(primaryManifestEntryValue),
      uri(uriValue) {}

boost::optional<HlsManifest> HlsManifest::TryParse(const std::string& text,
                                                   const HlsPrimaryManifestEntry& primaryManifestEntry,
                                                   const system::Uri& baseUri) {
    std::vector<HlsManifestEntry> entries;
    // About one chunk per 60 bytes of playlist, as ffmpeg writes it.
    entries.reserve(text.size() / 60);
    // The indices as read: the first, the last, and the first pair that does not count up by one.
    uint64_t first = 0;
    uint64_t last = 0;
    bool broken = false;
    uint64_t breakBefore = 0;
    uint64_t breakAfter = 0;
    boost::optional<boost::posix_time::ptime> startUniversalTime;
    // Only the first start time counts, wherever it stands: ffmpeg writes it between "#EXTINF:" and the URI.
    const auto isStartTimeLine = [&startUniversalTime](std::string_view candidate) {
        return !startUniversalTime && HlsManifestStartsWith(candidate, kHlsManifestStartTimePrefix);
    };
    const auto tryReadStartTime = [&startUniversalTime](std::string_view candidate) {
        const std::string rest(candidate.substr(kHlsManifestStartTimePrefix.size()));
        const boost::posix_time::ptime parsed = time::TimeUtilities::ParseFromStringToUniversalPosixTime(rest);
        if (parsed.is_not_a_date_time()) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to parse UTC date/time string [" << rest << "]");
            return false;
        }
        startUniversalTime = parsed;
        return true;
    };
    const HlsUrlResolver::PreparedBase resolver(baseUri);
    // The entries' URIs, in one buffer as long as the text to start with.
    HlsSharedUri::Writer uris(text.size());
    // Chunks mostly repeat one duration text: its conversion is kept for the next line that has it.
    std::string_view lastDurationText;
    double lastSeconds = 0;
    HlsLineReader reader(text);
    std::string_view line;
    while (reader.TryReadLine(&line)) {
        if (isStartTimeLine(line)) {
            if (!tryReadStartTime(line)) {
                return boost::none;
            }
            continue;
        }
        if (!HlsManifestStartsWith(line, kHlsManifestEntryStartPrefix)) {
            continue;
        }
        std::string_view durationText = line.substr(kHlsManifestEntryStartPrefix.size());
        while (!durationText.empty() && durationText.back() == ',') {
            durationText.remove_suffix(1);
        }
        if (lastDurationText.data() == nullptr || durationText != lastDurationText) {
            lastSeconds = HlsManifestReadSeconds(durationText);
            lastDurationText = durationText;
        }
        const double seconds = lastSeconds;
        const std::string_view entryLine = line;
        // The chunk's URI is the next line that is neither blank nor a tag or comment.
        std::string_view path;
        bool foundPath = false;
        while (reader.TryReadLine(&path)) {
            if (isStartTimeLine(path)) {
                if (!tryReadStartTime(path)) {
                    return boost::none;
                }
                continue;
            }
            if (!path.empty() && path.front() != '#') {
                foundPath = true;
                break;
            }
        }
        if (!foundPath) {
            TAVRIN_DEBUG_ASSERT(false, "Expected to find a path after manifest entry line [" << entryLine << "]");
            return boost::none;
        }
        std::string_view index;
        if (!HlsManifestTryFindChunkIndex(path, &index)) {
            TAVRIN_DEBUG_ASSERT(false, "Manifest chunk path [" << path << "] is not valid");
            return boost::none;
        }
        // The index is all digits: only a value beyond 64 bits is left to the lexical conversion's error.
        uint64_t chunkIndex = 0;
        const auto converted = std::from_chars(index.data(), index.data() + index.size(), chunkIndex);
        if (converted.ec != std::errc() || converted.ptr != index.data() + index.size()) {
            chunkIndex = boost::lexical_cast<uint64_t>(index.data(), index.size());
        }
        if (entries.empty()) {
            first = chunkIndex;
        } else if (!broken && chunkIndex != last + 1) {
            broken = true;
            breakBefore = last;
            breakAfter = chunkIndex;
        }
        last = chunkIndex;
        const std::chrono::microseconds duration = HlsManifestSecondsToDuration(seconds);
        if (resolver.IsJoinedAsText(path)) {
            entries.push_back(HlsManifestEntry{uris.Append({resolver.GetDirectory(), path}), duration});
        } else {
            entries.push_back(HlsManifestEntry{uris.Append({resolver.Resolve(path).GetText()}), duration});
        }
    }
    if (entries.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "HLS manifest did not contain any chunks: " << text);
        return boost::none;
    }
    if (!startUniversalTime) {
        TAVRIN_DEBUG_ASSERT(false, "HLS manifest did not contain a UTC start date/time entry: " << text);
        return boost::none;
    }
    const uint64_t expected = last - first + 1;
    if (expected != entries.size()) {
        TAVRIN_DEBUG_ASSERT(false, "HLS manifest did not contain a contiguous set of chunks. Expected range to be ["
                                       << expected << "] but found [" << entries.size() << "]. : " << text);
        return boost::none;
    }
    if (broken) {
        TAVRIN_DEBUG_ASSERT(false, "HLS manifest did not contain expected indices. Found index ["
                                       << breakAfter << "] following index [" << breakBefore << "] : " << text);
        return boost::none;
    }
    return HlsManifest(std::move(entries), std::move(*startUniversalTime), std::make_pair(first, last),
                       primaryManifestEntry, baseUri);
}

boost::optional<HlsManifest> HlsManifest::TryExpandToFirstIndex(uint64_t firstIndex) {
    const uint64_t first = chunkIndexRange.first;
    if (firstIndex > first) {
        return boost::none;
    }
    if (firstIndex == first) {
        return std::move(*this);
    }
    const uint64_t missing = first - firstIndex;
    if (missing > kMaximumExpandedChunks) {
        TAVRIN_DEBUG_ASSERT(false, "Expanding manifest [" << uri << "] from index [" << first << "] to [" << firstIndex
                                                          << "] would add more than [" << kMaximumExpandedChunks
                                                          << "] chunks");
        return boost::none;
    }
    const HlsManifestEntry& firstEntry = entries.front();
    const std::string_view firstText = firstEntry.uri.GetText();
    boost::match_results<std::string_view::const_iterator> match;
    if (!boost::regex_match(firstText.begin(), firstText.end(), match, kArtifactUrlRegex)) {
        TAVRIN_DEBUG_ASSERT(false, "Artifact URL path segment [" << firstEntry.uri << "] does match expected format ["
                                                                 << kArtifactUrlPattern << "]");
        return boost::none;
    }
    const std::string prefix = match["prefix"].str();
    const std::string suffix = match["suffix"].str();
    const size_t width = static_cast<size_t>(match["index"].length());
    // Each name replaces the last segment and the query of the first chunk's URI.
    const HlsUrlResolver::PreparedBase base(firstEntry.uri.ToUri());
    const std::chrono::microseconds duration = firstEntry.duration;

    // The missing chunks, then the listed ones, in one vector sized once. A name the URI parser
    // refuses throws before the listed entries move, which leaves this manifest as it was.
    std::vector<HlsManifestEntry> expanded;
    expanded.reserve(static_cast<size_t>(missing) + entries.size());
    // Digits never change whether a name joins the base's directory as text: when the name with one
    // digit does, every name is written whole into the shared buffer, with no resolution.
    const bool joined = base.IsJoinedAsText(prefix + "0.ts" + suffix);
    const std::string& directory = base.GetDirectory();
    // A joined name whose index fits the width is this text with its digits in place of the zeros'
    // end.
    std::string padded;
    if (joined) {
        padded.reserve(directory.size() + prefix.size() + width + 3 + suffix.size());
        padded.append(directory).append(prefix).append(width, '0').append(".ts").append(suffix);
    }
    const std::string_view paddedText(padded);
    const size_t digitsEnd = directory.size() + prefix.size() + width;
    const std::string zeros(width, '0');
    HlsSharedUri::Writer uris(static_cast<size_t>(missing) * (joined ? padded.size() : firstText.size()));
    std::string reference;
    char digits[std::numeric_limits<uint64_t>::digits10 + 1];
    for (uint64_t i = firstIndex; i < first; ++i) {
        const auto written = std::to_chars(std::begin(digits), std::end(digits), i);
        const auto length = static_cast<size_t>(written.ptr - digits);
        const std::string_view number(digits, length);
        const std::string_view padding = std::string_view(zeros).substr(0, length < width ? width - length : 0);
        if (joined && length <= width) {
            expanded.push_back(HlsManifestEntry{
                uris.Append({paddedText.substr(0, digitsEnd - length), number, paddedText.substr(digitsEnd)}),
                duration});
            continue;
        }
        if (joined) {
            expanded.push_back(
                HlsManifestEntry{uris.Append({directory, prefix, padding, number, ".ts", suffix}), duration});
            continue;
        }
        reference.assign(prefix).append(padding).append(number).append(".ts").append(suffix);
        expanded.push_back(HlsManifestEntry{uris.Append({base.Resolve(reference).GetText()}), duration});
    }
    std::move(entries.begin(), entries.end(), std::back_inserter(expanded));
    entries.clear();

    const double offset = std::round(static_cast<double>(missing) * static_cast<double>(duration.count()));
    int64_t offsetMicroseconds = 0;
    if (offset >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        offsetMicroseconds = std::numeric_limits<int64_t>::max();
    } else if (offset <= static_cast<double>(std::numeric_limits<int64_t>::min())) {
        offsetMicroseconds = std::numeric_limits<int64_t>::min();
    } else {
        offsetMicroseconds = static_cast<int64_t>(offset);
    }
    boost::posix_time::ptime start = startUniversalTime - boost::posix_time::microseconds(offsetMicroseconds);
    return HlsManifest(std::move(expanded), std::move(start), std::make_pair(firstIndex, chunkIndexRange.second),
                       primaryManifestEntry, uri);
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
