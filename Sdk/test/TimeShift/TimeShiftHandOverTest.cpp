/*
 * Drives a real HlsTimeShiftManager through starts and stops, and checks that rendering moves from
 * the live stream to the time shift and back. A test first registers a context with NewTimeShift
 * and keeps the result, then sets the renderers, then starts playout on a fake stream. A
 * successful start wraps the devices, redirects the delegating observers and asks the recording
 * pipeline factory for pipelines. Payloads are then rendered straight into the wrapped devices,
 * and their effects are read from the recording devices, the context's subjects, the log and a
 * count of destroyed pipelines. HandOverRig holds the state all of this shares, one rig per
 * scenario.
 */
#include "TimeShiftTestDoubles.h"

#include "Api/Kovra/HlsTimeShiftManager.h"
#include "SdkTest/FakeWebrtcMediaStream.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "Media/DVR/ChunkMediaStream.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/HLS/IHlsStream.h"
#include "Media/DelegatingPayloadPipelineObserver.h"
#include "Media/IMediaStreamRenderPipelineFactory.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaStreamRenderPipelines.h"
#include "Media/NullRenderDevice.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Switcher.h"

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using boost::posix_time::ptime;
using media::dvr::ChunkMediaStream;
using pipeline::MediaType;
using tavrin::common::RequestStatus;
using HandOverDelegates = TimeShiftManager::Observers;
using sdk::test::FakeWebrtcMediaStream;
using sdk::test::FakeWebrtcStream;
using sdk::test::FakeWebrtcTrack;

// A recording that never publishes its renditions: the hand-over needs none.
class HandOverHlsStream final : public media::dvr::hls::IHlsStream {
public:
    // The subject is created without a value and nothing here pushes one, so a subscriber simply
    // waits instead of receiving an empty set of servers.
    explicit HandOverHlsStream(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : servers_(factory->CreateBehaviorSubject<HlsTimeShiftManager::ChunkServers, media::MediaStatus>()) {}
    std::shared_ptr<ChunkServersObservable> GetChunkServers(const boost::optional<TimePoint>&,
                                                            const boost::optional<TimePoint>&) const override {
        // The requested time range is ignored: every caller shares the same subject.
        return servers_;
    }
    media::dvr::DvrType GetDvrType() const override { return media::dvr::DvrType::vod; }
    void Print(std::ostream* stream) const override { *stream << "HandOverHlsStream"; }

private:
    const std::shared_ptr<observable::ISubject<HlsTimeShiftManager::ChunkServers, media::MediaStatus>> servers_;
};

// Keeps what reaches it; audio and video device in one.
class HandOverRecordingDevice final : public media::video::IVideoRenderDevice {
public:
    // Payloads are kept in order of arrival. There is no lock, so only tests that render from one
    // thread may use this.
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { rendered.push_back(payload); }
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return null_.GetState(); }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    std::vector<std::shared_ptr<pipeline::Payload>> rendered;

private:
    media::NullRenderDevice null_;
};

// Flags its destruction.
class HandOverPipelineToken final : public disposable::IDisposable {
public:
    // The counter is shared, so it can still be read after the token and the pipelines that own it
    // are gone. It is atomic because pipelines can be destroyed on different threads when starts
    // and stops race.
    explicit HandOverPipelineToken(std::shared_ptr<std::atomic<int>> destroyed) : destroyed_(std::move(destroyed)) {}
    ~HandOverPipelineToken() override { ++*destroyed_; }
    std::unique_ptr<disposable::IDisposable> Clone() const override { return nullptr; }
    // Does nothing on purpose: only the destructor counts, so a pipeline that is disposed but
    // still held does not look released.
    void Dispose() override {}

private:
    const std::shared_ptr<std::atomic<int>> destroyed_;
};

// Records each build and gives pipelines with one mutable stream per audio track.
class HandOverPipelineFactory final : public media::IMediaStreamRenderPipelineFactory {
public:
    // The arguments of one build. The record shares ownership of the wrapped devices, so they stay
    // alive after a stop for as long as the record is in calls.
    struct Call {
        std::shared_ptr<media::IRenderDevice> audioDevice;
        std::shared_ptr<media::video::IVideoRenderDevice> videoDevice;
        Observers audioObservers;
        Observers videoObservers;
        bool hasTelemetry = false;
        // Values the playout delay override gave during the build, in milliseconds. An unset
        // override is written as -1, which keeps it apart from a real delay of 0.
        std::vector<int64_t> overrides;
        media::RenderPipelineDecodeMode decodeMode = media::RenderPipelineDecodeMode::kNormal;
    };

