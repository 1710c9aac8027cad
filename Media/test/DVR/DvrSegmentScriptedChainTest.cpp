#include "../Stream/Exporting/StageTestServices.h"
#include "ChunkMachineryTestDoubles.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/Random/UuidGenerator.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"
#include "Media/DVR/ChunkFlingerBuilder.h"
#include "Media/DVR/ChunkMediaStreamFactory.h"
#include "Media/DVR/ChunkReadyGateBuilder.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/DvrConfigurationBuilder.h"
#include "Media/DVR/DvrSectionFactory.h"
#include "Media/DVR/DvrSegmentFactory.h"
#include "Media/DVR/FailedChunk.h"
#include "Webrtc/MediaStreamFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;
namespace exporting = stream::exporting;
using ScriptedState = RenderDevicePlaybackStatus;
using ScriptedDuration = boost::optional<microseconds>;
using ScriptedStreamId = protocol::rtp::StreamIdentifier;

// The importer as the segment sees it: the test says how many files wait and whether it is idle.
class ScriptedChainImporter final : public exporting::IImporter {
public:
    ScriptedChainImporter(const observable::ObservableFactory& factory,
                          const std::shared_ptr<webrtc::IStreamOrigin>& output)
        : output_(output),
          lastPackets_(factory.CreateSubject<std::shared_ptr<pipeline::Payload>, std::exception>()),
          queueSize(factory.CreateBehaviorSubject<unsigned long, std::exception>(0)),
          idle(factory.CreateBehaviorSubject<bool, std::exception>(true)) {}

    void Start() override {}
    void Stop() override {}
    void EnqueueFile(const std::string& path, bool isEndOfSegment) override {
        std::lock_guard<std::mutex> lock(mutex_);
        files_.push_back(path);
        queued_.push_back(path + (isEndOfSegment ? " (last)" : ""));
    }
    void EnqueueEndOfSegment() override {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back("end of segment");
    }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return output_; }
    std::shared_ptr<PayloadObservable> GetLastPacketInSegmentObservable() const override { return lastPackets_; }
    std::shared_ptr<QueueSizeObservable> GetQueueSizeObservable() const override { return queueSize; }
    std::shared_ptr<IsIdleObservable> GetIsIdleObservable() const override { return idle; }
    const Options& GetOptions() const override { return options_; }
    void VisitQueue(const QueueVisitor&) const override {}
    unsigned long GetQueueSize() const override { return 0; }
    void Print(std::ostream* stream) const override { *stream << "ScriptedChainImporter"; }

    std::vector<std::string> Files() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return files_;
    }
    // Files, with their flag, and ends of the segment, in the order they were queued.
    std::vector<std::string> Queued() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queued_;
    }

private:
    const std::shared_ptr<webrtc::IStreamOrigin> output_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<pipeline::Payload>, std::exception>> lastPackets_;
    const Options options_{};
    mutable std::mutex mutex_;
    std::vector<std::string> files_;
    std::vector<std::string> queued_;

public:
    const std::shared_ptr<observable::ISubject<unsigned long, std::exception>> queueSize;
    const std::shared_ptr<observable::ISubject<bool, std::exception>> idle;
};

class ScriptedChainDemuxer final : public exporting::IDemuxer {
public:
    ScriptedChainDemuxer(const Options& options, const std::shared_ptr<webrtc::IStreamOrigin>& output)
        : options_(options), output_(output) {}
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> GetOutputStreams() const override {
        return std::vector<std::shared_ptr<webrtc::IStreamOrigin>>(options_.outputMediaTypes.size(), output_);
    }
    const Options& GetOptions() const override { return options_; }
    void Print(std::ostream* stream) const override { *stream << "ScriptedChainDemuxer"; }

private:
    const Options options_{};
    const std::shared_ptr<webrtc::IStreamOrigin> output_;
};

class ScriptedChainDepackager final : public exporting::IDepackager {
public:
    explicit ScriptedChainDepackager(const std::shared_ptr<webrtc::IStreamOrigin>& output) : output_(output) {}
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return nullptr; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return output_; }
    void Reset() override {}
    const Options& GetOptions() const override { return options_; }
    void Print(std::ostream* stream) const override { *stream << "ScriptedChainDepackager"; }

