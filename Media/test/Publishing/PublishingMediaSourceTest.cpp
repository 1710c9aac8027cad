/*
 * Runs the publishing road from source to stream subscribers and checks what arrives, how often
 * the source is started, stopped and attached, and when it is released. The first three tests
 * publish synthetic devices through MediaSourcePublisher; their frames come in real time on other
 * threads, so the tests wait for a count. The following ones publish a PushedSource, whose
 * payloads arrive before Push returns, so they check at once. The last three leave tracks and
 * streams out and drive the fan-out, the auto-stopping decorator and the render device adapter
 * directly. Payloads are often compared by pointer, which shows they were passed on and not
 * copied.
 */
#include "PublishingFixtures.h"

#include "CommonTest/FailureOf.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Media/Audio/AudioTestSignalGeneratorFactory.h"
#include "Media/Audio/SyntheticAudioSourceBuilder.h"
#include "Media/AutoStoppingMediaSource.h"
#include "Media/IIntensityDetectionStrategy.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IMuteStrategy.h"
#include "Media/INativeFrameProcessorFilterFactory.h"
#include "Media/IPayloadProvider.h"
#include "Media/IPublishingMediaSource.h"
#include "Media/IRenderDeviceState.h"
#include "Media/MediaFrameReaderWorkerFactory.h"
#include "Media/MediaSourcePublisher.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/MediaStreamPublisherFactory.h"
#include "Media/MultiOutputMediaSource.h"
#include "Media/MuteStrategyFactory.h"
#include "Media/NullMuteStrategy.h"
#include "Media/PayloadPipelineObserver.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/PublishingMediaSourceFactory.h"
#include "Media/RenderDeviceState.h"
#include "Media/SourceDeviceCapability.h"
#include "Media/SourceDeviceConstraintSet.h"
#include "Media/SourceDeviceInfo.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "Media/Video/SyntheticVideoSourceBuilder.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Threading/ThreadFactory.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamMuteState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace test {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using ::testing::ElementsAre;
using ::testing::EndsWith;

// The publishing road as the media object factory wires it, over real streams and synthetic sources.
class PublishingMediaSourceTest : public ::testing::Test {
protected:
    // Each call gives a state of its own, so the fan-out and the adapter in one test do not share
    // one; only the event factory behind them is common.
    std::shared_ptr<RenderDeviceState> NewState() const { return std::make_shared<RenderDeviceState>(events_); }

    PublishingStreams streams_;
    ::tavrin::test::ThreadingTestServices threading_;
    // Members are initialised in the order they are declared, and the factories below take the
    // earlier ones as arguments. Keep each one above its first user, or it would be passed on
    // while still empty.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<event::EventHandlerFactory> events_ =
        std::make_shared<event::EventHandlerFactory>(disposables_);
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("PublishingTest", boost::none, false);
    const std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<environment::ITimeProvider> clock_ = std::make_shared<environment::TimeProvider>();
    // Several collaborators are left null here: the control packet factory, both native-frame
    // filter factories and the observable factory, and there is no intensity detection. That is
    // enough for publications without an observer; the test of the native-frame filters builds a
    // fuller factory of its own.
    const std::shared_ptr<MediaStreamPublisherFactory> publisherFactory_ =
        std::make_shared<MediaStreamPublisherFactory>(
            disposables_, buffers_, std::make_shared<webrtc::StreamAdapterFactory>(), events_, clock_, payloads_,
            nullptr, std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
            std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_), nullptr, nullptr, nullptr, boost::none,
            boost::none, nullptr, logger_);
    const std::shared_ptr<PublishingMediaSourceFactory> publishingFactory_ =
        std::make_shared<PublishingMediaSourceFactory>(disposables_, publisherFactory_, events_);
    const std::shared_ptr<video::DrawingPrimitiveFactory> drawing_ = std::make_shared<video::DrawingPrimitiveFactory>();
};

// Makes builders with a function.
template <typename TInterface>
class FunctionFactory final : public generic::IFactory<TInterface, meta::TypeList<>> {
public:
    // The function runs again on each Create, so it decides whether callers get a new object or a
    // shared one. It may also return null, which the tests use for the builder of the media type
    // they do not publish.
    explicit FunctionFactory(std::function<std::shared_ptr<TInterface>()> create) : create_(std::move(create)) {}
    std::shared_ptr<TInterface> Create() const override { return create_(); }

private:
    const std::function<std::shared_ptr<TInterface>()> create_;
};

