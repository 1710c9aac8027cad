/*
 * Builds whole render pipelines from the real builder and feeds them payloads to check which
 * stages are put in, what reaches the sink, and what is logged, observed and reported. The fixture
 * swaps the codec, mute, overlap, gap and native frame factories for ones that count or record,
 * and drives time through a settable clock and manual timers. Media goes from FeedingMediaSource
 * through the render device into the chain and ends in a sink that stores it under a mutex. One
 * test instead joins a real encoding chain to a real decoding one and compares the pictures.
 */
#include "Media/GapAllowingStrategyFactory.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IMuteStrategy.h"
#include "Media/INativeFrameProcessorFilterFactory.h"
#include "Media/IPayloadProvider.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/ISynchronizationService.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MediaRenderPipelineBuilder.h"
#include "Media/MediaRenderPipelineBuilderFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/NullMuteStrategy.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/OverlapAllowingStrategy.h"
#include "Media/PayloadPipelineObserver.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "Media/Video/VideoPipelineBuilder.h"
#include "StallDetectingFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/PassThroughFilter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Pipeline/TrivialPayloadDurationDetectionStrategy.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using protocol::telemetry::TelemetryEventType;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// Keeps the device it is attached to, and plays payloads into it.
class FeedingMediaSource final : public IMediaSource {
public:
    // Held weakly, so the source does not keep a pipeline's device alive; a test checks that it
    // expires together with the pipeline.
    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override {
        ++attaches;
        device = renderDevice;
    }
    void Detach() override { ++detaches; }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }

    // Calls the device on the caller's thread and holds it for that call. With no device attached,
    // or one already gone, the payload is quietly discarded.
    void Feed(const std::shared_ptr<pipeline::Payload>& payload) const {
        if (const auto target = device.lock()) {
            target->Render(payload);
        }
    }

    std::weak_ptr<IRenderDevice> device;
    std::atomic<int> attaches{0};
    std::atomic<int> detaches{0};
};

// Places payloads on the playback clock as they come: their presentation time is their TS after the clock's now.
class ClockSynchronizationService final : public ISynchronizationService {
public:
    explicit ClockSynchronizationService(std::shared_ptr<tavrin::test::SettableTimeProvider> clock)
        : clock_(std::move(clock)) {}

    // A time stamp that is not a capture time is simply added to the clock: -99000 becomes 99 ms
    // before now. Captured media is counted from its first payload, so one that comes 33333 us
    // after the first lands 66667 us before now.
    std::shared_ptr<pipeline::Payload> Synchronize(const std::shared_ptr<pipeline::Payload>& payload) override {
        pipeline::PayloadBuilder builder(payload);
        // Captured media counts from the stream's first payload, placed 100 ms before now.
        std::call_once(first_, [this, &payload] { firstTimeStamp_ = payload->GetTimeStamp(); });
        const auto origin = payload->GetTimeStampRepresentation() == pipeline::TimeStampRepresentation::kCapture
                                ? firstTimeStamp_ + microseconds(100000)
                                : microseconds(0);
        // The kind of time stamp has to change along with its value, since the result is now a
        // time on the playback clock.
        return builder
            .WithTimeStamp(payload->GetTimeStamp() - origin + clock_->GetSteadyClockTimePoint().time_since_epoch())
            .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
            .BuildPayloadWithMoving();
    }
    const ContextMap& GetContextMap() const override { return contexts_; }
    boost::optional<std::shared_ptr<const SynchronizationTimeBase>> GetTimeBase() const override { return boost::none; }

private:
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_;
    const ContextMap contexts_;
    // One instance serves one stream: the first payload fixes the origin for good. A second stream
    // needs a new instance, which is why Builder makes one each time.
    std::once_flag first_;
    microseconds firstTimeStamp_{0};
};

// Records which of its filters the pipeline asks for; the codec filters mark what they decode as I420.
class RecordingFiltersFactory final : public IPipelineFiltersFactory {
public:
    // The wanted outputs are ignored and the mark is I420 whatever was asked for. Tests therefore
    // expect I420 from a pipeline that was built for NV12.
    Filters CreateCodecFilters(const MediaProtocol& input, const std::unordered_set<MediaProtocol>& /*outputs*/,
                               const pipeline::PayloadIdentifier& /*ssrc*/) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        codecInputs.push_back(input);
        return {std::make_shared<pipeline::GenericFilter>(
            [](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
                pipeline::PayloadBuilder builder(payload);
                sink(builder.WithMediaProtocol(MediaProtocol::kI420).BuildPayloadWithMoving());
            },
            "decoder")};
    }
    Filters CreatePrePlaybackProcessingFilters() const override {
        ++prePlaybackAsked;
        return {std::make_shared<pipeline::PassThroughFilter>()};
    }

    // Table tests run many pipelines on one instance, so the counts have to go back to zero
    // between cases.
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        codecInputs.clear();
        prePlaybackAsked = 0;
    }

    mutable std::mutex mutex_;
    mutable std::vector<MediaProtocol> codecInputs;
    mutable std::atomic<int> prePlaybackAsked{0};
};

template <typename Interface, typename Object>
class CountingFactory final : public generic::IFactory<Interface, meta::TypeList<>> {
public:
    // The interface makes Create const, hence the mutable counter. Each call returns a new object,
    // so pipelines share no strategy state.
    std::shared_ptr<Interface> Create() const override {
        ++created;
        return std::make_shared<Object>();
    }
    mutable std::atomic<int> created{0};
};

class CountingGapFactory final : public IGapHandlingStrategyFactory {
public:
    std::shared_ptr<IGapHandlingStrategy> CreateStrategy(
        const std::shared_ptr<DurationObservable>& maxGapToIgnore,
        const std::shared_ptr<DurationObservable>& maxFillableGapSize) const override {
        ++created;
        // Counts the request and leaves the strategy itself to the real gap-allowing factory.
        return GapAllowingStrategyFactory().CreateStrategy(maxGapToIgnore, maxFillableGapSize);
    }
    mutable std::atomic<int> created{0};
};

