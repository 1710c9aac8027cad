// The capture pipeline: its stages in order, the source's attachment and release, the settings it
// only reports, and the builds it refuses.
#include "Media/IMediaSource.h"
#include "Media/IPipelineFiltersFactory.h"
#include "Media/IRenderDevice.h"
#include "Media/LoggingRenderDevice.h"
#include "Media/MediaCapturePipelineBuilder.h"
#include "Media/MediaCapturePipelineBuilderFactory.h"
#include "Media/MonitorFilterFactory.h"
#include "Media/MonitorFilterStateFactory.h"
#include "Media/PayloadPipelineObserver.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineRenderDevice.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingConfigurationProvider.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using Protocols = std::unordered_set<MediaProtocol>;

// Stands in for a capture source without touching a device. It notes each attachment and
// detachment, and a test plays the camera by calling Render with a payload of its own.
class RecordingSource final : public IMediaSource {
public:
    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override { devices.push_back(renderDevice); }
    void Detach() override {
        // The count goes up before the hook runs, so a hook that reads it already sees the current
        // detachment. The hook is optional, and the check is needed because calling an empty
        // std::function throws std::bad_function_call.
        ++detaches;
        if (onDetach) {
            onDetach();
        }
    }
    std::shared_ptr<IMediaSourceControl> GetControls() const override { return nullptr; }

    // Pushes into the device attached last. The list must not be empty and that device must still
    // be alive, since the result of lock() is dereferenced unchecked; call it only while the
    // newest pipeline is held and not disposed.
    void Render(const std::shared_ptr<pipeline::Payload>& payload) const { devices.back().lock()->Render(payload); }

    // Held weakly so that the source does not prolong a device's life. The release tests depend on
    // this: expired() then tells whether the pipeline has let go.
    std::vector<std::weak_ptr<IRenderDevice>> devices;
    int detaches = 0;
    std::function<void()> onDetach;
};

// A stage that logs its name for each payload, so that the log shows the stage order.
class NamedStage final : public pipeline::ISharedPayloadFilter {
public:
    NamedStage(std::string name, std::shared_ptr<logging::Logger> logger)
        : name_(std::move(name)), logger_(std::move(logger)) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override {
        // The name is logged before the payload is passed on. The sink runs the later stages
        // inside this call, so logging afterwards would list the stages in reverse. StagesSeen
        // looks for exactly the prefix "stage ".
        TAVRIN_LOG(logger_, Info) << "stage " << name_;
        sink(payload);
    }
    void Print(std::ostream* stream) const override { *stream << "NamedStage[" << name_ << "]"; }

private:
    const std::string name_;
    const std::shared_ptr<logging::Logger> logger_;
};

// Hands the builder one NamedStage per configured name, in the given order, and keeps the
// arguments of the latest request so that a test can check what the builder asked for.
class NamedCodecFilters final : public IPipelineFiltersFactory {
public:
    NamedCodecFilters(std::vector<std::string> names, std::shared_ptr<logging::Logger> logger)
        : names_(std::move(names)), logger_(std::move(logger)) {}

    Filters CreateCodecFilters(const MediaProtocol& input, const Protocols& outputs,
                               const pipeline::PayloadIdentifier& ssrc) const override {
        // Counting and recording come before the refusal, so a refused request is still visible to
        // the test.
        ++calls;
        lastInput = input;
        lastOutputs = outputs;
        lastSsrc = ssrc;
        // Set by the "codec refusal" case to make filter creation throw in the middle of a build;
        // the message is the one that case looks for.
        if (refuse) {
            throw system::TavrinException("no codec for that pair", __FILE__, __LINE__);
        }
        Filters filters;
        for (const auto& name : names_) {
            filters.push_back(std::make_shared<NamedStage>(name, logger_));
        }
        return filters;
    }
    Filters CreatePrePlaybackProcessingFilters() const override { return {}; }

    // The recording fields are mutable because CreateCodecFilters is const in the interface and
    // still has to write to them.
    mutable int calls = 0;
    mutable MediaProtocol lastInput = MediaProtocol::kUndefined;
    mutable Protocols lastOutputs;
    mutable pipeline::PayloadIdentifier lastSsrc{0};
    bool refuse = false;

private:
    const std::vector<std::string> names_;
    const std::shared_ptr<logging::Logger> logger_;
};