// Publishing a synthetic device: its frames reach every track it is published into, each track's
// stream keeps the source, and the last stream to close stops it.
TEST_F(PublishingMediaSourceTest, ASyntheticVideoDeviceFeedsItsTracksUntilTheLastStreamCloses) {
    // Used twice: the source builder makes the published frames with it, and the test later makes
    // the reference frames with it.
    const auto strobe =
        std::make_shared<video::StrobeVideoPayloadProviderFactory>(drawing_, payloads_, buffers_, clock_);
    const auto workers = std::make_shared<const MediaFrameReaderWorkerFactory>(clock_, threading_.threadFactory);
    // Local copies for the lambda below. Naming the members inside it would capture this instead
    // of the shared pointers.
    const auto buffers = buffers_;
    const auto payloads = payloads_;
    // The audio builder is null because only video is published here, and the table of mute
    // strategies is empty.
    const auto publisher = std::make_shared<MediaSourcePublisher>(
        publishingFactory_, std::make_shared<FunctionFactory<audio::IAudioSourceBuilder>>([] { return nullptr; }),
        std::make_shared<FunctionFactory<video::IVideoSourceBuilder>>(
            [=] { return std::make_shared<video::SyntheticVideoSourceBuilder>(buffers, payloads, strobe, workers); }),
        std::make_shared<MuteStrategyFactory>(std::initializer_list<MuteStrategyFactory::Entry>{}));
    const auto device =
        std::make_shared<const SourceDeviceInfo>("Synthetic Video Source", MediaType::kVideo, "syntheticVideo");
    // Only the width and the frame rate are constrained. The height follows from the width: 64 * 3
    // / 4 = 48.
    const IMediaSourcePublisher::Constraints constraints{
        {SourceDeviceCapability::kWidth,
         SourceDeviceConstraintSet(boost::none, boost::none, SourceDeviceConstraintValue(64UL), boost::none)},
        {SourceDeviceCapability::kFrameRate,
         SourceDeviceConstraintSet(boost::none, boost::none, SourceDeviceConstraintValue(60UL), boost::none)}};

    const auto first = streams_.Track(MediaType::kVideo, 555);
    const auto second = streams_.Track(MediaType::kVideo, 556);
    // Both collectors subscribe before the device starts, since the checks below expect frame 0 at
    // index 0.
    ReceivedPayloads atFirst(first->GetIStream());
    ReceivedPayloads atSecond(second->GetIStream());
    std::shared_ptr<IMediaSource> source;
    ASSERT_TRUE(publisher->TryPublishTo(first, MediaType::kVideo, {MediaProtocol::kI420}, device, boost::none,
                                        constraints, &source));
    std::shared_ptr<IMediaSource> again;
    // The second track lists kNv12 first, yet it gets the running kI420 source, as the next check
    // shows: an existing source for the device is shared when its format is among the accepted
    // ones.
    ASSERT_TRUE(publisher->TryPublishTo(second, MediaType::kVideo, {MediaProtocol::kNv12, MediaProtocol::kI420}, device,
                                        boost::none, constraints, &again));
    ASSERT_EQ(again, source);
    // Drops the extra reference. Otherwise the test itself would keep the source alive and the
    // expiry check at the end would fail.
    again.reset();
    ASSERT_EQ(source->GetControls()->Start(), kMediaStatusOk);
    // Frames arrive in real time from another thread, so the test waits for three at each track
    // before it reads them.
    ASSERT_TRUE(::tavrin::test::WaitUntil([&] { return atFirst.Count() >= 3 && atSecond.Count() >= 3; }));

    // The frames are the strobe pattern at 64 x 48 (the width's 4:3), numbered from 0, 1/60 s apart,
    // identified by the first track's SSRC: a receiver regenerates frame n and compares.
    const auto reference = strobe->CreatePayloadProvider(
        {64, 48}, pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(60)),
        pipeline::PayloadIdentifier(555), MediaProtocol::kI420);
    const auto received = atFirst.Get();
    for (size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const auto& frame = *received[n];
        EXPECT_EQ(frame.GetMediaProtocol(), MediaProtocol::kI420);
        EXPECT_EQ(frame.GetSequenceNumber(), n);
        EXPECT_EQ(frame.GetPayloadIdentifier(), pipeline::PayloadIdentifier(555));
        // Microseconds, rounded from the exact multiple of 1/60 s: 16666.67 becomes 16667 and
        // 33333.33 becomes 33333. Adding up a rounded period would give 33334 for the third frame.
        const int64_t offsets[] = {0, 16667, 33333};
        EXPECT_EQ((frame.GetTimeStamp() - received[0]->GetTimeStamp()).count(), offsets[n]);
        // GetNextFrame moves the reference on by one frame, so it has to be called exactly once
        // per turn, in order from frame 0.
        EXPECT_EQ(Bytes(frame), Bytes(*reference->GetNextFrame()));
    }
    // The second track gets the same frames under its own stream's SSRC, its send pipelines' key, with
    // the data shared rather than copied.
    const auto atSecondReceived = atSecond.Get();
    // Index n means the same frame in both lists, because both collectors were in place before
    // Start. Equal data pointers prove that the pixels exist once, although each track has its own
    // identifier.
    for (size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const auto& frame = *atSecondReceived[n];
        EXPECT_EQ(frame.GetPayloadIdentifier(), pipeline::PayloadIdentifier(556));
        EXPECT_EQ(frame.GetSequenceNumber(), received[n]->GetSequenceNumber());
        EXPECT_EQ(frame.GetTimeStamp(), received[n]->GetTimeStamp());
        EXPECT_EQ(frame.GetMediaData()->GetDirectPointer()->GetPointer(),
                  received[n]->GetMediaData()->GetDirectPointer()->GetPointer());
    }

    // The publisher keeps nothing alive; each stream keeps the source while it is open.
    const std::weak_ptr<IMediaSource> watcher = source;
    // From here on only the two open streams hold the source.
    source.reset();
    first->GetIStream()->Close();
    // Read after the first stream has closed, so the three or more frames waited for next are ones
    // counted after the close.
    const auto before = atSecond.Count();
    ASSERT_TRUE(::tavrin::test::WaitUntil([&] { return atSecond.Count() > before + 2; }));
    EXPECT_FALSE(watcher.expired());
    second->GetIStream()->Close();
    // There is no wait here: the source has to be gone by the time the last Close returns.
    EXPECT_TRUE(watcher.expired());
}

