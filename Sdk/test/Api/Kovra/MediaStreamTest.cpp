/*
 * Follows a media stream over a fake WebRTC stream through stopping, ending, handing out tracks
 * and renderers, printing and destruction. Create builds the stream from the fixture's factories,
 * and Observe records what it reports through three channels: the stopped event, the ended
 * callback and the observable ended info. A stop raises the stopped event and starts a five-second
 * wait for End; the first End, or the forced one when the wait runs out, settles state, reason and
 * description. Tests move time by hand, with one timer factory for that wait and another for the
 * tracks' bandwidth limits.
 */
#include "Api/Kovra/BitRateOverridePublisherFactory.h"
#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/MediaStreamTrack.h"

#include "../Express/ExpressTestDoubles.h"
#include "CommonTest/ManualTimerFactory.h"
#include "FakeRenderer.h"
#include "SdkTest/FakeWebrtcMediaStream.h"
#include "SdkTest/RecordedLog.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"

#include <boost/uuid/uuid.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::MediaStreamEndedInfo;
using tavrin::kovra::StreamEndedReason;
using tavrin::kovra::StreamEndedState;
using tavrin::protocol::sdp::SdpMediaValueType;
using tavrin::sdk::api::kovra::IRendererFactory;
using tavrin::sdk::api::kovra::MediaStream;
using tavrin::sdk::test::FakeRenderer;
using tavrin::sdk::test::FakeWebrtcMediaStream;
using tavrin::sdk::test::FakeWebrtcTrack;
using tavrin::sdk::test::RecordedLog;

// Given to both log_ and logger_, so the recorder and the logger under test must go on sharing it.
constexpr const char* kChannel = "MediaStreamTest";

// Hands out fake renderers and remembers what it was asked with.
class RecordingRendererFactory : public IRendererFactory {
public:
    std::shared_ptr<tavrin::kovra::Renderer> Create(
        const std::shared_ptr<const MediaStream>& mediaStream,
        const std::shared_ptr<tavrin::webrtc::IMediaStream>& webrtcMediaStream,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>&,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
        const std::shared_ptr<tavrin::media::ILatencyMonitor>&,
        const boost::optional<tavrin::kovra::RendererOptions>& options,
        const boost::optional<std::shared_ptr<tavrin::sdk::api::kovra::TimeShiftManager>>&) const override {
        // Create is const in the interface, which is why the fields it writes are mutable.
        ++calls;
        lastStream = mediaStream.get();
        lastWebrtcStream = webrtcMediaStream;
        hadOptions = options.has_value();
        return std::make_shared<FakeRenderer>();
    }

    mutable int calls = 0;
    // Not held: the stream holds this factory.
    mutable const MediaStream* lastStream = nullptr;
    // Holds the argument of the latest call. It is null after a call on a stopped stream, which
    // shows that such a stream no longer passes on its WebRTC stream.
    mutable std::shared_ptr<tavrin::webrtc::IMediaStream> lastWebrtcStream;
    // Tells whether options were given at all, not what they held. Each call overwrites it.
    mutable bool hadOptions = false;
};

// One call of the ended callback. It holds the stream strongly, so a recorded entry keeps that
// stream alive until the vector is cleared.
struct EndedCall {
    std::shared_ptr<tavrin::kovra::MediaStream> stream;
    StreamEndedReason reason;
    std::string description;
};

class MediaStreamTest : public ::testing::Test {
public:
    // The live renderer factory goes before the stopped one. Both have the same type here, so
    // swapping them would compile and show up just in the renderer test. The limits get
    // limitTimers_, so advancing timers_ does not make them tick.
    std::shared_ptr<MediaStream> Create(const std::shared_ptr<FakeWebrtcMediaStream>& webrtcStream) {
        return MediaStream::CreateMediaStream(
            webrtcStream, "origin-1", disposableFactory_, liveFactory_, stoppedFactory_, nullptr, nullptr, nullptr,
            eventHandlerFactory_, timers_,
            std::make_shared<const tavrin::sdk::api::kovra::BitRateOverridePublisherFactory>(limitTimers_), logger_);
    }

    // The id becomes the first byte of the uuid and the other bytes are zero, so different ids
    // give different tracks.
    static std::shared_ptr<FakeWebrtcTrack> Track(SdpMediaValueType kind, uint8_t id) {
        return std::make_shared<FakeWebrtcTrack>(kind, boost::uuids::uuid{{id}});
    }

