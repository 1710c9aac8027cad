/*
 * Checks media stream tracks and the media streams that group them, using real origins built from
 * short descriptions. Events travel upwards: a change of mute state on an origin reaches its
 * tracks, and the end of a track is counted by each stream that holds it. Stopping goes the other
 * way, from a media stream to its tracks and from a track to its origin. The tests register
 * handlers that count or record events, then check that endings are reported once and that clones
 * live on their own.
 */
#include "Common/System/TavrinException.h"
#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "WebrtcTest/StreamTestServices.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::sdp::SdpMediaValueType;

// Works for any type whose Print writes to a stream pointer, here both tracks and media streams.
template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    value.Print(&stream);
    return stream.str();
}

class MediaStreamTest : public ::testing::Test {
protected:
    static std::string Section(const std::string& kind, const std::string& ssrcLines) {
        return "m=" + kind + " 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n" + ssrcLines;
    }

    // Each call makes a separate origin, so tracks built from different calls do not share mute or
    // closed state. The default section has a cname, which gives the track a label.
    std::shared_ptr<IStreamOrigin> Origin(const std::string& kind = "audio",
                                          const std::string& ssrcLines = "a=ssrc:1 cname:cn\n") {
        return services_.streamManager->CreateStream(
            services_.Read(StreamTestServices::SessionLines() + Section(kind, ssrcLines)));
    }

    // The track gets a fresh random id, so two tracks over the same stream are still told apart by
    // GetTrackById.
    std::shared_ptr<MediaStreamTrack> Track(const std::shared_ptr<IStream>& stream) {
        return MediaStreamTrack::CreateMediaStreamTrack(uuidGenerator_, services_.eventHandlerFactory,
                                                        boost::uuids::random_generator()(), stream);
    }

    // The stream starts without tracks and is not ended; tests add what they need.
    std::shared_ptr<MediaStream> Stream() {
        return std::make_shared<MediaStream>(uuidGenerator_, services_.eventHandlerFactory, services_.disposableFactory,
                                             boost::uuids::random_generator()());
    }

    StreamTestServices services_;
    std::shared_ptr<random::UuidGenerator> uuidGenerator_ = std::make_shared<random::UuidGenerator>();
};

// The label is taken from the SSRC "label" if there is one, and otherwise from "cname": the first
// case has both and gives "lb", the second gives "cn". Without any SSRC line there is no label.
TEST_F(MediaStreamTest, TrackTakesItsKindAndLabelFromTheOneMediaSection) {
    struct Case {
        std::string kind;
        std::string ssrcLines;
        SdpMediaValueType expectedKind;
        std::string expectedLabel;
    };
    const std::vector<Case> cases = {
        {"audio", "a=ssrc:1 cname:cn\na=ssrc:1 label:lb\n", SdpMediaValueType::kAudio, "lb"},
        {"video", "a=ssrc:1 cname:cn\n", SdpMediaValueType::kVideo, "cn"},
        {"application", "", SdpMediaValueType::kApplication, "N/A"},
    };
    for (const auto& c : cases) {
        const auto track = Track(Origin(c.kind, c.ssrcLines));
        EXPECT_EQ(track->GetKind(), c.expectedKind) << c.kind;
        // GetLabel returns an empty optional in the application case, and "N/A" is put in for the
        // comparison. The printed form uses the same text, as the next check shows.
        EXPECT_EQ(track->GetLabel().value_or("N/A"), c.expectedLabel) << c.kind;
        EXPECT_THAT(Printed(*track), ::testing::HasSubstr(", Label=" + c.expectedLabel + ", Stream="));
    }

    // A subscription reports the description it was given, unchecked.
    const auto twoSections =
        Origin()->CreateStreamSubscription(boost::none, boost::none, boost::none, services_.TwoSectionSdp());
    try {
        Track(twoSections);
        ADD_FAILURE() << "a stream of two sections made a track";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), ::testing::HasSubstr("Must have exactly one media track"));
    }
}

