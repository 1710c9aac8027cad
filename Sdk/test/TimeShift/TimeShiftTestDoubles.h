#pragma once

#include "Api/Kovra/ITimeShiftSegment.h"
#include "Api/Kovra/ITimeShiftSegmentFactory.h"
#include "Api/Kovra/TimeShift.h"
#include "Common/Observable/ObservableOperators.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/DvrConfigurationBuilder.h"
#include "Media/DVR/DvrType.h"
#include "Media/DVR/IChunkServer.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/optional/optional_io.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {

using StatusSubject = observable::ISubject<media::MediaStatus, std::exception>;

// A segment whose answers the test gives: each state change and seek gets a subject of its own, answered
// at once when an automatic answer is set.
class ScriptedSegment final : public ITimeShiftSegment {
public:
    // Readiness starts at false, so a subscriber gets a value at once, before the test has pushed
    // one.
    explicit ScriptedSegment(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : factory_(factory), ready(factory->CreateBehaviorSubject<bool, media::MediaStatus>(false)) {}

    // Records the request and returns its answer subject in one locked step, so the state and the
    // answer at the same index belong together.
    std::shared_ptr<StatusObservable> TryChangeStateTo(media::RenderDevicePlaybackStatus state) override {
        std::lock_guard<std::mutex> lock(mutex_);
        states.push_back(state);
        return NewAnswer(&stateAnswers);
    }
    // Keeps the target observable itself, not a time: the target may get its value after the seek
    // was asked for. Test code reads it through Target or FirstTarget.
    std::shared_ptr<StatusObservable> TrySeek(const std::shared_ptr<TargetTimeObservable>& target) override {
        std::lock_guard<std::mutex> lock(mutex_);
        targets.push_back(target);
        return NewAnswer(&seekAnswers);
    }
    std::shared_ptr<ReadyObservable> GetIsReadyObservable() const override { return ready; }

    std::vector<media::RenderDevicePlaybackStatus> States() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return states;
    }
    // Counts requests from zero in the order they were made. The at call throws std::out_of_range
    // when that request has not been made yet.
    std::shared_ptr<StatusSubject> StateAnswer(size_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return stateAnswers.at(index);
    }
    std::shared_ptr<StatusSubject> SeekAnswer(size_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return seekAnswers.at(index);
    }
    size_t SeekCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets.size();
    }
    std::shared_ptr<TargetTimeObservable> Target(size_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets.at(index);
    }
    // The first value of a seek's target, when it has one by now.
    boost::optional<boost::posix_time::ptime> FirstTarget(size_t index) const {
        // Shared with the callback instead of captured by reference, so the callback never refers
        // to a local variable that is gone.
        const auto value = std::make_shared<boost::optional<boost::posix_time::ptime>>();
        // Target releases the mutex before the subscription starts, so a value delivered during
        // Subscribe may call back into this segment without a deadlock.
        auto subscription = Target(index)->Subscribe(observable::Subscriber<boost::posix_time::ptime, std::exception>(
            [value](const boost::posix_time::ptime& time) {
                // Later values are ignored, so a target that already moved on during the
                // subscription still yields its first one.
                if (!*value) {
                    *value = time;
                }
            }));
        return *value;
    }

    // Atomic, so a test can switch automatic answers while another thread makes requests. The
    // setting is read when a request arrives; answers already handed out stay as they are.
    std::atomic<bool> autoAnswer{false};
    std::atomic<media::MediaStatus> autoStatus{media::MediaStatus::OK};
    std::function<void()> onStateChange;

private:
    // Must be called with mutex_ held, as it appends to one of the guarded lists.
    std::shared_ptr<StatusSubject> NewAnswer(std::vector<std::shared_ptr<StatusSubject>>* answers) {
        auto answer = factory_->CreateBehaviorSubject<media::MediaStatus, std::exception>();
        answers->push_back(answer);
        // Pushed before anyone can have subscribed, so no foreign callback runs under the mutex. A
        // behavior subject keeps its latest value, so the caller still receives this one when it
        // subscribes.
        if (autoAnswer) {
            answer->OnNext(autoStatus.load());
        }
        return answer;
    }

    const std::shared_ptr<const observable::ObservableFactory> factory_;
    // Guards the four lists below. They grow in pairs: states with stateAnswers, targets with
    // seekAnswers.
    mutable std::mutex mutex_;
    std::vector<media::RenderDevicePlaybackStatus> states;
    std::vector<std::shared_ptr<TargetTimeObservable>> targets;
    std::vector<std::shared_ptr<StatusSubject>> stateAnswers;
    std::vector<std::shared_ptr<StatusSubject>> seekAnswers;