    std::unique_ptr<media::MediaStreamRenderPipelines> CreateForWebrtcMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>& stream,
        const boost::optional<std::shared_ptr<media::IRenderDevice>>& audioRenderDevice,
        const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>& videoRenderDevice,
        const Observers& audioObservers, const Observers& videoObservers,
        const std::shared_ptr<media::ILatencyMonitor>&, const std::shared_ptr<media::ILatencyMonitor>&,
        const boost::optional<std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>>& audioTelemetry,
        const boost::optional<std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>>& videoTelemetry,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
        const std::shared_ptr<PlayoutDelayOverride>& playoutDelayOverride, media::HardwareAcceleratedDecodingMode,
        std::shared_ptr<EffectivePlayoutDelay>*, media::RenderPipelineDecodeMode decodeMode) const override {
        Call call;
        call.audioDevice = audioRenderDevice ? *audioRenderDevice : nullptr;
        call.videoDevice = videoRenderDevice ? *videoRenderDevice : nullptr;
        call.audioObservers = audioObservers;
        call.videoObservers = videoObservers;
        // True if either medium was given telemetry, so one check covers both.
        call.hasTelemetry = audioTelemetry || videoTelemetry;
        call.decodeMode = decodeMode;
        // Subscribing makes the override hand over the value it holds now, which the callback
        // writes into the local record. An override of 0 ms gives overrides == {0}.
        auto overrideSubscription = playoutDelayOverride->Subscribe(
            observable::Subscriber<boost::optional<std::chrono::milliseconds>, std::exception>(
                [&call](const boost::optional<std::chrono::milliseconds>& value) {
                    call.overrides.push_back(value ? value->count() : -1);
                }));
        // The callback refers to the local call, so the subscription has to end before that
        // variable goes out of scope. Resetting before the copy below also means later changes
        // never reach a recorded call.
        overrideSubscription.reset();
        calls.push_back(call);
        media::MediaStreamRenderPipelines::StreamSubscriptions audio;
        // Only the streams of the latest build are kept. A test that needs those of an earlier
        // build has to copy the vector before the next start.
        audioStreams.clear();
        // One fake stream per audio track, shared between the returned pipelines and this factory,
        // so its mute state can be read even after the pipelines are destroyed. Video tracks get
        // no stream.
        for (size_t track = 0; track < stream->GetAudioTracks().size(); ++track) {
            audioStreams.push_back(std::make_shared<FakeWebrtcStream>());
            audio.push_back(audioStreams.back());
        }
        // The pipelines own the token, so destroyed rises by one when this particular set of
        // pipelines goes away.
        return std::make_unique<media::MediaStreamRenderPipelines>(
            std::move(audio), media::MediaStreamRenderPipelines::StreamSubscriptions(),
            std::make_unique<HandOverPipelineToken>(destroyed));
    }

    std::unique_ptr<media::MediaStreamRenderPipelines> CreateForStreamingMediaStream(
        const std::shared_ptr<webrtc::IMediaStream>&,
        const std::shared_ptr<media::IPlayerRenderDeviceBuilder>&) const override {
        return nullptr;
    }

    // The interface's build method is const, so everything it records has to be mutable.
    mutable std::vector<Call> calls;
    mutable std::vector<std::shared_ptr<FakeWebrtcStream>> audioStreams;
    std::shared_ptr<std::atomic<int>> destroyed = std::make_shared<std::atomic<int>>(0);
};

// A manager with its collaborators, in which the time shift doubles, the pipeline factory and the
// devices are fakes. The constructor body can use the other members because their initialisers run
// before it.
struct HandOverRig {
    HandOverRig() {
        HlsTimeShiftManager::Rendering rendering;
        rendering.renderPipelineFactory = pipelines;
        rendering.renderDeviceUtilities = std::make_shared<const media::RenderDeviceUtilities>(
            events,
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(shift.logger),
            std::make_shared<media::PayloadPipelineRenderDeviceFactory>(shift.logger));
        rendering.latencyMonitorFactory =
            std::make_shared<const media::LatencyMonitorFactory>(shift.observables, shift.threading.disposableFactory);
        rendering.payloadPipelineObserverFactory = observerFactory;
        tavrin::kovra::TimeShiftOptions options;
        options.viewportSizeBasedRenditionSelectionEnabled = false;
        manager = std::make_shared<HlsTimeShiftManager>(
            "abc", options, tavrin::kovra::HardwareAcceleratedDecodingMode{}, audioSwitcher, videoSwitcher,
            std::make_shared<HandOverHlsStream>(shift.observables),
            std::make_shared<const media::dvr::ChunkServerFactory>(
                shift.observables, shift.threading.disposableFactory, std::make_shared<environment::TimeProvider>(),
                std::make_shared<tavrin::test::ManualTimerFactory>(), shift.logger),
            shift.segmentFactory, shift.propertyFactory, shift.observables, shift.threading.disposableFactory,
            shift.threading.dispatcherFactory,
            std::make_shared<const network::BackoffDelayCalculatorFactory>(
                std::make_shared<random::RandomNumberGeneratorFactory>()),
            shift.permissions, shift.application, rendering, shift.logger);
    }