private:
    const std::shared_ptr<webrtc::IStreamOrigin> output_;
    const Options options_{};
};

class ScriptedChainFlagger final : public exporting::IPrePostRollFlagger {
public:
    ScriptedChainFlagger(const observable::ObservableFactory& factory,
                         const std::shared_ptr<webrtc::IStreamOrigin>& output)
        : output_(output),
          preRoll_(factory.CreateSubject<microseconds, std::exception>()),
          duration_(factory.CreateSubject<microseconds, std::exception>()) {}
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return nullptr; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return output_; }
    std::shared_ptr<DurationSubject> GetPreRollOffsetFromSegmentStartSubject() const override { return preRoll_; }
    std::shared_ptr<DurationSubject> GetSegmentDurationSubject() const override { return duration_; }
    void Reset() override {}
    const Options& GetOptions() const override { return options_; }
    void Print(std::ostream* stream) const override { *stream << "ScriptedChainFlagger"; }

private:
    const std::shared_ptr<webrtc::IStreamOrigin> output_;
    const std::shared_ptr<DurationSubject> preRoll_;
    const std::shared_ptr<DurationSubject> duration_;
    const Options options_{};
};

class ScriptedChainSplicer final : public exporting::ITimeStampSplicer {
public:
    ScriptedChainSplicer(const observable::ObservableFactory& factory,
                         const std::shared_ptr<webrtc::IStreamOrigin>& output)
        : output_(output), timeBases_(factory.CreateSubject<uint64_t, std::exception>()) {}
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return nullptr; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return output_; }
    std::shared_ptr<RtpTimeStampObservable> GetRtpTimeStampAtTimeBaseObservable() const override { return timeBases_; }
    void Reset() override {}
    const Options& GetOptions() const override { return options_; }
    void Print(std::ostream* stream) const override { *stream << "ScriptedChainSplicer"; }

private:
    const std::shared_ptr<webrtc::IStreamOrigin> output_;
    const std::shared_ptr<observable::ISubject<uint64_t, std::exception>> timeBases_;
    const Options options_{};
};

// Every regulator reports the queued media time the test gives.
class ScriptedChainRegulator final : public exporting::IRateRegulator {
public:
    ScriptedChainRegulator(const std::shared_ptr<webrtc::IStreamOrigin>& output,
                           const std::shared_ptr<observable::ISubject<microseconds, std::exception>>& queued)
        : output_(output), queued_(queued) {}
    std::shared_ptr<webrtc::IStreamSubscription> GetInputStream() const override { return nullptr; }
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return output_; }
    std::shared_ptr<DurationObservable> GetTotalMediaTimeDifferenceOfQueuedPayloadsObservable() const override {
        return queued_;
    }
    const Options& GetOptions() const override { return options_; }
    void SetPlaybackState(exporting::RateRegulatorPlaybackState state) override { state_ = state; }
    exporting::RateRegulatorPlaybackState GetPlaybackState() const override { return state_; }
    void Print(std::ostream* stream) const override { *stream << "ScriptedChainRegulator"; }

private:
    const std::shared_ptr<webrtc::IStreamOrigin> output_;
    const std::shared_ptr<observable::ISubject<microseconds, std::exception>> queued_;
    const Options options_{};
    std::atomic<exporting::RateRegulatorPlaybackState> state_{exporting::RateRegulatorPlaybackState::kStopped};
};

template <typename Interface, typename Arguments, typename Make>
class ScriptedChainFactory;

template <typename Interface, typename... Arguments, typename Make>
class ScriptedChainFactory<Interface, meta::TypeList<Arguments...>, Make> final
    : public generic::IFactory<Interface, meta::TypeList<Arguments...>> {
public:
    explicit ScriptedChainFactory(Make make) : make_(std::move(make)) {}
    std::shared_ptr<Interface> Create(Arguments... arguments) const override { return make_(arguments...); }

private:
    const Make make_;
};

