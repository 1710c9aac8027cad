#include "../Stream/Exporting/StageTestServices.h"
#include "../Stream/Exporting/TsChunkFiles.h"
#include "ChunkMachineryTestDoubles.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/Random/UuidGenerator.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Media/DVR/ChunkFlingerBuilder.h"
#include "Media/DVR/ChunkMediaStreamFactory.h"
#include "Media/DVR/ChunkReadyGateBuilder.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/DvrConfigurationBuilder.h"
#include "Media/DVR/DvrSectionFactory.h"
#include "Media/DVR/DvrSegmentFactory.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamSubscriptionBase.h"
#include "Webrtc/MediaStreamFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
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
using DvrSegmentTestStages = stream::exporting::test::StageTestServices;
using DvrSegmentTestState = RenderDevicePlaybackStatus;
using DvrSegmentTestDuration = boost::optional<microseconds>;
namespace exporting = stream::exporting;

constexpr size_t kDvrSegmentTestChunks = 6;

// Six chunks of 1 s of H.264 video (25 frames/s) and AAC audio made by ffmpeg, with time stamps that
// run on from one chunk to the next; made once for all tests and removed when the process ends.
class DvrSegmentTestChunkFiles {
public:
    static const DvrSegmentTestChunkFiles& Get() {
        static const DvrSegmentTestChunkFiles files;
        return files;
    }
    std::string File(size_t index) const { return directory_.File("chunk-" + std::to_string(index) + ".ts"); }
    bool Made() const { return made_; }

private:
    DvrSegmentTestChunkFiles() {
        made_ = true;
        for (size_t index = 0; index < kDvrSegmentTestChunks; ++index) {
            // Key frames every 25 frames: one per chunk.
            const auto result =
                stream::exporting::test::TsChunkFiles::MakeChunk(File(index), std::to_string(index), "25");
            made_ = made_ && result.exitCode == 0;
        }
    }

    tavrin::test::ScratchDirectory directory_{"dvr-segment-chunks"};
    bool made_ = false;
};

// Runs each answer a fixed time after it was handed in, in order, on a thread of its own, as a chunk server
// across a network would answer.
class DvrSegmentTestLateAnswers {
public:
    explicit DvrSegmentTestLateAnswers(milliseconds delay) : state_(std::make_shared<State>()) {
        const auto state = state_;
        thread_ = std::thread([state, delay] {
            std::unique_lock<std::mutex> lock(state->mutex);
            while (!state->stopping) {
                if (state->answers.empty()) {
                    state->changed.wait(lock);
                    continue;
                }
                const auto due = state->answers.front().first + delay;
                if (std::chrono::steady_clock::now() < due) {
                    state->changed.wait_until(lock, due);
                    continue;
                }
                const auto answer = std::move(state->answers.front().second);
                state->answers.pop_front();
                lock.unlock();
                answer();
                lock.lock();
            }
        });
    }
    ~DvrSegmentTestLateAnswers() {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->stopping = true;
        }
        state_->changed.notify_all();
        // The last holder may be an answer running on the thread itself.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    void Add(std::function<void()>&& answer) {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->answers.emplace_back(std::chrono::steady_clock::now(), std::move(answer));
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::pair<std::chrono::steady_clock::time_point, std::function<void()>>> answers;
        bool stopping = false;
    };
    const std::shared_ptr<State> state_;
    std::thread thread_;
};

// Serves the chunk files, at once or each after a delay, recording the indices asked for.
class DvrSegmentTestChunkServer final : public IChunkServer {
public:
    DvrSegmentTestChunkServer(const test::ChunkMachineryServices& services,
                              const std::shared_ptr<const ChunkServerManifest>& manifest)
        : services_(services),
          manifest_(manifest),
          manifests_(services.observableFactory
                         ->CreateBehaviorSubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>(manifest)) {}