    // A registered context's time shift; the test keeps it to keep the context.
    std::shared_ptr<tavrin::kovra::TimeShift> NewTimeShift(const HandOverDelegates& video = {},
                                                           const HandOverDelegates& audio = {}) {
        // The first time shift of a manager gets identifier 0, which is what the tests pass to
        // Start and Context.
        return manager->CreateNewTimeShiftAt(TimeShiftTestTimePoint(0), video, audio, muted);
    }

    // Each delegating observer wraps an inner observer of its own, so the original delegates are
    // all different and can be told apart by pointer.
    HandOverDelegates Delegates(size_t count) {
        HandOverDelegates delegates;
        for (size_t i = 0; i < count; ++i) {
            delegates.push_back(media::DelegatingPayloadPipelineObserver::CreateDelegatingPayloadPipelineObserver(
                observerFactory->CreatePayloadPipelineObserver(), shift.threading.eventHandlerFactory));
        }
        return delegates;
    }

    // A stream with the given tracks and time-base sources.
    std::shared_ptr<const ChunkMediaStream> Stream(size_t audioTracks, size_t videoTracks,
                                                   std::vector<MediaType> timeBaseTypes) {
        webrtc::IMediaStream::Tracks tracks;
        for (size_t i = 0; i < audioTracks + videoTracks; ++i) {
            // Audio tracks come first, and the first byte of the id is the index plus one, so no
            // two tracks share an id. With one audio and three video tracks, audio gets 1 and
            // video gets 2 to 4.
            tracks.push_back(std::make_shared<FakeWebrtcTrack>(i < audioTracks
                                                                   ? tavrin::protocol::sdp::SdpMediaValueType::kAudio
                                                                   : tavrin::protocol::sdp::SdpMediaValueType::kVideo,
                                                               boost::uuids::uuid{{static_cast<uint8_t>(i + 1)}}));
        }
        ChunkMediaStream::TimeBaseObservables sources;
        for (const auto type : timeBaseTypes) {
            // The sources are the rig's own subjects, so a TimeBase call made after the start
            // still reaches the stream. A type left out of the list leaves the stream without a
            // time base for that medium, which is how a denied start is provoked.
            sources.emplace_back(type, timeBases[type == MediaType::kAudio ? 0 : 1]);
        }
        return std::make_shared<const ChunkMediaStream>(
            std::make_shared<FakeWebrtcMediaStream>(std::move(tracks)), nullptr, nullptr,
            std::make_unique<disposable::DisposableList>(), std::move(sources));
    }

    RequestStatus Start(uint64_t identifier, const std::shared_ptr<const ChunkMediaStream>& stream,
                        const HandOverDelegates& video = {}, const HandOverDelegates& audio = {}) {
        // Calls the manager directly, without going through the segment's start callback, so that
        // a test can see the status and choose the identifier.
        return manager->OnTimeShiftAttemptingToStart(identifier, stream, video, audio, muted);
    }

    std::shared_ptr<TimeShiftContext> Context(uint64_t identifier) const {
        const auto context = manager->TryGetContext(identifier);
        // An unknown identifier gives a null pointer. Most tests use the result unchecked and so
        // rely on a registered context.
        return context ? *context : nullptr;
    }

    // The context's subjects, as the time shift sees them.
    void Follow(uint64_t identifier) {
        // The context must exist already. Calling this again replaces both subscriptions but keeps
        // the values collected so far.
        const auto context = Context(identifier);
        headSubscription = context->GetPlaybackTimeSubject()->Subscribe(observable::Subscriber<ptime, std::exception>(
            [this](const ptime& head) { heads.push_back(boost::posix_time::to_iso_extended_string(head)); }));
        lastPacketSubscription = context->GetPayloadSubject()->Subscribe(
            observable::Subscriber<std::shared_ptr<pipeline::Payload>, std::exception>(
                [this](const std::shared_ptr<pipeline::Payload>& payload) {
                    // Only payloads marked as the last packet of a segment are expected on this
                    // subject, not everything that is rendered.
                    lastPackets.push_back(payload->GetSequenceNumber());
                }));
    }