class CountingNativeFrameFactory final : public INativeFrameProcessorFilterFactory {
public:
    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFilter(
        const std::shared_ptr<IPayloadPipelineObserver>& /*observer*/,
        const std::shared_ptr<MaxTotalDurationObservable>& maxTotalDuration,
        std::unique_ptr<disposable::IDisposable>* disposable) const override {
        ++created;
        // Records the queue length now and on each later change. The values stand before the
        // subscription in the class, so at destruction the subscription goes first and its
        // callback cannot reach a destroyed vector.
        subscription = maxTotalDuration->Subscribe(MaxTotalDurationObservable::SubscriberType(
            [this](const microseconds& value) { queueDurations.push_back(value.count()); }));
        *disposable = std::make_unique<disposable::NullDisposable>();
        // The real stage would need a native frame converter. Passing everything through keeps
        // media flowing while the test counts whether the stage was asked for.
        return std::make_shared<pipeline::PassThroughFilter>();
    }
    mutable std::atomic<int> created{0};
    mutable std::vector<int64_t> queueDurations;
    mutable std::unique_ptr<disposable::IDisposable> subscription;
};

class RecordingNotifier final : public protocol::telemetry::ITelemetryEventNotifier {
public:
    struct Event {
        TelemetryEventType type;
        std::optional<protocol::telemetry::TelemetryValue> value;
        protocol::telemetry::NotificationSource source;
    };

    // Asking for a notification records nothing yet; the event is stored when the returned object
    // is sent with its value and source. That object points back here, so this notifier must
    // outlive it.
    protocol::telemetry::Notification Notify(TelemetryEventType type) const override {
        return protocol::telemetry::Notification::Sourced(
            type, [this](TelemetryEventType eventType, const std::optional<protocol::telemetry::TelemetryValue>& value,
                         const protocol::telemetry::NotificationSource& source) {
                std::lock_guard<std::mutex> lock(mutex_);
                events_.push_back({eventType, value, source});
            });
    }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string&) const override { return nullptr; }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(protocol::telemetry::TelemetryMetricKind) const override {
        return nullptr;
    }

    // Returns copies in the order they were reported, so the caller can look at them without the
    // lock.
    std::vector<Event> Events(TelemetryEventType type) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Event> matching;
        for (const auto& event : events_) {
            if (event.type == type) {
                matching.push_back(event);
            }
        }
        return matching;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Event> events_;
};

// A buffer may be split over several segments; they are joined in order, so that later code can
// index the bytes as one block.
std::string BytesOf(const memory::IBuffer& buffer) {
    std::string bytes;
    for (const auto& segment : buffer.GetSegments()) {
        bytes.append(reinterpret_cast<const char*>(segment.data), segment.length);
    }
    return bytes;
}

// The visible picture of an I420 frame stored with wider lines.
std::string VisibleI420(const pipeline::Payload& frame) {
    const auto bytes = BytesOf(*frame.GetMediaData());
    const auto& info = frame.GetPayloadInfo().GetVideoInfo();
    // The display size says how much of each line is picture, the storage size how far apart lines
    // and planes lie.
    const size_t width = info.displayDimensions.width;
    const size_t height = info.displayDimensions.height;
    const size_t stride = info.storageDimensions.width;
    const size_t rows = info.storageDimensions.height;
    std::string visible;
    size_t plane = 0;
    // One pass for each plane: brightness at full size, then two colour planes at half the width
    // and height. For a 320 by 240 picture this collects 76800 + 19200 + 19200 = 115200 bytes,
    // however wide the stored lines are.
    for (const size_t shift : {0, 1, 1}) {
        for (size_t row = 0; row < (height >> shift); ++row) {
            // append cuts the piece short without an error if the buffer ends inside a line. The
            // caller's check of the total size is what notices that.
            visible.append(bytes, plane + row * (stride >> shift), width >> shift);
        }
        // Steps over the stored plane, padding included. Using the display size here would start
        // the next plane at the wrong byte.
        plane += (stride >> shift) * (rows >> shift);
    }
    return visible;
}

// Both pictures must have the same size, since the index runs over the first one alone; the caller
// checks this beforehand.
double Psnr(const std::string& a, const std::string& b) {
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        // The cast to uint8_t comes first because char may be signed, and a bright sample such as
        // 200 would otherwise count as -56.
        const double difference =
            static_cast<double>(static_cast<uint8_t>(a[index])) - static_cast<double>(static_cast<uint8_t>(b[index]));
        squares += difference * difference;
    }
    // Equal pictures have no error to divide by and give infinity. If every byte is off by one,
    // the result is 10 * log10(65025), about 48.1 dB.
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// Tests fill this by position, as in {false, true} for telemetry alone. Reordering the members or
// putting a new one in the middle would change what those cases mean without a compile error
// between the bool members.
struct Switches {
    bool observer = false;
    bool telemetry = false;
    RenderPipelineDecodeMode decodeMode = RenderPipelineDecodeMode::kNormal;
    bool prePostRoll = false;
    bool lateOrEarlyDropping = true;
    bool overlapOrGap = true;
};