    std::shared_ptr<ManifestObservable> GetManifest() const override { return manifests_; }
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t index, std::function<bool()>&&) const override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requested_.push_back(index);
        }
        if (index >= kDvrSegmentTestChunks) {
            return observable::ObservableOperators::Throw<std::shared_ptr<const IChunk>, MediaStatus>(
                *services_.observableFactory, MediaStatus::DeviceNotFound);
        }
        const std::shared_ptr<const IChunk> chunk = std::make_shared<test::ChunkMachineryTestChunk>(
            index, seconds(1), seconds(index), manifest_, 1000, DvrSegmentTestChunkFiles::Get().File(index));
        if (!lateAnswers_) {
            return observable::ObservableOperators::Just<std::shared_ptr<const IChunk>, MediaStatus>(
                *services_.observableFactory, chunk);
        }
        const auto late = lateAnswers_;
        const auto disposables = services_.disposableFactory;
        return services_.observableFactory->CreateObservable<std::shared_ptr<const IChunk>, MediaStatus>(
            [late, disposables, chunk](
                const std::shared_ptr<observable::ISubscriber<std::shared_ptr<const IChunk>, MediaStatus>>& subscriber)
                -> std::unique_ptr<disposable::IDisposable> {
                const auto cancelled = std::make_shared<std::atomic<bool>>(false);
                late->Add([cancelled, subscriber, chunk] {
                    if (!cancelled->load()) {
                        subscriber->OnNext(chunk);
                        subscriber->OnCompleted();
                    }
                });
                return disposables->CreateAllDisposable([cancelled] { cancelled->store(true); });
            });
    }

    // Before the segment is made: every chunk is answered this long after it was asked for.
    void AnswerAfter(milliseconds delay) { lateAnswers_ = std::make_shared<DvrSegmentTestLateAnswers>(delay); }

    std::vector<uint64_t> Requested() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requested_;
    }
    void ForgetRequests() {
        std::lock_guard<std::mutex> lock(mutex_);
        requested_.clear();
    }

private:
    const test::ChunkMachineryServices& services_;
    const std::shared_ptr<const ChunkServerManifest> manifest_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>> manifests_;
    mutable std::mutex mutex_;
    mutable std::vector<uint64_t> requested_;
    std::shared_ptr<DvrSegmentTestLateAnswers> lateAnswers_;
};

// A regulator released while stopped with payloads held keeps its thread; each is let go playing.
class DvrSegmentTestResettingRegulators final
    : public generic::IFactory<exporting::IRateRegulator, exporting::RateRegulatorFactory::CreationArguments> {
public:
    explicit DvrSegmentTestResettingRegulators(const std::shared_ptr<exporting::RateRegulatorFactory>& inner)
        : inner_(inner) {}
    std::shared_ptr<exporting::IRateRegulator> Create(
        const protocol::rtp::StreamIdentifier& input,
        const exporting::IRateRegulator::Options& options) const override {
        const auto regulator = inner_->Create(input, options);
        // Set playing, so that payloads still arriving pass instead of being held.
        return std::shared_ptr<exporting::IRateRegulator>(regulator.get(), [regulator](exporting::IRateRegulator*) {
            regulator->SetPlaybackState(exporting::RateRegulatorPlaybackState::kReset);
            regulator->SetPlaybackState(exporting::RateRegulatorPlaybackState::kPlaying);
        });
    }

private:
    const std::shared_ptr<exporting::RateRegulatorFactory> inner_;
};

class DvrSegmentTestBuilders final : public generic::IFactory<ChunkFlingerBuilder, meta::TypeList<>> {
public:
    explicit DvrSegmentTestBuilders(const test::ChunkMachineryServices& services) : services_(services) {}
    std::shared_ptr<ChunkFlingerBuilder> Create() const override {
        return std::make_shared<ChunkFlingerBuilder>(services_.disposableFactory, services_.observableFactory,
                                                     std::make_shared<environment::TimeProvider>(), services_.logger);
    }

private:
    const test::ChunkMachineryServices& services_;
};

class DvrSegmentTestGateBuilders final : public generic::IFactory<ChunkReadyGateBuilder, meta::TypeList<>> {
public:
    explicit DvrSegmentTestGateBuilders(const test::ChunkMachineryServices& services) : services_(services) {}
    std::shared_ptr<ChunkReadyGateBuilder> Create() const override {
        return std::make_shared<ChunkReadyGateBuilder>(
            services_.disposableFactory, services_.observableFactory, std::make_shared<environment::TimeProvider>(),
            std::make_shared<const math::IntervalExponentialMovingAverageFactory>(), services_.logger);
    }

private:
    const test::ChunkMachineryServices& services_;
};