    // Only last sets the marker for the end of a segment; otherwise the marker is zero, with no
    // flag set. The timestamp counts ticks of the medium's own clock, 90 kHz for video and 48 kHz
    // for audio in these tests.
    static std::shared_ptr<pipeline::Payload> Payload(MediaType type, uint64_t sequence, uint64_t rtp, bool last) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(type)
            .WithMediaProtocol(type == MediaType::kAudio ? pipeline::MediaProtocol::kOpus
                                                         : pipeline::MediaProtocol::kH264)
            .WithSequenceNumber(sequence)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(type == MediaType::kAudio ? 21 : 22))
            .WithRtpTimeStamp(rtp)
            .WithExtendedMarker(last ? pipeline::ExtendedMediaMarker::kLastPacketInSegment
                                     : static_cast<pipeline::ExtendedMediaMarker>(0))
            .BuildPayload();
    }

    // Ties an RTP timestamp to a wall-clock time, given in seconds after midnight of a fixed day.
    // TimeBase(kVideo, 100, 900000) says that tick 900000 plays at 00:01:40, and later payloads
    // are placed by their distance from that tick.
    void TimeBase(MediaType type, int seconds, uint64_t rtp) {
        timeBases[type == MediaType::kAudio ? 0 : 1]->OnNext(ChunkMediaStream::TimeBaseWithRtp{
            rtp, ptime(boost::gregorian::date(2026, 3, 4), boost::posix_time::seconds(seconds))});
    }

    // Has to stay the first member: the initialisers below take their logger, observables and
    // disposable factory from it. For the same reason events comes before observerFactory.
    TimeShiftRig shift;
    std::shared_ptr<HandOverPipelineFactory> pipelines = std::make_shared<HandOverPipelineFactory>();
    std::shared_ptr<event::EventHandlerFactory> events =
        std::make_shared<event::EventHandlerFactory>(shift.threading.disposableFactory);
    std::shared_ptr<const media::PayloadPipelineObserverFactory> observerFactory =
        std::make_shared<const media::PayloadPipelineObserverFactory>(nullptr, events);
    std::shared_ptr<pipeline::Switcher> audioSwitcher = std::make_shared<pipeline::Switcher>(shift.logger);
    std::shared_ptr<pipeline::Switcher> videoSwitcher = std::make_shared<pipeline::Switcher>(shift.logger);
    // A behaviour subject, so whoever subscribes during a start gets the current mute state at
    // once. It begins unmuted.
    std::shared_ptr<observable::ISubject<bool, std::exception>> muted =
        shift.observables->CreateBehaviorSubject<bool, std::exception>(false);
    // Index 0 is audio and index 1 is video, as in Stream and TimeBase. Neither has a value until
    // TimeBase is called.
    std::shared_ptr<observable::ISubject<ChunkMediaStream::TimeBaseWithRtp, std::exception>> timeBases[2] = {
        shift.observables->CreateBehaviorSubject<ChunkMediaStream::TimeBaseWithRtp, std::exception>(),
        shift.observables->CreateBehaviorSubject<ChunkMediaStream::TimeBaseWithRtp, std::exception>()};
    std::shared_ptr<HandOverRecordingDevice> audioDevice = std::make_shared<HandOverRecordingDevice>();
    std::shared_ptr<HandOverRecordingDevice> videoDevice = std::make_shared<HandOverRecordingDevice>();
    std::shared_ptr<HlsTimeShiftManager> manager;
    std::unique_ptr<disposable::IDisposable> headSubscription;
    std::unique_ptr<disposable::IDisposable> lastPacketSubscription;
    std::vector<std::string> heads;
    std::vector<uint64_t> lastPackets;
};

// The playback head comes from video when there is a video device and from audio otherwise, so the
// matching time base must exist. Having the other medium's time base does not help, as the second
// and third cases show.
TEST(TimeShiftHandOverTest, StartsThatCannotSetUpTheDevicesAreDenied) {
    const struct {
        const char* name;
        bool audioDevice;
        bool videoDevice;
        std::vector<MediaType> timeBases;
        const char* warning;
    } cases[] = {
        {"no render devices", false, false, {MediaType::kAudio, MediaType::kVideo}, nullptr},
        {"video device, audio time bases only",
         true,
         true,
         {MediaType::kAudio},
         ": unable to find a video RTP@timestamp reporting observable"},
        {"audio device only, video time bases only",
         true,
         false,
         {MediaType::kVideo},
         ": unable to find an audio RTP@timestamp reporting observable"},
    };
    for (const auto& c : cases) {
        // A fresh rig for each case, so that the context has identifier 0 again and no devices are
        // left from the case before.
        HandOverRig rig;
        const tavrin::test::CapturingLogSink log;
        const auto timeShift = rig.NewTimeShift();
        // The explicit template arguments turn the recording device into the interface pointer
        // that SetRenderers takes, and give both branches of each choice a common type.
        rig.manager->SetRenderers(
            c.audioDevice ? boost::make_optional<std::shared_ptr<media::IRenderDevice>>(rig.audioDevice) : boost::none,
            c.videoDevice ? boost::make_optional<std::shared_ptr<media::video::IVideoRenderDevice>>(rig.videoDevice)
                          : boost::none);
        EXPECT_EQ(rig.Start(0, rig.Stream(1, 1, c.timeBases)), RequestStatus::kNotReady) << c.name;
        EXPECT_TRUE(log.Contains(": Have to deny playout start for time-shift context [TimeShiftContext[identifier=0"))
            << c.name;
        // Without any device the start is denied before a time base is looked for, so the first
        // case must not log this warning.
        EXPECT_EQ(log.Contains("RTP@timestamp reporting observable"), c.warning != nullptr) << c.name;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(c.warning)) << c.name;
        }
        // A denied start must leave nothing half done: no wrapped devices in the context and no
        // pipelines built.
        EXPECT_FALSE(rig.Context(0)->GetAudioRenderer()) << c.name;
        EXPECT_FALSE(rig.Context(0)->GetVideoRenderer()) << c.name;
        EXPECT_TRUE(rig.pipelines->calls.empty()) << c.name;
        // An identifier without a context gives kGone even though the devices are just as
        // unusable, so a caller can tell a vanished time shift from one that is not ready.
        EXPECT_EQ(rig.Start(7, rig.Stream(1, 1, c.timeBases)), RequestStatus::kGone) << c.name;
    }
}