    // Counts every stopped event and every ended callback and property value of the stream.
    void Observe(const std::shared_ptr<MediaStream>& stream) {
        // The handle lives in the fixture. A further Observe replaces it and destroys the handle
        // that belonged to the earlier stream.
        stopped_ =
            stream->RegisterOnStoppedHandler([this](const std::shared_ptr<MediaStream>&, const std::string& reason) {
                stoppedReasons_.push_back(reason);
                return true;
            });
        // A stream keeps one ended callback, so a test that sets its own after Observe would
        // displace this one and leave ended_ empty.
        stream->SetStreamEndedCallback([this](const std::shared_ptr<tavrin::kovra::MediaStream>& ended,
                                              StreamEndedReason reason, const std::string& description) {
            ended_.push_back({ended, reason, description});
        });
        // A fresh stream has no ended info yet, so the vector stays empty until the stream ends
        // and then gets one entry.
        endedInfo_ = stream->GetObservableEndedInfo()->Subscribe(
            [this](const tavrin::common::ObservableChange<MediaStreamEndedInfo>& change) {
                endedInfos_.push_back(change.value);
            });
    }

    // Counts the forced ends logged since log_ was last cleared. It searches for the tail of the
    // message, because the text before "]: " can differ from stream to stream. Each match adds 1,
    // as a true comparison converts to 1.
    size_t ForcedEndRecords() const {
        size_t count = 0;
        for (const auto& message : log_.Messages()) {
            count += message.find("]: End did not get called within [5s] after calling Stop. Invoking End now.") !=
                     std::string::npos;
        }
        return count;
    }

    RecordedLog log_{kChannel};
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>(kChannel, boost::none, false);
    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    // Built from disposableFactory_, which must therefore be declared first.
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<const tavrin::event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    // The tracks' bit-rate limits tick on these.
    const std::shared_ptr<tavrin::sdk::test::ExpressFakeTimerFactory> limitTimers_ =
        std::make_shared<tavrin::sdk::test::ExpressFakeTimerFactory>();
    std::shared_ptr<RecordingRendererFactory> liveFactory_ = std::make_shared<RecordingRendererFactory>();
    std::shared_ptr<RecordingRendererFactory> stoppedFactory_ = std::make_shared<RecordingRendererFactory>();

    std::unique_ptr<tavrin::disposable::IDisposable> stopped_;
    std::unique_ptr<tavrin::common::Disposable> endedInfo_;
    std::vector<std::string> stoppedReasons_;
    std::vector<EndedCall> ended_;
    std::vector<MediaStreamEndedInfo> endedInfos_;
};