class RenderPayloadPipelineTest : public testing::Test {
protected:
    // Takes source_, notifier_ and sink_ as they are at the moment of the call, so a test that
    // replaces one must do so first. The counting factories are shared by all builders of a test,
    // and their counts add up until they are reset.
    std::shared_ptr<MediaRenderPipelineBuilder> Builder(MediaType type, const Switches& switches,
                                                        const std::string& extraLines = "") {
        const bool audio = type == MediaType::kAudio;
        parameters_ = Parameters(type, extraLines);

        auto builder = std::make_shared<MediaRenderPipelineBuilder>(
            type, filters_, disposables_, buffers_, events_, payloads_,
            std::make_shared<const pipeline::ControlPacketFactory>(buffers_, payloads_, clock_),
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_),
            std::make_shared<const PayloadPipelineRenderDeviceFactory>(logger_), threadFilters_, clock_, mutes_,
            overlaps_, gaps_, monitors_, timers_, nativeFrames_, boost::none,
            std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), observables_, nullptr, logger_);
        // The asked-for output, NV12 for video, is the name that shows up in the builder's log
        // lines. The recording codec factory does not honour it.
        builder->WithInputMediaProtocol(audio ? MediaProtocol::kOpus : MediaProtocol::kH264)
            .WithOutputMediaProtocols({audio ? MediaProtocol::kPcm : MediaProtocol::kNv12})
            .WithMediaSsrc(pipeline::PayloadIdentifier(1234))
            .WithSource(source_)
            .WithParameters(parameters_)
            .WithSink(sink_)
            .WithSynchronizationService(std::make_shared<ClockSynchronizationService>(clock_))
            .WithDecodeMode(switches.decodeMode);
        // From here on an option is set only if its switch departs from the initial value, so a
        // case with initial switches runs on the builder's own defaults.
        if (switches.observer) {
            builder->WithPipelineObserver(observer_);
        }
        if (switches.telemetry) {
            builder->WithTelemetryEventNotifier(notifier_);
        }
        if (switches.prePostRoll) {
            builder->WithPreAndPostRollProcessing();
        }
        if (!switches.lateOrEarlyDropping) {
            builder->WithoutLateOrEarlyPacketDropping();
        }
        if (!switches.overlapOrGap) {
            builder->WithoutOverlapOrGapHandling();
        }
        return builder;
    }

    // The parameters of a stream with a 20 ms playout delay and a 300 ms data timeout.
    std::shared_ptr<PayloadPipelineParameters> Parameters(MediaType type, const std::string& extraLines = "") {
        const std::string section =
            type == MediaType::kAudio ? "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\n"
                                      : "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\n";
        // The origin stays in origins_ for the rest of the test. Each line in extraLines has to
        // end in a newline, as the ssrc line is glued on behind.
        origins_.push_back(streams_.streamFactory->CreateStreamOrigin(streams_.Read(
            webrtc::test::StreamTestServices::SessionLines() + section +
            "a=x-playout-delay:20\na=x-playout-data-timeout:300\n" + extraLines + "a=ssrc:1234 cname:render\n")));
        // Passing offsets_ lets a test move the playout delay of a running pipeline: 380 ms on top
        // of the 20 ms here makes 400 ms.
        return PayloadPipelineParametersFactory(observables_)
            .CreateFromSubscription(streams_.streamFactory->CreateStreamSubscription(origins_.back()), offsets_);
    }

    // A payload whose playback time, and the end of its ordering hold, have passed on the playback clock, yet
    // too recently for it to count as late.
    static std::shared_ptr<pipeline::Payload> Media(MediaType type, uint64_t sequenceNumber,
                                                    pipeline::ExtendedMediaMarker marker = {}) {
        pipeline::PayloadBuilder builder;
        if (type == MediaType::kAudio) {
            pipeline::audio::AudioPayloadInfo info;
            info.channels = pipeline::audio::AudioChannels::kStereo;
            info.sampleRate = 48000;
            // 960 samples at 48 kHz last 20 ms, in step with the duration set below.
            info.samples = 960;
            builder.WithPayloadInfo(pipeline::PayloadInfo(info));
        } else {
            pipeline::video::VideoPayloadInfo info;
            info.displayDimensions = {64, 48};
            info.storageDimensions = {64, 48};
            builder.WithPayloadInfo(pipeline::PayloadInfo(info));
        }
        // Number 1 gets -99000, which the synchronization service turns into 99 ms before now. The
        // 20 ms delay and the 50 ms ordering hold, even one after the other, ended 29 ms ago, so
        // nothing waits for the clock to move. Numbers step by 1 ms while each payload lasts 20
        // ms, so neighbours overlap.
        return builder.WithMediaType(type)
            .WithMediaProtocol(type == MediaType::kAudio ? MediaProtocol::kOpus : MediaProtocol::kH264)
            .WithSequenceNumber(sequenceNumber)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(1234))
            .WithTimeStamp(microseconds(-100000 + static_cast<int64_t>(sequenceNumber) * 1000))
            .WithDuration(microseconds(20000))
            .WithExtendedMarker(marker)
            .BuildPayload();
    }

    // Satisfied by more payloads than asked for, so a test that cares about extra ones has to
    // check the exact size afterwards.
    bool WaitForRendered(size_t count) {
        return tavrin::test::WaitUntil([this, count] { return Rendered().size() >= count; });
    }

    // Returns a copy, because the sink may still be adding payloads from a pipeline thread.
    std::vector<std::shared_ptr<pipeline::Payload>> Rendered() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return rendered_;
    }

    // Counts over the whole life of the fixture. A test that builds several pipelines has to
    // compare with the count taken before.
    size_t Logged(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : log_.Lines()) {
            count += line.message.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Being the first member, it is there before the logger and is destroyed after everything that
    // might still log.
    tavrin::test::CapturingLogSink log_;
    tavrin::test::ThreadingTestServices threading_;
    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RenderTest", boost::none, false);
    std::shared_ptr<const disposable::DisposableFactory> disposables_ = threading_.disposableFactory;
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    // Carries the offsets in milliseconds, while the durations that follow from them are in
    // microseconds.
    std::shared_ptr<observable::ISubject<milliseconds, std::exception>> offsets_ =
        observables_->CreateSubject<milliseconds, std::exception>();
    std::shared_ptr<event::EventHandlerFactory> events_ = std::make_shared<event::EventHandlerFactory>(disposables_);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<const pipeline::PayloadFactory> payloads_ = std::make_shared<const pipeline::PayloadFactory>();
    // Moves only when a test advances it. The timers below are advanced separately, so a test that
    // needs both has to move both.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory> threadFilters_ =
        std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threading_.producerConsumerThreadFactory);
    std::shared_ptr<MonitorFilterFactory> monitors_ = std::make_shared<MonitorFilterFactory>(
        std::make_shared<MonitorFilterStateFactory>(events_, clock_), threadFilters_, logger_);
    std::shared_ptr<RecordingFiltersFactory> filters_ = std::make_shared<RecordingFiltersFactory>();
    std::shared_ptr<CountingFactory<IMuteStrategy, NullMuteStrategy>> mutes_ =
        std::make_shared<CountingFactory<IMuteStrategy, NullMuteStrategy>>();
    std::shared_ptr<CountingFactory<IOverlapHandlingStrategy, OverlapAllowingStrategy>> overlaps_ =
        std::make_shared<CountingFactory<IOverlapHandlingStrategy, OverlapAllowingStrategy>>();
    std::shared_ptr<CountingGapFactory> gaps_ = std::make_shared<CountingGapFactory>();
    std::shared_ptr<CountingNativeFrameFactory> nativeFrames_ = std::make_shared<CountingNativeFrameFactory>();
    std::shared_ptr<RecordingNotifier> notifier_ = std::make_shared<RecordingNotifier>();
    std::shared_ptr<PayloadPipelineObserver> observer_ = std::make_shared<PayloadPipelineObserver>(events_);
    std::shared_ptr<FeedingMediaSource> source_ = std::make_shared<FeedingMediaSource>();
    std::shared_ptr<PayloadPipelineParameters> parameters_;
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> rendered_;
    // The lambda uses mutex_ and rendered_, which are declared above it and so outlive it. It
    // never calls its own sink: the chain ends here.
    std::shared_ptr<pipeline::ISharedPayloadFilter> sink_ = std::make_shared<pipeline::GenericFilter>(
        [this](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& /*end*/) {
            std::lock_guard<std::mutex> lock(mutex_);
            rendered_.push_back(payload);
        },
        "render device");
};