// Tells apart two things: the track's own switch, read by IsEnabled, and the mute state of the
// stream below, read by IsMuted.
TEST_F(MediaStreamTest, EnabledSwitchMutesTheStreamOnceAndMuteEventsFollowEveryReport) {
    const auto origin = Origin();
    const auto track = Track(origin);
    int mutes = 0;
    int unmutes = 0;
    auto onMute = track->RegisterOnMuteHandler([&](const std::shared_ptr<IMediaStreamTrack>& from) {
        EXPECT_EQ(from, track);
        ++mutes;
        return true;
    });
    auto onUnmute = track->RegisterOnUnMuteHandler([&](const std::shared_ptr<IMediaStreamTrack>&) {
        ++unmutes;
        return true;
    });

    // A new track is already enabled, so this changes nothing and raises no event.
    track->SetEnabled(true);
    EXPECT_EQ(mutes + unmutes, 0);
    // The first call mutes the stream and raises one event; the second finds the switch already
    // off and raises none.
    track->SetEnabled(false);
    track->SetEnabled(false);
    EXPECT_EQ(mutes, 1);
    EXPECT_TRUE(track->IsMuted());
    EXPECT_FALSE(track->IsEnabled());

    // A mute from elsewhere shows in IsMuted, not in IsEnabled.
    track->SetEnabled(true);
    // Muting the origin directly skips the track's switch. The mute count goes from 1 to 2, while
    // the single unmute came from enabling the track just before.
    origin->SetMuteState(StreamMuteState::kMuted);
    EXPECT_TRUE(track->IsMuted());
    EXPECT_TRUE(track->IsEnabled());
    EXPECT_EQ(unmutes, 1);
    EXPECT_EQ(mutes, 2);

    // A track that is gone drops out of the stream's observers.
    auto other = Track(origin);
    other.reset();
    origin->SetMuteState(StreamMuteState::kUnmuted);
    EXPECT_EQ(unmutes, 2);
}

// The clone is made before the stop, so it shows that stopping a track does not reach a clone made
// earlier.
TEST_F(MediaStreamTest, TrackEndsOnceClosesAtEveryStopAndClonesLive) {
    const auto origin = Origin();
    const auto track = Track(origin);
    int ended = 0;
    auto onEnded = track->RegisterOnEndedHandler([&](const std::shared_ptr<IMediaStreamTrack>&) {
        ++ended;
        return true;
    });
    const auto clone = track->Clone();
    // The second call must be harmless: the ended event is raised once for the two stops.
    track->Stop();
    track->Stop();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(track->GetReadyState(), MediaStreamTrackReadyState::kEnded);
    // Stopping the track closes the origin it was built on, so anything else using that origin is
    // affected too.
    EXPECT_EQ(origin->GetState(), StreamStateType::kClosed);

    EXPECT_EQ(clone->GetReadyState(), MediaStreamTrackReadyState::kLive);
    EXPECT_NE(clone->GetId(), track->GetId());
    // The clone has a stream of its own, which is why it stays live although the original's origin
    // is closed. The label carries over because it comes from the description.
    EXPECT_NE(clone->GetIStream(), track->GetIStream());
    EXPECT_EQ(clone->GetLabel(), track->GetLabel());
    // Even a track that has ended can be cloned, and the clone starts out live.
    EXPECT_EQ(track->Clone()->GetReadyState(), MediaStreamTrackReadyState::kLive);
}