template <typename Interface, typename Arguments, typename Make>
std::shared_ptr<generic::IFactory<Interface, Arguments>> MakeScriptedChainFactory(Make make) {
    return std::make_shared<ScriptedChainFactory<Interface, Arguments, Make>>(std::move(make));
}

// Answers every chunk at once, each in a file named after its index.
class ScriptedChainServer final : public IChunkServer {
public:
    ScriptedChainServer(const test::ChunkMachineryServices& services,
                        const std::shared_ptr<const ChunkServerManifest>& manifest)
        : observableFactory_(services.observableFactory),
          manifest_(manifest),
          manifests_(services.observableFactory
                         ->CreateBehaviorSubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>(manifest)) {}
    std::shared_ptr<ManifestObservable> GetManifest() const override { return manifests_; }
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index, std::function<bool()>&&) const override {
        if (std::find(failing.begin(), failing.end(), index) != failing.end()) {
            // As the failure-flagging layer answers a retrieval that failed for good.
            return observable::ObservableOperators::Just<std::shared_ptr<const IChunk>, MediaStatus>(
                *observableFactory_,
                std::make_shared<FailedChunk>(manifest_->GetChunkDuration(index), index,
                                              manifest_->GetOffsetToStart(index), manifest_, MediaStatus::Timeout));
        }
        const std::shared_ptr<const IChunk> chunk = std::make_shared<test::ChunkMachineryTestChunk>(
            index, manifest_->GetChunkDuration(index), manifest_->GetOffsetToStart(index), manifest_, 1000,
            Path(index));
        return observable::ObservableOperators::Just<std::shared_ptr<const IChunk>, MediaStatus>(*observableFactory_,
                                                                                                 chunk);
    }
    static std::string Path(uint64_t index) { return "/nonexistent/chunk-" + std::to_string(index) + ".ts"; }

    // Indexes answered with a chunk that could not be retrieved; set before the segment is made.
    std::vector<uint64_t> failing;

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const ChunkServerManifest> manifest_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>> manifests_;
};

class ScriptedChainBuilders final : public generic::IFactory<ChunkFlingerBuilder, meta::TypeList<>> {
public:
    explicit ScriptedChainBuilders(const test::ChunkMachineryServices& services) : services_(services) {}
    std::shared_ptr<ChunkFlingerBuilder> Create() const override {
        return std::make_shared<ChunkFlingerBuilder>(services_.disposableFactory, services_.observableFactory,
                                                     std::make_shared<environment::TimeProvider>(), services_.logger);
    }

private:
    const test::ChunkMachineryServices& services_;
};

class ScriptedChainGateBuilders final : public generic::IFactory<ChunkReadyGateBuilder, meta::TypeList<>> {
public:
    explicit ScriptedChainGateBuilders(const test::ChunkMachineryServices& services) : services_(services) {}
    std::shared_ptr<ChunkReadyGateBuilder> Create() const override {
        return std::make_shared<ChunkReadyGateBuilder>(
            services_.disposableFactory, services_.observableFactory, std::make_shared<environment::TimeProvider>(),
            std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), services_.logger);
    }

private:
    const test::ChunkMachineryServices& services_;
};