// Builds the protocol list in the form expected inside the "Done" latency tag: an empty set gives
// an empty string, {kVp8} gives "VP8", and two protocols are parted by a comma and a space. The
// order is the set's own iteration order, not a sorted one.
std::string Joined(const Protocols& protocols) {
    std::ostringstream text;
    const char* separator = "";
    // The separator is empty for the first protocol and a comma from the second on, so nothing has
    // to be trimmed at the end.
    for (const auto protocol : protocols) {
        text << separator << protocol;
        separator = ", ";
    }
    return text.str();
}

// Makes a raw video frame whose segment began at 999,999,500 microseconds. That is 500
// microseconds before 1,000,000,000, the steady time of the test clock behind the latency of 500us
// that a later test expects; changing either number breaks that check.
std::shared_ptr<pipeline::Payload> RawFrame(uint64_t index) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(MediaProtocol::kI420)
        .WithSequenceNumber(index)
        .WithSegmentStartTimeStamp(std::chrono::microseconds(1000000000 - 500))
        .BuildPayload();
}

// Supplies real factories around a settable clock and a recording source. Factory makes the
// builder factory, Builder a bare builder, and Ready one with the settings a build requires.
// GoogleTest constructs the fixture anew for each test, so source_ starts without devices in each
// of them.
class MediaCapturePipelineBuilderTest : public testing::Test {
protected:
    std::shared_ptr<MediaCapturePipelineBuilderFactory> Factory(bool withMonitorFilters = false) const {
        // Without monitor filters the factory receives a null MonitorFilterFactory. Builds then
        // work as long as no observer is set; with an observer they are refused.
        return std::make_shared<MediaCapturePipelineBuilderFactory>(
            disposableFactory_, bufferFactory_, eventHandlerFactory_, payloadFactory_, time_,
            withMonitorFilters ? monitorFilterFactory_ : nullptr,
            std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), logger_);
    }

    std::shared_ptr<MediaCapturePipelineBuilder> Builder(const std::shared_ptr<IPipelineFiltersFactory>& filters,
                                                         bool withMonitorFilters = false) const {
        // The factory returns the builder by its interface, while the tests need the getters of
        // the concrete class. The cast gives null if Create ever returns another type.
        return std::dynamic_pointer_cast<MediaCapturePipelineBuilder>(Factory(withMonitorFilters)->Create(filters));
    }

    // The parameters of a section whose data time-out is 150 ms.
    std::shared_ptr<PayloadPipelineParameters> Parameters() {
        // The time-out travels the real way, as an attribute of a parsed session description. The
        // sleeps of 300 ms in the observer test are twice this value, so raising it means raising
        // them too.
        return std::make_shared<PayloadPipelineParameters>(
            streams_
                .Read(webrtc::test::StreamTestServices::SessionLines() +
                      "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\n"
                      "a=x-playout-data-timeout:150\n")
                ->GetSdpMedias()
                .front(),
            observables_->CreateSubject<std::chrono::milliseconds, std::exception>(), observables_);
    }

    // A builder with the required settings: I420 in, the source, a sink that logs "stage sink".
    std::shared_ptr<MediaCapturePipelineBuilder> Ready(const std::vector<std::string>& codecStages = {"codec"},
                                                       const Protocols& outputs = {MediaProtocol::kVp8},
                                                       bool withMonitorFilters = false) {
        // Replaces codecs_ on each call. Its call count therefore starts at zero for the new
        // builder, and an assertion on codecs_ speaks of the latest builder made here, not of
        // earlier ones.
        codecs_ = std::make_shared<NamedCodecFilters>(codecStages, logger_);
        auto builder = Builder(codecs_, withMonitorFilters);
        builder->WithInputMediaProtocol(MediaProtocol::kI420)
            .WithOutputMediaProtocols(outputs)
            .WithMediaSsrc(pipeline::PayloadIdentifier(0x1234))
            .WithSource(source_)
            .WithSink(std::make_shared<NamedStage>("sink", logger_));
        return builder;
    }

    // The stages a payload passed, in order: the latency monitors by their tags, the others by name.
    static std::vector<std::string> StagesSeen(const tavrin::test::CapturingLogSink& log) {
        // Lines that match none of the three patterns are skipped, so warnings and other log
        // output do not disturb a comparison of stages.
        std::vector<std::string> stages;
        for (const auto& line : log.Lines()) {
            const auto& text = line.message;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The prefix has six characters, so "stage encoder" yields "encoder".
            if (text.rfind("stage ", 0) == 0) {
                stages.push_back(text.substr(6));
            } else if (text.find("]: Current processing latency [") != std::string::npos) {
                // Keeps the text up to and including the first closing bracket before a colon:
                // "[Capture, Start, I420]: Current processing latency [500us]" becomes "[Capture,
                // Start, I420]". The measured time is dropped, so the stage order can be compared
                // whatever the latency.
                stages.push_back(text.substr(0, text.find("]: ") + 1));
            } else if (text.find("] Data detected") != std::string::npos) {
                stages.push_back("monitor");
            }
        }
        return stages;
    }

    // Members are initialised in the order they are declared, and several take earlier ones as
    // arguments: the event handler factory needs this one, observables_ needs threads_, and the
    // monitor filter factory needs the event handler factory, threads_ and logger_. Keep that
    // order when adding or moving members.
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<disposable::DisposableFactory>();
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<event::EventHandlerFactory>(disposableFactory_);
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> time_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Capture", boost::none, false);
    const std::shared_ptr<RecordingSource> source_ = std::make_shared<RecordingSource>();
    // Null until Ready or the test itself assigns it.
    std::shared_ptr<NamedCodecFilters> codecs_;
    tavrin::test::ThreadingTestServices threads_;
    webrtc::test::StreamTestServices streams_;
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(threads_.disposableFactory), threads_.disposableFactory);
    // The monitor's states wait on the real clock.
    const std::shared_ptr<MonitorFilterFactory> monitorFilterFactory_ = std::make_shared<MonitorFilterFactory>(
        std::make_shared<MonitorFilterStateFactory>(eventHandlerFactory_,
                                                    std::make_shared<environment::TimeProvider>()),
        std::make_shared<pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threads_.producerConsumerThreadFactory),
        logger_);
};