TEST_F(RenderPayloadPipelineTest, TheSwitchesDecideWhichStagesTheChainAsksForAndMediaReachesTheSink) {
    using Mode = RenderPipelineDecodeMode;
    // The flags after the switches are the expected results. An observer alone does not bring in
    // the native frame stage: the undecoded case has one and still expects none.
    const struct Case {
        const char* name;
        MediaType type;
        Switches switches;
        bool decoded;
        bool prePlayback;
        bool overlapAndGap;
        bool nativeFrames;
        bool firstFrameEvent;
    } cases[] = {
        {"video, initial switches", MediaType::kVideo, {}, true, true, true, false, false},
        {"audio, initial switches", MediaType::kAudio, {}, true, true, true, false, false},
        {"video with observer", MediaType::kVideo, {true}, true, true, true, true, false},
        {"audio with observer and telemetry", MediaType::kAudio, {true, true}, true, true, true, true, true},
        {"video with telemetry", MediaType::kVideo, {false, true}, true, true, true, false, true},
        {"video undecoded with observer and telemetry",
         MediaType::kVideo,
         {true, true, Mode::kNoDefragmentizationNoDecode},
         false,
         false,
         false,
         false,
         true},
        {"audio without overlap or gap handling",
         MediaType::kAudio,
         {false, false, Mode::kNormal, false, true, false},
         true,
         true,
         false,
         false,
         false},
        {"video with pre- and post-roll, no late dropping",
         MediaType::kVideo,
         {true, false, Mode::kNormal, true, false, true},
         true,
         true,
         true,
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Factories and lists are shared by all cases, so each one starts from zero.
        filters_->Reset();
        mutes_->created = 0;
        overlaps_->created = 0;
        gaps_->created = 0;
        nativeFrames_->created = 0;
        // A new notifier and source for each case keep the event, attach and detach counts to that
        // case; Builder picks them up below.
        notifier_ = std::make_shared<RecordingNotifier>();
        source_ = std::make_shared<FeedingMediaSource>();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            rendered_.clear();
        }
        // The log cannot be cleared, so the check further down works with the difference from this
        // count.
        const size_t disabledLogs = Logged("Dropping of late or early packets has been explicitly disabled for [");
        auto pipeline = Builder(c.type, c.switches)->BuildPayloadPipeline();
        // Building already attaches the source, once; no separate start call is needed before
        // feeding.
        ASSERT_EQ(source_->attaches.load(), 1);
        for (uint64_t i = 1; i <= 3; ++i) {
            source_->Feed(Media(c.type, i));
        }
        ASSERT_TRUE(WaitForRendered(3)) << Rendered().size();
        const auto rendered = Rendered();
        // Position i must hold number i + 1, so this checks the order as well as the arrival.
        // Without decoding, the payloads keep their encoded protocol.
        for (uint64_t i = 0; i < 3; ++i) {
            EXPECT_EQ(rendered[i]->GetSequenceNumber(), i + 1);
            EXPECT_EQ(rendered[i]->GetMediaProtocol(),
                      c.decoded ? MediaProtocol::kI420
                                : (c.type == MediaType::kAudio ? MediaProtocol::kOpus : MediaProtocol::kH264));
        }
        {
            std::lock_guard<std::mutex> lock(filters_->mutex_);
            // Three payloads lead to one request: the decoder is kept for later payloads of the
            // same protocol.
            EXPECT_EQ(filters_->codecInputs.size(), c.decoded ? 1u : 0u);
            if (c.decoded) {
                EXPECT_EQ(filters_->codecInputs[0],
                          c.type == MediaType::kAudio ? MediaProtocol::kOpus : MediaProtocol::kH264);
            }
        }
        EXPECT_EQ(filters_->prePlaybackAsked.load(), c.prePlayback ? 1 : 0);
        // The mute stage depends on the decode mode alone, and not on the observer or telemetry
        // switches.
        EXPECT_EQ(mutes_->created.load(), c.switches.decodeMode == Mode::kNormal ? 1 : 0);
        EXPECT_EQ(overlaps_->created.load(), c.overlapAndGap ? 1 : 0);
        EXPECT_EQ(gaps_->created.load(), c.overlapAndGap ? 1 : 0);
        EXPECT_EQ(nativeFrames_->created.load(), c.nativeFrames ? 1 : 0);
        EXPECT_EQ(notifier_->Events(TelemetryEventType::FirstFrameReceived).size(), c.firstFrameEvent ? 1u : 0u);
        EXPECT_EQ(Logged("Dropping of late or early packets has been explicitly disabled for [") - disabledLogs,
                  c.switches.lateOrEarlyDropping ? 0u : 1u);

        pipeline->Dispose();
        // Disposing twice is allowed and must not detach the source a second time.
        pipeline->Dispose();
        EXPECT_EQ(source_->detaches.load(), 1);
        // After this nothing may hold the render device any more; the source's weak pointer shows
        // whether something does.
        pipeline.reset();
        EXPECT_TRUE(source_->device.expired());
    }
}