// Media payloads leaving one track.
class DvrSegmentTestTrackOutput {
public:
    explicit DvrSegmentTestTrackOutput(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) {
        const auto stream = std::dynamic_pointer_cast<webrtc::IStreamSubscriptionBase>(track->GetIStream());
        if (stream) {
            // The count is shared: a delivery under way when the registration goes still finds it.
            registration_ = stream->RegisterRtpMessageHandler(
                [count = count_](const std::shared_ptr<pipeline::Payload>& payload) {
                    if (payload->GetMediaType() != pipeline::MediaType::kControl) {
                        ++*count;
                    }
                    return true;
                },
                "test");
        }
    }
    ~DvrSegmentTestTrackOutput() {
        if (registration_) {
            registration_->Dispose();
        }
    }
    size_t Count() const { return count_->load(); }
    bool WaitForMore(size_t than, milliseconds timeout = milliseconds(3000)) const {
        return tavrin::test::WaitUntil([this, than] { return Count() > than; }, timeout);
    }
    bool StaysStill(milliseconds time) const {
        std::this_thread::sleep_for(milliseconds(100));
        const size_t before = Count();
        std::this_thread::sleep_for(time);
        return Count() == before;
    }

private:
    const std::shared_ptr<std::atomic<size_t>> count_ = std::make_shared<std::atomic<size_t>>(0);
    std::unique_ptr<disposable::IDisposable> registration_;
};

// The RTP time stamps of the frames leaving one track, one entry per frame, in order.
class DvrSegmentTestFrameTimes {
public:
    explicit DvrSegmentTestFrameTimes(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) {
        const auto stream = std::dynamic_pointer_cast<webrtc::IStreamSubscriptionBase>(track->GetIStream());
        if (stream) {
            registration_ = stream->RegisterRtpMessageHandler(
                [state = state_](const std::shared_ptr<pipeline::Payload>& payload) {
                    if (payload->GetMediaType() != pipeline::MediaType::kControl) {
                        std::lock_guard<std::mutex> lock(state->mutex);
                        if (state->times.empty() || state->times.back() != payload->GetRtpTimeStamp()) {
                            state->times.push_back(payload->GetRtpTimeStamp());
                        }
                    }
                    return true;
                },
                "test");
        }
    }
    ~DvrSegmentTestFrameTimes() {
        if (registration_) {
            registration_->Dispose();
        }
    }
    std::vector<uint64_t> Times() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->times;
    }

private:
    // Shared with the listener, as the count of DvrSegmentTestTrackOutput is.
    struct State {
        std::mutex mutex;
        std::vector<uint64_t> times;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
    std::unique_ptr<disposable::IDisposable> registration_;
};

// The first answer of a status observable, waited for.
class DvrSegmentTestAnswer {
public:
    explicit DvrSegmentTestAnswer(const std::shared_ptr<DvrSegment::StatusObservable>& answers) {
        subscription_ = answers->Subscribe(observable::Subscriber<MediaStatus, std::exception>(
            [this](const MediaStatus& status) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!status_) {
                    status_ = status;
                }
            },
            [this] { completed_ = true; }));
    }
    boost::optional<MediaStatus> Wait(milliseconds timeout = milliseconds(10000)) const {
        tavrin::test::WaitUntil([this] { return Get().has_value(); }, timeout);
        return Get();
    }
    boost::optional<MediaStatus> Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return status_;
    }
    bool Completed() const { return completed_.load(); }

private:
    mutable std::mutex mutex_;
    boost::optional<MediaStatus> status_;
    std::atomic<bool> completed_{false};
    std::unique_ptr<disposable::IDisposable> subscription_;
};

class DvrSegmentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DvrSegmentTestChunkFiles::Get().Made()); }
    void TearDown() override {
        segment_.reset();
        EXPECT_TRUE(tavrin::test::WaitUntil([this] { return destroyed_.expired(); }, milliseconds(5000)));
    }

    std::shared_ptr<DvrSegment> Create() {
        auto segment = factory_->CreateDvrSegment(
            starts_, servers_, servers_, durations_, configuration_,
            [this](const std::shared_ptr<const ChunkMediaStream>& stream) {
                std::lock_guard<std::mutex> lock(mutex_);
                stream_ = stream;
                // An address alone could be the previous stream's, freed and reused.
                const auto previous = previous_.lock();
                started_.push_back(previous == nullptr || previous != stream->mediaStream);
                previous_ = stream->mediaStream;
            },
            // As the time shift does, the stream goes with the stop.
            [this] {
                std::lock_guard<std::mutex> lock(mutex_);
                stream_.reset();
                ++stopped_;
            });
        destroyed_ = segment;
        return segment;
    }
    bool WaitReady(const std::shared_ptr<DvrSegment>& segment) {
        std::atomic<bool> ready{false};
        auto subscription = segment->GetIsReadyObservable()->Subscribe(
            observable::Subscriber<bool, MediaStatus>([&ready](const bool& value) { ready = value; }));
        // Generous: under ThreadSanitizer on a loaded machine the first chunks take seconds to import.
        return tavrin::test::WaitUntil([&ready] { return ready.load(); }, milliseconds(30000));
    }
    boost::optional<MediaStatus> Change(const std::shared_ptr<DvrSegment>& segment, DvrSegmentTestState state) {
        return DvrSegmentTestAnswer(segment->TryChangeStateTo(state)).Wait();
    }
    std::shared_ptr<DvrSegment::TargetTimeObservable> At(const boost::posix_time::ptime& time) {
        return observable::ObservableOperators::Just<boost::posix_time::ptime, std::exception>(
            *services_.observableFactory, time);
    }
    std::shared_ptr<const ChunkMediaStream> LastStream() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stream_;
    }

    const boost::posix_time::ptime start_ = test::ChunkMachineryTime("10:00:00");
    DvrSegmentTestStages stages_;
    test::ChunkMachineryServices services_;
    std::shared_ptr<const ChunkServerManifest> manifest_ =
        test::MakeChunkMachineryManifest(0, kDvrSegmentTestChunks - 1, seconds(1), start_);
    std::shared_ptr<DvrSegmentTestChunkServer> server_ =
        std::make_shared<DvrSegmentTestChunkServer>(services_, manifest_);
    std::shared_ptr<observable::ISubject<std::shared_ptr<IChunkServer>, MediaStatus>> servers_ =
        services_.observableFactory->CreateBehaviorSubject<std::shared_ptr<IChunkServer>, MediaStatus>(server_);
    std::shared_ptr<observable::ISubject<boost::posix_time::ptime, std::exception>> starts_ =
        services_.observableFactory->CreateBehaviorSubject<boost::posix_time::ptime, std::exception>(start_);
    std::shared_ptr<observable::ISubject<DvrSegmentTestDuration, std::exception>> durations_ =
        services_.observableFactory->CreateBehaviorSubject<DvrSegmentTestDuration, std::exception>(
            DvrSegmentTestDuration(seconds(kDvrSegmentTestChunks)));
    std::shared_ptr<const DvrConfiguration> configuration_ =
        DvrConfigurationBuilder(DvrConfiguration::GetDefaultForDvrType(DvrType::vod))
            .WithMinimumDurationToObserveBeforeReady(seconds(1))
            .WithMaximumDurationToObserveBeforeReady(seconds(3))
            .BuildDvrConfiguration();
    std::shared_ptr<ChunkMediaStreamFactory> chunkMediaStreams_ = std::make_shared<ChunkMediaStreamFactory>(
        stages_.MakeImporterFactory(), stages_.MakeDemuxerFactory(), stages_.MakeDepackagerFactory(),
        stages_.MakePrePostRollFlaggerFactory(), nullptr, stages_.MakeTimeStampSplicerFactory(),
        std::make_shared<DvrSegmentTestResettingRegulators>(stages_.MakeRateRegulatorFactory()),
        std::make_shared<webrtc::MediaStreamFactory>(
            stages_.streams.streamManager, nullptr, stages_.streams.sdpSupport.objects.sdpBuilderFactory,
            std::make_shared<random::UuidGenerator>(), stages_.streams.eventHandlerFactory,
            stages_.streams.disposableFactory),
        stages_.streams.disposableFactory, stages_.observables);
    std::shared_ptr<DvrSegmentFactory> factory_ = std::make_shared<DvrSegmentFactory>(
        services_.observableFactory, services_.disposableFactory, chunkMediaStreams_,
        std::make_shared<DvrSectionFactory>(
            std::make_shared<DvrSegmentTestBuilders>(services_),
            std::make_shared<ChunkServerFactory>(services_.observableFactory, services_.disposableFactory,
                                                 services_.timeProvider, nullptr, services_.logger),
            services_.logger),
        std::make_shared<DvrSegmentTestGateBuilders>(services_), stages_.threading.dispatcherFactory, nullptr,
        services_.logger);

    std::shared_ptr<DvrSegment> segment_;
    std::weak_ptr<DvrSegment> destroyed_;
    std::mutex mutex_;
    std::shared_ptr<const ChunkMediaStream> stream_;
    // Per start: whether its media stream is not the one of the start before.
    std::vector<bool> started_;
    std::weak_ptr<webrtc::IMediaStream> previous_;
    std::atomic<int> stopped_{0};
};

