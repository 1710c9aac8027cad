/*
 * Checks how an HLS playlist address is picked from the attribute lines of an Sdp object, and what
 * a media stream of a foreign type gives when asked for its time-shift playlist. PlaylistSection
 * builds the object straight from strings, so the table involves no SDP text or parsing. The
 * functions under test are static, so no session or fixture is set up.
 */
#include "Api/Express/KovraExpress.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/System/Uri.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeLineValueContent.h"
#include "Protocol/Sdp/SdpXPlaylistAttributeValue.h"
#include "SdkTest/MockMediaStream.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::protocol::sdp::Sdp;

// Each string becomes one attribute line, in the order given; the "first matching line wins" row
// depends on that order. An empty list gives an Sdp without lines, not a null pointer.
std::shared_ptr<const Sdp> PlaylistSection(const std::vector<std::string>& playlists) {
    tavrin::protocol::sdp::ISdpHasLineValue::LineValues lines;
    for (const auto& playlist : playlists) {
        lines.push_back(std::make_shared<tavrin::protocol::sdp::SdpAttributeLineValue>(
            tavrin::protocol::sdp::SdpAttributeLineValueContent{
                tavrin::protocol::sdp::SdpAttributeValueType::kXPlaylist,
                std::make_shared<tavrin::protocol::sdp::SdpXPlaylistAttributeValue>(system::Uri(playlist)),
                boost::none}));
    }
    // The media list stays empty, so a playlist can only come from the lines of the Sdp itself.
    return std::make_shared<Sdp>(std::move(lines), Sdp::SdpMedias{}, std::make_shared<disposable::DisposableFactory>());
}

TEST(SessionExpressPlaylistTest, TheFirstLineWhoseFileNameEndsInM3u8AnyCaseIsFound) {
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        boost::optional<std::string> expected;
    };
    // The query takes no part in the match but is returned with the address:
    // stream.m3u8?token=abc&x=1 comes back whole, while playlist?f=stream.m3u8 gives none.
    const Row rows[] = {
        {"plain",
         {"https://cdn.example.com/live/stream.m3u8"},
         std::string("https://cdn.example.com/live/stream.m3u8")},
        {"capitals",
         {"https://cdn.example.com/live/STREAM.M3U8"},
         std::string("https://cdn.example.com/live/STREAM.M3U8")},
        {"query kept",
         {"https://cdn.example.com/live/stream.m3u8?token=abc&x=1"},
         std::string("https://cdn.example.com/live/stream.m3u8?token=abc&x=1")},
        {"m3u only", {"https://cdn.example.com/live/stream.m3u"}, boost::none},
        {"m3u8 followed by more", {"https://cdn.example.com/live/stream.m3u8.bak"}, boost::none},
        {"m3u8 only in the query", {"https://cdn.example.com/live/playlist?f=stream.m3u8"}, boost::none},
        {"first matching line wins",
         {"https://cdn.example.com/a.ts", "https://cdn.example.com/b.m3u8", "https://cdn.example.com/c.m3u8"},
         std::string("https://cdn.example.com/b.m3u8")},
        {"no line", {}, boost::none},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(api::express::KovraExpress::TryLocateHlsPlaylist(PlaylistSection(row.lines)), row.expected);
    }
    // A null section is accepted and answers like one without lines.
    EXPECT_EQ(api::express::KovraExpress::TryLocateHlsPlaylist(nullptr), boost::none);
}

TEST(SessionExpressPlaylistTest, AStreamThatIsNotTheSessionsOwnGivesNothingAndIsReported) {
    const tavrin::test::ExpectedDebugAssertions assertions;
    const auto stream = std::make_shared<::testing::NiceMock<MockMediaStream>>();
    // The mock implements the media stream interface but is not the type the function can unwrap,
    // so the result is empty and exactly one assertion is raised.
    EXPECT_EQ(api::express::KovraExpress::TryGetTimeShiftPlaylistFromMediaStream(stream), boost::none);
    EXPECT_EQ(assertions.CountContaining("Media stream cannot be unwrapped while trying to obtain time-shift playlist"),
              1u);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