// A segment over real sections and chunk queue whose chunk media stream stages are scripted: the test
// plays the importer's queue and idle flag and the regulators' backlog.
class DvrSegmentScriptedChainTest : public ::testing::Test {
protected:
    void TearDown() override {
        segment_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([this] { return released_.expired(); }, milliseconds(5000)));
    }

    std::shared_ptr<DvrSegment> Create() {
        auto segment = factory_->CreateDvrSegment(
            observable::ObservableOperators::Just<boost::posix_time::ptime, std::exception>(
                *services_.observableFactory, start_),
            servers_, servers_, durations_, configuration_,
            [started = started_](const std::shared_ptr<const ChunkMediaStream>&) { ++*started; },
            [stopped = stopped_] { ++*stopped; });
        released_ = segment;
        return segment;
    }
    boost::optional<MediaStatus> Change(const std::shared_ptr<DvrSegment>& segment, ScriptedState state,
                                        milliseconds timeout = milliseconds(10000)) {
        std::mutex mutex;
        boost::optional<MediaStatus> status;
        auto subscription = segment->TryChangeStateTo(state)->Subscribe(
            observable::Subscriber<MediaStatus, std::exception>([&mutex, &status](const MediaStatus& value) {
                std::lock_guard<std::mutex> lock(mutex);
                status = value;
            }));
        tavrin::test::WaitUntil(
            [&mutex, &status] {
                std::lock_guard<std::mutex> lock(mutex);
                return status.has_value();
            },
            timeout);
        std::lock_guard<std::mutex> lock(mutex);
        return status;
    }
    bool IsReady(const std::shared_ptr<DvrSegment>& segment, milliseconds within) {
        std::atomic<bool> ready{false};
        auto subscription = segment->GetIsReadyObservable()->Subscribe(
            observable::Subscriber<bool, MediaStatus>([&ready](const bool& value) { ready = value; }));
        return tavrin::test::WaitUntil([&ready] { return ready.load(); }, within);
    }
    std::string Printed(const DvrSegment& segment) {
        std::ostringstream stream;
        segment.Print(&stream);
        return stream.str();
    }

    const boost::posix_time::ptime start_ = test::ChunkMachineryTime("10:00:00");
    test::ChunkMachineryServices services_;
    exporting::test::StageTestServices stages_;
    std::shared_ptr<webrtc::IStreamOrigin> origin_ = stages_.CreateVideoInput(4242);
    std::shared_ptr<ScriptedChainImporter> importer_ =
        std::make_shared<ScriptedChainImporter>(*services_.observableFactory, origin_);
    std::shared_ptr<observable::ISubject<microseconds, std::exception>> regulated_ =
        services_.observableFactory->CreateBehaviorSubject<microseconds, std::exception>(microseconds(0));
    std::shared_ptr<const ChunkServerManifest> manifest_ = test::MakeChunkMachineryManifest(0, 9);
    std::shared_ptr<ScriptedChainServer> server_ = std::make_shared<ScriptedChainServer>(services_, manifest_);
    std::shared_ptr<observable::ISubject<std::shared_ptr<IChunkServer>, MediaStatus>> servers_ =
        services_.observableFactory->CreateBehaviorSubject<std::shared_ptr<IChunkServer>, MediaStatus>(server_);
    std::shared_ptr<observable::ISubject<ScriptedDuration, std::exception>> durations_ =
        services_.observableFactory->CreateBehaviorSubject<ScriptedDuration, std::exception>(
            ScriptedDuration(seconds(20)));
    std::shared_ptr<const DvrConfiguration> configuration_ =
        DvrConfigurationBuilder(DvrConfiguration::GetDefaultForDvrType(DvrType::vod))
            .WithMinimumDurationToObserveBeforeReady(seconds(1))
            .WithMaximumDurationToObserveBeforeReady(seconds(4))
            .BuildDvrConfiguration();

    std::shared_ptr<ChunkMediaStreamFactory> chunkMediaStreams_ = std::make_shared<ChunkMediaStreamFactory>(
        MakeScriptedChainFactory<exporting::IImporter, exporting::ImporterFactory::CreationArguments>(
            [this](const exporting::IImporter::Options&) { return importer_; }),
        MakeScriptedChainFactory<exporting::IDemuxer, exporting::DemuxerFactory::CreationArguments>(
            [this](const ScriptedStreamId&, const exporting::IDemuxer::Options& options) {
                return std::make_shared<ScriptedChainDemuxer>(options, origin_);
            }),
        MakeScriptedChainFactory<exporting::IDepackager, exporting::DepackagerFactory::CreationArguments>(
            [this](const ScriptedStreamId&, const exporting::IDepackager::Options&) {
                return std::make_shared<ScriptedChainDepackager>(origin_);
            }),
        MakeScriptedChainFactory<exporting::IPrePostRollFlagger,
                                 exporting::PrePostRollFlaggerFactory::CreationArguments>(
            [this](const ScriptedStreamId&, const exporting::IPrePostRollFlagger::Options&) {
                return std::make_shared<ScriptedChainFlagger>(*services_.observableFactory, origin_);
            }),
        nullptr,
        MakeScriptedChainFactory<exporting::ITimeStampSplicer, exporting::TimeStampSplicerFactory::CreationArguments>(
            [this](const ScriptedStreamId&, const exporting::ITimeStampSplicer::Options&) {
                return std::make_shared<ScriptedChainSplicer>(*services_.observableFactory, origin_);
            }),
        MakeScriptedChainFactory<exporting::IRateRegulator, exporting::RateRegulatorFactory::CreationArguments>(
            [this](const ScriptedStreamId&, const exporting::IRateRegulator::Options&) {
                return std::make_shared<ScriptedChainRegulator>(origin_, regulated_);
            }),
        std::make_shared<webrtc::MediaStreamFactory>(
            stages_.streams.streamManager, nullptr, stages_.streams.sdpSupport.objects.sdpBuilderFactory,
            std::make_shared<random::UuidGenerator>(), stages_.streams.eventHandlerFactory,
            stages_.streams.disposableFactory),
        services_.disposableFactory, services_.observableFactory);
    std::shared_ptr<DvrSegmentFactory> factory_ = std::make_shared<DvrSegmentFactory>(
        services_.observableFactory, services_.disposableFactory, chunkMediaStreams_,
        std::make_shared<DvrSectionFactory>(
            std::make_shared<ScriptedChainBuilders>(services_),
            std::make_shared<ChunkServerFactory>(services_.observableFactory, services_.disposableFactory,
                                                 services_.timeProvider, nullptr, services_.logger),
            services_.logger),
        std::make_shared<ScriptedChainGateBuilders>(services_), stages_.threading.dispatcherFactory, nullptr,
        services_.logger);

    std::shared_ptr<DvrSegment> segment_;
    std::weak_ptr<DvrSegment> released_;
    // Shared with the segment's callbacks: a segment released on its own dispatcher ends on a thread of
    // its own, possibly after the fixture.
    std::shared_ptr<std::atomic<int>> started_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> stopped_ = std::make_shared<std::atomic<int>>(0);
};

