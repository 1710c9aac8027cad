/*
 * Checks that PlaylistOffer::Add writes one a=x-playlist line into each media section of an offer
 * and none at session level. The first test reads the result back through the SDK's parser, while
 * the second compares exact text and so fixes the place of the line within a section. IsLineValue
 * is tested beside it, as it tells which values fit on one such line.
 */
#include "PlaylistOffer.h"

#include "ProtocolTest/SdpCodecTestSupport.h"

#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpXPlaylistAttributeValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

// A subscriber's offer as the legs write it, trimmed: audio and video, each with attribute lines.
const char* const kPlaylistOfferSubscription =
    "v=0\r\n"
    "o=- 1 1 IN IP4 127.0.0.1\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE 0 1\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=mid:0\r\n"
    "a=sendonly\r\n"
    "a=rtpmap:111 opus/48000/2\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=mid:1\r\n"
    "a=sendonly\r\n"
    "a=rtpmap:96 VP8/90000\r\n";

// The SDK's own reader finds the playlist in each media section, as the subscriber's search for a
// time-shift playlist reads it, and nowhere at session level.
TEST(PlaylistOfferTest, TheSdksReaderFindsThePlaylistInEveryMediaSectionOnly) {
    const protocol::sdp::test::SdpCodecTestSupport support;
    // Each URI has a colon of its own, and the second also mixes in upper case and a query, so the
    // value must come back whole and unchanged, not cut at a later colon.
    for (const std::string uri : {"https://cdn.example.com/show/playlist.m3u8",
                                  "https://cdn.example.com/show/PLAYLIST.M3U8?token=a:b&x=1", "rtmp://example.com/x"}) {
        SCOPED_TRACE(uri);
        const auto text = PlaylistOffer::Add(kPlaylistOfferSubscription, uri);
        const auto sdp = support.Read(text);
        ASSERT_TRUE(sdp) << text;
        EXPECT_FALSE(sdp->ContainsAttributeLines(protocol::sdp::SdpAttributeValueType::kXPlaylist));
        // Without this count the loop below would pass on a description with no sections at all.
        ASSERT_EQ(sdp->GetSdpMedias().size(), 2u);
        for (const auto& media : sdp->GetSdpMedias()) {
            protocol::sdp::ISdpHasLineValue::AttributeLineValues lines;
            ASSERT_TRUE(media->TryGetAttributeLines(protocol::sdp::SdpAttributeValueType::kXPlaylist, &lines));
            ASSERT_EQ(lines.size(), 1u);
            // The cast gives null if the reader kept the line as another kind of value, hence the
            // assertion before it is used.
            const auto value =
                std::dynamic_pointer_cast<protocol::sdp::SdpXPlaylistAttributeValue>(lines[0]->GetAttributeValue());
            ASSERT_TRUE(value);
            EXPECT_EQ(value->GetContent().GetText(), uri);
        }
    }
}

// The line goes before a section's first attribute, or at the section's end if it has none. In the
// second case it therefore follows c= in the audio section and m= in the video section; in the
// last it comes before a=mid:0 and leaves the session's a=group alone. A final line without CRLF
// gets one first, or the two lines would run together.
TEST(PlaylistOfferTest, SectionsWithoutAttributesAndOffersWithoutMediaAreHandled) {
    const struct {
        const char* name;
        std::string sdp;
        std::string expected;
    } cases[] = {
        {"no media section", "v=0\r\ns=-\r\na=tool:x\r\n", "v=0\r\ns=-\r\na=tool:x\r\n"},
        {"sections without attributes", "v=0\r\nm=audio 9 RTP/AVP 0\r\nc=IN IP4 0.0.0.0\r\nm=video 9 RTP/AVP 96\r\n",
         "v=0\r\nm=audio 9 RTP/AVP 0\r\nc=IN IP4 0.0.0.0\r\na=x-playlist:u\r\nm=video 9 RTP/AVP 96\r\n"
         "a=x-playlist:u\r\n"},
        {"last line without its end", "v=0\r\nm=audio 9 RTP/AVP 0", "v=0\r\nm=audio 9 RTP/AVP 0\r\na=x-playlist:u\r\n"},
        {"session attributes stay before", "v=0\r\na=group:BUNDLE 0\r\nm=audio 9 RTP/AVP 0\r\na=mid:0\r\n",
         "v=0\r\na=group:BUNDLE 0\r\nm=audio 9 RTP/AVP 0\r\na=x-playlist:u\r\na=mid:0\r\n"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PlaylistOffer::Add(testCase.sdp, "u"), testCase.expected) << testCase.name;
    }
    EXPECT_TRUE(PlaylistOffer::IsLineValue("https://cdn.example.com/p.m3u8?a=b:c"));
    // A line break within the value would end the attribute and begin another line of the
    // description; empty text, blanks and bytes beyond ASCII are refused too.
    for (const std::string bad : {"", "a b", "a\tb", "a\r\nb", "caf\xc3\xa9"}) {
        EXPECT_FALSE(PlaylistOffer::IsLineValue(bad)) << bad;
    }
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