// Sends one frame through each pipeline and reads the order of stages back from the log. The codec
// stages must lie between the "Start" and "Done" latency monitors, and an observed pipeline has
// its data monitor after "Done", directly before the sink.
TEST_F(MediaCapturePipelineBuilderTest, PayloadsPassTheMonitorsAroundTheCodecFiltersIntoTheSink) {
    const struct Case {
        std::vector<std::string> codecStages;
        Protocols outputs;
        bool observed;
    } cases[] = {
        {{}, {MediaProtocol::kVp8}, false},
        {{"encoder"}, {MediaProtocol::kVp8}, false},
        {{"converter", "encoder", "fragmentizer"}, {MediaProtocol::kVp8, MediaProtocol::kH264}, false},
        {{"encoder"}, {}, false},
        {{}, {MediaProtocol::kH264}, true},
        {{"converter", "encoder"}, {MediaProtocol::kVp9}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.outputs) + " after " + std::to_string(c.codecStages.size()) + " codec stages" +
                     (c.observed ? ", observed" : ""));
        // A new log per case, in place before the frame is rendered, so that stages of an earlier
        // case are not counted.
        tavrin::test::CapturingLogSink log;
        const auto builder = Ready(c.codecStages, c.outputs, c.observed);
        if (c.observed) {
            builder->WithParameters(Parameters())
                .WithPipelineObserver(std::make_shared<PayloadPipelineObserver>(eventHandlerFactory_));
        }
        auto pipeline = builder->BuildPayloadPipeline();
        source_->Render(RawFrame(0));

        // For the stage "encoder" with VP8 as output and no observer, the list becomes "[Capture,
        // Start, I420]", "encoder", "[Capture, Done, VP8]", "sink". Without outputs the closing
        // tag keeps its comma and space but names no protocol.
        std::vector<std::string> expected{"[Capture, Start, I420]"};
        expected.insert(expected.end(), c.codecStages.begin(), c.codecStages.end());
        expected.push_back(c.outputs.empty() ? "[Capture, Done, ]" : "[Capture, Done, " + Joined(c.outputs) + "]");
        if (c.observed) {
            expected.push_back("monitor");
        }
        expected.push_back("sink");
        // Behind the monitor the sink runs on the monitor's own thread.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return StagesSeen(log).size() >= expected.size(); }));
        // The wait above ends once enough stages are logged. Releasing the pipeline before the
        // exact comparison means that a surplus stage logged up to then makes the test fail as
        // well.
        pipeline.reset();
        EXPECT_EQ(StagesSeen(log), expected);
        EXPECT_EQ(codecs_->calls, 1);
        EXPECT_EQ(codecs_->lastInput, MediaProtocol::kI420);
        EXPECT_EQ(codecs_->lastOutputs, c.outputs);
        EXPECT_EQ(codecs_->lastSsrc, pipeline::PayloadIdentifier(0x1234));
    }
}