public:
    // The same subject that GetIsReadyObservable returns; values and errors pushed here reach the
    // time shift directly.
    const std::shared_ptr<observable::ISubject<bool, media::MediaStatus>> ready;
};

// Hands out one scripted segment and keeps what the time shift gave it.
class ScriptedSegmentFactory final : public ITimeShiftSegmentFactory {
public:
    explicit ScriptedSegmentFactory(const std::shared_ptr<ScriptedSegment>& segment) : segment_(segment) {}

    // A further call returns the same segment and overwrites what was captured before. The second
    // chunk server observable and the configuration are not kept.
    std::shared_ptr<ITimeShiftSegment> CreateSegment(
        const std::shared_ptr<StartTimeObservable>& segmentStartTime,
        const std::shared_ptr<ChunkServerObservable>& chunkServers, const std::shared_ptr<ChunkServerObservable>&,
        const std::shared_ptr<DurationObservable>& desiredSegmentDuration,
        const std::shared_ptr<const media::dvr::DvrConfiguration>&,
        media::dvr::DvrSegment::StartPlayoutCallback&& startPlayoutCallback,
        media::dvr::DvrSegment::StoppedCallback&& stoppedCallback) const override {
        startTime = segmentStartTime;
        servers = chunkServers;
        durations = desiredSegmentDuration;
        startPlayout = std::move(startPlayoutCallback);
        stopped = std::move(stoppedCallback);
        return segment_;
    }

    // Mutable because CreateSegment is const. These are empty until it has run, so a test must
    // call TimeShiftRig::Create before using them.
    mutable std::shared_ptr<StartTimeObservable> startTime;
    mutable std::shared_ptr<ChunkServerObservable> servers;
    mutable std::shared_ptr<DurationObservable> durations;
    mutable media::dvr::DvrSegment::StartPlayoutCallback startPlayout;
    mutable media::dvr::DvrSegment::StoppedCallback stopped;

private:
    const std::shared_ptr<ScriptedSegment> segment_;
};

class SettablePermissions final : public os::IAppPermissions {
public:
    // Read at each call, so a test can change the permission after the time shift was created.
    bool CanPlayAudioInBackground() const override { return audioInBackground; }
    bool CanRecordAudioInBackground() const override { return false; }
    bool CanRecordVideoInBackground() const override { return false; }
    std::atomic<bool> audioInBackground{false};
};

// An application whose background state the test sets, and which keeps its did-enter-background listener.
class BackgroundingApplication final : public tavrin::test::FakeApplicationStatus {
public:
    explicit BackgroundingApplication(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : backgrounded(factory->CreateBehaviorSubject<bool, std::exception>(false)) {}

    // Keeps a copy of the listener for good; ending the returned registration only raises the
    // released count.
    std::unique_ptr<disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType& listener) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        listeners_.push_back(listener);
        return std::make_unique<Registration>(released_);
    }
    // How many registrations their holders have ended; the listeners stay, to show how they answer then.
    size_t ReleasedRegistrations() const { return released_->load(); }
    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override { return backgrounded; }

    // Calls the listeners as the platform would; returns how many reported themselves alive.
    size_t EnterBackground() {
        // The status observable changes first, so a listener called below already finds the
        // application in the background.
        backgrounded->OnNext(true);
        std::vector<ListenerType> listeners;
        {
            // Copied so that the listeners run without the mutex; one that registers again from
            // inside its call would otherwise deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            listeners = listeners_;
        }
        size_t alive = 0;
        for (const auto& listener : listeners) {
            // A listener answers false once its owner is gone; with a single dead listener the
            // result is 0.
            alive += listener() ? 1 : 0;
        }
        return alive;
    }

    const std::shared_ptr<observable::ISubject<bool, std::exception>> backgrounded;

