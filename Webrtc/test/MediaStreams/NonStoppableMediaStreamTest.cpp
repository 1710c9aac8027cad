/*
 * Tests a wrapper that ignores Stop but otherwise passes calls and events between its users and
 * the stream inside it. The fixture builds plain streams and audio tracks from shared test
 * services and wraps streams with one decorator. A Recorder subscribes to a stream's three events
 * and logs them, so a test can act on the wrapper or on the inner stream and compare what both
 * sides saw. Recorders are set up before the action under test, since they log only what happens
 * after they subscribe.
 */
#include "Common/System/TavrinException.h"
#include "MediaStream.h"
#include "MediaStreamTrack.h"
#include "NonStoppableMediaStream.h"
#include "Webrtc/NonStoppableMediaStreamDecorator.h"
#include "WebrtcTest/StreamTestServices.h"

#include <boost/uuid/random_generator.hpp>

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

class NonStoppableMediaStreamTest : public ::testing::Test {
protected:
    // The track stands on a stream read from a description with one audio section, and gets a
    // fresh random id on each call.
    std::shared_ptr<MediaStreamTrack> Track() {
        const auto origin = services_.streamManager->CreateStream(
            services_.Read(StreamTestServices::SessionLines() +
                           "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n"));
        return MediaStreamTrack::CreateMediaStreamTrack(uuidGenerator_, services_.eventHandlerFactory,
                                                        boost::uuids::random_generator()(), origin);
    }

    std::shared_ptr<MediaStream> Stream() {
        return std::make_shared<MediaStream>(uuidGenerator_, services_.eventHandlerFactory, services_.disposableFactory,
                                             boost::uuids::random_generator()());
    }

    std::shared_ptr<IMediaStream> Wrap(const std::shared_ptr<IMediaStream>& stream) {
        return decorator_.Decorate(stream);
    }

    // Records every event of a stream with the stream it named.
    struct Recorder {
        // The handlers capture this, so a Recorder must stay where it was built; moving it would
        // leave them writing to the old object.
        explicit Recorder(const std::shared_ptr<IMediaStream>& stream)
            : ended(stream->RegisterOnEndedHandler([this](const std::shared_ptr<IMediaStream>& from) {
                  events.push_back("ended");
                  streams.push_back(from);
                  return true;
              })),
              added(stream->RegisterOnAddTrackHandler(
                  [this](const std::shared_ptr<IMediaStream>& from, const std::shared_ptr<IMediaStreamTrack>& track) {
                      events.push_back("added");
                      streams.push_back(from);
                      tracks.push_back(track);
                      return true;
                  })),
              removed(stream->RegisterOnRemoveTrackHandler(
                  [this](const std::shared_ptr<IMediaStream>& from, const std::shared_ptr<IMediaStreamTrack>& track) {
                      events.push_back("removed");
                      streams.push_back(from);
                      tracks.push_back(track);
                      return true;
                  })) {}

        // The vectors are declared before the subscription handles, so they exist before a handler
        // can run and are destroyed after the handles.
        std::vector<std::string> events;
        std::vector<std::shared_ptr<IMediaStream>> streams;
        // Gets no entry for an ended event, so its indexes match those of events only while no
        // ended has been logged.
        std::vector<std::shared_ptr<IMediaStreamTrack>> tracks;
        std::unique_ptr<disposable::IDisposable> ended;
        std::unique_ptr<disposable::IDisposable> added;
        std::unique_ptr<disposable::IDisposable> removed;
    };

    StreamTestServices services_;
    std::shared_ptr<random::UuidGenerator> uuidGenerator_ = std::make_shared<random::UuidGenerator>();
    // Must come after services_, whose factories its initializer reads.
    NonStoppableMediaStreamDecorator decorator_{services_.eventHandlerFactory, services_.disposableFactory};
};

