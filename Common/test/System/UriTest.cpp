#include "Common/System/Uri.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace system {
namespace {

using Parameters = std::unordered_map<std::string, std::string>;

struct ReadCase {
    const char* name;
    const char* text;
    const char* wellFormed;
    const char* scheme;
    const char* authority;
    std::vector<std::string> segments;
    const char* fileName;
    Parameters parameters;
    const char* pathWithoutQuery;
};

const ReadCase kReadCases[] = {
    {"PlainHttp",
     "http://example.com/live/stream.m3u8",
     "http://example.com/live/stream.m3u8",
     "http",
     "example.com",
     {"live", "stream.m3u8"},
     "stream.m3u8",
     {},
     "http://example.com/live/stream.m3u8"},
    {"SchemeAndHostLoweredAndDefaultPortDropped",
     "HTTPS://Backend.example:443/v1/",
     "https://backend.example/v1/",
     "https",
     "backend.example",
     {"v1"},
     "v1",
     {},
     "https://backend.example/v1/"},
    {"EscapedLetterComesBackPlain", "http://h/%61bc", "http://h/abc", "http", "h", {"abc"}, "abc", {}, "http://h/abc"},
    {"BlankStaysEscaped", "http://h/a%20b/c", "http://h/a%20b/c", "http", "h", {"a b", "c"}, "c", {}, "http://h/a b/c"},
    {"EscapedSlashStaysInItsSegment",
     "http://h/a%2fb/c",
     "http://h/a%2Fb/c",
     "http",
     "h",
     {"a/b", "c"},
     "c",
     {},
     "http://h/a%2Fb/c"},
    {"QueryValuesDecodedOnce",
     "http://h/p?a=%2541&b=x%26y%3Dz&c=1+2",
     "http://h/p?a=%2541&b=x%26y%3Dz&c=1+2",
     "http",
     "h",
     {"p"},
     "p",
     {{"a", "%41"}, {"b", "x&y=z"}, {"c", "1+2"}},
     "http://h/p"},
    {"FirstOfRepeatedNameWins",
     "http://h/?x=1&y=2&x=3",
     "http://h/?x=1&y=2&x=3",
     "http",
     "h",
     {},
     "",
     {{"x", "1"}, {"y", "2"}},
     "http://h/"},
    {"NameWithoutValue",
     "rtmp://h/app/stream?token",
     "rtmp://h/app/stream?token",
     "rtmp",
     "h",
     {"app", "stream"},
     "stream",
     {{"token", ""}},
     "rtmp://h/app/stream"},
    {"FragmentAndAtSignEscaped",
     "http://h/p?q=1#frag@x",
     "http://h/p?q=1%23frag%40x",
     "http",
     "h",
     {"p"},
     "p",
     {{"q", "1#frag@x"}},
     "http://h/p"},
    {"NoPathNoFileName", "http://h:8080", "http://h:8080", "http", "h:8080", {}, "", {}, "http://h:8080"},
    {"IpLiteralHostKeepsBrackets",
     "http://[::1]:8080/x",
     "http://[::1]:8080/x",
     "http",
     "[::1]:8080",
     {"x"},
     "x",
     {},
     "http://[::1]:8080/x"},
    {"UserInformationBeforeIpLiteralHost",
     "http://user@[2001:db8::1]:80/a%20b/c.m3u8#frag",
     "http://user@[2001:db8::1]/a%20b/c.m3u8%23frag",
     "http",
     "user@[2001:db8::1]",
     {"a b", "c.m3u8#frag"},
     "c.m3u8#frag",
     {},
     "http://user@[2001:db8::1]/a b/c.m3u8%23frag"},
    {"UserInformationWithPasswordAndEscapedAtSign",
     "rtmp://us%40er:pw@h:1935/app",
     "rtmp://us%40er:pw@h:1935/app",
     "rtmp",
     "us%40er:pw@h:1935",
     {"app"},
     "app",
     {},
     "rtmp://us%40er:pw@h:1935/app"},
    {"FileWithoutAuthorityGetsNone",
     "file:RR%C8tmp/a b",
     "file:RR%C8tmp/a%20b",
     "file",
     "",
     {"RR\xC8tmp", "a b"},
     "a b",
     {},
     "file:RR\xC8tmp/a b"},
    {"ColonBehindAnEscapedNumberSignIsNoScheme",
     "a#b:c/d",
     "a%23b%3Ac/d",
     "",
     "",
     {"a#b:c", "d"},
     "d",
     {},
     "a%23b%3Ac/d"},
    {"HostLetterDecodedFromAnEscapeLowered",
     "http://u%4b@0%4b/2",
     "http://uK@0k/2",
     "http",
     "uK@0k",
     {"2"},
     "2",
     {},
     "http://uK@0k/2"},
    {"FragmentBehindTheAuthorityStaysOutOfTheHost",
     "http://h#top",
     "http://h/%23top",
     "http",
     "h",
     {"#top"},
     "#top",
     {},
     "http://h/%23top"},
    {"EmptyQueryBehindTheAuthorityGetsAPath",
     "http://h?#",
     "http://h/?%23",
     "http",
     "h",
     {},
     "",
     {{"#", ""}},
     "http://h/"},
    {"EmptyAuthorityStays", "s://", "s://", "s", "", {}, "", {}, "s://"},
    {"SchemeLetterDecodedFromAnEscapeLowered", "ht%54p://h/", "http://h/", "http", "h", {}, "", {}, "http://h/"},
    {"EmptyAuthorityBeforeAPathOfTwoSlashesStays",
     "z:////h:1/x",
     "z:////h:1/x",
     "z",
     "",
     {"h:1", "x"},
     "x",
     {},
     "z:////h:1/x"},
    {"Utf8EscapesKept",
     "http://h/caf%C3%A9",
     "http://h/caf%C3%A9",
     "http",
     "h",
     {"caf\xC3\xA9"},
     "caf\xC3\xA9",
     {},
     "http://h/caf\xC3\xA9"},
};

void PrintTo(const ReadCase& c, std::ostream* stream) {
    *stream << c.name;
}

class UriReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(UriReadTest, ReadsAndAnswersAboutItsParts) {
    const ReadCase& c = GetParam();
    Uri uri;
    std::string error = "untouched";
    ASSERT_TRUE(Uri::TryReadUri(c.text, &uri, &error)) << error;
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(uri.GetText(), c.wellFormed);
    EXPECT_EQ(uri.GetWellFormedUri(), uri) << "the well-formed text is stable";
    EXPECT_EQ(uri.GetScheme(), c.scheme);
    EXPECT_EQ(uri.GetAuthority(), c.authority);
    EXPECT_EQ(uri.GetPathSegments(), c.segments);
    EXPECT_EQ(uri.GetFileName(), c.fileName);
    EXPECT_EQ(uri.GetQueryParameters(), c.parameters);
    EXPECT_EQ(uri.GetPathUriWithoutQueryParameters().GetText(), c.pathWithoutQuery);
}

INSTANTIATE_TEST_SUITE_P(Cases, UriReadTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    const char* text;
    const char* message;
};

const BadCase kBadCases[] = {
    {"Empty", "", "URI cannot be empty string"},
    {"BadEscapeInPath", "http://h/%zz", "URI encoding: not a hex digit"},
    {"TruncatedEscape", "http://h/a%", "URI encoding: no hex digit following percent sign: /a%"},
    {"BadPort", "http://h:99999/", "bad or invalid port number: 99999"},
    {"BadEscapeInQuery", "http://h/?a=%g1", "URI encoding: not a hex digit"},
    {"BracketsEnclosingNoIpLiteral",
     "htt://[[2\xd0\xcf\xce\xc9"
     "db1]:800/a8",
     "unterminated IPv6 address"},
    {"FirstSegmentColonThatReadsAsAPathOnce", "'\xff]\x0ftz\x1d:?#",
     "URI ['\xff]\x0ftz\x1d:?#] does not read again as itself"},
};

void PrintTo(const BadCase& c, std::ostream* stream) {
    *stream << c.name;
}

class UriBadTest : public testing::TestWithParam<BadCase> {};

TEST_P(UriBadTest, FailsWithTheLibraryMessageAndLeavesTheUri) {
    const BadCase& c = GetParam();
    Uri uri("kept");
    std::string error;
    EXPECT_FALSE(Uri::TryReadUri(c.text, &uri, &error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(uri.GetText(), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, UriBadTest, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(UriTest, ConstructorKeepsTextAndAccessorsThrowOnInvalidText) {
    const Uri uri("http://h/%zz");
    std::ostringstream printed;
    printed << uri;
    EXPECT_EQ(printed.str(), "http://h/%zz");
    EXPECT_THROW(uri.GetPathSegments(), Poco::SyntaxException);
    EXPECT_THROW(uri.GetQueryParameters(), Poco::SyntaxException);
}

TEST(UriTest, WellFormedEscapesBlankNumberAndAtSignsButKeepsTheUserInformationEnd) {
    EXPECT_EQ(Uri("http://h/a b#c@d").GetWellFormedUri().GetText(), "http://h/a%20b%23c%40d");
    // An escaped at sign would move the user information into the host.
    EXPECT_EQ(Uri("http://user@h/").GetWellFormedUri().GetText(), "http://user@h/");
    EXPECT_EQ(Uri("http://a@b@h/p@q").GetWellFormedUri().GetText(), "http://a%40b@h/p%40q");
    EXPECT_EQ(Uri("http://a@b@h/").GetAuthority(), "a%40b@h");
}

}  // namespace
}  // namespace system
}  // namespace tavrin
