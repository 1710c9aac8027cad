/*
 * Checks how a local media stream is fitted to a remote offer. The fixture turns short word lists
 * into offers and local streams, and the factory under test then builds an effective stream from
 * the two, either with multi-bit-rate encoding or without it. A recording transcoder stands in for
 * the real encoder, so a test can compare which stream and section were handed over with the track
 * that came out. The tests cover detection of the session attribute, track order, stream lifetime,
 * rejected offers and the replacement of audio subscriptions.
 */
#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "Common/System/TavrinException.h"
#include "Webrtc/EffectiveLocalStreamFactory.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamSubscriptionWithoutControlPackets.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using ::testing::HasSubstr;

// Encodes by making a new origin of the asking section's kind; remembers what it was asked.
class RecordingTranscoderFactory : public IStreamTranscoderFactory {
public:
    // Keeps only a reference, so the services must outlive this factory; the fixture ensures that
    // by declaring services_ before transcoder_.
    explicit RecordingTranscoderFactory(const StreamTestServices& services) : services_(services) {}

    // Const because the interface demands it, which is why the call log is mutable. The returned
    // pointer is the only strong one given out here, so the caller decides how long the encoded
    // stream lives.
    std::shared_ptr<IStreamOrigin> ConvertStream(const std::shared_ptr<IStream>& stream,
                                                 const protocol::sdp::SdpXMultiBitRateParameters& /*parameters*/,
                                                 const std::shared_ptr<protocol::sdp::SdpMedia>& media) const override {
        // Copies just the media kind from the asking section: a video section yields a one-section
        // video origin, whatever bit rate it asked for.
        auto encoded = services_.streamManager->CreateStream(services_.Read(
            StreamTestServices::SessionLines() + "m=" + media->GetMediaLineValue()->GetMedia().GetText() +
            " 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n"));
        calls.push_back({stream, media, encoded});
        return encoded;
    }

    // The encoded stream is held weakly so that the log cannot keep it alive and hide a lifetime
    // error. The source stream and the section are held strongly, so a test that wants a section
    // destroyed must first clear it here.
    struct Call {
        std::shared_ptr<IStream> stream;
        std::shared_ptr<protocol::sdp::SdpMedia> media;
        std::weak_ptr<IStreamOrigin> encoded;
    };
    mutable std::vector<Call> calls;

private:
    const StreamTestServices& services_;
};

// Builds offers and local streams from words separated by spaces, one section or track per word,
// in the order written.
class EffectiveLocalStreamFactoryTest : public ::testing::Test {
protected:
    // The extra text goes at the end of the section as it is, so it must bring its own line
    // ending.
    static std::string Section(const std::string& media, const std::string& extra = "") {
        return "m=" + media + " 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n" + extra;
    }

    // "audio video": one section per word; "video*0" asks for an encoding of video track 0.
    std::shared_ptr<protocol::sdp::Sdp> Remote(const std::string& words, bool mbr = true) {
        // The attribute must stand before the first "m=" line, because in SDP everything after
        // that line belongs to a media section.
        std::string text = StreamTestServices::SessionLines() + (mbr ? "a=x-encode:mbr\n" : "");
        std::istringstream stream(words);
        std::string word;
        while (stream >> word) {
            const auto star = word.find('*');
            // A word without a star becomes a plain section. For "video*0" the part before the
            // star gives "m=video" and the part after it gives "a=x-mbr:0 bitrate=500000".
            text += star == std::string::npos
                        ? Section(word)
                        : Section(word.substr(0, star), "a=x-mbr:" + word.substr(star + 1) + " bitrate=500000\n");
        }
        return services_.Read(text);
    }

    // A local stream with one track per word, each over its own origin.
    std::shared_ptr<IMediaStream> Local(const std::string& words) {
        std::vector<std::shared_ptr<IStream>> streams;
        std::istringstream stream(words);
        std::string word;
        while (stream >> word) {
            streams.push_back(services_.streamManager->CreateStream(
                services_.Read(StreamTestServices::SessionLines() + Section(word))));
        }
        // The tracks carry the very streams created above, not copies, so tests can compare them
        // by pointer.
        return mediaStreamFactory_->CreateMediaStreamWithoutClone(streams);
    }

    // Members are constructed in the order of declaration and the later ones use the earlier ones
    // in their initialisers, so this order must be kept: services_ before transcoder_ and
    // mediaStreamFactory_, and all of them before factory_.
    WebrtcSdpBuilderFixture sdpFixture_;
    StreamTestServices services_;
    std::shared_ptr<RecordingTranscoderFactory> transcoder_ = std::make_shared<RecordingTranscoderFactory>(services_);
    std::shared_ptr<const MediaStreamFactory> mediaStreamFactory_ = std::make_shared<MediaStreamFactory>(
        services_.streamManager, sdpFixture_.NewBuilder(), sdpFixture_.objects.sdpBuilderFactory,
        std::make_shared<random::UuidGenerator>(), services_.eventHandlerFactory, services_.disposableFactory);
    EffectiveLocalStreamFactory factory_{transcoder_, mediaStreamFactory_, services_.subscriptionFactory,
                                         services_.eventHandlerFactory, services_.disposableFactory};
};