TEST_F(MediaStreamTest, EndStatesFollowTheStopAndEndReasons) {
    // One scenario and what must be seen afterwards. The run function gets the stream, the fake
    // beneath it and the timers, so a scenario can act from either side and let time pass.
    struct Case {
        const char* name;
        // Whether the fake reports its own end when it is stopped. This decides whether a lone End
        // also produces a stopped event.
        bool webrtcEndsWhenStopped;
        std::function<void(MediaStream& stream, FakeWebrtcMediaStream& webrtc,
                           tavrin::test::ManualTimerFactory& timers)>
            run;
        // The texts of the stopped events, in order. They come from Stop, while the description
        // below can come from End, so the two may differ.
        std::vector<std::string> stoppedReasons;
        StreamEndedState state;
        StreamEndedReason reason;
        std::string description;
        // How often the stream logged that it had to call End itself.
        size_t forcedEndRecords;
    };
    // In microseconds, so that a case can stop one step short of the limit.
    const auto fiveSeconds = std::chrono::microseconds(std::chrono::seconds(5));
    const std::vector<Case> cases = {
        {"stop then end with the same text",
         true,
         [&](MediaStream& stream, FakeWebrtcMediaStream&, tavrin::test::ManualTimerFactory& timers) {
             // End repeats the text of the stop, so the end counts as caused by the stop. The five
             // seconds then pass without a forced end, because End has already come.
             stream.Stop("x");
             stream.End("x");
             timers.AdvanceBy(fiveSeconds);
         },
         {"x"},
         StreamEndedState::EndedByStop,
         StreamEndedReason::Custom,
         "x",
         0},
        {"stop then end with another text",
         true,
         [](MediaStream& stream, FakeWebrtcMediaStream&, tavrin::test::ManualTimerFactory&) {
             // The text of End differs from that of Stop. The end then counts as the platform's
             // and takes "y", although the stopped event already went out with "x".
             stream.Stop("x");
             stream.End("y");
         },
         {"x"},
         StreamEndedState::EndedByPlatform,
         StreamEndedReason::Custom,
         "y",
         0},
        {"end alone, the WebRTC stream ending as it stops",
         true,
         [&](MediaStream& stream, FakeWebrtcMediaStream&, tavrin::test::ManualTimerFactory& timers) {
             // End stops the WebRTC stream, whose own end then raises a stopped event with an
             // empty reason. That stop starts the five-second wait as well, so the forced end is
             // logged once, but the settled state stays and no second callback follows.
             stream.End("ended");
             timers.AdvanceBy(fiveSeconds);
         },
         {""},
         StreamEndedState::EndedByPlatform,
         StreamEndedReason::Ended,
         "ended",
         1},
        {"end alone, the WebRTC stream not ending",
         false,
         [&](MediaStream& stream, FakeWebrtcMediaStream&, tavrin::test::ManualTimerFactory& timers) {
             // With no report from the WebRTC stream there is no stopped event, and so no wait and
             // no forced end. The text "kovra-stop" maps to a reason of its own, where a text such
             // as "x" becomes Custom.
             stream.End("kovra-stop");
             timers.AdvanceBy(fiveSeconds);
         },
         {},
         StreamEndedState::EndedByPlatform,
         StreamEndedReason::KovraStop,
         "kovra-stop",
         0},
        {"stop without end: the forced end",
         true,
         [&](MediaStream& stream, FakeWebrtcMediaStream&, tavrin::test::ManualTimerFactory& timers) {
             stream.Stop("capacity");
             // Checks the limit from both sides: after 4,999,999 microseconds the stream has not
             // ended, and one microsecond later it has, with the reason of the stop.
             timers.AdvanceBy(fiveSeconds - std::chrono::microseconds(1));
             EXPECT_EQ(stream.HasEnded(), StreamEndedState::NotEnded);
             timers.AdvanceBy(std::chrono::microseconds(1));
         },
         {"capacity"},
         StreamEndedState::EndedByStop,
         StreamEndedReason::Capacity,
         "capacity",
         1},
        {"the WebRTC stream ends by itself",
         true,
         [&](MediaStream&, FakeWebrtcMediaStream& webrtc, tavrin::test::ManualTimerFactory& timers) {
             // Nobody gave a reason, so the stopped event carries an empty text. The forced end
             // uses that text too, and an empty one gives the reason Ended.
             webrtc.EndByItself();
             timers.AdvanceBy(fiveSeconds);
         },
         {""},
         StreamEndedState::EndedByStop,
         StreamEndedReason::Ended,
         "",
         1},
        {"stop twice and end twice",
         true,
         [](MediaStream& stream, FakeWebrtcMediaStream&, tavrin::test::ManualTimerFactory&) {
             // The first Stop and the first End win. If the second End counted, its text would
             // differ from the stop's "first" and the state would be EndedByPlatform.
             stream.Stop("first");
             stream.Stop("second");
             stream.End("first");
             stream.End("second");
             stream.Stop("third");
         },
         {"first"},
         StreamEndedState::EndedByStop,
         StreamEndedReason::Custom,
         "first",
         0},
    };
    // The fixture is shared by all cases, so the log and the recorded calls are emptied each time.
    // Clearing ended_ also releases the stream of the case before, which its entry still holds.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        log_.Clear();
        stoppedReasons_.clear();
        ended_.clear();
        endedInfos_.clear();
        const auto webrtc = std::make_shared<FakeWebrtcMediaStream>();
        // Has to be set before the scenario runs, as the fake may be stopped during it.
        webrtc->endsWhenStopped = test.webrtcEndsWhenStopped;
        const auto stream = Create(webrtc);
        Observe(stream);

        test.run(*stream, *webrtc, *timers_);

        EXPECT_EQ(stoppedReasons_, test.stoppedReasons);
        EXPECT_EQ(stream->HasEnded(), test.state);
        // The entry is read right below, so a wrong count must stop here. This ends the whole test
        // and skips the remaining cases; the trace names the one that failed.
        ASSERT_EQ(ended_.size(), 1u);
        EXPECT_EQ(ended_[0].stream, stream);
        EXPECT_EQ(ended_[0].reason, test.reason);
        EXPECT_EQ(ended_[0].description, test.description);
        // The callback, the subscription and the current value of the observable must all tell the
        // same end.
        const MediaStreamEndedInfo expected{test.state, test.reason, test.description};
        ASSERT_EQ(endedInfos_.size(), 1u);
        EXPECT_EQ(endedInfos_[0], expected);
        EXPECT_EQ(stream->GetObservableEndedInfo()->GetValue(), expected);
        EXPECT_EQ(ForcedEndRecords(), test.forcedEndRecords);
        // One stop is expected in every case, also where Stop and End are repeated and where the
        // WebRTC stream ended by itself.
        EXPECT_EQ(webrtc->stops.load(), 1);
        EXPECT_EQ(stream->GetWebrtcMediaStream(), nullptr);
    }
}