TEST(TimeShiftHandOverTest, VideoReportsThePlaybackHeadAndBothDevicesReportLastPackets) {
    HandOverRig rig;
    const tavrin::test::CapturingLogSink log;
    const auto timeShift = rig.NewTimeShift();
    rig.manager->SetRenderers(std::shared_ptr<media::IRenderDevice>(rig.audioDevice),
                              std::shared_ptr<media::video::IVideoRenderDevice>(rig.videoDevice));
    ASSERT_EQ(rig.Start(0, rig.Stream(1, 1, {MediaType::kAudio, MediaType::kVideo})), RequestStatus::kOk);
    EXPECT_TRUE(
        log.Contains("] is attempting to start playout now. Have audio renderer [1], have video renderer [1]. "
                     "Setting up rendering pipelines"));
    // Subscribes before the first payload is rendered, so that no head or last packet is missed.
    rig.Follow(0);

    ASSERT_EQ(rig.pipelines->calls.size(), 1u);
    // A reference into the factory's vector, valid until the next build or until calls is cleared.
    const auto& call = rig.pipelines->calls[0];
    const auto context = rig.Context(0);
    ASSERT_TRUE(call.audioDevice && call.videoDevice);
    EXPECT_EQ(call.audioDevice, *context->GetAudioRenderer());
    EXPECT_EQ(call.videoDevice, *context->GetVideoRenderer());
    EXPECT_NE(call.videoDevice, rig.videoDevice) << "the time shift's filters come first";
    // One observer per track is made even though this start passes no delegating observers to
    // redirect.
    EXPECT_EQ(call.audioObservers.size(), 1u);
    EXPECT_EQ(call.videoObservers.size(), 1u);
    EXPECT_FALSE(call.hasTelemetry);
    EXPECT_EQ(call.overrides, std::vector<int64_t>{0});

    // Video at 90 kHz, audio at 48 kHz if it reported the head; only video does.
    rig.TimeBase(MediaType::kVideo, 100, 900000);
    rig.TimeBase(MediaType::kAudio, 500, 0);
    // 945000 is 45000 ticks after the time base, which is half a second at 90 kHz, so the head is
    // 00:01:40.5. The next payload is 90000 ticks after it and gives 00:01:41. If audio reported
    // too, its 48000 ticks from 500 s would add a third head at 00:08:21.
    call.videoDevice->Render(HandOverRig::Payload(MediaType::kVideo, 1, 945000, false));
    call.videoDevice->Render(HandOverRig::Payload(MediaType::kVideo, 2, 990000, true));
    call.audioDevice->Render(HandOverRig::Payload(MediaType::kAudio, 3, 48000, true));
    EXPECT_EQ(rig.heads, (std::vector<std::string>{"2026-03-04T00:01:40.500000", "2026-03-04T00:01:41"}));
    // Payload 1 has no end marker and is left out. Payload 3 is audio, so the audio device reports
    // last packets although it does not report the head.
    EXPECT_EQ(rig.lastPackets, (std::vector<uint64_t>{2, 3}));
    ASSERT_EQ(rig.videoDevice->rendered.size(), 2u);
    ASSERT_EQ(rig.audioDevice->rendered.size(), 1u);
    EXPECT_EQ(rig.audioDevice->rendered[0]->GetSequenceNumber(), 3u);

    // While the time shift plays, the live stream is held back by the switcher.
    std::vector<uint64_t> live;
    // The handler runs for a payload the filter lets through, so an empty list means the live
    // payload was stopped here.
    rig.videoSwitcher->GetMainStreamFilter()->ApplyFilter(
        HandOverRig::Payload(MediaType::kVideo, 9, 0, false),
        pipeline::SharedPayloadSinkHandler(
            [&live](pipeline::SharedPayloadFlow payload) { live.push_back(payload->GetSequenceNumber()); }));
    EXPECT_TRUE(live.empty());

    // Once the time shift's devices are released, live payloads pass again.
    context->Stop();
    // The recorded calls still share the wrapped devices after the stop. They have to be dropped
    // too before the devices are really released and the switcher lets live payloads through.
    rig.pipelines->calls.clear();
    rig.videoSwitcher->GetMainStreamFilter()->ApplyFilter(
        HandOverRig::Payload(MediaType::kVideo, 10, 0, false),
        pipeline::SharedPayloadSinkHandler(
            [&live](pipeline::SharedPayloadFlow payload) { live.push_back(payload->GetSequenceNumber()); }));
    // Payload 9 does not turn up later: live payloads held back during the time shift are dropped,
    // not queued.
    EXPECT_EQ(live, std::vector<uint64_t>{10});
}