// The segment plays into the tracks of its chunk media stream; pausing stops the frames; a seek 4 s on
// while paused restarts fetching at the fifth chunk, and the first time base after it is at that time. The
// window ends 2 s after the target, where the segment starts a section at its start again: the next time
// base is at the segment start, its RTP time stamp 2 s on at the 90 kHz video clock.
TEST_F(DvrSegmentTest, PlaysPausesAndResumesAtTheSoughtTime) {
    segment_ = Create();
    ASSERT_TRUE(WaitReady(segment_));
    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Playing), MediaStatus::OK);
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return LastStream() != nullptr; }));
    const auto stream = LastStream();
    const auto tracks = stream->mediaStream->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(stream->timeBaseObservables.size(), 2u);
    std::mutex timeBaseMutex;
    std::vector<ChunkMediaStream::TimeBaseWithRtp> videoTimeBases;
    auto timeBaseSubscription =
        stream->timeBaseObservables[0].second->Subscribe(ChunkMediaStream::TimeBaseObservable::SubscriberType(
            [&timeBaseMutex, &videoTimeBases](const ChunkMediaStream::TimeBaseWithRtp& timeBase) {
                std::lock_guard<std::mutex> lock(timeBaseMutex);
                videoTimeBases.push_back(timeBase);
            }));
    const auto timeBasesSince = [&timeBaseMutex, &videoTimeBases](size_t first) {
        std::lock_guard<std::mutex> lock(timeBaseMutex);
        return std::vector<ChunkMediaStream::TimeBaseWithRtp>(
            videoTimeBases.begin() + static_cast<std::ptrdiff_t>(std::min(first, videoTimeBases.size())),
            videoTimeBases.end());
    };
    DvrSegmentTestTrackOutput video(tracks[0]);
    ASSERT_TRUE(video.WaitForMore(5));

    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Paused), MediaStatus::OK);
    EXPECT_TRUE(video.StaysStill(milliseconds(300)));

    const auto beforeSeek = timeBasesSince(0);
    ASSERT_FALSE(beforeSeek.empty());
    EXPECT_EQ(beforeSeek.front().utcTimeBase, start_);
    server_->ForgetRequests();
    const auto target = start_ + boost::posix_time::seconds(4);
    EXPECT_EQ(DvrSegmentTestAnswer(segment_->TrySeek(At(target))).Wait(), MediaStatus::OK);
    const auto requested = server_->Requested();
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(requested.front(), 4u);
    EXPECT_TRUE(video.StaysStill(milliseconds(200)));

    const size_t beforePlay = video.Count();
    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Playing), MediaStatus::OK);
    ASSERT_TRUE(video.WaitForMore(beforePlay + 5));
    // The splicer, ahead of the regulator, publishes the time bases as the chunks are read ahead: the
    // seek's and the start over's may both come while paused, or only once playing has freed the queues.
    EXPECT_TRUE(
        tavrin::test::WaitUntil([&] { return timeBasesSince(beforeSeek.size()).size() >= 2; }, milliseconds(10000)));
    const auto afterSeek = timeBasesSince(beforeSeek.size());
    ASSERT_GE(afterSeek.size(), 2u);
    EXPECT_EQ(afterSeek.front().utcTimeBase, target);
    EXPECT_GT(afterSeek.front().rtpTimeStampAtTimeBase, beforeSeek.back().rtpTimeStampAtTimeBase);
    // Each start over follows the previous time base by what was played since: the rest of the window
    // after the target, then the whole window.
    for (size_t index = 1; index < afterSeek.size(); ++index) {
        SCOPED_TRACE("time base " + std::to_string(index) + " after the seek");
        const uint64_t played = index == 1 ? 2u : kDvrSegmentTestChunks;
        EXPECT_EQ(afterSeek[index].utcTimeBase, start_);
        EXPECT_EQ(afterSeek[index].rtpTimeStampAtTimeBase - afterSeek[index - 1].rtpTimeStampAtTimeBase,
                  played * 90000u);
    }
    timeBaseSubscription.reset();

    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Stopped), MediaStatus::OK);
    EXPECT_EQ(stopped_.load(), 1);
}