// The listener runs while Stop is still on the stack. The nested Stop must have no effect, and the
// nested End settles the stream before the outer Stop returns. With the same text as the stop, the
// result is EndedByStop.
TEST_F(MediaStreamTest, AStoppedListenerMayStopOrEndItsOwnStream) {
    const auto stream = Create(std::make_shared<FakeWebrtcMediaStream>());
    Observe(stream);
    const auto reentrant =
        stream->RegisterOnStoppedHandler([](const std::shared_ptr<MediaStream>& stopped, const std::string& reason) {
            stopped->Stop("again");
            stopped->End(reason);
            return true;
        });

    stream->Stop("app-background");

    EXPECT_EQ(stoppedReasons_, std::vector<std::string>{"app-background"});
    EXPECT_EQ(stream->HasEnded(), StreamEndedState::EndedByStop);
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_EQ(ended_[0].reason, StreamEndedReason::AppBackground);
}

TEST_F(MediaStreamTest, CallbacksReachTheApplicationAtMostOnce) {
    const auto stream = Create(std::make_shared<FakeWebrtcMediaStream>());
    int first = 0;
    int last = 0;
    stream->SetStreamEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason, const std::string&) { ++first; });
    // Replaces the first callback, so a later end reaches this one alone.
    stream->SetStreamEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason, const std::string&) { ++last; });
    EXPECT_FALSE(stream->GetObservableEndedInfo()->HasValue());
    // Before the end the observable has no value, and asking with a default gives a
    // default-constructed info.
    EXPECT_EQ(stream->GetObservableEndedInfo()->GetValueOrDefault(), MediaStreamEndedInfo());

    stream->End("ended");
    int late = 0;
    // Registered after the end: it is neither called at once to catch up nor by the second End.
    stream->SetStreamEndedCallback(
        [&](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason, const std::string&) { ++late; });
    stream->End("ended");

    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(late, 0);

    // An empty callback clears the registration.
    const auto cleared = Create(std::make_shared<FakeWebrtcMediaStream>());
    int clearedCalls = 0;
    cleared->SetStreamEndedCallback([&](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason,
                                        const std::string&) { ++clearedCalls; });
    cleared->SetStreamEndedCallback(nullptr);
    cleared->End("ended");
    EXPECT_EQ(clearedCalls, 0);
}