// Two owners publish the one synthetic device and each starts it through a claim of its own: the first
// owner's stop leaves the second's track fed, and the second's stop stops the device.
TEST_F(PublishingMediaSourceTest, EachOwnerOfASharedDeviceStopsOnlyItsOwnClaim) {
    // The same set-up as in the test above, but without a width, since the size of the frames
    // plays no part here.
    const auto strobe =
        std::make_shared<video::StrobeVideoPayloadProviderFactory>(drawing_, payloads_, buffers_, clock_);
    const auto workers = std::make_shared<const MediaFrameReaderWorkerFactory>(clock_, threading_.threadFactory);
    const auto buffers = buffers_;
    const auto payloads = payloads_;
    const auto publisher = std::make_shared<MediaSourcePublisher>(
        publishingFactory_, std::make_shared<FunctionFactory<audio::IAudioSourceBuilder>>([] { return nullptr; }),
        std::make_shared<FunctionFactory<video::IVideoSourceBuilder>>(
            [=] { return std::make_shared<video::SyntheticVideoSourceBuilder>(buffers, payloads, strobe, workers); }),
        std::make_shared<MuteStrategyFactory>(std::initializer_list<MuteStrategyFactory::Entry>{}));
    const auto device =
        std::make_shared<const SourceDeviceInfo>("Synthetic Video Source", MediaType::kVideo, "syntheticVideo");
    const IMediaSourcePublisher::Constraints constraints{
        {SourceDeviceCapability::kFrameRate,
         SourceDeviceConstraintSet(boost::none, boost::none, SourceDeviceConstraintValue(60UL), boost::none)}};

    const auto firstTrack = streams_.Track(MediaType::kVideo, 557);
    const auto secondTrack = streams_.Track(MediaType::kVideo, 558);
    // Only the second track is watched, because it is the one that must go on receiving after the
    // first owner stops.
    ReceivedPayloads atSecond(secondTrack->GetIStream());
    std::shared_ptr<IMediaSource> shared;
    ASSERT_TRUE(publisher->TryPublishTo(firstTrack, MediaType::kVideo, {MediaProtocol::kI420}, device, boost::none,
                                        constraints, &shared));
    // A claim wraps the shared source and has a start and stop state of its own. Each owner takes
    // one right after publishing, and the two must be different objects even though the device
    // behind them is the same.
    const auto first = AutoStoppingMediaSource::ClaimOf(shared);
    ASSERT_TRUE(publisher->TryPublishTo(secondTrack, MediaType::kVideo, {MediaProtocol::kI420}, device, boost::none,
                                        constraints, &shared));
    const auto second = AutoStoppingMediaSource::ClaimOf(shared);
    ASSERT_NE(first, second);
    ASSERT_EQ(first->GetControls()->Start(), kMediaStatusOk);
    ASSERT_EQ(second->GetControls()->Start(), kMediaStatusOk);
    // Frames must be flowing before the first stop, or the check after it could not tell a device
    // that kept running from one that had yet to begin.
    ASSERT_TRUE(::tavrin::test::WaitUntil([&] { return atSecond.Count() >= 3; }));

    ASSERT_EQ(first->GetControls()->Stop(), kMediaStatusOk);
    const auto before = atSecond.Count();
    // Needs at least four more frames, about 67 ms of video at 60 frames per second.
    EXPECT_TRUE(::tavrin::test::WaitUntil([&] { return atSecond.Count() > before + 3; }))
        << atSecond.Count() << " frames";

    // The variable shared still holds the source, and both streams are open. If the frames end
    // now, it is because of this stop and not because something was released.
    second->GetControls()->Stop();
    // What was on its way when the device stopped arrives within a few frame periods.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto stopped = atSecond.Count();
    // A device still running would add about 12 frames in 200 ms at 60 frames per second, so an
    // unchanged count means it has stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(atSecond.Count(), stopped);
}