// The value is compared without regard to case, so "MBR" counts as well; a missing attribute and a
// different method both give false.
TEST_F(EffectiveLocalStreamFactoryTest, MbrAttributeIsOneSessionLineWithTheMbrMethod) {
    const std::string session = StreamTestServices::SessionLines();
    struct Case {
        std::string lines;
        bool expected;
    };
    for (const auto& c : std::vector<Case>{
             {"a=x-encode:mbr\n", true}, {"a=x-encode:MBR\n", true}, {"", false}, {"a=x-encode:other\n", false}}) {
        EXPECT_EQ(factory_.HasMbrEncodingAttribute(services_.Read(session + c.lines + Section("audio"))), c.expected)
            << c.lines;
    }
}

// Two sections ask for the same video track, so one local track leads to two encodings and the
// result has three tracks from two local ones.
TEST_F(EffectiveLocalStreamFactoryTest, EncodedSectionsTakeTheirTrackAndPlainOnesTheNextTrack) {
    const auto local = Local("audio video");
    auto remote = Remote("audio video*0 video*0");
    std::shared_ptr<IMediaStream> effective;
    ASSERT_TRUE(factory_.HandleStreamWithMbrTranscoding(local, remote, &effective));
    const auto tracks = effective->GetTracks();
    ASSERT_EQ(tracks.size(), 3u);
    // The plain audio section passes the local stream through by pointer, without a call to the
    // transcoder.
    EXPECT_EQ(tracks[0]->GetIStream(), local->GetAudioTracks().front()->GetIStream());
    ASSERT_EQ(transcoder_->calls.size(), 2u);
    // Section and track 0 are the plain audio, so call i belongs to section and track i + 1.
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& call = transcoder_->calls[i];
        EXPECT_EQ(call.stream, local->GetVideoTracks().front()->GetIStream());
        EXPECT_EQ(call.media, remote->GetSdpMedias()[i + 1]);
        EXPECT_EQ(tracks[i + 1]->GetIStream(), call.encoded.lock());
    }
    // The remote sections keep the encoded streams alive, and close them when they go, even while
    // something else (a transcoder's own bit-rate controller) still holds one.
    effective.reset();
    // The effective stream is gone and the log holds a weak pointer only, so what still owns the
    // encoding must hang on the remote sections.
    EXPECT_FALSE(transcoder_->calls.front().encoded.expired());
    // Taking a strong pointer lets the state be read after the sections are gone. It also shows
    // that closing is an explicit step and does not depend on the last reference being dropped.
    const auto heldElsewhere = transcoder_->calls.front().encoded.lock();
    EXPECT_NE(heldElsewhere->GetState(), StreamStateType::kClosed);
    // The log shares ownership of the sections. Without this loop, remote.reset() would leave them
    // alive and the streams would stay open.
    for (auto& call : transcoder_->calls) {
        call.media.reset();
    }
    remote.reset();
    EXPECT_EQ(heldElsewhere->GetState(), StreamStateType::kClosed);

    // Without any encoded section the call leaves the result alone.
    std::shared_ptr<IMediaStream> untouched;
    // False is returned whether the plain sections cover both local tracks or only one of them.
    EXPECT_FALSE(factory_.HandleStreamWithMbrTranscoding(local, Remote("audio video"), &untouched));
    EXPECT_FALSE(factory_.HandleStreamWithMbrTranscoding(local, Remote("audio"), &untouched));
    EXPECT_EQ(untouched, nullptr);
}