// Follows the monitor through two rounds of data and silence. A payload after a wait reports
// "first", a silence longer than the time-out reports "missing", and the next payload reports
// "first" again.
TEST_F(MediaCapturePipelineBuilderTest, TheObserverLearnsOfTheFirstPayloadAndOfMissingOnesUntilItIsGone) {
    auto observer = std::make_shared<PayloadPipelineObserver>(eventHandlerFactory_);
    std::atomic<int> first{0};
    std::atomic<int> missing{0};
    std::vector<std::string> order;
    // The handlers may run on another thread than the test, so the order list is guarded by a
    // mutex and the counters are atomic.
    std::mutex orderMutex;
    const auto note = [&](const char* what) {
        std::lock_guard<std::mutex> lock(orderMutex);
        order.push_back(what);
    };
    const auto firstRegistration = observer->RegisterFirstPayloadReceivedHandler([&] {
        ++first;
        note("first");
        return true;
    });
    const auto missingRegistration = observer->RegisterNoPayloadReceivedHandler([&] {
        ++missing;
        note("missing");
        return true;
    });
    const auto builder = Ready({}, {MediaProtocol::kVp8}, true);
    builder->WithParameters(Parameters()).WithPipelineObserver(observer);
    auto pipeline = builder->BuildPayloadPipeline();

    // A capture monitor starts waiting for data: nothing is reported before the first payload.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The pause of 300 ms is twice the time-out of 150 ms. A monitor that measured silence from
    // the build on would have reported a missing payload by now.
    EXPECT_EQ(first.load(), 0);
    EXPECT_EQ(missing.load(), 0);

    // Two frames in quick succession must give a single "first": the second finds data already
    // flowing. The silence after them then produces the one "missing" waited for below.
    source_->Render(RawFrame(0));
    source_->Render(RawFrame(1));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return missing.load() == 1; }));
    EXPECT_EQ(first.load(), 1);
    // After a reported silence the monitor waits for data again, so this frame counts as a first
    // payload and raises the count to 2.
    source_->Render(RawFrame(2));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return missing.load() == 2; }));
    EXPECT_EQ(first.load(), 2);
    {
        std::lock_guard<std::mutex> lock(orderMutex);
        EXPECT_EQ(order, (std::vector<std::string>{"first", "missing", "first", "missing"}));
    }

    // An observer that is gone is not called; the pipeline goes on.
    const std::weak_ptr<PayloadPipelineObserver> watched = observer;
    // The builder keeps the observer as a setting, and the pipeline keeps the builder. Both this
    // setting and the local pointer must be cleared before the observer can expire; that it then
    // does shows that the running monitor holds no owning reference.
    builder->WithPipelineObserver(nullptr);
    observer.reset();
    EXPECT_TRUE(watched.expired());
    // With a live observer this frame would raise the first count to 3 and the following silence
    // the missing count to 3. Both must stay at 2.
    source_->Render(RawFrame(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(first.load(), 2);
    EXPECT_EQ(missing.load(), 2);

    pipeline->Dispose();
    EXPECT_EQ(source_->detaches, 1);
}

// Checks the timestamps on the way through. The first monitor measures from the frame's own
// segment start, and the payload that travels on carries the current time as its segment start.
TEST_F(MediaCapturePipelineBuilderTest, TheFirstMonitorMeasuresFromTheSegmentStartAndTheSinkSeesAFreshOne) {
    tavrin::test::CapturingLogSink log;
    std::vector<std::shared_ptr<pipeline::Payload>> seen;
    class Collecting final : public pipeline::ISharedPayloadFilter {
    public:
        // Keeps a plain pointer to the test's vector, which therefore has to outlive the builder
        // and the pipeline. It does, as it is declared before them and locals are destroyed in
        // reverse order.
        explicit Collecting(std::vector<std::shared_ptr<pipeline::Payload>>* seen) : seen_(seen) {}
        void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler&) override {
            // Stores the payload and does not call the handler it was given: the test looks at the
            // payload object itself, not at the log.
            seen_->push_back(payload);
        }
        void Print(std::ostream* stream) const override { *stream << "Collecting"; }

    private:
        std::vector<std::shared_ptr<pipeline::Payload>>* seen_;
    };
    const auto builder = Ready({});
    builder->WithSink(std::make_shared<Collecting>(&seen));
    const auto pipeline = builder->BuildPayloadPipeline();
    source_->Render(RawFrame(7));

    // No wait is needed here: without an observer there is no monitor thread, and the sink has run
    // by the time Render returns.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->GetSequenceNumber(), 7u);
    // The sequence number survives, but the start time has moved from 999,999,500 to the clock's
    // present reading of 1,000,000,000 microseconds.
    EXPECT_EQ(seen[0]->GetSegmentStartTimeStamp(), time_->GetSteadyClockTimePoint().time_since_epoch());
    EXPECT_TRUE(log.Contains("[Capture, Start, I420]: Current processing latency [500us] for SSRC"));
    // The clock stands still during the test. The closing monitor sees a payload that starts now
    // and so reports 0us, where measuring from the original start would again give 500us.
    EXPECT_TRUE(log.Contains("[Capture, Done, VP8]: Current processing latency [0us] for SSRC"));
}