TEST_F(RenderPayloadPipelineTest, PreAndPostRollPayloadsAreDroppedAroundTheDecoder) {
    using Marker = pipeline::ExtendedMediaMarker;
    Switches switches;
    switches.prePostRoll = true;
    const auto pipeline = Builder(MediaType::kVideo, switches)->BuildPayloadPipeline();
    // The four payloads separate the cases: a pre-roll one is dropped behind the decoder and a
    // post-roll one before it, while the marker for the last packet of a segment is no reason to
    // drop.
    source_->Feed(Media(MediaType::kVideo, 1, Marker::kPreRoll));
    source_->Feed(Media(MediaType::kVideo, 2, Marker::kPostRoll));
    source_->Feed(Media(MediaType::kVideo, 3, Marker::kLastPacketInSegment));
    source_->Feed(Media(MediaType::kVideo, 4));
    ASSERT_TRUE(WaitForRendered(2));
    const auto rendered = Rendered();
    // The wait ends at two or more. As payloads come out in order, a roll payload that slipped
    // through would stand first and fail the checks below.
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(rendered[0]->GetSequenceNumber(), 3u);
    EXPECT_EQ(rendered[1]->GetSequenceNumber(), 4u);
    // The pre-roll payload reached the decoder; the post-roll one did not.
    std::lock_guard<std::mutex> lock(filters_->mutex_);
    EXPECT_EQ(filters_->codecInputs.size(), 1u);
}

TEST_F(RenderPayloadPipelineTest, ParameterLogsAndTheNativeFrameQueueFollowThePlayoutDelay) {
    const auto pipeline = Builder(MediaType::kVideo, {true})->BuildPayloadPipeline();
    // The current values are logged while building, before any offset arrives. 30 per cent of 20
    // ms would be 6 ms, so the ordering hold shows its 50 ms floor.
    EXPECT_EQ(Logged("Playout delay for [NV12] is now [20000us]"), 1u);
    EXPECT_EQ(Logged("Ordering buffer hold duration for [NV12] is now [50000us]"), 1u);
    EXPECT_EQ(Logged("Playout data timeout for [NV12] is now [300000us]"), 1u);
    EXPECT_EQ(Logged("Building media render pipeline for [NV12]. PrePostRoll processing is enabled [0]"), 1u);

    offsets_->OnNext(milliseconds(380));
    EXPECT_EQ(Logged("Playout delay for [NV12] is now [400000us]"), 1u);
    // The native frame stage's queue follows: 110 per cent of the delay, at least 200 ms.
    EXPECT_EQ(nativeFrames_->queueDurations, (std::vector<int64_t>{200000, 440000}));

    // After this the offset 0 would bring the delay back to 20000 and log it a second time. The
    // count stays at one, so disposing ends the subscription.
    pipeline->Dispose();
    offsets_->OnNext(milliseconds(0));
    EXPECT_EQ(Logged("Playout delay for [NV12] is now [20000us]"), 1u);
}

TEST_F(RenderPayloadPipelineTest, TheObserverHearsOfMediaAtOnceAndOfItsAbsenceAfterTheDataTimeout) {
    // Atomic, since the handlers may run on a pipeline thread while the test polls.
    std::atomic<int> first{0};
    std::atomic<int> none{0};
    const auto firstRegistration = observer_->RegisterFirstPayloadReceivedHandler([&first] {
        ++first;
        return true;
    });
    const auto noneRegistration = observer_->RegisterNoPayloadReceivedHandler([&none] {
        ++none;
        return true;
    });
    const auto pipeline = Builder(MediaType::kVideo, {true})->BuildPayloadPipeline();
    // The observer is told once by the build itself, before any payload has been fed.
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(none.load(), 0);

    // 400 ms goes past the 300 ms data time-out. Only the clock moves here and not timers_, so the
    // notice of missing media does not hang on those manual timers.
    clock_->Advance(microseconds(400000));
    ASSERT_TRUE(tavrin::test::WaitUntil([&none] { return none.load() == 1; }));
    EXPECT_EQ(first.load(), 1);

    source_->Feed(Media(MediaType::kVideo, 1));
    ASSERT_TRUE(WaitForRendered(1));
    // Media after a gap is announced again, which makes the second call, and the count of absences
    // stays at one.
    ASSERT_TRUE(tavrin::test::WaitUntil([&first] { return first.load() == 2; }));
    EXPECT_EQ(none.load(), 1);
}