private:
    // Counts its own end exactly once: an explicit Dispose followed by destruction adds one, not
    // two.
    class Registration final : public disposable::IDisposable {
    public:
        explicit Registration(const std::shared_ptr<std::atomic<size_t>>& released) : released_(released) {}
        ~Registration() override { Dispose(); }
        // Cloning is not supported by this double; a caller gets null.
        std::unique_ptr<disposable::IDisposable> Clone() const override { return nullptr; }
        void Dispose() override {
            if (!disposed_) {
                disposed_ = true;
                ++*released_;
            }
        }

    private:
        const std::shared_ptr<std::atomic<size_t>> released_;
        bool disposed_ = false;
    };

    mutable std::mutex mutex_;
    mutable std::vector<ListenerType> listeners_;
    // Shared with the registrations, so one that outlives the application still has a counter to
    // raise.
    const std::shared_ptr<std::atomic<size_t>> released_ = std::make_shared<std::atomic<size_t>>(0);
};

// A chunk server that has a manifest only.
class ManifestOnlyServer final : public media::dvr::IChunkServer {
public:
    ManifestOnlyServer(const std::shared_ptr<const observable::ObservableFactory>& factory,
                       const std::shared_ptr<const media::dvr::ChunkServerManifest>& manifest)
        : factory_(factory), manifest_(manifest) {}
    std::shared_ptr<ManifestObservable> GetManifest() const override {
        return observable::ObservableOperators::Just<std::shared_ptr<const media::dvr::ChunkServerManifest>,
                                                     media::MediaStatus>(*factory_, manifest_);
    }
    // Fails each chunk request with DeviceNotFound, whatever the index, and never calls the
    // function passed in.
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t, std::function<bool()>&&) const override {
        return observable::ObservableOperators::Throw<std::shared_ptr<const media::dvr::IChunk>, media::MediaStatus>(
            *factory_, media::MediaStatus::DeviceNotFound);
    }

private:
    const std::shared_ptr<const observable::ObservableFactory> factory_;
    const std::shared_ptr<const media::dvr::ChunkServerManifest> manifest_;
};

inline boost::posix_time::ptime TimeShiftTestTime(const char* text) {
    return boost::posix_time::time_from_string(text);
}

// Counts from the epoch; negative values lie before 1970.
inline TimeShift::TimePoint TimeShiftTestTimePoint(int64_t microseconds) {
    return TimeShift::TimePoint(std::chrono::microseconds(microseconds));
}

// One time shift over a scripted segment, with its inputs in the test's hands.
struct TimeShiftRig {
    using Manifest = media::dvr::ChunkServerManifest;

    // The members below are already built when this body runs; it only fills in the options and
    // the configuration, both of which Create reads later. Without a seek limitation the
    // configuration is built with none.
    explicit TimeShiftRig(bool lowerBandwidthWhileSeeking = false,
                          boost::optional<uint64_t> seekLimitation = boost::none) {
        options.lowerBandwidthWhileSeekingEnabled = lowerBandwidthWhileSeeking;
        options.viewportSizeBasedRenditionSelectionEnabled = false;
        options.chunkRetrievalTimeout = std::chrono::milliseconds(2500);
        configuration = media::dvr::DvrConfigurationBuilder(
                            media::dvr::DvrConfiguration::GetDefaultForDvrType(media::dvr::DvrType::vod))
                            .WithSeekBandwidthLimitation(seekLimitation)
                            .BuildDvrConfiguration();
    }

    // The callbacks capture this, so the rig must stay in place and outlive the time shift. A test
    // that keeps the returned pointer should declare it after the rig, so that it is released
    // first.
    std::shared_ptr<TimeShift> Create() {
        // The same servers subject fills both chunk server inputs. Tests read properties right
        // after pushing an input, without waiting, which relies on the dispatcher that works on
        // the calling thread.
        timeShift = TimeShift::CreateTimeShift(
            [this](const std::shared_ptr<const media::dvr::ChunkMediaStream>&) {
                // Noted before the answer is given, so the test can check what the ended property
                // showed when playout was asked for.
                endFlagAtStart.push_back(LatestEndFlag());
                return startAnswer;
            },
            [this] { ++stops; }, options, startTimes, servers, servers, playbackTimes, lastPackets, configuration,
            threading.dispatcherFactory->CreateCallingThreadDispatcher(), nullptr, segmentFactory, propertyFactory,
            observables, threading.disposableFactory, permissions, application, logger);
        return timeShift;
    }

