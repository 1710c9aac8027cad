/*
 * Tests a builder that turns the playlist attributes of a session description into a stream of
 * receiving tracks. Playlists writes a description with one attribute per URI, SetSdp hands it to
 * the builder, and TryBuildMediaStream then produces the stream. Describe flattens that stream to
 * one string per track, so that the cases compare as plain lists. The builder accepts a single
 * description, and it must have one before it can build.
 */
#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamingMediaStreamBuilder.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using tavrin::test::FailureOf;

using ::testing::HasSubstr;

class StreamingMediaStreamBuilderTest : public ::testing::Test {
protected:
    // No m= section is added here, so the attributes stand at session level; the sections seen
    // later in the tracks are made by the builder.
    std::shared_ptr<protocol::sdp::Sdp> Playlists(const std::vector<std::string>& uris) {
        std::string text = StreamTestServices::SessionLines();
        for (const auto& uri : uris) {
            text += "a=x-playlist:" + uri + "\n";
        }
        return services_.Read(text);
    }

    // Tests take a new builder for each description, since a second SetSdp on the same one throws.
    // Without a mapping the playlist URIs stay as they are.
    std::unique_ptr<StreamingMediaStreamBuilder> NewBuilder(
        boost::optional<StreamingSourceMapping> mapping = boost::none) {
        return std::make_unique<StreamingMediaStreamBuilder>(
            mediaStreamFactory_, sdpFixture_.objects.sdpBuilderFactory, sdpFixture_.objects.mediaBuilderFactory,
            std::make_shared<protocol::sdp::SdpLineFactory>(), mapping);
    }

    // Each track as "media label playlist", from its one-section description.
    static std::vector<std::string> Describe(const std::shared_ptr<IMediaStream>& stream) {
        std::vector<std::string> described;
        for (const auto& track : stream->GetTracks()) {
            // Each track is expected to carry a description of its own with at least one section;
            // front would be invalid on an empty list.
            const auto media = track->GetIStream()->GetSdp()->GetSdpMedias().front();
            std::shared_ptr<protocol::sdp::SdpXPlaylistAttributeValue> playlist;
            // An ASSERT cannot be used in a function that returns a value, so a missing attribute
            // is only recorded here and the null playlist is handled below.
            EXPECT_TRUE(protocol::sdp::SdpAccessHelper::TryGetAttributeValueFromSdp(
                media, protocol::sdp::SdpAttributeValueType::kXPlaylist, &playlist));
            const auto ssrcs = protocol::sdp::SdpAccessHelper::GetSsrcs(media);
            described.push_back(media->GetMediaLineValue()->GetMedia().GetText() + " " +
                                std::to_string(ssrcs.empty() ? 999 : ssrcs.front()) + " " +
                                track->GetLabel().value_or("N/A") + " " +
                                (playlist ? playlist->GetContent().GetText() : "none"));
        }
        return described;
    }

    WebrtcSdpBuilderFixture sdpFixture_;
    StreamTestServices services_;
    // Declared last because its initializer uses both sdpFixture_ and services_.
    std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_ = std::make_shared<MediaStreamFactory>(
        services_.streamManager, sdpFixture_.NewBuilder(), sdpFixture_.objects.sdpBuilderFactory,
        std::make_shared<random::UuidGenerator>(), services_.eventHandlerFactory, services_.disposableFactory);
};

TEST_F(StreamingMediaStreamBuilderTest, EachPlaylistGivesAnApplicationSectionAndHlsOnesAudioAndVideo) {
    struct Case {
        std::vector<std::string> uris;
        std::vector<std::string> tracks;
    };
    // The number in each expected string is the SSRC, which counts up over the whole stream. The
    // .M3U8 case shows that letter case does not matter. In xm3u8?token=a.mp4 the path decides,
    // not the query: it ends in m3u8, even without a dot, so audio and video are added, and the
    // label is the last path segment without the query. With two playlists both application
    // sections come first, as 0 and 1, and the audio and video of two.m3u8 follow as 2 and 3.
    const std::vector<Case> cases = {
        {{"https://cdn.example/live/playlist.M3U8"},
         {"application 0 playlist.M3U8 https://cdn.example/live/playlist.M3U8",
          "audio 1 playlist.M3U8 https://cdn.example/live/playlist.M3U8",
          "video 2 playlist.M3U8 https://cdn.example/live/playlist.M3U8"}},
        {{"http://cdn.example/file.mp4"}, {"application 0 file.mp4 http://cdn.example/file.mp4"}},
        {{"https://cdn.example/xm3u8?token=a.mp4"},
         {"application 0 xm3u8 https://cdn.example/xm3u8?token=a.mp4",
          "audio 1 xm3u8 https://cdn.example/xm3u8?token=a.mp4",
          "video 2 xm3u8 https://cdn.example/xm3u8?token=a.mp4"}},
        {{"https://a.example/one.mp4", "https://b.example/two.m3u8"},
         {"application 0 one.mp4 https://a.example/one.mp4", "application 1 two.m3u8 https://b.example/two.m3u8",
          "audio 2 two.m3u8 https://b.example/two.m3u8", "video 3 two.m3u8 https://b.example/two.m3u8"}},
    };
    for (const auto& c : cases) {
        auto builder = NewBuilder();
        builder->SetSdp(Playlists(c.uris));
        std::shared_ptr<IMediaStream> stream;
        // Fatal on failure, because Describe dereferences the stream.
        ASSERT_TRUE(builder->TryBuildMediaStream(&stream, nullptr)) << c.uris.front();
        EXPECT_EQ(Describe(stream), c.tracks) << c.uris.front();
        // Receiving tracks, each over a subscription.
        for (const auto& track : stream->GetTracks()) {
            EXPECT_NE(std::dynamic_pointer_cast<IStreamSubscription>(track->GetIStream()), nullptr);
        }
    }
}