TEST(TimeShiftHandOverTest, AudioOnlyRenderingTakesThePlaybackHeadFromAudio) {
    HandOverRig rig;
    const tavrin::test::CapturingLogSink log;
    const auto timeShift = rig.NewTimeShift();
    rig.manager->SetRenderers(std::shared_ptr<media::IRenderDevice>(rig.audioDevice), boost::none);
    ASSERT_EQ(rig.Start(0, rig.Stream(1, 0, {MediaType::kAudio})), RequestStatus::kOk);
    EXPECT_TRUE(log.Contains("Have audio renderer [1], have video renderer [0]"));
    rig.Follow(0);
    EXPECT_FALSE(rig.Context(0)->GetVideoRenderer());
    // The payload below is 72000 - 48000 = 24000 ticks after this time base, half a second at 48
    // kHz, so the head is 10.5 s after midnight.
    rig.TimeBase(MediaType::kAudio, 10, 48000);
    (*rig.Context(0)->GetAudioRenderer())->Render(HandOverRig::Payload(MediaType::kAudio, 5, 72000, true));
    EXPECT_EQ(rig.heads, std::vector<std::string>{"2026-03-04T00:00:10.500000"});
    EXPECT_EQ(rig.lastPackets, std::vector<uint64_t>{5});
    EXPECT_EQ(rig.audioDevice->rendered.size(), 1u);
}

