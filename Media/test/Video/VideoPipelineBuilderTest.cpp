// The video pipeline builder: which settings reach the generic builder, in which order and when,
// what only the codec stage sees, and strobe frames through a real capture pipeline to VP8 and
// H.264 packets that GStreamer decodes back to the pictures (PSNR).
#include "Media/Video/VideoPipelineBuilder.h"

#include "Media/IMediaSource.h"
#include "Media/IPayloadProvider.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/NullPayloadToNativeFrameConverterStrategy.h"
#include "Media/PayloadPipelineObserver.h"
#include "Media/Video/CodecFiltersFactory.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProviderFactory.h"
#include "Media/Video/VideoPipelineFiltersFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/KeyFrameRequestThrottlingPayloadFilterFactory.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using Protocols = std::unordered_set<MediaProtocol>;
using NullConverters =
    generic::TrivialFactory<NullPayloadToNativeFrameConverterStrategy, IPayloadToNativeFrameConverterStrategy,
                            meta::TypeList<>, meta::TypeList<>>;

// Drives a real VideoPipelineBuilder against two kinds of generic builder factory. With the
// recording one, each setting becomes a string in a list owned by the factory, and a test compares
// the whole list, so order, repeats and absent calls all count. With the real capture factory, a
// frame goes from the strobe provider into the render device the source was given, and the encoded
// packets come out at a collecting sink. Those packets are then written as an RTP stream, decoded
// by external programs and compared picture by picture with the input. The fixture supplies the
// shared factories, clock and threads to both routes.
class NoDisposal final : public disposable::IDisposable {
public:
    std::unique_ptr<IDisposable> Clone() const override { return std::make_unique<NoDisposal>(); }
    void Dispose() override {}
};

// A generic builder that writes down each call it gets.
class RecordingBuilder final : public IPayloadPipelineBuilder {
public:
    // Holds a bare pointer, so the list must outlive this builder. RecordingBuilderFactory owns
    // the lists, and the tests keep that factory alive until they have read them.
    explicit RecordingBuilder(std::vector<std::string>* calls) : calls_(calls) {}

    IPayloadPipelineBuilder& WithInputMediaProtocol(const MediaProtocol& protocol) override {
        return Note("Input " + ::testing::PrintToString(protocol));
    }
    // Notes just the number of protocols: the set is unordered, so listing its members would give
    // no stable text to compare. I420 with NV12 is noted as "Outputs 2".
    IPayloadPipelineBuilder& WithOutputMediaProtocols(const Protocols& protocols) override {
        return Note("Outputs " + std::to_string(protocols.size()));
    }
    IPayloadPipelineBuilder& WithMediaSsrc(const pipeline::PayloadIdentifier& ssrc) override {
        return Note("Ssrc " + std::to_string(ssrc.GetValue()));
    }
    // A call with null is noted differently from no call at all. The expected lists rely on this:
    // an unset sink is still handed on, as "Sink null", while an unset telemetry notifier leaves
    // no entry.
    IPayloadPipelineBuilder& WithSink(const std::shared_ptr<pipeline::ISharedPayloadFilter>& sink) override {
        return Note(sink ? "Sink" : "Sink null");
    }
    IPayloadPipelineBuilder& WithSource(const std::shared_ptr<IMediaSource>& source) override {
        return Note(source ? "Source" : "Source null");
    }
    IPayloadPipelineBuilder& WithParameters(const std::shared_ptr<PayloadPipelineParameters>& parameters) override {
        return Note(parameters ? "Parameters" : "Parameters null");
    }
    IPayloadPipelineBuilder& WithPipelineObserver(const std::shared_ptr<IPayloadPipelineObserver>& observer) override {
        return Note(observer ? "Observer" : "Observer null");
    }
    IPayloadPipelineBuilder& WithSynchronizationService(
        const std::shared_ptr<ISynchronizationService>& service) override {
        return Note(service ? "Synchronization" : "Synchronization null");
    }
    IPayloadPipelineBuilder& WithTelemetryEventNotifier(
        const std::shared_ptr<protocol::telemetry::ITelemetryEventNotifier>& notifier) override {
        return Note(notifier ? "Telemetry" : "Telemetry null");
    }
    IPayloadPipelineBuilder& WithDecodeMode(const RenderPipelineDecodeMode& mode) override {
        return Note("DecodeMode " + ::testing::PrintToString(mode));
    }
    IPayloadPipelineBuilder& WithoutDispatcher() override { return Note("WithoutDispatcher"); }
    // The count is in microseconds, so a bound of 250 ms reads "QueueSize 250000".
    IPayloadPipelineBuilder& WithDispatcherQueueSizeOverride(const std::chrono::microseconds& size) override {
        return Note("QueueSize " + std::to_string(size.count()));
    }
    IPayloadPipelineBuilder& WithoutLateOrEarlyPacketDropping() override { return Note("WithoutDropping"); }
    IPayloadPipelineBuilder& WithoutOverlapOrGapHandling() override { return Note("WithoutOverlapOrGap"); }
    IPayloadPipelineBuilder& WithPreAndPostRollProcessing() override { return Note("PreAndPostRoll"); }
    // Returns an object rather than null because a test asserts that the video builder's result is
    // not null. The "Build" entry also shows that no setting arrives after the build.
    std::unique_ptr<disposable::IDisposable> BuildPayloadPipeline() const override {
        calls_->push_back("Build");
        return std::make_unique<NoDisposal>();
    }

private:
    // Every setter ends here, so one call makes exactly one entry, and returning this builder
    // keeps chained calls on the same list.
    IPayloadPipelineBuilder& Note(const std::string& call) {
        calls_->push_back(call);
        return *this;
    }