TEST_F(NonStoppableMediaStreamTest, StopThroughTheWrapperLeavesStreamAndTracksRunning) {
    const auto inner = Stream();
    const auto track = Track();
    inner->AddTrack(track);
    const auto wrapper = Wrap(inner);
    // Both recorders start after AddTrack, so the track already added is not logged and the logs
    // can be expected empty after Stop.
    Recorder onWrapper(wrapper);
    Recorder onInner(inner);

    wrapper->Stop();
    EXPECT_FALSE(wrapper->IsEnded());
    EXPECT_FALSE(inner->IsEnded());
    // Stopping must not reach the tracks either, or the inner stream would stay open with dead
    // media.
    EXPECT_EQ(track->GetReadyState(), MediaStreamTrackReadyState::kLive);
    EXPECT_TRUE(onWrapper.events.empty());
    EXPECT_TRUE(onInner.events.empty());

    EXPECT_EQ(wrapper->GetId(), inner->GetId());
    EXPECT_EQ(wrapper->GetLabel(), inner->GetLabel());
    EXPECT_EQ(wrapper->GetTracks(), inner->GetTracks());
    EXPECT_EQ(wrapper->GetAudioTracks(), inner->GetAudioTracks());
    EXPECT_EQ(wrapper->GetTrackById(track->GetId()), track);

    // The inner stream's own Stop ends both; the wrapper names itself, once.
    inner->Stop();
    EXPECT_TRUE(wrapper->IsEnded());
    EXPECT_EQ(onWrapper.events, std::vector<std::string>{"ended"});
    EXPECT_EQ(onWrapper.streams, std::vector<std::shared_ptr<IMediaStream>>{wrapper});
    EXPECT_EQ(onInner.streams, std::vector<std::shared_ptr<IMediaStream>>{inner});
    // AddTrack through the wrapper must throw once the inner stream has ended. ADD_FAILURE is
    // reached only when nothing was thrown.
    try {
        wrapper->AddTrack(Track());
        ADD_FAILURE() << "added a track to an ended stream";
    } catch (const system::TavrinException&) {
    }
}

TEST_F(NonStoppableMediaStreamTest, TrackEventsNameTheWrapperAndReachEveryWrapper) {
    const auto inner = Stream();
    const auto first = Wrap(inner);
    const auto second = Wrap(inner);
    // Two wrappers of one stream are separate objects, so the checks below can tell which wrapper
    // an event named.
    EXPECT_NE(first, second);
    Recorder onFirst(first);
    Recorder onSecond(second);
    Recorder onInner(inner);

    const auto track = Track();
    // The track goes in through one wrapper and out through the other, so each wrapper must also
    // hear of changes it did not make itself.
    first->AddTrack(track);
    EXPECT_EQ(inner->GetTracks(), IMediaStream::Tracks{track});
    second->RemoveTrack(track);
    EXPECT_TRUE(inner->GetTracks().empty());

    const std::vector<std::string> both = {"added", "removed"};
    EXPECT_EQ(onFirst.events, both);
    EXPECT_EQ(onSecond.events, both);
    EXPECT_EQ(onInner.events, both);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(onFirst.streams, (std::vector<std::shared_ptr<IMediaStream>>{first, first}));
    EXPECT_EQ(onSecond.streams, (std::vector<std::shared_ptr<IMediaStream>>{second, second}));
    EXPECT_EQ(onInner.streams, (std::vector<std::shared_ptr<IMediaStream>>{inner, inner}));
    EXPECT_EQ(onFirst.tracks, (IMediaStream::Tracks{track, track}));
}

TEST_F(NonStoppableMediaStreamTest, AGoneWrapperLeavesNoListenerAndClonesStayNonStoppable) {
    const auto inner = Stream();
    inner->AddTrack(Track());
    std::ostringstream printed;
    // The temporary wrapper lives until the end of this statement, so it still exists while Print
    // runs.
    Wrap(Stream())->Print(&printed);
    EXPECT_EQ(printed.str(), "NonStoppableMediaStream[MediaStream[]]");

    auto wrapper = Wrap(inner);
    const auto clone = wrapper->Clone();
    EXPECT_NE(clone->GetId(), inner->GetId());
    EXPECT_EQ(clone->GetTracks().size(), 1u);
    // Stop on the clone has no effect, which shows that Clone wraps its copy again instead of
    // returning a bare stream.
    clone->Stop();
    EXPECT_FALSE(clone->IsEnded());
    std::ostringstream clonePrinted;
    clone->Print(&clonePrinted);
    // Only the opening is compared, because this clone has a track and the full text above is that
    // of a stream without one.
    EXPECT_THAT(clonePrinted.str(), HasSubstr("NonStoppableMediaStream[MediaStream["));

    // The wrapper keeps the inner stream; once released it leaves nothing registered there.
    const std::weak_ptr<IMediaStream> gone = wrapper;
    {
        // The wrapper is released while the recorder still holds its three handles, which are
        // destroyed later, at the closing brace. The handles must therefore neither keep the
        // wrapper alive nor need it when they go.
        Recorder onWrapper(wrapper);
        wrapper.reset();
    }
    EXPECT_TRUE(gone.expired());
    // Adding a track and stopping raise events on the inner stream; a listener left behind by the
    // wrapper would now be called after its owner is gone.
    inner->AddTrack(Track());
    inner->Stop();
    EXPECT_TRUE(inner->IsEnded());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