TEST_F(MediaStreamTest, TracksAreCachedPerUnderlyingTrackAndGoneOnceStopped) {
    const auto audio = Track(SdpMediaValueType::kAudio, 1);
    const auto video = Track(SdpMediaValueType::kVideo, 2);
    const auto webrtc = std::make_shared<FakeWebrtcMediaStream>(FakeWebrtcMediaStream::Tracks{audio, video});
    const auto stream = Create(webrtc);

    const auto tracks = stream->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    const auto audioTracks = stream->GetAudioTracks();
    const auto videoTracks = stream->GetVideoTracks();
    ASSERT_EQ(audioTracks.size(), 1u);
    ASSERT_EQ(videoTracks.size(), 1u);
    // The cast to the concrete class gives access to the underlying track, which shows that the
    // audio list holds the object made for the audio track.
    EXPECT_EQ(std::dynamic_pointer_cast<tavrin::sdk::api::kovra::MediaStreamTrack>(audioTracks[0])
                  ->GetWebrtcMediaStreamTrack(),
              audio);
    // Asking again returns the same object, so an application may compare tracks by pointer.
    EXPECT_EQ(stream->GetVideoTracks()[0], videoTracks[0]);

    // A track that leaves the stream takes its object with it; the other keeps its own.
    webrtc->RemoveTrack(audio);
    EXPECT_TRUE(stream->GetAudioTracks().empty());
    EXPECT_EQ(stream->GetTracks(), std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>{videoTracks[0]});

    // The switch goes through to the WebRTC track, and the wrapper reads back the same state.
    videoTracks[0]->SetEnabled(false);
    EXPECT_FALSE(video->IsEnabled());
    EXPECT_FALSE(videoTracks[0]->IsEnabled());

    stream->Stop("ended");
    // The lists are empty after a stop even though the video track was not removed from the WebRTC
    // stream.
    EXPECT_TRUE(stream->GetTracks().empty());
    EXPECT_TRUE(stream->GetVideoTracks().empty());
}

TEST_F(MediaStreamTest, TrackLimitsLastAsLongAsTheirHandles) {
    const auto video = Track(SdpMediaValueType::kVideo, 2);
    const auto stream = Create(std::make_shared<FakeWebrtcMediaStream>(FakeWebrtcMediaStream::Tracks{video}));
    auto track = stream->GetVideoTracks().at(0);

    // Each limit ticks on its own timer, at once and every 2 s, until its handle goes.
    auto first = track->LimitBandwidth(500000);
    // Zero is a real limit of no bits per second. It differs from an override without a value,
    // which lifts the limit.
    auto second = track->LimitBandwidth(0);
    ASSERT_EQ(limitTimers_->timers.size(), 2u);
    // Each pair holds the first delay and the period: 0 for a tick at once, then 2,000,000
    // microseconds, which is 2 s.
    for (const auto& timeouts : limitTimers_->timeouts) {
        EXPECT_EQ(timeouts, std::make_pair(std::chrono::microseconds(0), std::chrono::microseconds(2000000)));
    }
    limitTimers_->timers[0]->Fire();
    limitTimers_->timers[1]->Fire();
    limitTimers_->timers[0]->Fire();
    // The track object goes before the handles, to show that the handles alone keep the limits
    // running.
    track.reset();
    first.reset();
    EXPECT_TRUE(limitTimers_->timers[0]->IsStopped());
    EXPECT_FALSE(limitTimers_->timers[1]->IsStopped());
    // The first timer publishes 500000, the second 0, the first 500000 again. Releasing the first
    // handle then publishes an empty override as the fourth entry.
    const std::vector<tavrin::protocol::bitrate::BitRateOverride> expected = {{500000}, {0}, {500000}, {}};
    EXPECT_EQ(video->stream->Overrides(), expected);
    // The other limit goes on by itself.
    limitTimers_->timers[1]->Fire();
    second.reset();
    // One more tick and the release of the second handle add two entries to the four above.
    ASSERT_EQ(video->stream->Overrides().size(), 6u);
    // The fallback of 1 tells the cases apart: an override without a value would give 1 and fail,
    // while a real limit of zero gives 0.
    EXPECT_EQ(video->stream->Overrides()[4].BitsPerSecond.value_or(1), 0u);
    EXPECT_FALSE(video->stream->Overrides().back().BitsPerSecond);
}

TEST_F(MediaStreamTest, RenderersComeFromTheLiveFactoryUntilTheStreamStops) {
    const auto webrtc = std::make_shared<FakeWebrtcMediaStream>();
    const auto stream = Create(webrtc);

    EXPECT_NE(stream->CreateRenderer(), nullptr);
    // The factory is given the stream itself and the WebRTC stream beneath it.
    EXPECT_EQ(liveFactory_->lastStream, stream.get());
    EXPECT_EQ(liveFactory_->lastWebrtcStream, webrtc);
    EXPECT_FALSE(liveFactory_->hadOptions);
    // Default options still count as options given, unlike the call without an argument above.
    stream->CreateRenderer(tavrin::kovra::RendererOptions());
    EXPECT_TRUE(liveFactory_->hadOptions);
    EXPECT_EQ(liveFactory_->calls, 2);

    stream->Stop("ended");
    log_.Clear();
    stream->CreateRenderer();
    stream->CreateRenderer(tavrin::kovra::RendererOptions());
    // After the stop both calls go to the other factory, and that one gets no WebRTC stream.
    EXPECT_EQ(stoppedFactory_->calls, 2);
    EXPECT_EQ(stoppedFactory_->lastWebrtcStream, nullptr);
    const auto records = log_.Records();
    // The two calls leave two records in all, a warning first and then one at information level.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, tavrin::logging::LogLevel::Warn);
    EXPECT_EQ(records[1].level, tavrin::logging::LogLevel::Info);
    EXPECT_NE(records[0].message.find("]: Attempting to create renderer on already stopped media stream"),
              std::string::npos);
}