TEST_F(MediaStreamTest, StreamEndsWhenTheLastTrackEndsAndRefusesChangesAfterwards) {
    const auto stream = Stream();
    EXPECT_EQ(Printed(*stream), "MediaStream[]");
    // With no label given, the stream's id serves as its label; the error text checked further
    // down relies on this.
    EXPECT_EQ(stream->GetLabel(), stream->GetId());
    const auto audio = Track(Origin("audio"));
    const auto video = Track(Origin("video"));
    const auto data = Track(Origin("application"));
    std::vector<std::shared_ptr<IMediaStream>> endedWith;
    // The handler calls back into the stream that raised the event. If the stream held a
    // non-recursive lock at that point, these calls would deadlock. The end must also be visible
    // already when the event arrives.
    auto onEnded = stream->RegisterOnEndedHandler([&](const std::shared_ptr<IMediaStream>& from) {
        endedWith.push_back(from);
        // The lock is free while listeners run.
        EXPECT_TRUE(from->IsEnded());
        EXPECT_EQ(from->GetTracks().size(), 3u);
        return true;
    });
    stream->AddTrack(audio);
    stream->AddTrack(video);
    stream->AddTrack(data);
    // One track of each kind shows that the getters filter by kind, while GetTracks returns all
    // three in the order they were added.
    EXPECT_EQ(stream->GetAudioTracks(), IMediaStream::Tracks{audio});
    EXPECT_EQ(stream->GetVideoTracks(), IMediaStream::Tracks{video});
    EXPECT_EQ(stream->GetApplicationTracks(), IMediaStream::Tracks{data});
    EXPECT_EQ(stream->GetTracks(), (IMediaStream::Tracks{audio, video, data}));
    EXPECT_EQ(stream->GetTrackById(video->GetId()), video);

    // Two of three tracks have ended and the stream goes on; only the third stop ends it.
    audio->Stop();
    video->Stop();
    EXPECT_FALSE(stream->IsEnded());
    data->Stop();
    ASSERT_EQ(endedWith.size(), 1u);
    EXPECT_EQ(endedWith.front(), stream);

    // The stream has already ended through its tracks, so an explicit stop raises no second event.
    stream->Stop();
    EXPECT_EQ(endedWith.size(), 1u);
    const auto late = Track(Origin());
    try {
        stream->AddTrack(late);
        ADD_FAILURE() << "an ended stream took a track";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), ::testing::HasSubstr("was added to an ended stream with label [" +
                                                           boost::uuids::to_string(stream->GetId()) + "]."));
    }
    try {
        stream->RemoveTrack(audio);
        ADD_FAILURE() << "an ended stream gave up a track";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), ::testing::HasSubstr("was attempted to be removed from an ended stream"));
    }
    // Neither refused change touched the list: the late track is not in it and the audio track
    // still is.
    EXPECT_EQ(stream->GetTracks().size(), 3u);
}

// Covers an explicit stop both without tracks, where no track can trigger the end, and with them.
TEST_F(MediaStreamTest, StopEndsTheStreamOnceInsideTheLastTracksStop) {
    const auto empty = Stream();
    int emptyEnded = 0;
    auto onEmptyEnded = empty->RegisterOnEndedHandler([&](const std::shared_ptr<IMediaStream>&) {
        ++emptyEnded;
        return true;
    });
    // With no track to wait for, Stop itself must end the stream and raise the event; the second
    // call adds nothing.
    empty->Stop();
    empty->Stop();
    EXPECT_EQ(emptyEnded, 1);

    const auto stream = Stream();
    const auto first = Track(Origin());
    const auto second = Track(Origin());
    stream->AddTrack(first);
    stream->AddTrack(second);
    std::vector<MediaStreamTrackReadyState> secondStateAtEnd;
    auto onEnded = stream->RegisterOnEndedHandler([&](const std::shared_ptr<IMediaStream>&) {
        // Records the state of the second track at the moment of the event. Exactly one entry,
        // with the value ended, shows both that the event came once and that the last track was
        // already stopped by then.
        secondStateAtEnd.push_back(second->GetReadyState());
        return true;
    });
    stream->Stop();
    EXPECT_EQ(secondStateAtEnd, std::vector<MediaStreamTrackReadyState>{MediaStreamTrackReadyState::kEnded});
    EXPECT_TRUE(stream->IsEnded());
}