// With no constraints given, the audio format has to come from the track: its stream's clock rate
// sets the sample rate, and RTP time stamps, durations and data sizes must all agree with it.
TEST_F(PublishingMediaSourceTest, ASyntheticAudioDevicePublishesPcmAtTheStreamsClockRate) {
    const auto buffers = buffers_;
    const auto payloads = payloads_;
    const auto clock = clock_;
    const auto threads = threading_.threadFactory;
    // The mirror image of the video tests: here the video builder is the null one. A new signal
    // generator factory is made for each audio source builder.
    const auto publisher = std::make_shared<MediaSourcePublisher>(
        publishingFactory_, std::make_shared<FunctionFactory<audio::IAudioSourceBuilder>>([=] {
            return std::make_shared<audio::SyntheticAudioSourceBuilder>(
                buffers, payloads, clock, threads, std::make_shared<audio::AudioTestSignalGeneratorFactory>(buffers));
        }),
        std::make_shared<FunctionFactory<video::IVideoSourceBuilder>>([] { return nullptr; }),
        std::make_shared<MuteStrategyFactory>(std::initializer_list<MuteStrategyFactory::Entry>{}));
    const auto track = streams_.Track(MediaType::kAudio, 777);
    ReceivedPayloads received(track->GetIStream());
    std::shared_ptr<IMediaSource> source;
    // The empty braces are the constraints, so nothing here asks for a rate, a channel count or a
    // frame size.
    ASSERT_TRUE(publisher->TryPublishTo(
        track, MediaType::kAudio, {MediaProtocol::kPcm},
        std::make_shared<const SourceDeviceInfo>("Synthetic Audio Source", MediaType::kAudio, "syntheticAudio"),
        boost::none, {}, &source));
    ASSERT_EQ(source->GetControls()->Start(), kMediaStatusOk);
    ASSERT_TRUE(::tavrin::test::WaitUntil([&] { return received.Count() >= 2; }));
    // Stopping early is fine: two frames are enough, and any that arrived after them are ignored.
    source->GetControls()->Stop();

    // 25 frames per second of mono at the 48 kHz of the stream's Opus: 1920 samples, 40 ms each.
    const auto frames = received.Get();
    for (size_t n = 0; n < 2; ++n) {
        const auto& frame = *frames[n];
        EXPECT_EQ(frame.GetMediaProtocol(), MediaProtocol::kPcm);
        EXPECT_EQ(frame.GetPayloadIdentifier(), pipeline::PayloadIdentifier(777));
        EXPECT_EQ(frame.GetSequenceNumber(), n);
        // The RTP time stamp counts samples, so it grows by the 1920 samples of a frame: 0 for the
        // first, 1920 for the second.
        EXPECT_EQ(frame.GetRtpTimeStamp(), 1920 * n);
        // In microseconds: 1920 / 48000 s = 0.04 s = 40000.
        EXPECT_EQ(frame.GetDuration().count(), 40000);
        const auto& info = frame.GetPayloadInfo().GetAudioInfo();
        EXPECT_EQ(info.channels, pipeline::audio::AudioChannels::kMono);
        EXPECT_EQ(info.sampleRate, 48000U);
        EXPECT_EQ(info.samples, 1920U);
        // Two bytes per mono sample, so 3840 bytes for a frame.
        EXPECT_EQ(frame.GetMediaData()->GetSize(), 1920U * 2);
    }
    EXPECT_EQ((frames[1]->GetTimeStamp() - frames[0]->GetTimeStamp()).count(), 40000);
}

// A subscription can stand as a track's stream, but it only receives. Publishing needs the origin,
// and the refusal has to come before the source is touched.
TEST_F(PublishingMediaSourceTest, ATrackWithoutStreamOriginIsRefusedAndTheSourceStaysUnattached) {
    const auto origin = streams_.Origin(MediaType::kVideo, 1);
    const auto subscription = origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    // The name ends up in the expected message, which quotes the track as Print writes it.
    const auto track =
        std::make_shared<StreamTrack>(protocol::sdp::SdpMediaValueType::kVideo, subscription, "subscribed");
    const auto source = std::make_shared<PushedSource>();
    std::shared_ptr<IPublishingMediaSource> published;
    // FailureOf hands back the text of the failure. The assignment inside does not complete when
    // CreateAndPublish throws, so published must still be null afterwards.
    const auto failure = ::tavrin::test::FailureOf([&] {
        published =
            publishingFactory_->CreateAndPublish(source, track, std::make_shared<NullMuteStrategy>(), boost::none);
    });
    EXPECT_THAT(failure, EndsWith("Cannot publish to [StreamTrack[subscribed]] because it does not contain a stream "
                                  "origin"));
    EXPECT_EQ(published, nullptr);
    // No attachment to undo: the track is checked before the source is connected.
    EXPECT_EQ(source->attaches_, 0);
    // Never started, so releasing the publishing source does not stop it either.
    EXPECT_EQ(source->stops_, 0);
}