// Readiness needs strictly more than a second held at the regulator once the gate is ready.
TEST_F(DvrSegmentScriptedChainTest, ReadinessNeedsMoreThanASecondAtTheRegulator) {
    struct Row {
        int64_t queued;
        bool ready;
    };
    for (const auto& row : std::vector<Row>{{1000000, false}, {1000001, true}}) {
        SCOPED_TRACE(row.queued);
        regulated_->OnNext(microseconds(0));
        segment_ = Create();
        ASSERT_TRUE(tavrin::test::WaitUntil(
            [this] { return Printed(*segment_).find("chunkReadyGateIsReady=1") != std::string::npos; }));
        regulated_->OnNext(microseconds(row.queued));
        EXPECT_EQ(IsReady(segment_, milliseconds(row.ready ? 3000 : 300)), row.ready);
        segment_.reset();
        ASSERT_TRUE(tavrin::test::WaitUntil([this] { return released_.expired(); }, milliseconds(5000)));
    }
}

// Chunks go to the importer one at a time while its queue is empty, oldest first, none skipped, also
// when the importer never reports a file queued in between.
TEST_F(DvrSegmentScriptedChainTest, ChunksReachTheImporterInOrderWhileItsQueueIsEmpty) {
    importer_->queueSize->OnNext(1);
    segment_ = Create();
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_TRUE(importer_->Files().empty());
    EXPECT_NE(Printed(*segment_).find("importerQueueSize=1"), std::string::npos);

    importer_->queueSize->OnNext(0);
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return importer_->Files().size() >= 2; }));
    const auto files = importer_->Files();
    for (size_t index = 0; index < files.size(); ++index) {
        EXPECT_EQ(files[index], ScriptedChainServer::Path(index));
    }
}