TEST_F(RenderPayloadPipelineTest, TheFirstFrameDetectorFiresOnceForItsOwnMediaType) {
    const auto builder = Builder(MediaType::kVideo, {false, true});
    const auto detector = builder->CreateFirstFrameReceivedDetector();
    int passed = 0;
    const pipeline::SharedPayloadSinkHandler sink([&passed](pipeline::SharedPayloadFlow) { ++passed; });
    // Media of another type passes but does not use up the one event, so the first video payload
    // still triggers it.
    detector->ApplyFilter(Media(MediaType::kAudio, 1), sink);
    EXPECT_TRUE(notifier_->Events(TelemetryEventType::FirstFrameReceived).empty());
    detector->ApplyFilter(Media(MediaType::kVideo, 2), sink);
    detector->ApplyFilter(Media(MediaType::kVideo, 3), sink);
    // All three payloads went through: the detector reports and never holds anything back.
    EXPECT_EQ(passed, 3);
    const auto events = notifier_->Events(TelemetryEventType::FirstFrameReceived);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source.identifier, std::optional<uint64_t>(1234));
    EXPECT_EQ(events[0].source.mediaType, std::optional<uint8_t>(static_cast<uint8_t>(MediaType::kVideo)));
    EXPECT_EQ(events[0].source.mediaProtocol, std::optional<uint16_t>(static_cast<uint16_t>(MediaProtocol::kH264)));
    std::ostringstream printed;
    detector->Print(&printed);
    EXPECT_EQ(printed.str(), "GenericFilter[First frame detector]");
}

TEST_F(RenderPayloadPipelineTest, StallTelemetryReportsOnlyTheChangesBetweenStalledAndNot) {
    const auto builder = Builder(MediaType::kVideo, {false, true});
    // The filter is built apart from a pipeline with a stall time of 70 ms, so the test can call
    // it directly and work out each moment by hand.
    const auto filter = StallDetectingFilter::CreateStallDetectingFilter(
        milliseconds(70), milliseconds(0), RenderPipelineDecodeMode::kNormal, boost::none,
        std::make_shared<pipeline::TrivialPayloadDurationDetectionStrategy>(), timers_, clock_, payloads_, observables_,
        logger_);
    // Reporting lasts as long as this object is neither disposed of nor destroyed, so it has to be
    // kept even while nothing reads it.
    auto reporting = builder->ReportStallStateToTelemetry(filter, notifier_);
    const pipeline::SharedPayloadSinkHandler sink([](pipeline::SharedPayloadFlow) {});
    const auto now = [this] { return clock_->GetSteadyClockTimePoint().time_since_epoch().count(); };
    // Presented at the clock's now plus the offset, for 20 ms.
    const auto present = [&](int64_t offset) {
        pipeline::PayloadBuilder payload;
        filter->ApplyFilter(payload.WithMediaType(MediaType::kVideo)
                                .WithMediaProtocol(MediaProtocol::kI420)
                                .WithPayloadIdentifier(pipeline::PayloadIdentifier(1234))
                                .WithTimeStamp(microseconds(now() + offset))
                                .WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation)
                                .WithDuration(microseconds(20000))
                                .BuildPayload(),
                            sink);
    };
    // The clock goes first, so a timer that fires during the second step already reads the new
    // time.
    const auto advance = [this](microseconds step) {
        clock_->Advance(step);
        timers_->AdvanceBy(step);
    };

    // With this moment as 0, the first payload counts as a resumption at 0. The third starts at 15
    // ms and ends at 35 ms, which is the time the stall must carry.
    const int64_t resumed = now();
    present(10000);  // not stalled
    present(-5000);  // late, still not stalled
    advance(microseconds(15000));
    present(0);
    const int64_t stalled = now() + 20000;  // the end of the last payload: the timer fires 70 ms after it
    // Takes the clock from 15 to 105 ms, exactly 70 ms after the last payload's end. The next 10
    // ms lead to 115 ms, the moment of the second resumption.
    advance(microseconds(90000));
    advance(microseconds(10000));
    const int64_t resumedAgain = now();
    present(10000);

    const auto stalls = notifier_->Events(TelemetryEventType::StallDetected);
    const auto resumptions = notifier_->Events(TelemetryEventType::ResumptionDetected);
    // One stall and two resumptions for four payloads: the late second payload and the third one
    // change nothing and so report nothing.
    ASSERT_EQ(stalls.size(), 1u);
    ASSERT_EQ(resumptions.size(), 2u);
    const auto at = [](const RecordingNotifier::Event& event) {
        // Turns the clock's ticks into the microseconds that now() counts in, which assumes a
        // steady clock with nanosecond ticks.
        return std::get<std::chrono::steady_clock::time_point>(*event.value).time_since_epoch().count() / 1000;
    };
    EXPECT_EQ(at(resumptions[0]), resumed);
    // The stall is dated back to the end of the last payload and not to the moment the timer
    // fired.
    EXPECT_EQ(at(stalls[0]), stalled);
    EXPECT_EQ(at(resumptions[1]), resumedAgain);
    EXPECT_EQ(stalls[0].source.identifier, std::optional<uint64_t>(1234));
    EXPECT_EQ(stalls[0].source.mediaType, std::optional<uint8_t>(static_cast<uint8_t>(MediaType::kVideo)));
    EXPECT_EQ(stalls[0].source.mediaProtocol, std::optional<uint16_t>(static_cast<uint16_t>(MediaProtocol::kI420)));

    reporting->Dispose();
    // Long enough for another stall, and the payload after it would be another resumption. Both
    // counts stay as they were because reporting has ended.
    advance(microseconds(200000));
    present(10000);
    EXPECT_EQ(notifier_->Events(TelemetryEventType::StallDetected).size(), 1u);
    EXPECT_EQ(notifier_->Events(TelemetryEventType::ResumptionDetected).size(), 2u);
}