TEST_F(MediaStreamTest, PrintsItsStateButNeverItsToken) {
    const auto stream = Create(std::make_shared<FakeWebrtcMediaStream>());
    std::ostringstream fresh;
    stream->Print(&fresh);
    std::ostringstream address;
    // The address changes from run to run, so the expected text is built with the stream's own
    // pointer.
    address << static_cast<const void*>(stream.get());
    EXPECT_EQ(fresh.str(), "MediaStream[This=" + address.str() +
                               ",OriginStreamId=origin-1,PlaylistUrlForTimeShifting=N/A,EndedState=NotEnded,"
                               "StoppedReasonDescription=N/A,StreamEndedCallback=false,ParsedStreamToken=N/A]");

    stream->SetPlaylistUrlForTimeShifting("https://example.com/playlist.m3u8");
    // The print shows just whether a callback is set, so an empty lambda is enough to turn the
    // field to true.
    stream->SetStreamEndedCallback(
        [](const std::shared_ptr<tavrin::kovra::MediaStream>&, StreamEndedReason, const std::string&) {});
    stream->Stop("censored");
    std::ostringstream stopped;
    stopped << static_cast<const tavrin::system::IPrintable&>(*stream);
    // The stop's text appears at once, while the state is still NotEnded: nothing has called End,
    // and the timers have not moved.
    EXPECT_EQ(stopped.str(), "MediaStream[This=" + address.str() +
                                 ",OriginStreamId=origin-1,PlaylistUrlForTimeShifting=https://example.com/"
                                 "playlist.m3u8,EndedState=NotEnded,StoppedReasonDescription=censored,"
                                 "StreamEndedCallback=true,ParsedStreamToken=N/A]");

    std::ostringstream info;
    // The value 42 lies outside the named reasons. It must print with its number instead of
    // failing, while a known reason prints as its plain text.
    info << MediaStreamEndedInfo{StreamEndedState::EndedByStop, StreamEndedReason::Censored, "censored"} << " "
         << MediaStreamEndedInfo{StreamEndedState::NotEnded, static_cast<StreamEndedReason>(42), "wire"};
    EXPECT_EQ(info.str(),
              "MediaStreamEndedInfo[State=EndedByStop, Reason=censored, Description=censored] "
              "MediaStreamEndedInfo[State=NotEnded, Reason=[Unknown tavrin::kovra::StreamEndedReason=42], "
              "Description=wire]");
}

TEST_F(MediaStreamTest, ADestroyedStreamCallsNothingAndLeavesItsWebrtcStreamRunning) {
    const auto webrtc = std::make_shared<FakeWebrtcMediaStream>();
    auto stream = Create(webrtc);
    Observe(stream);
    // Taken out before the stream goes, to show that the observable outlives the stream and does
    // not receive an end from its destruction.
    const auto endedInfo = stream->GetObservableEndedInfo();
    // Destroying is not stopping: the WebRTC stream gets no stop and no callback runs. Observe
    // captures the fixture and not the stream, so this is the last reference.
    stream.reset();
    EXPECT_EQ(webrtc->stops.load(), 0);
    EXPECT_TRUE(ended_.empty());
    EXPECT_FALSE(endedInfo->HasValue());

    // A forced end that fires after the stream is gone does nothing.
    auto stopped = Create(webrtc);
    // The stop starts the five-second wait, and the stream is then released before the time is up.
    // The first stream left webrtc running, so a second one can be built on it.
    stopped->Stop("x");
    stopped.reset();
    timers_->AdvanceBy(std::chrono::seconds(5));
    EXPECT_EQ(ForcedEndRecords(), 0u);
}

}  // namespace