// Without observer the publication stops its track at the first end of stream, and only then.
TEST_F(PublishingMediaSourceTest, AnEndOfStreamStopsTheTrackOnceAndMediaPassesOnUnchanged) {
    const auto source = std::make_shared<PushedSource>();
    const auto track = streams_.Track(MediaType::kVideo, 9);
    ReceivedPayloads received(track->GetIStream());
    const auto published =
        publishingFactory_->CreateAndPublish(source, track, std::make_shared<NullMuteStrategy>(), boost::none);
    // The publication wraps the source, so callers get a different object, and the same wrapper
    // each time they ask.
    EXPECT_NE(published->GetMediaSource(), source);
    EXPECT_EQ(published->GetMediaSource(), published->GetMediaSource());
    const auto payload = VideoPayload(42);
    source->Push(payload);
    source->Push(EndOfStream());
    // A second end of stream must not stop the track again, so the expected count stays at 1.
    source->Push(EndOfStream());
    EXPECT_EQ(track->Stops(), 1);
    // Control payloads stay out of the origin.
    const auto payloads = received.Get();
    // Three payloads were pushed and one arrived, the very object that went in.
    ASSERT_EQ(payloads.size(), 1U);
    EXPECT_EQ(payloads[0], payload);

    // Disposing what the stream holds ends the publication though the source keeps going.
    track->GetIStream()->Close();
    // The variable published is still in scope, so the publication ends through the closed stream
    // and not through its own release. Payload 43 goes nowhere and the count stays at 1.
    source->Push(VideoPayload(43));
    EXPECT_EQ(received.Count(), 1U);
}

// Hands out filters that record the payloads passing them, and registrations that record their release.
class RecordingNativeFrameFilterFactory final : public INativeFrameProcessorFilterFactory {
public:
    explicit RecordingNativeFrameFilterFactory(std::shared_ptr<const disposable::DisposableFactory> disposables)
        : disposables_(std::move(disposables)) {}

    // The callbacks made here capture this, so the factory has to outlive the filters, the
    // subscriptions and the registrations it hands out.
    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFilter(
        const std::shared_ptr<IPayloadPipelineObserver>& observer,
        const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration,
        std::unique_ptr<disposable::IDisposable>* disposable) const override {
        observers.push_back(observer);
        // The subscription is kept in durations, because releasing it would end the updates to
        // lastDuration.
        durations.push_back(
            maxTotalDuration->Subscribe(observable::Subscriber<std::chrono::microseconds, std::exception>(
                [this](const std::chrono::microseconds& value) { lastDuration = value; })));
        *disposable = disposables_->CreateAnyDisposable([this] { ++released; });
        // Records a payload and passes the same object on at once, so the filter leaves a trace
        // without changing what the stream receives.
        return std::make_shared<pipeline::GenericFilter>(
            [this](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
                passed.push_back(payload);
                sink(payload);
            },
            "native frames");
    }

    // These records are mutable because CreateFilter is const, and public so that the test can
    // read and clear them.
    mutable std::vector<std::shared_ptr<IPayloadPipelineObserver>> observers;
    mutable std::vector<std::unique_ptr<disposable::IDisposable>> durations;
    mutable std::chrono::microseconds lastDuration{0};
    mutable std::vector<std::shared_ptr<pipeline::Payload>> passed;
    // Goes up when a registration handed out through the disposable argument is disposed.
    mutable int released = 0;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposables_;
};

// Loud audio throughout: mute detection lets every payload through.
class LoudIntensity final : public IIntensityDetectionStrategy {
public:
    // The highest value a uint8_t can hold, whatever the payload. Not reading the payload also
    // lets the test push audio without any samples in it.
    uint8_t GetIntensityLevel(const std::shared_ptr<pipeline::Payload>&) const override { return 255; }
};

// The audio counterpart of VideoPayload, likewise without media data. Its signature has to match,
// because the case table below stores both in the same function type.
std::shared_ptr<pipeline::Payload> AudioPayload(uint64_t sequenceNumber) {
    return pipeline::PayloadBuilder()
        .WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(MediaProtocol::kPcm)
        .WithSequenceNumber(sequenceNumber)
        .BuildPayload();
}