    // The ended property's latest value, as a subscription of the test saw it.
    bool LatestEndFlag() const { return !endedValues.empty() && endedValues.back(); }

    // Publishes a new server whose manifest lists audio and video and carries the given durations;
    // none leaves the manifest without them.
    void ServeManifest(boost::optional<std::vector<std::chrono::microseconds>> durations) {
        const auto manifest = std::make_shared<const Manifest>(
            std::vector<pipeline::MediaType>{pipeline::MediaType::kAudio, pipeline::MediaType::kVideo},
            std::make_pair(uint64_t(0), uint64_t(2)), std::move(durations), boost::none, boost::none, boost::none,
            boost::none);
        // The subject retains its latest value, so a server published before Create still reaches
        // a time shift that subscribes later.
        servers->OnNext(std::make_shared<ManifestOnlyServer>(observables, manifest));
    }

    // Members are initialized in the order of declaration and several use earlier ones: threading
    // feeds utilities, both feed observables, and observables feeds the doubles and subjects.
    // Moving one above what it uses would read an object not yet built.
    tavrin::test::ThreadingTestServices threading;
    std::shared_ptr<observable::ObservableUtilities> utilities =
        std::make_shared<observable::ObservableUtilities>(threading.disposableFactory);
    std::shared_ptr<observable::ObservableFactory> observables =
        std::make_shared<observable::ObservableFactory>(utilities, threading.disposableFactory);
    std::shared_ptr<const api::common::ObservablePropertyFactory> propertyFactory =
        std::make_shared<const api::common::ObservablePropertyFactory>(observables);
    std::shared_ptr<ScriptedSegment> segment = std::make_shared<ScriptedSegment>(observables);
    std::shared_ptr<ScriptedSegmentFactory> segmentFactory = std::make_shared<ScriptedSegmentFactory>(segment);
    std::shared_ptr<SettablePermissions> permissions = std::make_shared<SettablePermissions>();
    std::shared_ptr<BackgroundingApplication> application = std::make_shared<BackgroundingApplication>(observables);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("TimeShift", boost::none, false);
    // Has no value at first, which lets tests cover the time before a start time is known.
    std::shared_ptr<observable::ISubject<TimeShift::TimePoint, media::MediaStatus>> startTimes =
        observables->CreateBehaviorSubject<TimeShift::TimePoint, media::MediaStatus>();
    std::shared_ptr<observable::ISubject<std::shared_ptr<media::dvr::IChunkServer>, media::MediaStatus>> servers =
        observables->CreateBehaviorSubject<std::shared_ptr<media::dvr::IChunkServer>, media::MediaStatus>();
    // A plain subject keeps nothing, unlike the behavior subjects above: a time pushed before
    // Create is lost. The same goes for lastPackets.
    std::shared_ptr<observable::ISubject<boost::posix_time::ptime, std::exception>> playbackTimes =
        observables->CreateSubject<boost::posix_time::ptime, std::exception>();
    std::shared_ptr<observable::ISubject<std::shared_ptr<pipeline::Payload>, std::exception>> lastPackets =
        observables->CreateSubject<std::shared_ptr<pipeline::Payload>, std::exception>();
    tavrin::kovra::TimeShiftOptions options;
    std::shared_ptr<const media::dvr::DvrConfiguration> configuration;
    // Read when the start callback runs, so it can be changed between two starts.
    tavrin::common::RequestStatus startAnswer = tavrin::common::RequestStatus::kOk;
    // Gets one entry per call of the start callback; empty means that the renderer was never
    // asked.
    std::vector<bool> endFlagAtStart;
    std::vector<bool> endedValues;
    int stops = 0;
    // Declared last, so the rig releases its time shift before the subjects, doubles and counters
    // that it uses.
    std::shared_ptr<TimeShift> timeShift;
};

}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
