/*
 * Checks how text becomes a media URI, which type it gets, and how a file path or a host and port
 * are taken out again. Created turns text into a URI for the tests and reports text that yields
 * none. An unknown scheme is still a valid URI of type unknown, so refusals show up later, in the
 * getters that return an empty optional.
 */
#include "Media/MediaUri.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

namespace tavrin {
namespace media {
namespace {

// Judges success by the filled optional rather than by the return value. The fallback URI lets the
// test go on after a failure instead of reading an empty optional.
MediaUri Created(const std::string& text) {
    boost::optional<MediaUri> uri;
    MediaUri::TryCreateMediaUri(text, &uri);
    EXPECT_TRUE(uri) << text;
    return uri.value_or(MediaUri("", UriType::unknown));
}

TEST(MediaUriTest, TheSchemeGivesTheTypeAndTheTextStaysAsWritten) {
    struct Case {
        const char* text;
        UriType type;
    };
    // Plain and secure schemes share one type, so "http" gives https. A scheme in capitals, an
    // unlisted or malformed one, or a path to no existing file gives unknown.
    const Case cases[] = {
        {"https://example.com/live.m3u8", UriType::https},
        {"http://example.com/live.m3u8", UriType::https},
        {"rtsp://example.com/cam", UriType::rtsps},
        {"rtsps://example.com/cam", UriType::rtsps},
        {"rtmp://example.com/app", UriType::rtmps},
        {"udp://239.0.0.1:5000", UriType::udp},
        {"tcp://127.0.0.1:5000", UriType::tcp},
        {"mpegtstcp://10.0.0.1:1234", UriType::mpegtstcp},
        {"HTTPS://example.com/", UriType::unknown},
        {"gopher://example.com/", UriType::unknown},
        {"example.com/no-scheme", UriType::unknown},
        {"://example.com/", UriType::unknown},
        {"ht-tp://example.com/", UriType::unknown},
        {"/no/such/file.ts", UriType::unknown},
    };
    for (const auto& c : cases) {
        const MediaUri uri = Created(c.text);
        EXPECT_EQ(uri.GetType(), c.type) << c.text;
        EXPECT_EQ(uri.GetText(), c.text);
        std::string written;
        EXPECT_TRUE(MediaUri::TryWriteUri(uri, &written, nullptr));
        EXPECT_EQ(written, c.text);
    }
    // Starts filled, so the check below proves that reading empty text clears it.
    boost::optional<MediaUri> none = MediaUri("x", UriType::unknown);
    std::string error = "untouched";
    EXPECT_TRUE(MediaUri::TryReadUri("", &none, &error));
    EXPECT_FALSE(none);
    EXPECT_EQ(error, "untouched");
    std::string written = "x";
    EXPECT_TRUE(MediaUri::TryWriteUri(boost::none, &written, nullptr));
    EXPECT_EQ(written, "");
    EXPECT_EQ(ToStdString(static_cast<UriType>(9)), "[Unknown tavrin::media::UriType=9]");
    UriType type = UriType::udp;
    EXPECT_FALSE(TryFromString("UDP", &type));
    EXPECT_EQ(type, UriType::udp);
}

TEST(MediaUriTest, AnExistingFileBecomesAFileUriAndGivesBackItsPath) {
    // A writable array, because mkstemp replaces the six X's in place.
    char path[] = "/tmp/media-uri-test-XXXXXX";
    const int descriptor = ::mkstemp(path);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    const MediaUri file = Created(path);
    EXPECT_EQ(file.GetType(), UriType::file);
    EXPECT_EQ(file.GetText(), std::string("file://") + path);
    EXPECT_TRUE(file.TryGetUriFilePath() == std::string(path));
    // Comes after the checks above, since a bare path becomes a file URI only while the file
    // exists.
    std::remove(path);
    EXPECT_EQ(Created("/tmp").GetType(), UriType::unknown) << "a directory is no file";

    // The slash before a drive letter is dropped, while a path without one keeps its slash.
    EXPECT_TRUE(Created("file:///C:/media/clip.ts").TryGetUriFilePath() == std::string("C:/media/clip.ts"));
    EXPECT_TRUE(Created("file:///media/clip.ts").TryGetUriFilePath() == std::string("/media/clip.ts"));
    EXPECT_FALSE(Created("https://example.com/clip.ts").TryGetUriFilePath());
}

TEST(MediaUriTest, AnMpegTsTcpUriGivesItsHostAndAPortOfAtMost65535) {
    using HostAndPort = std::pair<std::string, uint16_t>;
    // The host may be empty and a plus sign before the port is accepted.
    EXPECT_TRUE(Created("mpegtstcp://10.0.0.1:1234").TryGetUriMpegTsTcpHostAndPort() == HostAndPort("10.0.0.1", 1234));
    EXPECT_TRUE(Created("mpegtstcp://:1234").TryGetUriMpegTsTcpHostAndPort() == HostAndPort("", 1234));
    EXPECT_TRUE(Created("mpegtstcp://h:65535").TryGetUriMpegTsTcpHostAndPort() == HostAndPort("h", 65535));
    EXPECT_TRUE(Created("mpegtstcp://h:+80").TryGetUriMpegTsTcpHostAndPort() == HostAndPort("h", 80));
    // 70000 would wrap to 4464 in a uint16_t, so the range has to be checked before narrowing.
    for (const char* refused : {"mpegtstcp://10.0.0.1", "mpegtstcp://h:", "mpegtstcp://h:65536", "mpegtstcp://h:70000",
                                "mpegtstcp://h:12ab", "mpegtstcp://h:-1", "mpegtstcp://h:+"}) {
        // Created succeeds for each of these: the URI stands, and it is the getter that refuses.
        EXPECT_FALSE(Created(refused).TryGetUriMpegTsTcpHostAndPort()) << refused;
    }
    // Host and port are well formed here; the type alone makes the getter refuse.
    EXPECT_FALSE(Created("tcp://h:80").TryGetUriMpegTsTcpHostAndPort());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