// Each case breaks one rule on how sections and tracks relate, and must throw a message naming the
// media kind and index or the count concerned.
TEST_F(EffectiveLocalStreamFactoryTest, InconsistentStreamsAndSectionsFailBeforeAnyEncoding) {
    struct Case {
        std::string local;
        std::string remote;
        std::string text;
    };
    // A few cases worked through: "audio audio video*0" asks for two plain audio tracks where the
    // local stream has one; "video*1" asks for index 1 where only index 0 exists; 4294967295 is
    // the largest 32-bit value, so a check written as index + 1 in 32 bits would wrap to 0 and let
    // it pass.
    const std::vector<Case> cases = {
        {"audio video audio", "audio video*0",
         "Media type [audio] appears in non-contiguous media sections of the local stream"},
        {"audio video", "audio video*0 audio",
         "Media type [audio] appears in non-contiguous media sections of the Remote Offer"},
        {"audio video", "video*0 video",
         "Remote Offer has mixed mbr and non-mbr media sections for media type [video]"},
        {"audio video", "audio audio video*0",
         "There are more remote media tracks for media type [audio] than in the local stream"},
        {"audio video", "video*1", "Remote Offer is trying to transcode index [1] of media type [video]"},
        {"audio", "video*0", "Remote Offer is trying to transcode index [0] of media type [video]"},
        {"audio", "video", "There are more remote media tracks for media type [video] than in the local stream"},
        {"video", "video*4294967295", "index [4294967295] of media type [video]"},
        // Each encoded section is an encoder: a remote offer may not ask for more than the cap.
        {"video",
         "video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 "
         "video*0 video*0 video*0 video*0",
         "Remote Offer asks for [17] multi-bit-rate encodings, more than [16]"},
    };
    for (const auto& c : cases) {
        std::shared_ptr<IMediaStream> effective;
        try {
            factory_.HandleStreamWithMbrTranscoding(Local(c.local), Remote(c.remote), &effective);
            // Reached only when the call did not throw. The failure is recorded without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.local << " / " << c.remote;
        } catch (const system::TavrinException& exception) {
            EXPECT_THAT(exception.what(), HasSubstr(c.text)) << c.local << " / " << c.remote;
            EXPECT_THAT(exception.what(), HasSubstr(", line ")) << c.local << " / " << c.remote;
        }
        // The output pointer must stay null after an exception, so a caller never sees a
        // half-built stream.
        EXPECT_EQ(effective, nullptr);
    }
    // The checks before the walk leave nothing encoded; a bad index after a good section is found
    // in the walk (the cases above ask no encoding before failing).
    EXPECT_TRUE(transcoder_->calls.empty());

    // The limit itself is allowed: 16 encodings of one track succeed, while the 17 in the last
    // case above are refused.
    std::shared_ptr<IMediaStream> sixteen;
    EXPECT_TRUE(factory_.HandleStreamWithMbrTranscoding(
        Local("video"),
        Remote("video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 video*0 "
               "video*0 video*0 video*0 video*0"),
        &sixteen));
    EXPECT_EQ(sixteen->GetTracks().size(), 16u);
}

// Covers three ways a section is served without encoding: by a subscription, by an origin and by
// no track at all.
TEST_F(EffectiveLocalStreamFactoryTest, WithoutMbrTracksAreMatchedAndAudioSubscriptionsLoseControlPackets) {
    const auto audioOrigin =
        services_.streamManager->CreateStream(services_.Read(StreamTestServices::SessionLines() + Section("audio")));
    const auto videoOrigin =
        services_.streamManager->CreateStream(services_.Read(StreamTestServices::SessionLines() + Section("video")));
    const std::shared_ptr<IStream> audioSubscription = services_.streamManager->SubscribeToStream(audioOrigin);
    const std::shared_ptr<IStream> videoSubscription = services_.streamManager->SubscribeToStream(videoOrigin);
    // Video is put first on purpose. The offer below lists audio first, so the checks on tracks[0]
    // and tracks[1] show that the result follows the offer's order and not the local one.
    const auto subscribed = mediaStreamFactory_->CreateMediaStreamWithoutClone({videoSubscription, audioSubscription});

    std::shared_ptr<IMediaStream> effective;
    ASSERT_TRUE(factory_.HandleStreamWithoutMbrTranscoding(subscribed, Remote("audio video", false), &effective));
    const auto tracks = effective->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    // The audio subscription comes back wrapped in another type, while the video subscription
    // below is the same object as before.
    EXPECT_NE(std::dynamic_pointer_cast<StreamSubscriptionWithoutControlPackets>(tracks[0]->GetIStream()), nullptr);
    EXPECT_EQ(tracks[1]->GetIStream(), videoSubscription);

    const auto origins = Local("audio video");
    // The local stream has no track of kind "a", so that section is passed over without an error
    // and one track remains. The result pointer still holds the previous stream and is replaced.
    ASSERT_TRUE(factory_.HandleStreamWithoutMbrTranscoding(origins, Remote("audio a", false), &effective));
    ASSERT_EQ(effective->GetTracks().size(), 1u);
    // An origin is not a subscription, so even for audio it is passed on unwrapped.
    EXPECT_EQ(effective->GetTracks().front()->GetIStream(), origins->GetAudioTracks().front()->GetIStream());

    // An inactive section takes no track; with no match the stream is empty, still true.
    ASSERT_TRUE(factory_.HandleStreamWithoutMbrTranscoding(
        origins, services_.Read(StreamTestServices::SessionLines() + Section("audio", "a=inactive\n")), &effective));
    EXPECT_TRUE(effective->GetTracks().empty());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