    // The pointer is const but the list is not, which lets the const BuildPayloadPipeline add its
    // entry.
    std::vector<std::string>* const calls_;
};

// Each Create adds one entry to both containers, so the same index in filtersFactories and builds
// belongs to the same build. Create is const in the interface, hence the mutable members.
class RecordingBuilderFactory final : public IPayloadPipelineBuilderFactory {
public:
    std::shared_ptr<IPayloadPipelineBuilder> Create(
        const std::shared_ptr<IPipelineFiltersFactory>& filtersFactory) const override {
        filtersFactories.push_back(filtersFactory);
        // The list is added first so that the new builder can be given the address of its own
        // element.
        builds.emplace_back();
        return std::make_shared<RecordingBuilder>(&builds.back());
    }

    mutable std::vector<std::shared_ptr<IPipelineFiltersFactory>> filtersFactories;
    // A deque keeps references to its elements valid when it grows at the end. In a vector, a
    // second Create could move the lists and leave the first builder with a dangling pointer.
    mutable std::deque<std::vector<std::string>> builds;
};

// Stands in as a notifier that is not null. The recording builder looks no further than that, so
// the decorating methods can return null.
class SilentNotifier final : public protocol::telemetry::ITelemetryEventNotifier {
public:
    protocol::telemetry::Notification Notify(protocol::telemetry::TelemetryEventType type) const override {
        return protocol::telemetry::Notification(type, nullptr);
    }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string&) const override { return nullptr; }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(protocol::telemetry::TelemetryMetricKind) const override {
        return nullptr;
    }
};

// Keeps the render device it is attached to, so that a test can push frames into the pipeline by
// hand, and counts attaches and detaches to check the pipeline's lifetime. The device is held
// weakly: the source does not prolong its life, and a user must lock the pointer and check it
// before each use.
class RecordingSource final : public IMediaSource {
public:
    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override {
        device = renderDevice;
        ++attaches;
    }
    void Detach() override { ++detaches; }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }

    std::weak_ptr<IRenderDevice> device;
    int attaches = 0;
    int detaches = 0;
};