// With an observer, each publication's payloads pass the native-frame filter of its media type (the
// application's frame-ready callbacks) before they reach the stream, and its registration ends with the
// publication; without one there is no such filter.
TEST_F(PublishingMediaSourceTest, APublicationWithAnObserverPassesTheNativeFrameFilterOfItsMediaType) {
    using IntensityFactory = generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>;
    // One recorder per media type, so a payload sent through the wrong filter shows up in the
    // other recorder.
    const auto audioFrames = std::make_shared<RecordingNativeFrameFilterFactory>(disposables_);
    const auto videoFrames = std::make_shared<RecordingNativeFrameFilterFactory>(disposables_);
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    // Intensity detection is supplied as a factory. With a loud result each time, mute detection
    // cannot hold back the audio payload whose arrival is checked below.
    const std::shared_ptr<const IntensityFactory> loud =
        std::make_shared<FunctionFactory<const IIntensityDetectionStrategy>>(
            [] { return std::make_shared<const LoudIntensity>(); });
    // Differs from the fixture's factory in what it adds: control packets, the two recording
    // filter factories, intensity detection and observables. Audio comes before video in the
    // argument list.
    const auto factory = std::make_shared<MediaStreamPublisherFactory>(
        disposables_, buffers_, std::make_shared<webrtc::StreamAdapterFactory>(), events_, clock_, payloads_,
        std::make_shared<pipeline::ControlPacketFactory>(buffers_, payloads_, clock_),
        std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
        std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_), nullptr, audioFrames, videoFrames,
        boost::make_optional(loud), boost::none, observables, logger_);
    const auto publishing = std::make_shared<PublishingMediaSourceFactory>(disposables_, factory, events_);

    struct Case {
        const char* name;
        MediaType type;
        bool observed;
        std::function<std::shared_ptr<pipeline::Payload>(uint64_t)> payload;
        // The recorder that should see the payload. Null means neither should, so the checking
        // loop treats both as unexpected.
        std::shared_ptr<RecordingNativeFrameFilterFactory> expected;
    };
    const Case cases[] = {
        {"video", MediaType::kVideo, true, VideoPayload, videoFrames},
        {"audio", MediaType::kAudio, true, AudioPayload, audioFrames},
        {"video without observer", MediaType::kVideo, false, VideoPayload, nullptr},
        {"audio without observer", MediaType::kAudio, false, AudioPayload, nullptr},
    };
    // Goes up with each case, so the four tracks have SSRCs 20 to 23.
    uint32_t ssrc = 20;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The recorders live through all four cases, so what an earlier case left behind is
        // cleared before the next one publishes.
        for (const auto& frames : {audioFrames, videoFrames}) {
            frames->observers.clear();
            frames->passed.clear();
            frames->released = 0;
        }
        const auto source = std::make_shared<PushedSource>();
        const auto track = streams_.Track(test.type, ssrc++);
        ReceivedPayloads received(track->GetIStream());
        const std::shared_ptr<IPayloadPipelineObserver> observer = std::make_shared<PayloadPipelineObserver>(events_);
        // The observer is always made but handed over only in the observed cases. The cases of one
        // media type thus differ in nothing but the observer.
        const auto published =
            publishing->CreateAndPublish(source, track, std::make_shared<NullMuteStrategy>(),
                                         test.observed ? boost::make_optional(observer) : boost::none);
        const auto payload = test.payload(7);
        source->Push(payload);
        // No wait is needed: the payload goes through the whole pipeline on the thread that calls
        // Push.
        ASSERT_EQ(received.Count(), 1U);
        EXPECT_EQ(received.Get()[0], payload);
        // Both recorders are checked in each case: the expected one for its single observer and
        // payload, the other for having stayed empty.
        for (const auto& frames : {audioFrames, videoFrames}) {
            if (frames != test.expected) {
                EXPECT_TRUE(frames->observers.empty());
                EXPECT_TRUE(frames->passed.empty());
                continue;
            }
            ASSERT_EQ(frames->observers.size(), 1U);
            EXPECT_EQ(frames->observers[0], observer);
            // Captured frames wait at most 200 ms for the application.
            EXPECT_EQ(frames->lastDuration, std::chrono::milliseconds(200));
            ASSERT_EQ(frames->passed.size(), 1U);
            EXPECT_EQ(frames->passed[0], payload);
            // Checked on both sides of the close. The registration must last while the stream is
            // open and be disposed once by the time Close returns.
            EXPECT_EQ(frames->released, 0);
            track->GetIStream()->Close();
            EXPECT_EQ(frames->released, 1);
        }
    }
}

// Replaces every media payload with one marker while muted.
class MarkingMuteStrategy final : public IMuteStrategy {
public:
    // Returns the same object each time, so a test can recognise a replaced payload by its
    // pointer.
    std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& /*payload*/) const override {
        return marker;
    }
    // Its number, 1000, is not used by the pushed payloads, which helps to tell it apart in a
    // debugger.
    const std::shared_ptr<pipeline::Payload> marker = VideoPayload(1000);
};

