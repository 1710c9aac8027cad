/*
 * Checks how HLS playlists are read: resolving artifact addresses, mapping resolution names to
 * heights, parsing primary and media playlists, and extending a media playlist back to earlier
 * chunks. The parsers have three outcomes that callers must tell apart: a manifest, an empty
 * optional with one debug assertion for a malformed playlist, and an exception for a number that
 * matches the syntax but can't be converted. Most cases are tables of input and expected result,
 * and two tests compare the code with an independent reference, a regular expression or the URI
 * parser.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/optional/optional_io.hpp>
#include <boost/regex.hpp>

#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/DVR/HLS/HlsManifest.h"
#include "Media/DVR/HLS/HlsPrimaryManifest.h"
#include "Media/DVR/HLS/HlsUrlResolver.h"
#include "Media/DVR/HLS/ResolutionStringResolver.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

using pipeline::MediaType;
using std::chrono::microseconds;

// Has a query and a fragment so that the tests show which of them survive resolution.
const system::Uri kPlaylistReaderBase("https://cdn.example.com/a/b/primary.m3u8?token=1#frag");

// --- URL resolver -------------------------------------------------------------------------------

struct ResolveCase {
    // Becomes part of the test's name, so it must be unique in the table and use only letters and
    // digits.
    const char* name;
    const char* base;
    const char* artifact;
    const char* expected;
};

// A relative artifact replaces what follows the last slash of the base path, then dot segments are
// removed: "../c/1.ts" against "/a/b/primary.m3u8" gives "/a/b/../c/1.ts" and so "/a/c/1.ts". The
// base query is lost unless the artifact is empty; the base fragment is lost even then.
const ResolveCase kResolveCases[] = {
    {"SiblingPath", "https://h.example.com/a/b/primary.m3u8", "720p.m3u8", "https://h.example.com/a/b/720p.m3u8"},
    {"ParentPath", "https://h.example.com/a/b/primary.m3u8", "../c/1.ts", "https://h.example.com/a/c/1.ts"},
    {"RootPath", "https://h.example.com:8443/a/b/primary.m3u8", "/x.m3u8", "https://h.example.com:8443/x.m3u8"},
    {"AbsoluteKeptWithQuery", "https://h.example.com/a/p.m3u8", "http://o.example.com/s.ts?x=1&y=2",
     "http://o.example.com/s.ts?x=1&y=2"},
    {"EmptyKeepsBaseQueryDropsFragment", "https://h.example.com/a/p.m3u8?q=1#f", "",
     "https://h.example.com/a/p.m3u8?q=1"},
    {"RelativeDropsBaseQuery", "https://h.example.com/a/p.m3u8?q=1", "s.ts", "https://h.example.com/a/s.ts"},
    {"RelativeKeepsOwnQuery", "https://h.example.com/a/p.m3u8?q=1", "s.ts?t=2", "https://h.example.com/a/s.ts?t=2"},
};

class HlsUrlResolverTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(HlsUrlResolverTest, ResolvesAsRfc3986) {
    const ResolveCase& c = GetParam();
    EXPECT_EQ(HlsUrlResolver::GetAbsoluteArtifactUrl(system::Uri(c.base), c.artifact).GetText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HlsUrlResolverTest, testing::ValuesIn(kResolveCases),
                         [](const testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.name); });

// PreparedBase takes the base once and resolves many artifacts against it. It has to agree with
// the one-off resolver on each of the 9 x 14 = 126 pairs, in the result as well as in refusing.
TEST(HlsUrlResolverTest, APreparedBaseResolvesAsTheParser) {
    // The bases cover an upper-case host, a port, dot segments, an escaped space, a missing path
    // and a missing scheme, where joining text could differ from parsing.
    const char* bases[] = {"https://h.example.com/a/b/primary.m3u8?q=1", "https://h.example.com:8443/p.m3u8",
                           "https://H.example.com/a/p.m3u8", "https://h.example.com/a/../b/p.m3u8",
                           "https://h.example.com/a%20b/p.m3u8#f", "http://h.example.com", "relative/p.m3u8",
                           // No authority: the "//" lies in the path, where the parser drops empty segments.
                           "https:/https://h.example.com/a/p.m3u8", "https:/a/b/p.m3u8"};
    // Some of these only look like plain names: "x:y.ts" could be read as having a scheme "x",
    // "%41" is an escaped letter, and "a//b.ts" has an empty segment.
    const char* artifacts[] = {"s1.ts",     "x-hd_001.ts", "d/s.ts",
                               "../c/1.ts", "./s.ts",      "/root.ts",
                               "s.ts?t=1",  "a b.ts",      "http://o.example.com/x.ts",
                               "",          "a//b.ts",     "%41.ts",
                               "s.ts#frag", "x:y.ts"};
    for (const char* base : bases) {
        // Built outside the try block: preparing a base must succeed even when resolving against
        // it fails.
        const HlsUrlResolver::PreparedBase prepared{system::Uri(base)};
        for (const char* artifact : artifacts) {
            std::string expected;
            try {
                expected = HlsUrlResolver::GetAbsoluteArtifactUrl(system::Uri(base), artifact).GetText();
            } catch (const std::exception&) {
                // When the resolver throws, the prepared base must throw as well, though not
                // necessarily the same type. There is no text to compare then, so the pair ends
                // here.
                EXPECT_ANY_THROW(prepared.Resolve(artifact)) << base << " " << artifact;
                continue;
            }
            EXPECT_EQ(prepared.Resolve(artifact).GetText(), expected) << base << " " << artifact;
        }
    }
}

// --- Resolution identifiers ---------------------------------------------------------------------

TEST(ResolutionStringResolverTest, ReadsIdentifiersAndNumbers) {
    // Names are matched without regard to case. "fhd", "xhd" and "uhd" all give 1080, and other
    // text is read as a whole number, with a leading plus sign accepted.
    const std::vector<std::pair<std::string, uint64_t>> known = {
        {"uld", 144},  {"vld", 240},  {"ld", 360},   {"sd", 480},    {"HD", 720},
        {"fhd", 1080}, {"xhd", 1080}, {"uhd", 1080}, {"1080", 1080}, {"+42", 42}};
    for (const auto& [text, height] : known) {
        boost::optional<uint64_t> resolution;
        EXPECT_TRUE(ResolutionStringResolver::TryGetResolutionFromString(text, &resolution)) << text;
        EXPECT_EQ(resolution, boost::make_optional(height)) << text;
    }
    // "ahi" is a known identifier without a height: the call succeeds and clears the output. The
    // starting value 5 makes that clearing visible.
    boost::optional<uint64_t> audio = 5;
    EXPECT_TRUE(ResolutionStringResolver::TryGetResolutionFromString("ahi", &audio));
    EXPECT_FALSE(audio);
    // A failed read must leave the output as it was, here 7. The inputs are empty, not a number,
    // not a whole number, and too large for 64 bits.
    for (const char* bad : {"", "4k", "1.5", "99999999999999999999999"}) {
        boost::optional<uint64_t> untouched = 7;
        EXPECT_FALSE(ResolutionStringResolver::TryGetResolutionFromString(bad, &untouched)) << bad;
        EXPECT_EQ(untouched, boost::make_optional<uint64_t>(7)) << bad;
    }
}

// --- Primary playlist ---------------------------------------------------------------------------

const char* const kPrimaryEntryLine =
    "#EXT-X-STREAM-INF:BANDWIDTH=800000,CODECS=\"avc1.4d401f,mp4a.40.2\",AVERAGE-BANDWIDTH=750000,FRAME-RATE=29.97";

TEST(HlsPrimaryManifestTest, ReadsTheEntryOfTheExample) {
    const std::string text = std::string("#EXTM3U\n") + kPrimaryEntryLine + "\nvariant-hd.m3u8\n";
    const auto manifest = HlsPrimaryManifest::TryParse(text, kPlaylistReaderBase);
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->entries.size(), 1u);
    const HlsPrimaryManifestEntry& entry = manifest->entries[0];
    // Audio comes first in the result even though the entry line names the video codec first.
    EXPECT_EQ(entry.mediaTypes, (std::vector<MediaType>{MediaType::kAudio, MediaType::kVideo}));
    // The line has both BANDWIDTH=800000 and AVERAGE-BANDWIDTH=750000; the average is the one that
    // is kept.
    EXPECT_EQ(entry.averageBandwidth, boost::make_optional<uint64_t>(750000));
    ASSERT_TRUE(entry.frameRate);
    EXPECT_DOUBLE_EQ(*entry.frameRate, 29.97);
    // The entry line carries no resolution here: 720 comes from the "hd" in "variant-hd.m3u8".
    EXPECT_EQ(entry.resolution, boost::make_optional<uint64_t>(720));
    EXPECT_EQ(entry.uri.GetText(), "https://cdn.example.com/a/b/variant-hd.m3u8");
    EXPECT_EQ(manifest->uri, kPlaylistReaderBase);
}

struct PrimaryPathCase {
    const char* path;
    boost::optional<uint64_t> resolution;
    // True when the name has an identifier that is reported as unknown; false when it is
    // recognised or when none is looked for.
    bool reportsUnknown;
};

// The height is optional: an unknown identifier such as "4k" is reported but the entry stays.
// "a-b-sd" counts as unknown because of its second hyphen, "ahi" is known but has no height, and a
// path that doesn't end in ".m3u8" before its query yields none without a report.
TEST(HlsPrimaryManifestTest, TakesTheHeightFromThePathLine) {
    const PrimaryPathCase cases[] = {
        {"audio-ahi.m3u8", boost::none, false}, {"variant-HD.m3u8", 720u, false},
        {"variant-1080.m3u8", 1080u, false},    {"hd.m3u8", 720u, false},
        {"variant-4k.m3u8", boost::none, true}, {"a-b-sd.m3u8", boost::none, true},
        {"variant-hd.mp4", boost::none, false}, {"x-sd.m3u8?k=v", 480u, false},
    };
    for (const PrimaryPathCase& c : cases) {
        // Created anew for each case, so that the count below covers one parse only.
        tavrin::test::ExpectedDebugAssertions expected;
        const auto manifest =
            HlsPrimaryManifest::TryParse(std::string(kPrimaryEntryLine) + "\n" + c.path + "\n", kPlaylistReaderBase);
        ASSERT_TRUE(manifest) << c.path;
        EXPECT_EQ(manifest->entries.at(0).resolution, c.resolution) << c.path;
        EXPECT_EQ(expected.CountContaining("Found unknown resolution identifier ["), c.reportsUnknown ? 1u : 0u)
            << c.path;
    }
}

struct PrimaryFailureCase {
    const char* name;
    std::string text;
    // A part of the expected assertion text, chosen to leave out the variable pieces around it.
    const char* message;
};

// The attributes are read in a fixed order: CODECS, AVERAGE-BANDWIDTH, FRAME-RATE. A path line
// without an entry line before it is no entry. One bad entry discards the good ones read before
// it, as SecondEntryBroken shows, so a caller never gets a partial list.
TEST(HlsPrimaryManifestTest, RejectsMalformedPlaylistsWhole) {
    const PrimaryFailureCase cases[] = {
        {"Empty", "", "] has no variant entries"},
        {"NoEntries", "#EXTM3U\n#EXT-X-VERSION:3\nvariant.m3u8\n", "] has no variant entries"},
        {"BandwidthBeforeCodecs", "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=1,CODECS=\"a,b\",FRAME-RATE=30\nv.m3u8\n",
         "Found unparseable manifest entry ["},
        {"NoFrameRate", "#EXT-X-STREAM-INF:X=1,CODECS=\"a,b\",AVERAGE-BANDWIDTH=1\nv.m3u8\n",
         "Found unparseable manifest entry ["},
        {"EntryLast", std::string(kPrimaryEntryLine), "Expected to find a path after manifest entry line ["},
        {"SecondEntryBroken", std::string(kPrimaryEntryLine) + "\nv-hd.m3u8\n#EXT-X-STREAM-INF:nothing\nw.m3u8\n",
         "Found unparseable manifest entry ["},
    };
    for (const PrimaryFailureCase& c : cases) {
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_FALSE(HlsPrimaryManifest::TryParse(c.text, kPlaylistReaderBase)) << c.name;
        // Exactly one report: the parser stops at the first problem.
        EXPECT_EQ(expected.CountContaining(c.message), 1u) << c.name;
    }
}

TEST(HlsPrimaryManifestTest, ReadsCodecsFrameRateAndDuplicates) {
    const std::string text =
        "#EXT-X-STREAM-INF:X=1,CODECS=\"mp4a.40.2\",AVERAGE-BANDWIDTH=64000,FRAME-RATE=0\r\n"
        "audio-alo.m3u8\r\n"
        "#EXT-X-STREAM-INF:X=1,CODECS=\"a,b\",AVERAGE-BANDWIDTH=1,FRAME-RATE=25\r\n"
        "v-sd.m3u8\r\n"
        "#EXT-X-STREAM-INF:X=1,CODECS=\"a,b\",AVERAGE-BANDWIDTH=1,FRAME-RATE=25\r\n"
        "v-sd.m3u8";
    const auto manifest = HlsPrimaryManifest::TryParse(text, kPlaylistReaderBase);
    ASSERT_TRUE(manifest);
    // The second and third entries are identical and both are kept; the parser doesn't remove
    // duplicates. The last line also shows that a final line end isn't needed.
    ASSERT_EQ(manifest->entries.size(), 3u);
    EXPECT_EQ(manifest->entries[0].mediaTypes, std::vector<MediaType>{MediaType::kAudio});
    // A frame rate of 0 is read as no frame rate, not as a value of zero.
    EXPECT_FALSE(manifest->entries[0].frameRate);
    EXPECT_EQ(manifest->entries[0].averageBandwidth, boost::make_optional<uint64_t>(64000));
    // CRLF line ends are read as LF ends: no CR reaches the path.
    EXPECT_EQ(manifest->entries[1].uri.GetText(), "https://cdn.example.com/a/b/v-sd.m3u8");
    EXPECT_EQ(manifest->entries[1].resolution, boost::make_optional<uint64_t>(480));
    EXPECT_EQ(manifest->entries[2].uri, manifest->entries[1].uri);
}

// An empty line right after the entry line is taken as an empty path, which resolves to the base
// without its fragment. This differs from a missing line, which rejects the playlist, and from
// media playlists, where blank lines are skipped.
TEST(HlsPrimaryManifestTest, BlankPathLineIsTheBaseUri) {
    const auto manifest = HlsPrimaryManifest::TryParse(std::string(kPrimaryEntryLine) + "\n\n", kPlaylistReaderBase);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->entries[0].uri.GetText(), "https://cdn.example.com/a/b/primary.m3u8?token=1");
}

// "1.2.3" and a bandwidth beyond 64 bits get past the line's syntax check and fail in the
// conversion. That throws instead of returning an empty optional, so callers have to handle both.
TEST(HlsPrimaryManifestTest, UnconvertibleNumbersThrow) {
    EXPECT_THROW(HlsPrimaryManifest::TryParse(
                     "#EXT-X-STREAM-INF:X=1,CODECS=\"a\",AVERAGE-BANDWIDTH=1,FRAME-RATE=1.2.3\nv-hd.m3u8\n",
                     kPlaylistReaderBase),
                 boost::bad_lexical_cast);
    EXPECT_THROW(HlsPrimaryManifest::TryParse("#EXT-X-STREAM-INF:X=1,CODECS=\"a\",AVERAGE-BANDWIDTH="
                                              "99999999999999999999999,FRAME-RATE=1\nv-hd.m3u8\n",
                                              kPlaylistReaderBase),
                 boost::bad_lexical_cast);
}

// --- Media playlist -----------------------------------------------------------------------------

const system::Uri kMediaPlaylistBase("https://cdn.example.com/r/x-hd/index.m3u8?sessionId=s");

// Stands for the primary playlist entry that led to the media playlist. The parser carries it
// along in its result, so the frame rate and resolution can stay unset here.
HlsPrimaryManifestEntry MediaPlaylistEntry() {
    HlsPrimaryManifestEntry entry;
    entry.uri = kMediaPlaylistBase;
    entry.mediaTypes = {MediaType::kAudio, MediaType::kVideo};
    entry.averageBandwidth = 750000;
    return entry;
}

// Puts a usual header and the start time before the given lines and ends each line with a line
// feed. Passing another start line lets a test break the date while the rest stays valid.
std::string MediaPlaylist(const std::vector<std::string>& chunkLines,
                          const std::string& start = "#EXT-X-PROGRAM-DATE-TIME:2027-01-01T05:00:00.000Z") {
    std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n" + start + "\n";
    for (const std::string& line : chunkLines) {
        text += line + "\n";
    }
    return text;
}

TEST(HlsManifestTest, ReadsChunksIndicesAndStart) {
    const auto manifest = HlsManifest::TryParse(
        MediaPlaylist({"#EXTINF:2,", "seg_00100.ts", "#EXTINF:2.000,", "seg_00101.ts", "#EXTINF:2", "seg_00102.ts"}),
        MediaPlaylistEntry(), kMediaPlaylistBase);
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->entries.size(), 3u);
    // The range holds the first and the last index, both included, as read from the chunk names;
    // it is not a position and a count.
    EXPECT_EQ(manifest->chunkIndexRange, std::make_pair(uint64_t{100}, uint64_t{102}));
    for (const HlsManifestEntry& entry : manifest->entries) {
        EXPECT_EQ(entry.duration, microseconds(2000000));
    }
    // The chunk is resolved against the playlist's address, whose sessionId query is not passed
    // on.
    EXPECT_EQ(manifest->entries[0].uri.GetText(), "https://cdn.example.com/r/x-hd/seg_00100.ts");
    EXPECT_EQ(manifest->startUniversalTime, boost::posix_time::time_from_string("2027-01-01 05:00:00"));
    EXPECT_EQ(manifest->primaryManifestEntry.averageBandwidth, boost::make_optional<uint64_t>(750000));
    EXPECT_EQ(manifest->uri, kMediaPlaylistBase);
}

TEST(HlsManifestTest, ReadsDurations) {
    // Seconds become whole microseconds by multiplying and truncating: 9.9999999 gives 9999999.9
    // and so 9999999, and 2.002 has no exact double, so its product falls just short of 2002000.
    // Trailing commas are ignored, "nan" gives 0, infinity gives the largest value, and negative
    // durations are accepted.
    const std::vector<std::pair<std::string, int64_t>> cases = {{"10", 10000000},
                                                                {"10.000,", 10000000},
                                                                {"10,,,", 10000000},
                                                                {"9.9999999,", 9999999},
                                                                {"-1,", -1000000},
                                                                {"nan,", 0},
                                                                {"inf,", std::numeric_limits<int64_t>::max()},
                                                                // Rounded as the decimal's nearest double is,
                                                                // then truncated, as strtod and a cast give.
                                                                {"2.002,", 2001999},
                                                                {"1.001,", 1000999},
                                                                {"4.004,", 4003999},
                                                                {"8.341667,", 8341666},
                                                                {"0.7,", 700000},
                                                                {"3.,", 3000000},
                                                                {".5,", 500000},
                                                                {"00000000000000000002.5,", 2500000},
                                                                {"0.000001,", 1},
                                                                {"123456789.012345,", 123456789012345},
                                                                {"123456789.0123456,", 123456789012345}};
    for (const auto& [duration, expected] : cases) {
        // The tag is written in lower case here on purpose: it is recognised in either case.
        const auto manifest = HlsManifest::TryParse(MediaPlaylist({"#extinf:" + duration, "a7.ts"}),
                                                    MediaPlaylistEntry(), kMediaPlaylistBase);
        ASSERT_TRUE(manifest) << duration;
        EXPECT_EQ(manifest->entries[0].duration.count(), expected) << duration;
    }
    // A title after the comma isn't stripped, so the conversion of "10,title" throws.
    EXPECT_THROW(
        HlsManifest::TryParse(MediaPlaylist({"#EXTINF:10,title", "a7.ts"}), MediaPlaylistEntry(), kMediaPlaylistBase),
        boost::bad_lexical_cast);
}

TEST(HlsManifestTest, ReadsIndicesFromChunkNames) {
    // The index is the run of digits directly before the ".ts" that ends the name or precedes the
    // query: "a12b34.ts" gives 34, and "a1.ts?x=2.ts" gives 1 because the second ".ts" belongs to
    // the query. The last case is the largest 64-bit value.
    const std::vector<std::pair<std::string, uint64_t>> cases = {{"seg12.ts?a=1&b=2", 12},
                                                                 {"a12b34.ts", 34},
                                                                 {"0007.ts", 7},
                                                                 {"http://o.example.com/x/5.ts", 5},
                                                                 {"a1.ts?x=2.ts", 1},
                                                                 {"a1.tsb2.ts", 2},
                                                                 {"9.ts.x3.ts", 3},
                                                                 {"d7/s8.ts?", 8},
                                                                 {"s18446744073709551615.ts", 18446744073709551615u}};
    for (const auto& [path, index] : cases) {
        const auto manifest =
            HlsManifest::TryParse(MediaPlaylist({"#EXTINF:1,", path}), MediaPlaylistEntry(), kMediaPlaylistBase);
        ASSERT_TRUE(manifest) << path;
        EXPECT_EQ(manifest->chunkIndexRange, std::make_pair(index, index)) << path;
    }
    // One more than the largest 64-bit value matches as a name but can't be converted, so it
    // throws.
    EXPECT_THROW(HlsManifest::TryParse(MediaPlaylist({"#EXTINF:1,", "s18446744073709551616.ts"}), MediaPlaylistEntry(),
                                       kMediaPlaylistBase),
                 boost::bad_lexical_cast);
}

// The chunk name is read as the expression .*?(?<index>[\d]+)\.ts(\?.*)?$ reads it.
TEST(HlsManifestTest, ChunkNamesAreReadAsTheExpressionReadsThem) {
    // The lazy prefix makes the search stop at the earliest digits that fit, so "x12.ts" yields 12
    // and not 2. It serves as the reference for the parser's own reading.
    const boost::regex expression(R"(.*?(?<index>[\d]+)\.ts(\?.*)?$)");
    const char* paths[] = {"s1.ts",           "1.ts.ts",   "a.ts", ".ts",          "x1.tsx",   "x1.ts?",
                           "x12.ts?q=3.ts&r", "x1.ts1.ts", "12",   "a/b/c/000.ts", "1.ts?.ts", "s.ts3.ts?"};
    for (const char* path : paths) {
        const std::string text(path);
        boost::smatch match;
        const bool matches = boost::regex_match(text, match, expression);
        // Five of the names don't match, among them "1.ts.ts" and "x1.tsx", and the parser reports
        // those; this marks such reports as expected.
        tavrin::test::ExpectedDebugAssertions expected;
        const auto manifest =
            HlsManifest::TryParse(MediaPlaylist({"#EXTINF:1,", path}), MediaPlaylistEntry(), kMediaPlaylistBase);
        ASSERT_EQ(static_cast<bool>(manifest), matches) << path;
        if (matches) {
            // With a single chunk, the first index of the range is the one read from its name.
            EXPECT_EQ(manifest->chunkIndexRange.first, boost::lexical_cast<uint64_t>(match["index"].str())) << path;
        }
    }
}

// Whatever stands between "#EXTINF" and the next line that is neither blank nor a tag is passed
// over, so each duration still pairs with its own chunk.
TEST(HlsManifestTest, SkipsTagsAndBlankLinesBeforeTheChunkUri) {
    const auto manifest = HlsManifest::TryParse(
        MediaPlaylist({"#EXTINF:2,", "", "#EXT-X-BITRATE:800", "s1.ts", "#EXTINF:2,", "#EXT-X-DISCONTINUITY", "s2.ts"}),
        MediaPlaylistEntry(), kMediaPlaylistBase);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->chunkIndexRange, std::make_pair(uint64_t{1}, uint64_t{2}));
}

TEST(HlsManifestTest, ReadsCrlfPlaylistsAndNumericZoneOffsets) {
    const std::string text =
        "#EXTM3U\r\n#EXT-X-PROGRAM-DATE-TIME:2027-01-01T06:00:00.250+0100\r\n#EXTINF:2.000000,\r\ns3.ts\r\n";
    const auto manifest = HlsManifest::TryParse(text, MediaPlaylistEntry(), kMediaPlaylistBase);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->entries[0].uri.GetText(), "https://cdn.example.com/r/x-hd/s3.ts");
    EXPECT_EQ(manifest->entries[0].duration, microseconds(2000000));
    // The offset is taken off to reach universal time: 06:00:00.250 at +0100 is 05:00:00.250. The
    // fraction of a second is kept.
    EXPECT_EQ(manifest->startUniversalTime, boost::posix_time::time_from_string("2027-01-01 05:00:00.250"));
}

// As "ffmpeg -f hls -hls_flags program_date_time" writes it: the date between "#EXTINF:" and the URI,
// with a numeric zone offset.
TEST(HlsManifestTest, ReadsFfmpegProgramDateTimePlaylist) {
    const std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
        "#EXTINF:2.000000,\n#EXT-X-PROGRAM-DATE-TIME:2027-01-01T05:20:27.627+0000\nx-hd_000.ts\n"
        "#EXTINF:2.000000,\n#EXT-X-PROGRAM-DATE-TIME:2027-01-01T05:20:29.627+0000\nx-hd_001.ts\n"
        "#EXTINF:1.960000,\n#EXT-X-PROGRAM-DATE-TIME:2027-01-01T05:20:31.627+0000\nx-hd_002.ts\n"
        "#EXT-X-ENDLIST\n";
    const auto manifest = HlsManifest::TryParse(text, MediaPlaylistEntry(), kMediaPlaylistBase);
    ASSERT_TRUE(manifest);
    ASSERT_EQ(manifest->entries.size(), 3u);
    EXPECT_EQ(manifest->chunkIndexRange, std::make_pair(uint64_t{0}, uint64_t{2}));
    // Each chunk has its own date, and the first one gives the start; the other two don't move it.
    EXPECT_EQ(manifest->startUniversalTime, boost::posix_time::time_from_string("2027-01-01 05:20:27.627"));
    EXPECT_EQ(manifest->entries[2].uri.GetText(), "https://cdn.example.com/r/x-hd/x-hd_002.ts");
    EXPECT_EQ(manifest->entries[2].duration, microseconds(1960000));
}

// The date may come after the chunks. The second date line is unreadable yet does no harm, which
// shows that dates after the first aren't parsed: a first date like that rejects the playlist.
TEST(HlsManifestTest, OnlyTheFirstStartTimeCounts) {
    const auto late = HlsManifest::TryParse(
        "#EXTINF:1,\ns1.ts\n#EXT-X-PROGRAM-DATE-TIME:2027-01-01T05:00:00Z\n#EXT-X-PROGRAM-DATE-TIME:garbage\n",
        MediaPlaylistEntry(), kMediaPlaylistBase);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->startUniversalTime, boost::posix_time::time_from_string("2027-01-01 05:00:00"));
}

struct MediaFailureCase {
    const char* name;
    std::string text;
    const char* message;
};

TEST(HlsManifestTest, RejectsMalformedPlaylistsWhole) {
    // The chunk count is checked before the start time, so NoChunksNoStart reports the chunks.
    // Indices must be consecutive, and the range is last - first + 1. Gap has 6 - 3 + 1 = 4
    // against 3 chunks. Repeat has 3 - 1 + 1 = 3, which fits, so neighbours are compared too.
    // Descending has 3 - 5 + 1 = -1, which wraps around to the largest unsigned value.
    const MediaFailureCase cases[] = {
        {"NoChunks", MediaPlaylist({}), "HLS manifest did not contain any chunks: "},
        {"NoChunksNoStart", "#EXTM3U\n", "HLS manifest did not contain any chunks: "},
        {"NoStart", "#EXTINF:1,\ns1.ts\n", "HLS manifest did not contain a UTC start date/time entry: "},
        {"BadStart", MediaPlaylist({"#EXTINF:1,", "s1.ts"}, "#EXT-X-PROGRAM-DATE-TIME:2027-13-45T99:99:99Z"),
         "Failed to parse UTC date/time string [2027-13-45T99:99:99Z]"},
        {"ExtinfLast", MediaPlaylist({"#EXTINF:1,"}), "Expected to find a path after manifest entry line [#EXTINF:1,]"},
        {"NotTs", MediaPlaylist({"#EXTINF:1,", "s1.mp4"}), "Manifest chunk path [s1.mp4] is not valid"},
        {"Gap", MediaPlaylist({"#EXTINF:1,", "s3.ts", "#EXTINF:1,", "s4.ts", "#EXTINF:1,", "s6.ts"}),
         "Expected range to be [4] but found [3]"},
        {"Repeat", MediaPlaylist({"#EXTINF:1,", "s1.ts", "#EXTINF:1,", "s1.ts", "#EXTINF:1,", "s3.ts"}),
         "Found index [1] following index [1]"},
        {"Descending", MediaPlaylist({"#EXTINF:1,", "s5.ts", "#EXTINF:1,", "s4.ts", "#EXTINF:1,", "s3.ts"}),
         "Expected range to be [18446744073709551615] but found [3]"},
    };
    for (const MediaFailureCase& c : cases) {
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_FALSE(HlsManifest::TryParse(c.text, MediaPlaylistEntry(), kMediaPlaylistBase)) << c.name;
        EXPECT_EQ(expected.CountContaining(c.message), 1u) << c.name;
    }
}

// Builds a manifest directly, without the parser, so that a test can pair any first chunk name
// with any index range. The later chunks share one placeholder address.
HlsManifest ManifestStartingAt(const std::string& firstChunkUri, uint64_t first, uint64_t last) {
    std::vector<HlsManifestEntry> entries;
    // Don't pass the largest 64-bit value as last: i could never exceed it and the loop wouldn't
    // end.
    for (uint64_t i = first; i <= last; ++i) {
        entries.push_back(HlsManifestEntry{system::Uri(i == first ? firstChunkUri : "https://h.example.com/x.ts"),
                                           microseconds(2000000)});
    }
    return HlsManifest(std::move(entries), boost::posix_time::time_from_string("2027-01-01 05:00:00"),
                       std::make_pair(first, last), MediaPlaylistEntry(), kMediaPlaylistBase);
}

// Three chunks of 2 s are added before the three listed ones, so the start moves back by 6 s, from
// 05:00:00 to 04:59:54. The new names keep the query and the three-digit width.
TEST(HlsManifestTest, ExpandsBackToIndexZero) {
    HlsManifest manifest = ManifestStartingAt("https://h.example.com/r/seg_003.ts?t=1", 3, 5);
    const auto expanded = manifest.TryExpandToFirstIndex(0);
    ASSERT_TRUE(expanded);
    ASSERT_EQ(expanded->entries.size(), 6u);
    EXPECT_EQ(expanded->entries[0].uri.GetText(), "https://h.example.com/r/seg_000.ts?t=1");
    EXPECT_EQ(expanded->entries[2].uri.GetText(), "https://h.example.com/r/seg_002.ts?t=1");
    EXPECT_EQ(expanded->entries[3].uri.GetText(), "https://h.example.com/r/seg_003.ts?t=1");
    EXPECT_EQ(expanded->entries[1].duration, microseconds(2000000));
    EXPECT_EQ(expanded->chunkIndexRange, std::make_pair(uint64_t{0}, uint64_t{5}));
    EXPECT_EQ(expanded->startUniversalTime, boost::posix_time::time_from_string("2027-01-01 04:59:54"));
    // A successful expansion moves the entries out of the source manifest, which must not be used
    // for its chunks afterwards.
    EXPECT_TRUE(manifest.entries.empty());
}

TEST(HlsManifestTest, ExpansionNamesAndBounds) {
    {
        // With index 2, only the last digit of "12.ts" is replaced: the leading 1 stays, and index
        // 0 gives "10.ts".
        HlsManifest digitsOnly = ManifestStartingAt("https://h.example.com/r/12.ts", 2, 2);
        const auto expanded = digitsOnly.TryExpandToFirstIndex(0);
        ASSERT_TRUE(expanded);
        EXPECT_EQ(expanded->entries[0].uri.GetText(), "https://h.example.com/r/10.ts");
    }
    {
        // Going from 101 to 99 loses a digit, so the number is padded to the old width: "s099" and
        // not "s99".
        HlsManifest narrow = ManifestStartingAt("https://h.example.com/r/s101.ts", 101, 101);
        const auto expanded = narrow.TryExpandToFirstIndex(99);
        ASSERT_TRUE(expanded);
        EXPECT_EQ(expanded->entries[0].uri.GetText(), "https://h.example.com/r/s099.ts");
    }
    {
        HlsManifest same = ManifestStartingAt("https://h.example.com/r/s3.ts", 3, 4);
        // Index 4 lies after the first chunk, and expansion can't drop chunks. The refusal leaves
        // the source's two entries in place.
        EXPECT_FALSE(same.TryExpandToFirstIndex(4));
        EXPECT_EQ(same.entries.size(), 2u);
        // Asking for the index that is already first succeeds and adds nothing.
        const auto unchanged = same.TryExpandToFirstIndex(3);
        ASSERT_TRUE(unchanged);
        EXPECT_EQ(unchanged->chunkIndexRange, std::make_pair(uint64_t{3}, uint64_t{4}));
    }
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // Without digits in the name there is no pattern to build earlier names from, so the call
        // reports it, returns nothing and keeps the entry.
        HlsManifest unnamed = ManifestStartingAt("https://h.example.com/r/live.ts", 3, 3);
        EXPECT_FALSE(unnamed.TryExpandToFirstIndex(0));
        EXPECT_EQ(expected.CountContaining("Artifact URL path segment ["), 1u);
        EXPECT_EQ(unnamed.entries.size(), 1u);
    }
    {
        // A chunk name may carry any index: expansion stays bounded.
        tavrin::test::ExpectedDebugAssertions expected;
        // Reaching index 0 from here would need 18446744073709551614 new entries. The request is
        // refused with a report before the source is touched.
        HlsManifest huge = ManifestStartingAt("https://h.example.com/r/s18446744073709551614.ts", 18446744073709551614u,
                                              18446744073709551614u);
        EXPECT_FALSE(huge.TryExpandToFirstIndex(0));
        EXPECT_EQ(expected.Count(), 1u);
        EXPECT_EQ(huge.entries.size(), 1u);
    }
    {
        // A synthesised name the URI parser refuses throws and leaves the listed chunks in place.
        HlsManifest refused = ManifestStartingAt("https://h.example.com/r/a%zz3.ts", 3, 4);
        EXPECT_ANY_THROW(refused.TryExpandToFirstIndex(0));
        ASSERT_EQ(refused.entries.size(), 2u);
        EXPECT_EQ(refused.entries[0].uri.GetText(), "https://h.example.com/r/a%zz3.ts");
        EXPECT_EQ(refused.chunkIndexRange, std::make_pair(uint64_t{3}, uint64_t{4}));
    }
}

// Entries copied out of a read and an expanded manifest stay whole once both manifests are gone; a
// read that throws after some entries leaves nothing behind.
TEST(HlsManifestTest, EntriesOutliveTheirManifests) {
    // Declared outside the block so that the copies outlive both manifests.
    std::vector<HlsManifestEntry> kept;
    {
        auto manifest = HlsManifest::TryParse(MediaPlaylist({"#EXTINF:2,", "seg_003.ts", "#EXTINF:2,",
                                                             "/other/seg_004.ts?t=1", "#EXTINF:2,", "seg_005.ts"}),
                                              MediaPlaylistEntry(), kMediaPlaylistBase);
        ASSERT_TRUE(manifest);
        // Must be copied before the expansion below, which empties the source's entries.
        kept.push_back(manifest->entries[1]);
        auto expanded = manifest->TryExpandToFirstIndex(0);
        ASSERT_TRUE(expanded);
        ASSERT_EQ(expanded->entries.size(), 6u);
        kept.push_back(expanded->entries[0]);
        kept.push_back(expanded->entries[2]);
        // Moved instead of copied, to cover both ways of taking an entry out. Index 5 is the last
        // listed chunk, after three added ones.
        kept.push_back(std::move(expanded->entries[5]));
    }
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].uri.GetText(), "https://cdn.example.com/other/seg_004.ts?t=1");
    EXPECT_EQ(kept[1].uri.GetText(), "https://cdn.example.com/r/x-hd/seg_000.ts");
    EXPECT_EQ(kept[2].uri.GetText(), "https://cdn.example.com/r/x-hd/seg_002.ts");
    EXPECT_EQ(kept[3].uri.GetText(), "https://cdn.example.com/r/x-hd/seg_005.ts");
    EXPECT_EQ(kept[3].duration, microseconds(2000000));

    // The title on the third chunk throws when two entries have already been read.
    EXPECT_THROW(HlsManifest::TryParse(MediaPlaylist({"#EXTINF:2,", "seg_003.ts", "#EXTINF:2,", "seg_004.ts",
                                                      "#EXTINF:2,title", "seg_005.ts"}),
                                       MediaPlaylistEntry(), kMediaPlaylistBase),
                 boost::bad_lexical_cast);
}

// Every synthesised chunk is what the URI parser makes of its name against the first chunk's URI,
// whether the name is joined to the directory as text or resolved.
TEST(HlsManifestTest, ExpandedChunksResolveAsTheParser) {
    struct Case {
        const char* firstUri;
        // The chunk name split up: the text before the number, the number's width with its leading
        // zeros, and what follows ".ts".
        const char* prefix;
        size_t width;
        const char* suffix;
    };
    // The addresses include an escaped letter, a port, a dot segment and a chunk directly below
    // the root, where joining text and resolving could come apart.
    const std::vector<Case> cases = {
        {"https://h.example.com/r/seg_0012.ts", "seg_", 4, ""},
        {"https://h.example.com/r/seg_0012.ts?t=1&u=2", "seg_", 4, "?t=1&u=2"},
        {"https://h.example.com/a/b/c-12.ts", "c-", 2, ""},
        {"https://h.example.com/x12.ts", "x", 2, ""},
        {"https://h.example.com/r/a%41b12.ts", "a%41b", 2, ""},
        {"https://h.example.com:8443/r/./v1/s12.ts", "s", 2, ""},
    };
    for (const auto& c : cases) {
        HlsManifest manifest = ManifestStartingAt(c.firstUri, 12, 13);
        const auto expanded = manifest.TryExpandToFirstIndex(0);
        ASSERT_TRUE(expanded) << c.firstUri;
        // Indices 0 to 11 are added in front of the listed 12 and 13, which makes 14.
        ASSERT_EQ(expanded->entries.size(), 14u) << c.firstUri;
        for (uint64_t i = 0; i < 12; ++i) {
            std::string digits = std::to_string(i);
            // Pads to the width of the first name: 7 at width 4 becomes "0007", while 10 at width
            // 2 needs nothing. The comparison comes first because the subtraction is unsigned and
            // would wrap around.
            digits.insert(0, c.width > digits.size() ? c.width - digits.size() : 0, '0');
            const std::string name = std::string(c.prefix) + digits + ".ts" + c.suffix;
            EXPECT_EQ(expanded->entries[i].uri, HlsUrlResolver::GetAbsoluteArtifactUrl(system::Uri(c.firstUri), name))
                << c.firstUri << " index " << i;
        }
        // The listed chunk keeps its text exactly as given, including a "/./" in its path.
        EXPECT_EQ(expanded->entries[12].uri.GetText(), c.firstUri);
    }
}

}  // namespace
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