// Chunks that could not be retrieved leave gaps; the last one still ends the segment after the files before
// it, once, where a retrieved last chunk would have been queued as the segment's end.
TEST_F(DvrSegmentScriptedChainTest, ALastChunkThatCouldNotBeRetrievedStillEndsTheSegment) {
    struct Row {
        const char* name;
        std::vector<uint64_t> failing;
        std::vector<std::string> queued;
    };
    const auto file = [](uint64_t index) { return ScriptedChainServer::Path(index); };
    const std::vector<Row> rows = {
        {"all retrieved", {}, {file(6), file(7), file(8), file(9) + " (last)"}},
        {"the last lost", {9}, {file(6), file(7), file(8), "end of segment"}},
        {"the last two lost", {8, 9}, {file(5), file(6), file(7), "end of segment"}},
        {"one before the last lost", {8}, {file(6), file(7), file(9) + " (last)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        importer_ = std::make_shared<ScriptedChainImporter>(*services_.observableFactory, origin_);
        server_->failing = row.failing;
        durations_->OnNext(ScriptedDuration());
        segment_ = Create();
        ASSERT_TRUE(tavrin::test::WaitUntil([this, &row] {
            const auto queued = importer_->Queued();
            return !queued.empty() && queued.back() == row.queued.back();
        }));
        // Nothing follows the end.
        std::this_thread::sleep_for(milliseconds(200));
        auto queued = importer_->Queued();
        ASSERT_GE(queued.size(), row.queued.size());
        queued.erase(queued.begin(), queued.end() - static_cast<std::ptrdiff_t>(row.queued.size()));
        EXPECT_EQ(queued, row.queued);
        segment_.reset();
        ASSERT_TRUE(tavrin::test::WaitUntil([this] { return released_.expired(); }, milliseconds(5000)));
    }
}

// The importer and the regulators report on threads of their own while chunks are released on the main
// dispatcher: the release chain must keep serving both, never leave one thread waiting for the other.
TEST_F(DvrSegmentScriptedChainTest, ReleasesGoOnWhileTheImporterAndRegulatorsReportFromOtherThreads) {
    const tavrin::test::ExpectedDebugAssertions expected;
    regulated_->OnNext(microseconds(1500000));
    segment_ = Create();
    ASSERT_TRUE(IsReady(segment_, milliseconds(5000)));
    ASSERT_EQ(Change(segment_, ScriptedState::Playing), MediaStatus::OK);
    // A report that finds the chunk media stream dispatcher's queue full means that dispatcher stopped serving.
    std::atomic<bool> reporting{true};
    std::atomic<bool> refused{false};
    const auto report = [&reporting, &refused](const std::function<void(int64_t)>& once) {
        for (int64_t step = 0; reporting.load(); ++step) {
            try {
                once(step);
            } catch (const std::exception&) {
                refused = true;
                return;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
    };
    std::thread importer(report, [this](int64_t) { importer_->queueSize->OnNext(0); });
    std::thread regulator(report,
                          [this](int64_t step) { regulated_->OnNext(microseconds(step % 2 == 0 ? 0 : 300000)); });
    const auto releasedBefore = importer_->Files().size();
    std::this_thread::sleep_for(milliseconds(2000));
    const bool answered = Change(segment_, ScriptedState::Paused, milliseconds(5000)).has_value();
    reporting = false;
    importer.join();
    regulator.join();
    EXPECT_FALSE(refused.load());
    EXPECT_TRUE(answered);
    EXPECT_GT(importer_->Files().size(), releasedBefore);
    EXPECT_EQ(expected.CountContaining("for subscriber events to end"), 0u);
    segment_.reset();
    EXPECT_TRUE(tavrin::test::WaitUntil([this] { return released_.expired(); }, milliseconds(5000)));
}

// Pausing and stopping wait up to 4 s for the importer to become idle: at once, after 1 s, or never, the
// last reported once; a pause that times out answers Timeout, a stop goes on.
TEST_F(DvrSegmentScriptedChainTest, PauseAndStopWaitForTheImporterToBecomeIdle) {
    struct Row {
        const char* name;
        ScriptedState target;
        int idleAfterMilliseconds;  // -1: never
        MediaStatus expected;
        int minimumMilliseconds;
        int maximumMilliseconds;
    };
    const std::vector<Row> rows{
        {"pause, idle at once", ScriptedState::Paused, 0, MediaStatus::OK, 0, 1000},
        {"pause, idle after 1 s", ScriptedState::Paused, 1000, MediaStatus::OK, 900, 3000},
        {"pause, never idle", ScriptedState::Paused, -1, MediaStatus::Timeout, 3900, 6000},
        {"stop, idle after 1 s", ScriptedState::Stopped, 1000, MediaStatus::OK, 900, 3000},
        {"stop, never idle", ScriptedState::Stopped, -1, MediaStatus::OK, 3900, 6000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions expected;
        regulated_->OnNext(microseconds(1500000));
        importer_->idle->OnNext(true);
        segment_ = Create();
        ASSERT_TRUE(IsReady(segment_, milliseconds(5000)));
        ASSERT_EQ(Change(segment_, ScriptedState::Playing), MediaStatus::OK);
        importer_->idle->OnNext(row.idleAfterMilliseconds == 0);
        std::thread idler;
        if (row.idleAfterMilliseconds > 0) {
            idler = std::thread([this, &row] {
                std::this_thread::sleep_for(milliseconds(row.idleAfterMilliseconds));
                importer_->idle->OnNext(true);
            });
        }
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(Change(segment_, row.target), row.expected);
        const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - began).count();
        EXPECT_GE(took, row.minimumMilliseconds);
        EXPECT_LE(took, row.maximumMilliseconds);
        if (idler.joinable()) {
            idler.join();
        }
        EXPECT_EQ(expected.CountContaining("timed out while waiting for importer to become idle"),
                  row.idleAfterMilliseconds < 0 ? 1u : 0u);
        segment_.reset();
        ASSERT_TRUE(tavrin::test::WaitUntil([this] { return released_.expired(); }, milliseconds(5000)));
    }
}

// The sections are told what waits in the chunk queue, the importer (each entry counting as the last
// chunk's duration) and the regulator: 1.5 s + 2 entries x 2 s before any chunk is queued, then 2 s more
// for each queued chunk.
TEST_F(DvrSegmentScriptedChainTest, TheQueuedTotalAddsQueueImporterEntriesAndRegulator) {
    tavrin::test::CapturingLogSink logs;
    configuration_ = DvrConfigurationBuilder(configuration_)
                         .WithMaximumDurationToObserveBeforeReady(seconds(20))
                         .BuildDvrConfiguration();
    importer_->queueSize->OnNext(2);
    regulated_->OnNext(microseconds(1500000));
    const std::string key = "amountOfQueuedData=";
    const auto amounts = [&logs, &key] {
        std::vector<int64_t> values;
        for (const auto& line : logs.Lines()) {
            const auto at = line.message.find(key);
            if (at != std::string::npos) {
                values.push_back(std::stoll(line.message.substr(at + key.size())));
            }
        }
        return values;
    };
    segment_ = Create();
    // Which totals the flinger's log lines show depends on when it logs (the one before any chunk is
    // queued may not show); each must be the sum, and queued chunks must add to it. The regulator's
    // backlog is delivered before the importer's size, so a total of the backlog alone may show first.
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&amounts] {
            const auto values = amounts();
            return std::any_of(values.begin(), values.end(), [](int64_t value) { return value > 5500000; });
        },
        seconds(30)));
    for (const int64_t value : amounts()) {
        if (value != 0 && value != 1500000) {
            EXPECT_EQ((value - 5500000) % 2000000, 0) << value;
            EXPECT_GE(value, 5500000);
        }
    }
    EXPECT_TRUE(importer_->Files().empty());
}

// A manifest with more tracks than the segment follows fails its readiness instead of throwing on the
// main dispatcher.
TEST_F(DvrSegmentScriptedChainTest, MoreThanFourTracksFailTheSegment) {
    tavrin::test::CapturingLogSink logs;
    const auto wide = std::make_shared<const ChunkServerManifest>(
        std::vector<pipeline::MediaType>(5, pipeline::MediaType::kAudio), std::make_pair<uint64_t, uint64_t>(0, 9),
        std::vector<microseconds>(10, seconds(2)), start_, boost::none, boost::none, boost::none);
    servers_->OnNext(std::make_shared<ScriptedChainServer>(services_, wide));
    segment_ = Create();
    std::atomic<int> failure{-1};
    auto subscription = segment_->GetIsReadyObservable()->Subscribe(observable::Subscriber<bool, MediaStatus>(
        [](const bool&) {}, [] {}, [&failure](const MediaStatus& status) { failure = static_cast<int>(status); }));
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&failure] { return failure.load() == static_cast<int>(MediaStatus::SettingNotSupported); }));
    EXPECT_TRUE(
        logs.Contains(": Attempting to create chunk media stream with [5], maximum currently supported is [4]"));
    EXPECT_TRUE(importer_->Files().empty());
}