// The stream's mute state reaches the publication's pipeline as a control payload.
TEST_F(PublishingMediaSourceTest, WhileTheStreamIsMutedItsMediaIsReplaced) {
    // Publishes first and mutes afterwards, so the change of state has to travel to a publication
    // that already exists.
    const auto source = std::make_shared<PushedSource>();
    const auto track = streams_.Track(MediaType::kVideo, 9);
    const auto stream = track->GetIStream();
    ReceivedPayloads received(stream);
    const auto mute = std::make_shared<MarkingMuteStrategy>();
    const auto published = publishingFactory_->CreateAndPublish(source, track, mute, boost::none);
    // The state is set between the pushes and takes effect at once: payload 1 falls in the muted
    // span, payload 2 after it.
    stream->SetMuteState(webrtc::StreamMuteState::kMuted);
    source->Push(VideoPayload(1));
    stream->SetMuteState(webrtc::StreamMuteState::kUnmuted);
    const auto unmuted = VideoPayload(2);
    source->Push(unmuted);
    const auto payloads = received.Get();
    // Exactly two: the marker in place of payload 1, then payload 2 itself. The control payloads
    // that carry the mute state do not show up among the subscribers' payloads.
    ASSERT_EQ(payloads.size(), 2U);
    EXPECT_EQ(payloads[0], mute->marker);
    EXPECT_EQ(payloads[1], unmuted);
}

// Of the control payloads a source sends, the frame-rate requests also reach the stream's subscribers.
TEST_F(PublishingMediaSourceTest, FrameRateRequestsAreAlsoPublishedIntoTheStream) {
    const auto source = std::make_shared<PushedSource>();
    const auto track = streams_.Track(MediaType::kVideo, 10);
    ReceivedPayloads received(track->GetIStream());
    const auto published =
        publishingFactory_->CreateAndPublish(source, track, std::make_shared<MarkingMuteStrategy>(), boost::none);
    // Both control payloads carry the value 15 and differ only in type and sequence number, so the
    // type alone can explain why one gets through and the other does not.
    const auto control = [](pipeline::control::ControlPayloadType type, uint64_t sequenceNumber) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kControl)
            .WithSequenceNumber(sequenceNumber)
            .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type, uint64_t{15})))
            .BuildPayload();
    };
    const auto frameRate = control(pipeline::control::ControlPayloadType::kSetFramesPerSecond, 1);
    source->Push(frameRate);
    // This one is taken out on the way, leaving two of the three pushed payloads. The video pushed
    // after it shows that media still flows.
    source->Push(control(pipeline::control::ControlPayloadType::kLimitBitRate, 2));
    const auto video = VideoPayload(3);
    source->Push(video);
    const auto payloads = received.Get();
    ASSERT_EQ(payloads.size(), 2U);
    EXPECT_EQ(payloads[0], frameRate);
    EXPECT_EQ(payloads[1], video);
}

// The fan-out counts attachments rather than devices. Detach does not say which device is meant;
// it lowers the count, and the source is let go when the count reaches zero.
TEST_F(PublishingMediaSourceTest, TheFanOutServesTheLatestDeviceFirstAndAttachesItsSourceOnce) {
    const auto source = std::make_shared<PushedSource>();
    const auto fanOut = std::make_shared<MultiOutputMediaSource>(NewState(), source);
    std::vector<std::string> order;
    const auto first = std::make_shared<CountingDevice>();
    const auto second = std::make_shared<CountingDevice>();
    // Both devices write into one vector, so it shows the order in which they were served. That
    // works without a common lock because all rendering here happens on the test's thread.
    first->LogInto(&order, "first");
    second->LogInto(&order, "second");
    fanOut->Attach(first);
    fanOut->Attach(second);
    // Attaching a device twice makes two entries, so it is rendered into twice for each payload.
    // The count is now 3, while the source has been attached once.
    fanOut->Attach(second);
    EXPECT_EQ(source->attaches_, 1);
    source->Push(VideoPayload(1));
    EXPECT_THAT(order, ElementsAre("second", "second", "first"));

    // A destroyed device is skipped; a detached device that lives on keeps receiving.
    auto gone = std::make_shared<CountingDevice>();
    // The fourth attachment. The fan-out does not own its devices, so the reset on the next line
    // destroys this one.
    fanOut->Attach(gone);
    gone.reset();
    // Three detachments bring the count from 4 to 1, so the source must stay attached.
    fanOut->Detach();
    fanOut->Detach();
    fanOut->Detach();
    EXPECT_EQ(source->detaches_, 0);
    order.clear();
    // Calls the fan-out directly, as the source would, since it is itself the device attached to
    // the source. The order is the same as before: the destroyed device adds nothing.
    fanOut->Render(VideoPayload(2));
    EXPECT_THAT(order, ElementsAre("second", "second", "first"));
    // The fourth detachment takes the count to 0, and only now is the source detached.
    fanOut->Detach();
    EXPECT_EQ(source->detaches_, 1);
    // With the count at 0 there is no attachment left to match, so a further call fails and does
    // not go below zero.
    EXPECT_THAT(::tavrin::test::FailureOf([&] { fanOut->Detach(); }),
                EndsWith("Programming error: Calling MultiOutputMediaSource::Detach without corresponding Attach "
                         "call"));
    // After reaching zero the fan-out can be used again: the next attachment connects the source a
    // second time.
    fanOut->Attach(first);
    EXPECT_EQ(source->attaches_, 2);
    EXPECT_EQ(fanOut->GetControls(), source->GetControls());
    EXPECT_EQ(fanOut->GetRenderDeviceControls(), nullptr);
}