// Calls each setting that has no meaning for capture twice and expects two debug assertions, at
// most one warning line, and the same stages as in a pipeline built without the setting.
TEST_F(MediaCapturePipelineBuilderTest, RenderOnlySettingsAreReportedOnceAndChangeNoStage) {
    // The three decode modes share one check site: after the first, its line is held back for five
    // seconds, though each call still counts.
    const struct Case {
        std::function<void(IPayloadPipelineBuilder&)> call;
        std::string warning;
        bool siteFresh;
    } cases[] = {
        {[](IPayloadPipelineBuilder& b) { b.WithDecodeMode(RenderPipelineDecodeMode::kNormal); },
         "Capture pipeline does not support decode mode property [Normal]", true},
        {[](IPayloadPipelineBuilder& b) { b.WithDecodeMode(RenderPipelineDecodeMode::kNoDefragmentizationNoDecode); },
         "Capture pipeline does not support decode mode property [NoDefragmentizationNoDecode]", false},
        {[](IPayloadPipelineBuilder& b) { b.WithDecodeMode(static_cast<RenderPipelineDecodeMode>(5)); },
         "Capture pipeline does not support decode mode property [[Unknown tavrin::media::RenderPipelineDecodeMode=5]]",
         false},
        {[](IPayloadPipelineBuilder& b) { b.WithoutDispatcher(); },
         "Single-threaded currently not implemented in the capture pipeline", true},
        {[](IPayloadPipelineBuilder& b) { b.WithDispatcherQueueSizeOverride(std::chrono::microseconds(100000)); },
         "Dispatcher queue size override not implemented in the capture pipeline", true},
        {[](IPayloadPipelineBuilder& b) { b.WithoutLateOrEarlyPacketDropping(); },
         "Late or early packet dropping is not a property of the capture pipeline", true},
        {[](IPayloadPipelineBuilder& b) { b.WithoutOverlapOrGapHandling(); },
         "Overlap and gap handling is not a property of the capture pipeline", true},
        {[](IPayloadPipelineBuilder& b) { b.WithPreAndPostRollProcessing(); },
         "PrePostRoll processing is not a property of the capture pipeline", true},
    };
    // Static, so that it survives a repetition of the test within one process. The hold on
    // repeated log lines survives too, which is why the exact line counts are demanded on the
    // first run alone.
    static bool ranBefore = false;
    const bool firstRun = !ranBefore;
    ranBefore = true;
    std::vector<std::string> plain;
    {
        // The stage list to compare with comes from an untouched pipeline, in a scope of its own
        // so that its log is gone before the cases open theirs.
        tavrin::test::CapturingLogSink log;
        const auto pipeline = Ready()->BuildPayloadPipeline();
        source_->Render(RawFrame(0));
        plain = StagesSeen(log);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        const auto builder = Ready();
        tavrin::test::CapturingLogSink log;
        tavrin::test::ExpectedDebugAssertions expected;
        IPayloadPipelineBuilder& interface = *builder;
        c.call(interface);
        c.call(interface);
        // Both calls must assert, although the second one's log line is held back. This is why two
        // assertions are expected here but no more than one line below.
        EXPECT_EQ(expected.CountContaining(c.warning), 2u);
        size_t lines = 0;
        for (const auto& line : log.Lines()) {
            if (line.message.find(c.warning) != std::string::npos) {
                ++lines;
                EXPECT_EQ(line.level, static_cast<int>(logging::LogLevel::Warn));
                EXPECT_NE(line.message.find("MediaCapturePipelineBuilder"), std::string::npos) << line.message;
            }
        }
        if (firstRun) {
            EXPECT_EQ(lines, c.siteFresh ? 1u : 0u);
        } else {
            EXPECT_LE(lines, 1u);  // a repeated run: the site may still be held back
        }
        const auto pipeline = builder->BuildPayloadPipeline();
        source_->Render(RawFrame(0));
        // The log also contains the warnings from the calls above. They match no pattern in
        // StagesSeen, so the lists can be compared directly.
        EXPECT_EQ(StagesSeen(log), plain);
    }
}