// A chunk that ends the section or the segment window restarts the section from the segment start when
// a duration is set; without one, the last chunk of the section ends fetching. A shorter duration set
// while chunks wait drops those outside the new window and restarts the section too.
TEST_F(DvrSegmentScriptedChainTest, ChunksAtTheEndRestartTheSectionOnlyWithADuration) {
    struct Row {
        const char* name;
        ScriptedDuration duration;
        ScriptedDuration shortenedWhileQueued;
        const char* message;
    };
    const std::vector<Row> rows{
        {"the last chunk, which ends the window", ScriptedDuration(seconds(20)), ScriptedDuration(),
         "and duration [20000000us] because: didRemoveOutOfSegmentChunksFromQueue [0], or "
         "chunkDoesNotFallWithinSegment [0] or chunkCoversEndOfSegment [1], or isLastChunkInCurrentSection [1]"},
        {"a chunk over the end of a shorter window", ScriptedDuration(seconds(5)), ScriptedDuration(),
         "and duration [5000000us] because: didRemoveOutOfSegmentChunksFromQueue ["},
        {"the last chunk without a duration", ScriptedDuration(), ScriptedDuration(),
         "read last chunk in section. Will not restart section because no duration is set."},
        // Restarted by the duration itself, or by the next chunk taken in, whichever sees the new window first.
        {"a shorter duration set while chunks wait", ScriptedDuration(seconds(20)), ScriptedDuration(seconds(1)),
         "and duration [1000000us] because"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tavrin::test::CapturingLogSink logs;
        durations_->OnNext(row.duration);
        regulated_->OnNext(microseconds(1500000));
        // Chunks stay queued while the importer reports one waiting.
        importer_->queueSize->OnNext(row.shortenedWhileQueued ? 1 : 0);
        segment_ = Create();
        ASSERT_TRUE(IsReady(segment_, milliseconds(5000)));
        ASSERT_EQ(Change(segment_, ScriptedState::Playing), MediaStatus::OK);
        if (row.shortenedWhileQueued) {
            // A chunk past the shorter window must be queued already, or none is removed.
            const std::string key = "chunkQueueSizeInDuration=";
            ASSERT_TRUE(tavrin::test::WaitUntil([this, &key] {
                const auto printed = Printed(*segment_);
                return std::stoll(printed.substr(printed.find(key) + key.size())) >= 4000000;
            }));
            durations_->OnNext(row.shortenedWhileQueued);
        }
        EXPECT_TRUE(tavrin::test::WaitUntil([&logs, &row] { return logs.Contains(row.message); })) << [&logs] {
            std::string restarts;
            for (const auto& line : logs.Lines()) {
                if (line.message.find("creating new section") != std::string::npos ||
                    line.message.find("Will not restart") != std::string::npos ||
                    line.message.find("worth of chunks from queue") != std::string::npos) {
                    restarts += line.message + "\n";
                }
            }
            return restarts;
        }();
        if (!row.duration) {
            std::this_thread::sleep_for(milliseconds(200));
            EXPECT_FALSE(logs.Contains("creating new section for segment"));
        }
        segment_.reset();
        ASSERT_TRUE(tavrin::test::WaitUntil([this] { return released_.expired(); }, milliseconds(5000)));
    }
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