// A cycle runs from the first start to the next stop. Within it the inner source is started once,
// and releasing a started decorator ends the cycle with a stop.
TEST_F(PublishingMediaSourceTest, TheAutoStoppingSourceStartsAndStopsOncePerCycleAndStopsWhenReleased) {
    const auto source = std::make_shared<PushedSource>();
    auto guarded = std::make_shared<AutoStoppingMediaSource>(source);
    // The decorator is its own controls.
    auto controls = guarded->GetControls();
    // Nothing has been started yet, so the decorator answers for itself: the result is
    // kMediaStatusOk and not the inner 9.
    EXPECT_EQ(controls->Stop(), kMediaStatusOk);
    EXPECT_EQ(source->stops_, 0);
    EXPECT_EQ(controls->Start(), static_cast<MediaStatus>(7));
    // The second start gives the 7 remembered from the first one and does not reach the source.
    EXPECT_EQ(controls->Start(), static_cast<MediaStatus>(7));
    EXPECT_EQ(source->starts_, 1);
    controls->RecoverSignal();
    EXPECT_EQ(source->recoveries_, 1);
    // Unwrap leads past the decorator to the inner controls, where a start or stop would not be
    // tracked by it.
    EXPECT_EQ(controls->Unwrap(), source->GetControls());

    // Concurrent starts after a stop run the inner start once and share its result.
    EXPECT_EQ(controls->Stop(), static_cast<MediaStatus>(9));
    std::vector<std::thread> threads;
    // Counts the threads that got the inner result. A caller that lost the race must still see 7,
    // not a default value.
    std::atomic<int> sevens{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            if (controls->Start() == static_cast<MediaStatus>(7)) {
                ++sevens;
            }
        });
    }
    for (auto& thread : threads) {
        // All starts have to be over before the counts are read and before controls is reset.
        thread.join();
    }
    EXPECT_EQ(sevens, 4);
    // One start from the first cycle and one for all four threads together.
    EXPECT_EQ(source->starts_, 2);
    EXPECT_EQ(source->stops_, 1);
    // Both variables hold the same decorator, so both must be reset before it is destroyed. It was
    // left started, so its destruction brings the stop count from 1 to 2.
    controls.reset();
    guarded.reset();
    EXPECT_EQ(source->stops_, 2);
}

// Devices attach and detach while a source renders at full speed: no payload meets a half-exchanged
// device, and a device destroyed meanwhile is never called.
TEST_F(PublishingMediaSourceTest, DevicesComeAndGoWhileTheSourceRenders) {
    const auto source = std::make_shared<PushedSource>();
    const auto fanOut = std::make_shared<MultiOutputMediaSource>(NewState(), source);
    // Works on both sides: it is a device to the fan-out and a source to the device attached to
    // it. The loop below thus exchanges devices at two levels at once.
    const auto adapter = std::make_shared<MediaSourceRenderDeviceAdapter>(NewState());
    const auto steady = std::make_shared<CountingDevice>();
    // Stays attached for the whole test and keeps the fan-out's count at 1 or more, so the source
    // is never detached in the loop.
    fanOut->Attach(adapter);
    std::atomic<bool> running{true};
    std::thread renderer([&] {
        const auto payload = VideoPayload(0);
        // Renders without a pause, so that many of the exchanges below fall into the middle of a
        // Render call.
        while (running) {
            source->Push(payload);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // Lives for one turn. The fan-out and the adapter hold it weakly, so it can be destroyed
        // while still known to them.
        const auto transient = std::make_shared<CountingDevice>();
        fanOut->Attach(transient);
        // Even turns attach the steady device and odd turns the short-lived one. With the
        // detachment on every third turn, the adapter meets all mixes: turn 0 detaches the steady
        // device, turn 1 leaves a destroyed one behind, and turn 3 detaches the short-lived one.
        adapter->Attach(i % 2 == 0 ? std::weak_ptr<IRenderDevice>(steady) : std::weak_ptr<IRenderDevice>(transient));
        if (i % 3 == 0) {
            adapter->Detach();
        }
        // Balances this turn's attachment to the fan-out, bringing the count back to the adapter's
        // 1.
        fanOut->Detach();
    }
    const auto rendered = steady->Rendered();
    // The last turn, 1999, is odd and not a multiple of 3, so the adapter was left with a
    // destroyed device. Attaching the steady one must bring payloads back.
    adapter->Attach(steady);
    ASSERT_TRUE(::tavrin::test::WaitUntil([&] { return steady->Rendered() > rendered + 10; }));
    // The renderer uses locals of this test, so it has to end and be joined before they go out of
    // scope.
    running = false;
    renderer.join();
    // One attachment in all, even after 2000 devices have come and gone.
    EXPECT_EQ(source->attaches_, 1);
}

}  // namespace
}  // namespace test
}  // namespace media
}  // namespace tavrin