// Runs the same checks for an explicit Dispose and for dropping the last pointer: either way the
// source is detached once, while its device still exists, and then the device and the builder are
// freed.
TEST_F(MediaCapturePipelineBuilderTest, ReleaseDetachesTheSourceOnceAndLetsThePipelineGo) {
    for (const bool dispose : {true, false}) {
        SCOPED_TRACE(dispose ? "disposed" : "destroyed");
        const auto source = std::make_shared<RecordingSource>();
        auto builder = Ready();
        // Takes the place of the fixture's source set by Ready, so that device list, detach count
        // and hook start afresh in both rounds.
        builder->WithSource(source);
        auto pipeline = builder->BuildPayloadPipeline();
        ASSERT_EQ(source->devices.size(), 1u);
        const std::weak_ptr<IRenderDevice> device = source->devices[0];
        const std::weak_ptr<MediaCapturePipelineBuilder> watchedBuilder = builder;
        // With the test's own pointer gone, the pipeline is what keeps the builder alive, and its
        // expiry can be tied to the release.
        builder.reset();
        // The pipeline holds its builder and device until released; the device is alive while Detach runs.
        EXPECT_FALSE(watchedBuilder.expired());
        bool deviceAliveAtDetach = false;
        // The hook captures locals of this round by reference, so the detachment has to happen
        // before the round ends, as it does in both branches below.
        source->onDetach = [&] { deviceAliveAtDetach = !device.expired(); };
        if (dispose) {
            pipeline->Dispose();
            // A second Dispose must do nothing; the detach count of 1 below checks it.
            pipeline->Dispose();
        } else {
            pipeline.reset();
        }
        EXPECT_EQ(source->detaches, 1);
        EXPECT_TRUE(deviceAliveAtDetach);
        EXPECT_TRUE(device.expired());
        // In the disposed round the test still holds the pipeline here, so Dispose itself must
        // have given up the device and the builder, without waiting for the destructor.
        EXPECT_TRUE(watchedBuilder.expired());
        // In the disposed round this destroys a pipeline already released, which must not detach
        // again. In the other round the pointer is already null and nothing happens.
        pipeline.reset();
        EXPECT_EQ(source->detaches, 1);
    }
}