TEST(TimeShiftHandOverTest, ObserversAreRedirectedOncePerStartAndRestoredOncePerStop) {
    HandOverRig rig;
    const auto timeShift = rig.NewTimeShift();
    rig.manager->SetRenderers(std::shared_ptr<media::IRenderDevice>(rig.audioDevice),
                              std::shared_ptr<media::video::IVideoRenderDevice>(rig.videoDevice));
    const auto video = rig.Delegates(2);
    const auto audio = rig.Delegates(2);
    // The delegate each delegating observer has now, left in place.
    const auto current = [&rig](const std::shared_ptr<media::IPayloadPipelineObserver>& observer) {
        const auto delegating = std::dynamic_pointer_cast<media::DelegatingPayloadPipelineObserver>(observer);
        const auto probe = rig.observerFactory->CreatePayloadPipelineObserver();
        // OnNewDelegate returns the delegate it replaces, so putting in a probe is the way to read
        // the current one. The next line puts it back. The two steps are not atomic, so this
        // helper must not run while another thread starts or stops.
        const auto delegate = delegating->OnNewDelegate(probe);
        delegating->OnNewDelegate(delegate);
        return delegate;
    };
    // Kept in the order video 0, video 1, audio 0, audio 1, so original[3] belongs to audio[1].
    const std::vector<std::shared_ptr<media::IPayloadPipelineObserver>> original = {
        current(video[0]), current(video[1]), current(audio[0]), current(audio[1])};

    // Tracks and delegating observers differ in number on purpose. Three video tracks meet two
    // observers, so the third track's observer has none to feed it. One audio track meets two
    // observers, so the second is not redirected.
    ASSERT_EQ(rig.Start(0, rig.Stream(1, 3, {MediaType::kVideo}), video, audio), RequestStatus::kOk);
    const auto context = rig.Context(0);
    ASSERT_EQ(context->GetVideoObservers().size(), 3u) << "one per track, beyond the delegating observers too";
    ASSERT_EQ(context->GetAudioObservers().size(), 1u);
    EXPECT_EQ(current(video[0]), context->GetVideoObservers()[0]);
    EXPECT_EQ(current(video[1]), context->GetVideoObservers()[1]);
    EXPECT_EQ(current(audio[0]), context->GetAudioObservers()[0]);
    EXPECT_EQ(current(audio[1]), original[3]) << "no track for it: keeps its delegate";
    // A copy, because the context's own list is compared with it after the second start and is
    // emptied by the stop.
    const auto firstObservers = context->GetVideoObservers();

    // A second start without a stop rebuilds renderers and pipelines, not the observers.
    ASSERT_EQ(rig.Start(0, rig.Stream(1, 3, {MediaType::kVideo}), video, audio), RequestStatus::kOk);
    ASSERT_EQ(rig.pipelines->calls.size(), 2u);
    // The second start replaces the first pipelines, which are destroyed without a stop in
    // between.
    EXPECT_EQ(rig.pipelines->destroyed->load(), 1);
    // Both records keep their devices alive, so different pointers really mean different devices
    // and not a reused address.
    EXPECT_NE(rig.pipelines->calls[0].videoDevice, rig.pipelines->calls[1].videoDevice);
    // Redirecting again would save the time shift's own observers as the delegates to restore, and
    // the stop would then never bring back the original ones.
    EXPECT_EQ(context->GetVideoObservers(), firstObservers);
    EXPECT_EQ(current(video[0]), firstObservers[0]);

    context->Stop();
    EXPECT_EQ(current(video[0]), original[0]);
    EXPECT_EQ(current(video[1]), original[1]);
    EXPECT_EQ(current(audio[0]), original[2]);
    EXPECT_EQ(current(audio[1]), original[3]);
    EXPECT_TRUE(context->GetVideoObservers().empty());
    EXPECT_FALSE(context->GetAudioRenderer());
    EXPECT_FALSE(context->GetVideoRenderer());
    // One set of pipelines went with the second start and the other with this stop.
    EXPECT_EQ(rig.pipelines->destroyed->load(), 2);

    // A delegate set by the renderer after the stop stays: a second stop restores nothing.
    const auto later = rig.observerFactory->CreatePayloadPipelineObserver();
    std::dynamic_pointer_cast<media::DelegatingPayloadPipelineObserver>(video[0])->OnNewDelegate(later);
    context->Stop();
    // If the second stop restored again, original[0] would have overwritten the newer delegate.
    EXPECT_EQ(current(video[0]), later);
    EXPECT_EQ(rig.pipelines->destroyed->load(), 2);

    // After a stop, a start redirects the observers again.
    ASSERT_EQ(rig.Start(0, rig.Stream(1, 1, {MediaType::kVideo}), video, audio), RequestStatus::kOk);
    EXPECT_EQ(current(video[0]), context->GetVideoObservers()[0]);
}

TEST(TimeShiftHandOverTest, AudioPipelinesFollowTheRenderersMuteState) {
    HandOverRig rig;
    const auto timeShift = rig.NewTimeShift();
    rig.manager->SetRenderers(std::shared_ptr<media::IRenderDevice>(rig.audioDevice), boost::none);
    // Muted before the start, so the pipelines have to pick up the present state and cannot rely
    // on a later change.
    rig.muted->OnNext(true);
    ASSERT_EQ(rig.Start(0, rig.Stream(2, 0, {MediaType::kAudio})), RequestStatus::kOk);
    ASSERT_EQ(rig.pipelines->audioStreams.size(), 2u);
    const auto streams = rig.pipelines->audioStreams;
    for (const auto& stream : streams) {
        EXPECT_EQ(stream->GetMuteState(), webrtc::StreamMuteState::kMuted) << "the current state at once";
    }
    rig.muted->OnNext(false);
    for (const auto& stream : streams) {
        EXPECT_EQ(stream->GetMuteState(), webrtc::StreamMuteState::kUnmuted);
    }
    rig.Context(0)->Stop();
    // The streams were last unmuted, so a pipeline that still followed the subject would show up
    // as muted here.
    rig.muted->OnNext(true);
    for (const auto& stream : streams) {
        EXPECT_EQ(stream->GetMuteState(), webrtc::StreamMuteState::kUnmuted) << "released pipelines are left alone";
    }
}