TEST_F(RenderPayloadPipelineTest, EncodedStrobeFramesRenderBackToTheirPictures) {
    using video::VideoPipelineBuilder;
    constexpr size_t kFrames = 12;
    const pipeline::video::Dimensions size{320, 240};
    // An I420 picture takes one and a half bytes for each pixel: 320 * 240 * 3 / 2 = 115200.
    const size_t frameSize = size.width * size.height * 3 / 2;
    const auto payloadFactory = std::const_pointer_cast<pipeline::PayloadFactory>(payloads_);
    const auto controlPackets = std::make_shared<pipeline::ControlPacketFactory>(buffers_, payloads_, clock_);
    // Real encoders and decoders take the place of the recording filters here, so the media is
    // truly compressed and restored.
    const auto codecs = std::make_shared<video::CodecFiltersFactory>(
        buffers_, payloadFactory,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(clock_), clock_,
        controlPackets, nullptr,
        std::make_shared<
            generic::TrivialFactory<NullPayloadToNativeFrameConverterStrategy, IPayloadToNativeFrameConverterStrategy,
                                    meta::TypeList<>, meta::TypeList<>>>(),
        nullptr, nullptr, nullptr, logger_);
    const auto capture = std::make_shared<MediaCapturePipelineBuilderFactory>(
        disposables_, buffers_, events_, payloadFactory, clock_, nullptr,
        std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), logger_);
    // Still uses the fixture's counting overlap, gap and native frame factories; the codecs come
    // from the codec factory given to the video builder below.
    const auto render = std::make_shared<MediaRenderPipelineBuilderFactory>(
        MediaType::kVideo, disposables_, buffers_, events_, payloadFactory, controlPackets, threadFilters_, clock_,
        mutes_, overlaps_, gaps_, monitors_, timers_, nativeFrames_, boost::none,
        std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), observables_, nullptr, logger_);
    const auto strobe = std::make_shared<video::StrobeVideoPayloadProviderFactory>(
        std::make_shared<video::DrawingPrimitiveFactory>(), payloadFactory, buffers_, clock_);
    const auto frameDuration =
        pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(30));

    for (const auto codec : {MediaProtocol::kVp8, MediaProtocol::kH264}) {
        const std::string name = ::testing::PrintToString(codec);
        SCOPED_TRACE(name);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            rendered_.clear();
        }
        // The sending side: strobe pictures through the encoding chain to packets.
        const auto encoded = std::make_shared<std::vector<std::shared_ptr<pipeline::Payload>>>();
        const auto encodedMutex = std::make_shared<std::mutex>();
        const auto camera = std::make_shared<FeedingMediaSource>();
        auto sender = std::make_shared<VideoPipelineBuilder>(capture, codecs, buffers_, payloadFactory, threadFilters_,
                                                             clock_, nullptr, logger_);
        sender->WithInputMediaProtocol(MediaProtocol::kI420)
            .WithOutputMediaProtocols({codec})
            .WithMediaSsrc(pipeline::PayloadIdentifier(1234))
            .WithSource(camera)
            .WithSink(std::make_shared<pipeline::GenericFilter>(
                [encoded, encodedMutex](pipeline::SharedPayloadFlow packet, const pipeline::SharedPayloadSinkHandler&) {
                    // Leaves out anything that is not video, since the wait below looks at the
                    // last stored packet and expects it to close a frame.
                    if (packet->GetMediaType() == MediaType::kVideo) {
                        std::lock_guard<std::mutex> lock(*encodedMutex);
                        encoded->push_back(packet);
                    }
                },
                "network"));
        const auto sending = sender->BuildPayloadPipeline();

        // The receiving side: the packets through the whole render path, decoded to I420.
        source_ = std::make_shared<FeedingMediaSource>();
        // The same builder class as the sender, but with the render factory, which makes it a
        // receiving chain.
        auto receiver = std::make_shared<VideoPipelineBuilder>(render, codecs, buffers_, payloadFactory, threadFilters_,
                                                               clock_, nullptr, logger_);
        receiver->WithInputMediaProtocol(codec)
            .WithOutputMediaProtocols({MediaProtocol::kI420})
            .WithMediaSsrc(pipeline::PayloadIdentifier(1234))
            .WithSource(source_)
            .WithParameters(Parameters(MediaType::kVideo))
            .WithSink(sink_)
            .WithPipelineObserver(observer_)
            .WithTelemetryEventNotifier(notifier_)
            .WithSynchronizationService(std::make_shared<ClockSynchronizationService>(clock_));
        const auto rendering = receiver->BuildPayloadPipeline();

        const auto frames =
            strobe->CreatePayloadProvider(size, frameDuration, pipeline::PayloadIdentifier(1234), MediaProtocol::kI420);
        std::vector<std::string> pictures;
        size_t sent = 0;
        // One picture at a time: the next is fed after the packets of the current one have all
        // come out and gone on to the receiver.
        for (size_t index = 0; index < kFrames; ++index) {
            const auto frame = frames->GetNextFrame();
            pictures.push_back(BytesOf(*frame->GetMediaData()));
            camera->Feed(frame);
            // A frame can be split over several packets. It is complete when the newest packet has
            // this frame's time stamp and carries the marker for the last packet.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] {
                std::lock_guard<std::mutex> lock(*encodedMutex);
                return !encoded->empty() && encoded->back()->GetTimeStamp() == frame->GetTimeStamp() &&
                       encoded->back()->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
            })) << index;
            std::vector<std::shared_ptr<pipeline::Payload>> packets;
            {
                std::lock_guard<std::mutex> lock(*encodedMutex);
                // Copies the packets that are new since the last picture and remembers the
                // position. Feeding happens after the lock is released, so the encoder's sink is
                // not held up by the receiving chain.
                packets.assign(encoded->begin() + static_cast<std::ptrdiff_t>(sent), encoded->end());
                sent = encoded->size();
            }
            for (const auto& packet : packets) {
                source_->Feed(packet);
            }
        }
        ASSERT_TRUE(WaitForRendered(kFrames)) << Rendered().size();
        const auto rendered = Rendered();
        double lowest = INFINITY;
        // Pairs pictures by position, which holds only if no frame was lost or swapped. A size
        // mismatch stops the test before the comparison could read past the end.
        for (size_t index = 0; index < kFrames; ++index) {
            EXPECT_EQ(rendered[index]->GetMediaProtocol(), MediaProtocol::kI420);
            const std::string picture = VisibleI420(*rendered[index]);
            ASSERT_EQ(picture.size(), frameSize) << index;
            // Keeps the worst frame and not an average, so one badly decoded picture cannot hide
            // among good ones.
            lowest = std::min(lowest, Psnr(pictures[index], picture));
        }
        // Both codecs lose detail, so the pictures are compared for closeness and not for
        // equality.
        EXPECT_GT(lowest, 30.0);
        EXPECT_EQ(notifier_->Events(TelemetryEventType::FirstFrameReceived).size(), 1u);
        // Stored with the test result under the codec's name, so the figure can be followed from
        // run to run even while the test passes.
        RecordProperty(name + "LowestPsnr", std::to_string(lowest));
        std::cout << name << " rendered " << kFrames << " strobe frames, lowest PSNR " << lowest << " dB\n";
        // Replaced at the end of the pass, so the next codec's receiver again starts with no
        // events and must report exactly one first frame.
        notifier_ = std::make_shared<RecordingNotifier>();
    }
}