// The end of the pipeline under test. It keeps shared ownership of each video payload and does not
// touch the handler it is passed, so nothing is sent on from here. The mutex lets the test poll
// Get while a pipeline thread may be delivering.
class Collecting final : public pipeline::ISharedPayloadFilter {
public:
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler&) override {
        // Payloads of other media types are dropped, so the last element of the list is always a
        // video packet. The wait in the strobe test depends on that.
        if (payload->GetMediaType() == MediaType::kVideo) {
            std::lock_guard<std::mutex> lock(mutex_);
            payloads_.push_back(payload);
        }
    }
    void Print(std::ostream* stream) const override { *stream << "Collecting"; }

    // Returns a copy made under the lock, so the caller can walk through it while further packets
    // arrive.
    std::vector<std::shared_ptr<Payload>> Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Payload>> payloads_;
};

// The calls expected in every build, in this order, for I420 input, one output protocol and SSRC
// 0x1234, which is 4660 in decimal. Settings left unset still appear, as null. Optional calls
// follow this list, and "Build" comes last.
const std::vector<std::string> kAlways{"Input I420", "Outputs 1",   "Ssrc 4660",     "Parameters null",
                                       "Sink null",  "Source null", "Observer null", "Synchronization null"};

class VideoPipelineBuilderTest : public ::testing::Test {
protected:
    // Only the generic factory differs between tests; everything else comes from the fixture, so
    // one helper serves both the recorded and the real pipelines.
    std::shared_ptr<VideoPipelineBuilder> Builder(
        const std::shared_ptr<IPayloadPipelineBuilderFactory>& generic) const {
        return std::make_shared<VideoPipelineBuilder>(generic, codecs_, bufferFactory_, payloadFactory_, threads_,
                                                      time_, nullptr, logger_);
    }

    // Members are initialised in the order they are declared, and the later ones use the earlier:
    // codecs_ takes the buffer factory, payload factory, clock and logger, and threads_ takes its
    // thread factory from services_. Moving a member above something it uses would pass on an
    // object that is not yet constructed.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> time_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Video", boost::none, false);
    const std::shared_ptr<CodecFiltersFactory> codecs_ = std::make_shared<CodecFiltersFactory>(
        bufferFactory_, payloadFactory_,
        std::make_shared<pipeline::video::KeyFrameRequestThrottlingPayloadFilterFactory>(time_), time_,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, time_), nullptr,
        std::make_shared<NullConverters>(), nullptr, nullptr, nullptr, logger_);
    tavrin::test::ThreadingTestServices services_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory> threads_ =
        std::make_shared<pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), services_.producerConsumerThreadFactory);
};