// Every target from the states it is asked in, in order, with the answer and the state that follows.
TEST_F(DvrSegmentTest, StateChangesFollowTheTransitionTable) {
    struct Row {
        DvrSegmentTestState target;
        MediaStatus expected;
        const char* warning;
    };
    const std::vector<Row> rows{
        {DvrSegmentTestState::Paused, MediaStatus::SettingNotSupported,
         "cannot pause because current state is not playing"},
        {DvrSegmentTestState::Stopped, MediaStatus::OK, nullptr},
        {DvrSegmentTestState::Ready, MediaStatus::SettingNotSupported, "cannot change state from [Stopped] to [Ready]"},
        {DvrSegmentTestState::Failed, MediaStatus::SettingNotSupported,
         "cannot change state from [Stopped] to [Failed]"},
        {DvrSegmentTestState::Ended, MediaStatus::SettingNotSupported, "cannot change state from [Stopped] to [Ended]"},
        {DvrSegmentTestState::Playing, MediaStatus::OK, nullptr},
        {DvrSegmentTestState::Playing, MediaStatus::OK, nullptr},
        {DvrSegmentTestState::PlayingWithTimestamps, MediaStatus::SettingNotSupported,
         "cannot play because current state is not stopped or paused"},
        {DvrSegmentTestState::Paused, MediaStatus::OK, nullptr},
        {DvrSegmentTestState::Ready, MediaStatus::SettingNotSupported, "cannot change state from [Paused] to [Ready]"},
        {DvrSegmentTestState::PlayingWithTimestamps, MediaStatus::OK, nullptr},
        {DvrSegmentTestState::Paused, MediaStatus::SettingNotSupported,
         "cannot pause because current state is not playing"},
        {DvrSegmentTestState::Stopped, MediaStatus::SettingNotSupported,
         "cannot stop because current state is not playing or paused"},
    };
    segment_ = Create();
    ASSERT_TRUE(WaitReady(segment_));
    for (size_t index = 0; index < rows.size(); ++index) {
        const auto& row = rows[index];
        SCOPED_TRACE(index);
        tavrin::test::CapturingLogSink logs;
        EXPECT_EQ(Change(segment_, row.target), row.expected);
        if (row.warning) {
            EXPECT_TRUE(logs.Contains(row.warning));
        }
    }
    EXPECT_EQ(stopped_.load(), 0);
}

// Playing, pausing and stopping from a stopped segment in turn: stop answers at once, prepares the segment
// again (a new chunk media stream for the next start) and calls the stopped callback each time.
TEST_F(DvrSegmentTest, StopPreparesTheSegmentAgain) {
    segment_ = Create();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitReady(segment_));
        EXPECT_EQ(Change(segment_, DvrSegmentTestState::Playing), MediaStatus::OK);
        ASSERT_TRUE(tavrin::test::WaitUntil([this, round] {
            std::lock_guard<std::mutex> lock(mutex_);
            return started_.size() == static_cast<size_t>(round);
        }));
        EXPECT_EQ(Change(segment_, DvrSegmentTestState::Paused), MediaStatus::OK);
        EXPECT_EQ(Change(segment_, DvrSegmentTestState::Stopped), MediaStatus::OK);
        EXPECT_EQ(stopped_.load(), round);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(started_[1]);
}