TEST_F(StreamingMediaStreamBuilderTest, MappingRewritesThePlaylistButNotTheLabel) {
    struct Case {
        std::string pattern;
        std::string replacement;
        std::string expected;
    };
    // The first pattern captures a/b.mp4?k=1 as $1, so the query moves to the new host along with
    // the path. The second pattern does not match, and the URI must then come through unchanged.
    for (const auto& c : std::vector<Case>{
             {"^https://origin\\.example/(.*)$", "https://edge.example/$1", "https://edge.example/a/b.mp4?k=1"},
             {"nomatch", "x", "https://origin.example/a/b.mp4?k=1"}}) {
        auto builder = NewBuilder(StreamingSourceMapping{boost::regex(c.pattern), c.replacement});
        builder->SetSdp(Playlists({"https://origin.example/a/b.mp4?k=1"}));
        std::shared_ptr<IMediaStream> stream;
        ASSERT_TRUE(builder->TryBuildMediaStream(&stream, nullptr));
        // The label is b.mp4 in both cases: the file name alone, with neither host nor query.
        EXPECT_EQ(Describe(stream), std::vector<std::string>{"application 0 b.mp4 " + c.expected});
    }
}

TEST_F(StreamingMediaStreamBuilderTest, MisuseAndPlaylistsThatAreNotWebLocationsFail) {
    auto unset = NewBuilder();
    std::shared_ptr<IMediaStream> stream;
    // Building before any description was set is an error that throws, not a false return.
    EXPECT_THAT(FailureOf([&] { unset->TryBuildMediaStream(&stream, nullptr); }),
                HasSubstr("Need to call WithLocal/RemoteSdp first"));
    // This description has an audio section but no playlist, so there is nothing to build from and
    // SetSdp refuses it.
    EXPECT_THAT(FailureOf([&] { unset->SetSdp(services_.AudioSdp()); }),
                HasSubstr("must contain at least one playlist attribute"));

    // The media would be fetched from these: local files and other schemes are refused.
    for (const std::string uri :
         {"file:///etc/passwd", "rtsp://camera.example/stream.m3u8", "ftp://x.example/a.m3u8"}) {
        // The good URI comes first and the bad one second, so one bad entry must fail the whole
        // description, and the good entry before it must not be kept.
        auto builder = NewBuilder();
        EXPECT_THAT(FailureOf([&] {
                        builder->SetSdp(Playlists({"https://ok.example/a.m3u8", uri}));
                    }),
                    HasSubstr("must be an http or https URI"))
            << uri;
        // The builder answers just as one that was never given a description, so the failed SetSdp
        // left no partial state.
        EXPECT_THAT(FailureOf([&] { builder->TryBuildMediaStream(&stream, nullptr); }),
                    HasSubstr("Need to call WithLocal/RemoteSdp first"))
            << "nothing was stored";
    }
    auto once = NewBuilder();
    // The scheme is accepted in capitals and, as the last check shows, written back as it was
    // given.
    once->SetSdp(Playlists({"HTTPS://ok.example/a.mp4"}));
    EXPECT_THAT(FailureOf([&] { once->SetSdp(Playlists({"https://ok.example/b.mp4"})); }),
                HasSubstr("SDP can be set only once"));
    // The refused second call must leave the first description in place, so the track is a.mp4 and
    // not b.mp4.
    ASSERT_TRUE(once->TryBuildMediaStream(&stream, nullptr));
    EXPECT_EQ(Describe(stream), std::vector<std::string>{"application 0 a.mp4 HTTPS://ok.example/a.mp4"});
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