// One builder can build several times. The builds share the source, but each gets its own device,
// device state and codec filters.
TEST_F(MediaCapturePipelineBuilderTest, EachBuildAttachesTheSourceToANewDevice) {
    const auto builder = Ready();
    const auto first = builder->BuildPayloadPipeline();
    const auto second = builder->BuildPayloadPipeline();
    ASSERT_EQ(source_->devices.size(), 2u);
    const auto one = source_->devices[0].lock();
    const auto two = source_->devices[1].lock();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_NE(one->GetState(), nullptr);
    EXPECT_NE(one->GetState(), two->GetState());
    EXPECT_EQ(one->GetRenderDeviceControls(), nullptr);
    EXPECT_EQ(codecs_->calls, 2);
    first->Dispose();
    // Disposing the first pipeline detaches the shared source once, although the second pipeline
    // is still held.
    EXPECT_EQ(source_->detaches, 1);
    EXPECT_FALSE(source_->devices[1].expired());
}

// Spoils one requirement per case and expects the build to throw with a message naming it, before
// the source has been attached to a device.
TEST_F(MediaCapturePipelineBuilderTest, RefusedBuildsLeaveTheSourceUnattached) {
    const struct Case {
        const char* name;
        // Applied last, to a builder that is otherwise complete, so that the named fault is the
        // one the build meets. It also gets the codec filters, because one case makes those
        // refuse.
        std::function<void(MediaCapturePipelineBuilder&, NamedCodecFilters&)> spoil;
        std::string message;
        bool withMonitorFilters = false;
    } cases[] = {
        {"no input", [](MediaCapturePipelineBuilder&, NamedCodecFilters&) {}, "needs an input media protocol"},
        {"no source", [](MediaCapturePipelineBuilder& b, NamedCodecFilters&) { b.WithSource(nullptr); },
         "Capture pipeline needs a source"},
        {"no sink", [](MediaCapturePipelineBuilder& b, NamedCodecFilters&) { b.WithSink(nullptr); },
         "Capture pipeline needs a sink"},
        {"codec refusal", [](MediaCapturePipelineBuilder&, NamedCodecFilters& f) { f.refuse = true; },
         "no codec for that pair"},
        {"observer without monitor filters",
         [this](MediaCapturePipelineBuilder& b, NamedCodecFilters&) {
             b.WithPipelineObserver(std::make_shared<PayloadPipelineObserver>(eventHandlerFactory_));
         },
         "Have to provide a MonitorFilterFactory when using a payload pipeline observer"},
        {"observer without parameters",
         [this](MediaCapturePipelineBuilder& b, NamedCodecFilters&) {
             // The same setting as in the case above, but here the monitor filter factory is
             // present, so the build gets past that check and stops at the absent parameters.
             b.WithPipelineObserver(std::make_shared<PayloadPipelineObserver>(eventHandlerFactory_));
         },
         "Capture pipeline with a payload pipeline observer needs parameters", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = std::make_shared<RecordingSource>();
        std::shared_ptr<MediaCapturePipelineBuilder> builder;
        // Ready sets the input protocol, so this case puts its builder together by hand and leaves
        // that setting out.
        if (std::string(c.name) == "no input") {
            codecs_ = std::make_shared<NamedCodecFilters>(std::vector<std::string>{}, logger_);
            builder = Builder(codecs_);
            builder->WithSink(std::make_shared<NamedStage>("sink", logger_));
        } else {
            builder = Ready({"codec"}, {MediaProtocol::kVp8}, c.withMonitorFilters);
        }
        // Must come before spoil: the "no source" case sets the source to null, and setting it
        // afterwards would undo that.
        builder->WithSource(source);
        c.spoil(*builder, *codecs_);
        tavrin::test::CapturingLogSink log;
        try {
            builder->BuildPayloadPipeline();
            // FAIL returns from the test at once, so a build that unexpectedly succeeds also skips
            // the remaining cases.
            FAIL() << "built";
        } catch (const system::TavrinException& error) {
            // Looks for a part of the text only, so the exception may say more than the expected
            // words.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // Holds for the codec refusal too, where the build had already begun creating filters:
        // attaching must come after them, or a failed build would leave the source tied to a
        // device.
        EXPECT_TRUE(source->devices.empty());
        EXPECT_EQ(source->detaches, 0);
    }
}

// Checks how the factory wires builders: two from one factory share the services passed in, while
// the pipeline factory and render device factory are created per builder. A new builder also
// starts with no settings.
TEST_F(MediaCapturePipelineBuilderTest, FactoryGivesEachBuilderItsOwnPipelineFactoriesAndSharesTheRest) {
    const auto factory = Factory();
    const auto filters = std::make_shared<NamedCodecFilters>(std::vector<std::string>{}, logger_);
    const auto first = std::dynamic_pointer_cast<MediaCapturePipelineBuilder>(factory->Create(filters));
    const auto second = std::dynamic_pointer_cast<MediaCapturePipelineBuilder>(factory->Create(filters));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetPipelineFiltersFactory(), filters);
    EXPECT_EQ(first->GetDisposableFactory(), disposableFactory_);
    EXPECT_EQ(first->GetBufferFactory(), bufferFactory_);
    EXPECT_EQ(first->GetEventHandlerFactory(), eventHandlerFactory_);
    EXPECT_EQ(first->GetPayloadFactory(), payloadFactory_);
    EXPECT_EQ(first->GetTimeProvider(), time_);
    EXPECT_EQ(first->GetMonitorFilterFactory(), nullptr);
    // The fixture keeps no pointer to the averaging factory it passes in, so sharing is shown by
    // comparing the two builders with each other.
    EXPECT_EQ(first->GetIntervalExponentialMovingAverageFactory(),
              second->GetIntervalExponentialMovingAverageFactory());
    EXPECT_EQ(first->GetLogger(), logger_);
    ASSERT_NE(first->GetPayloadPipelineFactory(), nullptr);
    EXPECT_NE(first->GetPayloadPipelineFactory(), second->GetPayloadPipelineFactory());
    ASSERT_NE(first->GetRenderDeviceFactory(), nullptr);
    EXPECT_NE(first->GetRenderDeviceFactory(), second->GetRenderDeviceFactory());
    EXPECT_EQ(first->GetRenderDeviceFactory()->GetLogger(), logger_);
    EXPECT_EQ(first->shared_from_this(), first);
    // Settings start empty.
    EXPECT_FALSE(first->GetInputMediaProtocol());
    EXPECT_TRUE(first->GetOutputMediaProtocols().empty());
    EXPECT_EQ(first->GetMediaSsrc(), pipeline::PayloadIdentifier(0));
    EXPECT_EQ(first->GetSink(), nullptr);
    EXPECT_EQ(first->GetSource(), nullptr);
    EXPECT_EQ(first->GetParameters(), nullptr);
    EXPECT_EQ(first->GetPipelineObserver(), nullptr);
    EXPECT_EQ(first->GetSynchronizationService(), nullptr);
    EXPECT_FALSE(first->GetTelemetryEventNotifier());
}

// The kind of device is chosen during the build from a process-wide flag. The test builds once
// with the flag off and once with it on, and in both cases the frame must still reach the sink.
TEST_F(MediaCapturePipelineBuilderTest, WithDebugLoggingTheSourceRendersIntoALoggingDevice) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug logging" : "no debug logging");
        // Sets the flag and fetches its previous value in one step, so that it can be put back.
        const bool was = logging::LoggingConfigurationProvider::debugLoggingEnabled.exchange(debug);
        const auto builder = Ready();
        const auto pipeline = builder->BuildPayloadPipeline();
        // Restored right after the build and before the first assertion: a failing ASSERT leaves
        // the test at once and would otherwise hand the changed flag to later tests.
        logging::LoggingConfigurationProvider::debugLoggingEnabled.store(was);
        const auto device = source_->devices.back().lock();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(std::dynamic_pointer_cast<LoggingRenderDevice>(device) != nullptr, debug);
        // Together with the line above, this demands exactly one of the two types: a logging
        // device with the flag on, the plain one with it off.
        EXPECT_EQ(std::dynamic_pointer_cast<PayloadPipelineRenderDevice>(device) != nullptr, !debug);
        tavrin::test::CapturingLogSink log;
        source_->Render(RawFrame(0));
        EXPECT_EQ(StagesSeen(log).back(), "sink");
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