// Seek targets against the window [10:00:00, 10:00:06], both ends inclusive, and seeks in the wrong
// state; the answer reaches a subscriber that comes after it. An accepted seek fetches from the chunk
// that holds the target (the end of the recording is held by its last chunk) and leaves the segment
// able to become ready again, which the next row's wait proves.
TEST_F(DvrSegmentTest, SeeksAreCheckedAgainstTheStateAndTheWindow) {
    struct Row {
        const char* name;
        boost::posix_time::time_duration offset;
        MediaStatus expected;
        boost::optional<uint64_t> firstChunk;
        const char* warning;
    };
    const std::vector<Row> rows{
        {"at the start", boost::posix_time::seconds(0), MediaStatus::OK, 0u, nullptr},
        {"inside", boost::posix_time::milliseconds(2500), MediaStatus::OK, 2u, nullptr},
        {"at the end", boost::posix_time::seconds(6), MediaStatus::OK, 5u, nullptr},
        {"1 us before the start", -boost::posix_time::microseconds(1), MediaStatus::Failed, boost::none,
         "because seek time comes before segment start time [2026-12-31T10:00:00.000000Z]"},
        {"1 us after the end", boost::posix_time::seconds(6) + boost::posix_time::microseconds(1), MediaStatus::Failed,
         boost::none,
         "because seek time comes after the end of this segment [2026-12-31T10:00:06.000000Z]. Current desired "
         "segment duration is [6000000us]"},
        {"at the start again", boost::posix_time::seconds(0), MediaStatus::OK, 0u, nullptr},
    };
    segment_ = Create();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tavrin::test::CapturingLogSink logs;
        ASSERT_TRUE(WaitReady(segment_));
        server_->ForgetRequests();
        DvrSegmentTestAnswer answer(segment_->TrySeek(At(start_ + row.offset)));
        EXPECT_EQ(answer.Wait(), row.expected);
        EXPECT_TRUE(tavrin::test::WaitUntil([&answer] { return answer.Completed(); }, milliseconds(1000)));
        if (row.firstChunk) {
            const auto requested = server_->Requested();
            ASSERT_FALSE(requested.empty());
            EXPECT_EQ(requested.front(), *row.firstChunk);
        }
        if (row.warning) {
            EXPECT_TRUE(logs.Contains(row.warning));
        }
    }

    // A failing target, and an answer read after it was given.
    const auto failing = observable::ObservableOperators::Throw<boost::posix_time::ptime, std::exception>(
        *services_.observableFactory, std::runtime_error("no time"));
    const auto late = segment_->TrySeek(failing);
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(DvrSegmentTestAnswer(late).Wait(milliseconds(1000)), MediaStatus::Failed);

    // A seek superseded by the next gets no answer; the next one does.
    ASSERT_TRUE(WaitReady(segment_));
    const auto first = segment_->TrySeek(At(start_ + boost::posix_time::seconds(1)));
    DvrSegmentTestAnswer second(segment_->TrySeek(At(start_ + boost::posix_time::seconds(3))));
    DvrSegmentTestAnswer superseded(first);
    EXPECT_EQ(second.Wait(), MediaStatus::OK);
    EXPECT_FALSE(superseded.Get().has_value());

    ASSERT_TRUE(WaitReady(segment_));
    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Playing), MediaStatus::OK);
    tavrin::test::CapturingLogSink logs;
    EXPECT_EQ(DvrSegmentTestAnswer(segment_->TrySeek(At(start_))).Wait(), MediaStatus::SettingNotSupported);
    EXPECT_TRUE(logs.Contains("cannot seek because current state is [Playing]"));
    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Stopped), MediaStatus::OK);
}