// Each case adds its own settings to the same three required ones and names the optional calls
// that should result. An exact comparison of the lists also catches a call that should not have
// been made.
TEST_F(VideoPipelineBuilderTest, SettingsReachTheGenericBuilderInOrderAndOnlyWhenGiven) {
    const auto notifier = std::make_shared<SilentNotifier>();
    const struct Case {
        const char* name;
        std::function<void(IVideoPipelineBuilder&)> configure;
        // In the order in which the builder passes them on, not the order in which configure sets
        // them: the queue size is set first below but expected last.
        std::vector<std::string> optional;
    } cases[] = {
        {"defaults", [](IVideoPipelineBuilder&) {}, {}},
        {"empty notifier", [](IVideoPipelineBuilder& b) { b.WithTelemetryEventNotifier(nullptr); }, {"Telemetry null"}},
        {"every switch and option",
         [&](IVideoPipelineBuilder& b) {
             // Two settings are given twice on purpose. The later queue size replaces the earlier,
             // so just 250000 is expected, and the repeated dropping switch still gives a single
             // "WithoutDropping".
             b.WithDispatcherQueueSizeOverride(std::chrono::microseconds(1000))
                 .WithDispatcherQueueSizeOverride(std::chrono::microseconds(250000))
                 .WithDecodeMode(RenderPipelineDecodeMode::kNoDefragmentizationNoDecode)
                 .WithPreAndPostRollProcessing()
                 .WithoutOverlapOrGapHandling()
                 .WithoutLateOrEarlyPacketDropping()
                 .WithoutLateOrEarlyPacketDropping()
                 .WithTelemetryEventNotifier(notifier);
         },
         {"Telemetry", "WithoutDropping", "WithoutOverlapOrGap", "PreAndPostRoll",
          "DecodeMode NoDefragmentizationNoDecode", "QueueSize 250000"}},
        {"overlap only", [](IVideoPipelineBuilder& b) { b.WithoutOverlapOrGapHandling(); }, {"WithoutOverlapOrGap"}},
        {"hardware decoding",
         [](IVideoPipelineBuilder& b) {
             // The expected list is empty because the decoding mode makes no call on the generic
             // builder. Where it does go is checked through the filters factory in a later test.
             b.WithHardwareAcceleratedDecodingMode(static_cast<HardwareAcceleratedDecodingMode>(1));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto generic = std::make_shared<RecordingBuilderFactory>();
        const auto builder = Builder(generic);
        builder->WithInputMediaProtocol(MediaProtocol::kI420)
            .WithOutputMediaProtocols({MediaProtocol::kVp8})
            .WithMediaSsrc(pipeline::PayloadIdentifier(0x1234));
        c.configure(*builder);
        ASSERT_NE(builder->BuildPayloadPipeline(), nullptr);

        ASSERT_EQ(generic->builds.size(), 1u);
        std::vector<std::string> expected = kAlways;
        expected.insert(expected.end(), c.optional.begin(), c.optional.end());
        expected.push_back("Build");
        EXPECT_EQ(generic->builds[0], expected);
    }
}

// Complements the null entries of the previous test: objects that are set arrive as not null. The
// SSRC is left unset here and is passed on as 0.
TEST_F(VideoPipelineBuilderTest, SetObjectsArePassedAsHeld) {
    const auto generic = std::make_shared<RecordingBuilderFactory>();
    const auto builder = Builder(generic);
    const auto disposables = std::make_shared<disposable::DisposableFactory>();
    builder->WithInputMediaProtocol(MediaProtocol::kVp8)
        .WithOutputMediaProtocols({MediaProtocol::kI420, MediaProtocol::kNv12})
        .WithSink(std::make_shared<Collecting>())
        .WithSource(std::make_shared<RecordingSource>())
        .WithPipelineObserver(
            std::make_shared<PayloadPipelineObserver>(std::make_shared<event::EventHandlerFactory>(disposables)));
    builder->BuildPayloadPipeline();
    EXPECT_EQ(generic->builds[0],
              (std::vector<std::string>{"Input VP8", "Outputs 2", "Ssrc 0", "Parameters null", "Sink", "Source",
                                        "Observer", "Synchronization null", "Build"}));
}

TEST_F(VideoPipelineBuilderTest, OnlyTheCodecStageSeesTheDecodingModeAndBothSeeTheQueueBound) {
    const struct Case {
        int32_t mode;
        // None means the setter is not called, and the filters factory must then report no
        // override either.
        boost::optional<std::chrono::microseconds> queueSize;
    } cases[] = {{0, boost::none}, {1, std::chrono::microseconds(500000)}, {2, boost::none}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto generic = std::make_shared<RecordingBuilderFactory>();
        const auto builder = Builder(generic);
        builder->WithInputMediaProtocol(MediaProtocol::kH264);
        // Mode 0 is not set explicitly, so the first case checks that 0 is the default.
        if (c.mode != 0) {
            builder->WithHardwareAcceleratedDecodingMode(static_cast<HardwareAcceleratedDecodingMode>(c.mode));
        }
        if (c.queueSize) {
            builder->WithDispatcherQueueSizeOverride(*c.queueSize);
        }
        // The same builder is built from twice, to show that a build does not use up or change the
        // settings.
        builder->BuildPayloadPipeline();
        builder->BuildPayloadPipeline();

        // Each build has its own filters factory and generic builder.
        ASSERT_EQ(generic->filtersFactories.size(), 2u);
        EXPECT_NE(generic->filtersFactories[0], generic->filtersFactories[1]);
        for (const auto& filters : generic->filtersFactories) {
            // The generic builder receives its filters factory through the general interface. The
            // cast is needed to reach the two video getters.
            const auto video = std::dynamic_pointer_cast<VideoPipelineFiltersFactory>(filters);
            ASSERT_NE(video, nullptr);
            EXPECT_EQ(static_cast<int32_t>(video->GetHardwareAcceleratedDecodingMode()), c.mode);
            // Two optionals are equal when both are empty or both hold equal values, so this
            // covers the unset and the set case alike.
            EXPECT_TRUE(video->GetQueueDurationOverride() == c.queueSize);
        }
        EXPECT_EQ(generic->builds[0], generic->builds[1]);
    }
}

TEST_F(VideoPipelineBuilderTest, WithoutDispatcherWarnsOnceAndChangesNothing) {
    const auto generic = std::make_shared<RecordingBuilderFactory>();
    const auto builder = Builder(generic);
    builder->WithInputMediaProtocol(MediaProtocol::kI420)
        .WithOutputMediaProtocols({MediaProtocol::kVp8})
        .WithMediaSsrc(pipeline::PayloadIdentifier(0x1234));
    const std::string text = "Single-threaded currently not implemented in the video pipeline";
    // The log sink and the assertion catcher must exist before the calls whose output they are to
    // count.
    tavrin::test::CapturingLogSink log;
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_EQ(&builder->WithoutDispatcher(), builder.get());
    EXPECT_EQ(&builder->WithoutDispatcher(), builder.get());
    builder->BuildPayloadPipeline();

    // The debug assertion is raised on both calls, while the log line is limited to one however
    // often the method is called.
    EXPECT_EQ(expected.CountContaining(text), 2u);
    size_t lines = 0;
    for (const auto& line : log.Lines()) {
        lines += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    EXPECT_LE(lines, 1u);
    std::vector<std::string> plain = kAlways;
    plain.push_back("Build");
    // The list holds no "WithoutDispatcher" entry: the request is not passed to the generic
    // builder, and the build is the same as without it.
    EXPECT_EQ(generic->builds[0], plain);
}

TEST_F(VideoPipelineBuilderTest, AGenericBuilderFailureReachesTheCaller) {
    // Throws from Create, before there is a generic builder to configure. The exception must come
    // out of BuildPayloadPipeline with its type intact, not turn into a null result.
    class Refusing final : public IPayloadPipelineBuilderFactory {
    public:
        std::shared_ptr<IPayloadPipelineBuilder> Create(
            const std::shared_ptr<IPipelineFiltersFactory>&) const override {
            throw system::TavrinException("no builder", __FILE__, __LINE__);
        }
    };
    EXPECT_THROW(Builder(std::make_shared<Refusing>())->BuildPayloadPipeline(), system::TavrinException);
}

// Mean squared error over the whole I420 picture, as PSNR in dB.
double Psnr(const std::string& a, const std::string& b) {
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        // Going through uint8_t matters where char is signed: a sample of 200 would otherwise
        // count as -56.
        const double difference =
            static_cast<double>(static_cast<uint8_t>(a[index])) - static_cast<double>(static_cast<uint8_t>(b[index]));
        squares += difference * difference;
    }
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// A buffer may be split into several segments; they are joined in order, so callers can treat the
// data as one run of bytes.
std::string BytesOf(const memory::IBuffer& buffer) {
    std::string bytes;
    for (const auto& segment : buffer.GetSegments()) {
        bytes.append(reinterpret_cast<const char*>(segment.data), segment.length);
    }
    return bytes;
}

// RTP packets of one stream framed as RFC 4571 does (a 16-bit length before each), payload type 96.
std::string RtpStream(const std::vector<std::shared_ptr<Payload>>& packets) {
    std::string stream;
    for (const auto& packet : packets) {
        const std::string payload = BytesOf(*packet->GetMediaData());
        // Counts the 12 header bytes and the payload, but not the two length bytes themselves. A
        // payload of 1000 bytes gives 1012, or 0x03F4, written as 0x03 0xF4. The field has 16
        // bits, so a packet has to stay below 65536 bytes.
        const size_t length = 12 + payload.size();
        // RTP carries the low 16 bits of the sequence number, so 65536 goes out as 0. The
        // timestamp is cut to 32 bits in the same way.
        const auto sequenceNumber = static_cast<uint16_t>(packet->GetSequenceNumber());
        const auto timeStamp = static_cast<uint32_t>(packet->GetRtpTimeStamp());
        const bool marker = packet->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
        // Two length bytes, then the fixed RTP header, all in network byte order. 0x80 means
        // version 2 with no padding, extension or contributing sources. The next byte is 0xE0 on
        // the last packet of a frame and 0x60 on the others. The last four bytes are SSRC 0x1234,
        // the one the test gives the builder.
        const uint8_t header[14] = {static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length),
                                    0x80,
                                    static_cast<uint8_t>((marker ? 0x80 : 0) | 96),
                                    static_cast<uint8_t>(sequenceNumber >> 8),
                                    static_cast<uint8_t>(sequenceNumber),
                                    static_cast<uint8_t>(timeStamp >> 24),
                                    static_cast<uint8_t>(timeStamp >> 16),
                                    static_cast<uint8_t>(timeStamp >> 8),
                                    static_cast<uint8_t>(timeStamp),
                                    0x00,
                                    0x00,
                                    0x12,
                                    0x34};
        stream.append(reinterpret_cast<const char*>(header), sizeof(header));
        stream.append(payload);
    }
    return stream;
}

TEST_F(VideoPipelineBuilderTest, StrobeFramesThroughACapturePipelineDecodeBackToTheirPictures) {
    constexpr size_t kFrames = 15;
    const pipeline::video::Dimensions size{320, 240};
    // I420 has a full luma plane and two chroma planes of a quarter of its size: 320 * 240 * 3 / 2
    // = 115200 bytes per picture.
    const size_t frameSize = size.width * size.height * 3 / 2;
    const auto disposables = std::make_shared<disposable::DisposableFactory>();
    const auto capture = std::make_shared<MediaCapturePipelineBuilderFactory>(
        disposables, bufferFactory_, std::make_shared<event::EventHandlerFactory>(disposables), payloadFactory_, time_,
        nullptr, std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), logger_);
    const auto strobe = std::make_shared<StrobeVideoPayloadProviderFactory>(std::make_shared<DrawingPrimitiveFactory>(),
                                                                            payloadFactory_, bufferFactory_, time_);
    const auto frameDuration =
        pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(30));
    tavrin::test::ScratchDirectory scratch;

    for (const auto codec : {MediaProtocol::kVp8, MediaProtocol::kH264}) {
        const std::string name = ::testing::PrintToString(codec);
        SCOPED_TRACE(name);
        const auto source = std::make_shared<RecordingSource>();
        const auto sink = std::make_shared<Collecting>();
        // The same builder code as in the other tests, now on top of the real capture factory, so
        // the filters really run.
        const auto builder = Builder(capture);
        builder->WithInputMediaProtocol(MediaProtocol::kI420)
            .WithOutputMediaProtocols({codec})
            .WithMediaSsrc(pipeline::PayloadIdentifier(0x1234))
            .WithSource(source)
            .WithSink(sink);
        auto pipeline = builder->BuildPayloadPipeline();
        // Building must attach the source at once, since the loop below takes the render device
        // from it.
        ASSERT_EQ(source->attaches, 1);

        const auto frames = strobe->CreatePayloadProvider(size, frameDuration, pipeline::PayloadIdentifier(0x1234),
                                                          MediaProtocol::kI420);
        std::string pictures;
        for (size_t index = 0; index < kFrames; ++index) {
            const auto frame = frames->GetNextFrame();
            // The raw picture is saved before it goes into the pipeline. Picture number index
            // therefore starts at index * frameSize, which the slicing at the end relies on.
            pictures += BytesOf(*frame->GetMediaData());
            const auto device = source->device.lock();
            ASSERT_NE(device, nullptr);
            device->Render(frame);
            // The encoder's queue holds a frame's duration: each frame is let through before the next.
            ASSERT_TRUE(tavrin::test::WaitUntil([&] {
                const auto packets = sink->Get();
                return !packets.empty() && packets.back()->GetTimeStamp() == frame->GetTimeStamp() &&
                       packets.back()->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
            })) << index;
        }
        // 15 pictures of 115200 bytes make 1728000. A frame of another size would shift every
        // later slice.
        ASSERT_EQ(pictures.size(), frameSize * kFrames);
        const auto packets = sink->Get();
        for (const auto& packet : packets) {
            EXPECT_EQ(packet->GetMediaProtocol(), codec);
            EXPECT_EQ(packet->GetPayloadIdentifier(), pipeline::PayloadIdentifier(0x1234));
        }
        // Disposing must detach the source exactly once. The packets were copied out of the sink
        // beforehand, so they are still there to be written.
        pipeline->Dispose();
        EXPECT_EQ(source->detaches, 1);

        scratch.WriteFile(name + ".rtp", RtpStream(packets));
        // Payload type 96 must match the header written by RtpStream. The printed protocol name
        // doubles as the RTP encoding name in the caps, so the way the protocol is printed matters
        // here.
        std::vector<std::string> gstreamer{
            "gst-launch-1.0",
            "-q",
            "filesrc",
            "location=" + scratch.File(name + ".rtp"),
            "!",
            "application/x-rtp-stream,media=video,clock-rate=90000,encoding-name=" + name + ",payload=96",
            "!",
            "rtpstreamdepay",
            "!"};
        // Both codecs end in a .yuv file of raw I420 pictures, by different routes. VP8 is decoded
        // within the GStreamer pipeline, while H.264 is just unpacked to a byte stream there and
        // decoded by ffmpeg in a second step.
        if (codec == MediaProtocol::kH264) {
            gstreamer.insert(gstreamer.end(), {"rtph264depay", "!", "video/x-h264,stream-format=byte-stream", "!",
                                               "filesink", "location=" + scratch.File(name + ".h264")});
        } else {
            gstreamer.insert(gstreamer.end(),
                             {"rtpvp8depay", "!", "vp8dec", "!", "videoconvert", "!", "video/x-raw,format=I420", "!",
                              "filesink", "location=" + scratch.File(name + ".yuv")});
        }
        const auto depacketized = tavrin::test::ExternalProcess::Run(gstreamer);
        ASSERT_EQ(depacketized.exitCode, 0) << depacketized.output << depacketized.errors;
        if (codec == MediaProtocol::kH264) {
            const auto decoded = tavrin::test::ExternalProcess::Run(
                {"ffmpeg", "-v", "error", "-f", "h264", "-i", scratch.File(name + ".h264"), "-pix_fmt", "yuv420p", "-f",
                 "rawvideo", "-y", scratch.File(name + ".yuv")});
            ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        }
        const std::string decoded = scratch.ReadFile(name + ".yuv");
        // Equal sizes mean as many pictures came out as went in. It also keeps the substr calls in
        // range and gives Psnr two strings of equal length.
        ASSERT_EQ(decoded.size(), pictures.size());
        double lowest = INFINITY;
        for (size_t index = 0; index < kFrames; ++index) {
            // Takes the worst picture instead of an average, so a single damaged frame cannot hide
            // behind fourteen good ones.
            lowest = std::min(lowest, Psnr(pictures.substr(index * frameSize, frameSize),
                                           decoded.substr(index * frameSize, frameSize)));
        }
        // 30 dB corresponds to a mean squared error of about 65, or a typical difference of about
        // 8 levels out of 255. That leaves room for lossy coding, but not for a wrong or badly
        // broken picture.
        EXPECT_GT(lowest, 30.0);
        RecordProperty(name + "LowestPsnr", std::to_string(lowest));
        std::cout << name << " lowest PSNR " << lowest << " dB over " << kFrames << " strobe frames, " << packets.size()
                  << " packets\n";
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
