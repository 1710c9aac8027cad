/*
 * Tests the matching of tracks to the media sections of a description, and the two orderings that
 * go with it. Short words stand for the input: audio:5 becomes a track over its own one-section
 * description, and audio becomes a section of a shared one. Describe turns the chosen tracks back
 * into the same notation, so a case reads as text in and text out.
 */
#include "MediaStreamTrack.h"
#include "Webrtc/TrackAndSdpMediaMatcher.h"
#include "WebrtcTest/StreamTestServices.h"

#include <boost/uuid/random_generator.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using Tracks = std::vector<std::shared_ptr<IMediaStreamTrack>>;
using Medias = std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>;

class TrackAndSdpMediaMatcherTest : public ::testing::Test {
protected:
    // The codec lines are the same for any media word, even video or zzz, since these tests look
    // only at media type and port.
    static std::string Section(const std::string& media, const std::string& port) {
        return "m=" + media + " " + port + " UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n";
    }

    // "audio:5 video:3": one track per word, of that media and port.
    Tracks MakeTracks(const std::string& words) {
        Tracks tracks;
        std::istringstream stream(words);
        std::string word;
        while (stream >> word) {
            // For video:3 the colon is at 5, giving the media video and the port 3. Each word
            // needs its colon: without one, npos + 1 wraps to 0 and the whole word would also be
            // taken as the port.
            const auto colon = word.find(':');
            const auto origin = services_.streamManager->CreateStream(services_.Read(
                StreamTestServices::SessionLines() + Section(word.substr(0, colon), word.substr(colon + 1))));
            tracks.push_back(MediaStreamTrack::CreateMediaStreamTrack(uuidGenerator_, services_.eventHandlerFactory,
                                                                      boost::uuids::random_generator()(), origin));
        }
        return tracks;
    }

    // "audio video": one section per word, all in one description kept by the test.
    Medias MakeMedias(const std::string& words) {
        std::string text = StreamTestServices::SessionLines();
        std::istringstream stream(words);
        std::string word;
        int port = 1;
        while (stream >> word) {
            // Ports count up from 1 by position and need not equal the tracks' ports: audio:9
            // still matches in "video audio audio", whose audio sections have ports 2 and 3.
            text += Section(word, std::to_string(port++));
        }
        // Kept in the fixture because a section does not keep its parent description alive.
        descriptions_.push_back(services_.Read(text));
        const auto& medias = descriptions_.back()->GetSdpMedias();
        return Medias(medias.begin(), medias.end());
    }

    static std::string Describe(const Tracks& tracks) {
        std::string text;
        for (const auto& track : tracks) {
            const auto line = SdpMediaLineConverter<std::shared_ptr<IMediaStreamTrack>>()(track);
            text += (text.empty() ? "" : " ") + line->GetMedia().GetText() + ":" +
                    std::to_string(line->GetPort().GetValue());
        }
        return text;
    }

    StreamTestServices services_;
    std::shared_ptr<random::UuidGenerator> uuidGenerator_ = std::make_shared<random::UuidGenerator>();
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> descriptions_;
};

TEST_F(TrackAndSdpMediaMatcherTest, MatchesByMediaTypeInTypeThenPortOrder) {
    struct Case {
        std::string tracks;
        std::string medias;
        std::string expected;
    };
    // Each section takes at most one track. With audio:1 and audio:2 against a single audio
    // section, the lower port wins. Tracks without a section of their type drop out, as audio:8
    // does against "application video". The result follows the track order, not the section order:
    // video:7 comes before application:1 although the application section is first.
    const std::vector<Case> cases = {
        {"", "audio video", ""},
        {"audio:1", "", ""},
        {"video:2 audio:1", "audio video", "audio:1 video:2"},
        {"audio:1 audio:2", "audio", "audio:1"},
        {"audio:1", "audio audio", "audio:1"},
        {"video:1", "audio audio", ""},
        {"audio:9 audio:4 video:3", "video audio audio", "audio:4 audio:9 video:3"},
        {"application:1 video:7 audio:8", "application video", "video:7 application:1"},
        // Unknown media types match by text and come after the known ones.
        {"zzz:1 audio:2 aaa:3", "aaa zzz audio", "audio:2 aaa:3 zzz:1"},
        {"zzz:1 audio:2", "yyy audio", "audio:2"},
    };
    for (const auto& c : cases) {
        const auto tracks = MakeTracks(c.tracks);
        const auto medias = MakeMedias(c.medias);
        // These copies hold the same pointers in the same order, so the checks below would notice
        // if Match sorted its input in place.
        const auto before = tracks;
        const auto beforeMedias = medias;
        EXPECT_EQ(Describe(TrackAndSdpMediaMatcher::Match(tracks, medias)), c.expected)
            << c.tracks << " / " << c.medias;
        EXPECT_EQ(tracks, before);
        EXPECT_EQ(medias, beforeMedias);
    }
}

TEST_F(TrackAndSdpMediaMatcherTest, ComparatorsAreStrictWeakOrdersAcrossKnownAndUnknownTypes) {
    const auto tracks = MakeTracks("audio:3 audio:1 video:1 zzz:1 message:2 aaa:5");
    const TrackAndSdpMediaMatcher::SdpMediaLineMediaLess mediaLess;
    const TrackAndSdpMediaMatcher::SdpMediaLineKeyLess keyLess;
    // No track may be less than itself, and no two may each be less than the other; std::sort has
    // undefined behaviour with a comparator that breaks this.
    for (const auto& a : tracks) {
        EXPECT_FALSE(mediaLess(a, a));
        EXPECT_FALSE(keyLess(a, a));
        for (const auto& b : tracks) {
            EXPECT_FALSE(mediaLess(a, b) && mediaLess(b, a)) << Describe({a, b});
            EXPECT_FALSE(keyLess(a, b) && keyLess(b, a)) << Describe({a, b});
        }
    }
    Tracks sorted = tracks;
    std::sort(sorted.begin(), sorted.end(), keyLess);
    // Type comes before port: aaa:5 precedes zzz:1 despite its higher port, while the two audio
    // tracks are ordered by port.
    EXPECT_EQ(Describe(sorted), "audio:1 audio:3 video:1 message:2 aaa:5 zzz:1");
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