TEST_F(RenderPayloadPipelineTest, ABuildWithoutSourceSinkOrSynchronizationIsRefused) {
    // Each case starts from a complete builder and takes away one part, so the exception can have
    // no other cause.
    const struct {
        const char* name;
        std::function<void(MediaRenderPipelineBuilder*)> unset;
    } cases[] = {
        {"source", [](MediaRenderPipelineBuilder* builder) { builder->WithSource(nullptr); }},
        {"sink", [](MediaRenderPipelineBuilder* builder) { builder->WithSink(nullptr); }},
        {"synchronization", [](MediaRenderPipelineBuilder* builder) { builder->WithSynchronizationService(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto builder = Builder(MediaType::kVideo, {});
        c.unset(builder.get());
        // The setters accept null, and the refusal comes at build time. It comes before the
        // builder's first log line, as the count of zero below shows.
        EXPECT_THROW(builder->BuildPayloadPipeline(), system::TavrinException);
        EXPECT_EQ(Logged("Building media render pipeline for ["), 0u);
    }
}

TEST_F(RenderPayloadPipelineTest, TheDecoderCreatorFollowsTheDecodeMode) {
    int reached = 0;
    const pipeline::SharedPayloadSinkHandler sink([&reached](pipeline::SharedPayloadFlow) { ++reached; });
    const auto payload = Media(MediaType::kVideo, 1);

    // The builder is a temporary and is gone after this statement, so the creator must itself hold
    // whatever it needs for the calls that follow.
    auto creator = Builder(MediaType::kVideo, {})->CreateDecoderFilterCreator();
    const auto vp8 = creator(MediaProtocol::kVp8, sink);
    const auto h264 = creator(MediaProtocol::kH264, sink);
    // Two checks for each result: the optional has to be filled and the filter pointer inside it
    // must not be null.
    ASSERT_TRUE(vp8 && *vp8 && h264 && *h264);
    EXPECT_NE(*vp8, *h264);
    {
        std::lock_guard<std::mutex> lock(filters_->mutex_);
        EXPECT_EQ(filters_->codecInputs, (std::vector<MediaProtocol>{MediaProtocol::kVp8, MediaProtocol::kH264}));
    }

    // In this mode the creator answers with a filter that passes the payload on. The list of codec
    // requests stays at the two entries from above, so no decoder was asked for.
    Switches undecoded;
    undecoded.decodeMode = RenderPipelineDecodeMode::kNoDefragmentizationNoDecode;
    const auto passing =
        Builder(MediaType::kVideo, undecoded)->CreateDecoderFilterCreator()(MediaProtocol::kH264, sink);
    ASSERT_TRUE(passing && *passing);
    (*passing)->ApplyFilter(payload, sink);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(filters_->codecInputs.size(), 2u);

    Switches unknown;
    // A value that no enumerator has. Making the creator still succeeds; the exception comes when
    // it is called.
    unknown.decodeMode = static_cast<RenderPipelineDecodeMode>(7);
    const auto failing = Builder(MediaType::kVideo, unknown)->CreateDecoderFilterCreator();
    try {
        failing(MediaProtocol::kH264, sink);
        // Without this line a creator that returned normally would let the test pass unnoticed.
        FAIL() << "an unknown decode mode built a decoder";
    } catch (const system::TavrinException& error) {
        EXPECT_NE(std::string(error.what())
                      .find("Unhandled decode mode [[Unknown tavrin::media::RenderPipelineDecodeMode=7]]"),
                  std::string::npos);
    }
}

TEST_F(RenderPayloadPipelineTest, NativeFrameQueueDurationIsTenPercentMoreThanTheDelayAndAtLeast200Ms) {
    // 110 per cent of 181818 is 199999.8 and gives 200000, while 181819 gives 200000.9, rounded to
    // 200001: the two delays on either side of the floor. The largest delay must stay at the
    // largest value, as adding ten per cent would overflow, and a negative one ends at the floor.
    const struct {
        int64_t delay;
        int64_t queue;
    } cases[] = {{100000, 200000},   {181818, 200000}, {181819, 200001},       {500000, 550000},
                 {1000000, 1100000}, {-5000, 200000},  {INT64_MAX, INT64_MAX}, {0, 200000}};
    for (const auto& c : cases) {
        EXPECT_EQ(MediaRenderPipelineBuilder::ComputeNativeFrameQueueDuration(microseconds(c.delay)).count(), c.queue)
            << c.delay;
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