// A segment whose last reference goes on its own main dispatcher, while playing, is still stopped once
// and destroyed (elsewhere), not joined from its own thread.
TEST_F(DvrSegmentTest, ReleasedOnItsOwnDispatcherWhilePlayingItStopsAndGoes) {
    auto segment = Create();
    ASSERT_TRUE(WaitReady(segment));
    EXPECT_EQ(Change(segment, DvrSegmentTestState::Playing), MediaStatus::OK);
    DvrSegmentTestAnswer answer(segment->TryChangeStateTo(DvrSegmentTestState::Paused));
    segment.reset();
    EXPECT_EQ(answer.Wait(), MediaStatus::OK);
    EXPECT_TRUE(tavrin::test::WaitUntil([this] { return destroyed_.expired(); }, milliseconds(5000)));
    EXPECT_TRUE(tavrin::test::WaitUntil([this] { return stopped_.load() == 1; }, milliseconds(5000)));
}

// Chunks answered as slowly as over a network: each is there this long after it was asked for, so that
// a request to pause fetching takes effect after the chunk in flight, and the chunk ready gate, seeing
// less than a chunk per second of retrieval, waits for its maximum or the last chunk.
constexpr milliseconds kDvrSegmentTestSlowAnswer{700};

class DvrSegmentSlowServerTest : public DvrSegmentTest {
protected:
    DvrSegmentSlowServerTest() { server_->AnswerAfter(kDvrSegmentTestSlowAnswer); }

    // Records the video frames of the stream handed to playout, from its first frame on.
    std::shared_ptr<DvrSegment> CreateRecording() {
        auto segment = factory_->CreateDvrSegment(
            starts_, servers_, servers_, durations_, configuration_,
            [this](const std::shared_ptr<const ChunkMediaStream>& stream) {
                const auto tracks = stream->mediaStream->GetTracks();
                std::lock_guard<std::mutex> lock(mutex_);
                if (!tracks.empty()) {
                    video_ = std::make_shared<DvrSegmentTestFrameTimes>(tracks[0]);
                }
            },
            [this] { ++stopped_; });
        destroyed_ = segment;
        return segment;
    }
    std::vector<uint64_t> VideoTimes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return video_ ? video_->Times() : std::vector<uint64_t>();
    }

    std::shared_ptr<DvrSegmentTestFrameTimes> video_;
};

// Ready and never played, the segment has fetched as much as it may before playout and asked fetching to
// pause. A seek 3 s on starts fetching over at the target; it is answered once the segment is ready
// there, and playing then gives the frames from the target to the end of the recording one after the
// other: nothing fetched before the seek is played.
TEST_F(DvrSegmentSlowServerTest, SeekBeforeTheFirstPlayIsAnsweredAndPlaysOnFromTheTarget) {
    constexpr size_t kTargetChunk = 3;
    constexpr size_t kFramesPerChunk = 25;
    constexpr uint64_t kFrameStep = 90000 / kFramesPerChunk;
    segment_ = CreateRecording();
    ASSERT_TRUE(WaitReady(segment_));
    server_->ForgetRequests();

    const auto target = start_ + boost::posix_time::seconds(kTargetChunk);
    ASSERT_EQ(DvrSegmentTestAnswer(segment_->TrySeek(At(target))).Wait(milliseconds(20000)), MediaStatus::OK);
    const auto requested = server_->Requested();
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(requested.front(), kTargetChunk);

    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Playing), MediaStatus::OK);
    const size_t toTheEnd = (kDvrSegmentTestChunks - kTargetChunk) * kFramesPerChunk;
    ASSERT_TRUE(
        tavrin::test::WaitUntil([this, toTheEnd] { return VideoTimes().size() >= toTheEnd; }, milliseconds(15000)));
    // Time stamps run on across sections, so frames left from before the seek show as a step that
    // is not one frame long where the sought ones begin.
    const auto times = VideoTimes();
    for (size_t index = 1; index < toTheEnd; ++index) {
        ASSERT_EQ(times[index] - times[index - 1], kFrameStep) << "between frames " << index - 1 << " and " << index;
    }
    EXPECT_EQ(Change(segment_, DvrSegmentTestState::Stopped), MediaStatus::OK);
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