// The stream's count of ended tracks must stay right when a track is added twice, taken out again
// or was never in it.
TEST_F(MediaStreamTest, DoubledRemovedAndUnknownTracksDoNotUpsetTheEnd) {
    const auto stream = Stream();
    const auto kept = Track(Origin());
    const auto doubled = Track(Origin());
    const auto removed = Track(Origin());
    int added = 0;
    std::vector<std::shared_ptr<IMediaStreamTrack>> removedEvents;
    auto onAdd = stream->RegisterOnAddTrackHandler(
        [&](const std::shared_ptr<IMediaStream>&, const std::shared_ptr<IMediaStreamTrack>&) {
            ++added;
            return true;
        });
    auto onRemove = stream->RegisterOnRemoveTrackHandler(
        [&](const std::shared_ptr<IMediaStream>& from, const std::shared_ptr<IMediaStreamTrack>& track) {
            EXPECT_EQ(from, stream);
            removedEvents.push_back(track);
            return true;
        });
    stream->AddTrack(kept);
    stream->AddTrack(doubled);
    stream->AddTrack(doubled);
    stream->AddTrack(removed);
    // Four calls give three events, because adding the same track again is ignored and does not
    // create a second entry.
    EXPECT_EQ(added, 3);
    EXPECT_EQ(stream->GetTracks(), (IMediaStream::Tracks{kept, doubled, removed}));

    stream->RemoveTrack(removed);
    EXPECT_EQ(stream->GetTrackById(removed->GetId()), nullptr);
    // An unknown id gives null and does not throw, just like the id of a track that has been
    // removed.
    EXPECT_EQ(stream->GetTrackById(boost::uuids::random_generator()()), nullptr);
    const auto stranger = Track(Origin());
    // Removing a track that was never added does not throw and still raises the event, so a
    // handler cannot take the event as proof that the track was in the stream.
    stream->RemoveTrack(stranger);
    EXPECT_EQ(removedEvents, (IMediaStream::Tracks{removed, stranger}));

    // A removed track's later end does not count for the stream.
    removed->Stop();
    kept->Stop();
    EXPECT_FALSE(stream->IsEnded());
    // One stop is enough for the track that was added twice. Had it been counted as two tracks,
    // the stream would now wait for an end that never comes.
    doubled->Stop();
    EXPECT_TRUE(stream->IsEnded());
}

TEST_F(MediaStreamTest, AnEndedTrackCountsAtTheNextCheckAndClonesAreIndependent) {
    const auto stream = Stream();
    const auto ended = Track(Origin());
    // Stopped before it is added, so its ended event is already over and the stream cannot learn
    // of the end from it.
    ended->Stop();
    const auto live = Track(Origin());
    stream->AddTrack(ended);
    stream->AddTrack(live);
    EXPECT_FALSE(stream->IsEnded());

    // Cloning a stream clones its tracks too. The clone of the ended track is live again, so both
    // cloned tracks have to be stopped before the clone ends.
    const auto clone = stream->Clone();
    EXPECT_NE(clone->GetId(), stream->GetId());
    ASSERT_EQ(clone->GetTracks().size(), 2u);
    EXPECT_NE(clone->GetTracks()[0], ended);
    EXPECT_FALSE(clone->IsEnded());
    int cloneEnded = 0;
    auto onCloneEnded = clone->RegisterOnEndedHandler([&](const std::shared_ptr<IMediaStream>&) {
        ++cloneEnded;
        return true;
    });
    for (const auto& track : clone->GetTracks()) {
        track->Stop();
    }
    EXPECT_EQ(cloneEnded, 1);
    // The original still has its live track, so the end of the clone does not carry over.
    EXPECT_FALSE(stream->IsEnded());
    EXPECT_NE(clone->Clone()->GetId(), clone->GetId());

    // The stop of the live track triggers the check, and that check finds the other track ended as
    // well, so the stream ends without ever having seen that track's event.
    live->Stop();
    EXPECT_TRUE(stream->IsEnded());
    // Having no tracks is not the same as having ended: an empty stream ends only when it is
    // stopped, and its clone starts open.
    EXPECT_FALSE(Stream()->Clone()->IsEnded());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