TEST(TimeShiftHandOverTest, StartsStopsAndMuteChangesOnThreadsLeaveTheDelegatesRestored) {
    HandOverRig rig;
    const auto timeShift = rig.NewTimeShift();
    rig.manager->SetRenderers(std::shared_ptr<media::IRenderDevice>(rig.audioDevice),
                              std::shared_ptr<media::video::IVideoRenderDevice>(rig.videoDevice));
    const auto video = rig.Delegates(1);
    const auto delegating = std::dynamic_pointer_cast<media::DelegatingPayloadPipelineObserver>(video[0]);
    const auto original = rig.observerFactory->CreatePayloadPipelineObserver();
    // Sets a known delegate before the threads start, so the end result can be compared without
    // probing the observer while they run.
    delegating->OnNewDelegate(original);
    const auto context = rig.Context(0);
    constexpr int kRounds = 40;
    std::thread starts([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Each start must succeed wherever a stop falls, since stopping a context does not
            // remove it from the manager.
            EXPECT_EQ(rig.Start(0, rig.Stream(0, 1, {MediaType::kVideo}), video), RequestStatus::kOk);
        }
    });
    std::thread stops([&] {
        for (int i = 0; i < kRounds; ++i) {
            context->Stop();
        }
    });
    std::thread mutes([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Alternates between muted and unmuted. The streams have no audio track, so this
            // changes no stream and only makes mute changes overlap with starts and stops.
            rig.muted->OnNext(i % 2 == 0);
        }
    });
    starts.join();
    stops.join();
    mutes.join();
    // The stopping thread may finish before the last start, which would leave the observer
    // redirected. This stop makes the end state the same for every interleaving.
    context->Stop();
    const auto probe = rig.observerFactory->CreatePayloadPipelineObserver();
    EXPECT_EQ(delegating->OnNewDelegate(probe), original);
    EXPECT_FALSE(context->GetVideoRenderer());
    // Each of the 40 starts builds one set of pipelines, destroyed by either the next start or a
    // stop. A lower count would mean a leaked set.
    EXPECT_EQ(rig.pipelines->destroyed->load(), kRounds);
}

// The segment's start callback hands over, and the time shift then follows the devices' reports.
TEST(TimeShiftHandOverTest, TimeShiftFollowsThePlaybackHeadAndEndOfItsDevices) {
    HandOverRig rig;
    rig.manager->SetRenderers(std::shared_ptr<media::IRenderDevice>(rig.audioDevice),
                              std::shared_ptr<media::video::IVideoRenderDevice>(rig.videoDevice));
    const auto video = rig.Delegates(1);
    // The delegating observers are handed over at creation here, because the start comes through
    // the segment's callback and not through the rig's Start.
    const auto timeShift = rig.NewTimeShift(video, {});
    // Declared before the subscription, so it outlives the callback that writes to it.
    std::vector<bool> ended;
    const auto endedSubscription = timeShift->GetObservableEnded()->Subscribe(
        [&ended](const tavrin::common::ObservableChange<bool>& change) { ended.push_back(change.value); });
    rig.shift.segmentFactory->startPlayout(rig.Stream(1, 1, {MediaType::kVideo}));
    // The start's status is not checked here, so the absence of a failure stands in for it.
    EXPECT_FALSE(timeShift->GetObservableFailure()->HasValue());
    const auto context = rig.Context(0);
    ASSERT_TRUE(context->GetVideoRenderer());
    EXPECT_EQ(context->GetVideoObservers().size(), 1u);

    // The payload below is 180000 - 90000 = 90000 ticks later, one second at 90 kHz, which puts
    // the head at 61 s.
    rig.TimeBase(MediaType::kVideo, 60, 90000);
    (*context->GetVideoRenderer())->Render(HandOverRig::Payload(MediaType::kVideo, 1, 180000, false));
    ASSERT_TRUE(timeShift->GetObservablePlaybackHead()->HasValue());
    const auto head = timeShift->GetObservablePlaybackHead()->GetValue();
    // The time shift reports the head as a chrono time point, so the expected value is computed as
    // the time since the start of 1970 and both are compared in milliseconds.
    const auto expected = boost::posix_time::ptime(boost::gregorian::date(2026, 3, 4), boost::posix_time::seconds(61)) -
                          boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(head.time_since_epoch()).count(),
              expected.total_milliseconds());
    EXPECT_TRUE(ended.empty());

    (*context->GetAudioRenderer())->Render(HandOverRig::Payload(MediaType::kAudio, 2, 48000, true));
    // The audio device's last packet is enough to end the time shift, although video has not sent
    // one and audio has no time base.
    EXPECT_EQ(ended, std::vector<bool>{true});
}

TEST(TimeShiftHandOverTest, StopAllForgetsTheDevices) {
    HandOverRig rig;
    const auto timeShift = rig.NewTimeShift();
    rig.manager->SetRenderers(std::shared_ptr<media::IRenderDevice>(rig.audioDevice), boost::none);
    rig.manager->StopAll();
    // kNotReady and not kGone: the context is still registered, but the audio device set before
    // StopAll no longer counts.
    EXPECT_EQ(rig.Start(0, rig.Stream(1, 0, {MediaType::kAudio})), RequestStatus::kNotReady);
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
