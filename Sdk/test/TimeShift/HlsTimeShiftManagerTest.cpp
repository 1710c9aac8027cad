/*
 * Tests the HLS time-shift manager and its rendition predicates: which renditions are accepted and
 * preferred, how failed chunks are retried, how renditions are grouped by media types, and how
 * time shifts start, are limited and end. A rig builds the manager over a recording and chunk
 * servers whose lists and manifests the tests push through subjects. Results come back as filtered
 * server lists, a segment start time, a failure status or the bandwidth of the rendition being
 * served. Where a replay works on its own dispatcher, the tests wait for its seek to arrive before
 * they publish the server list.
 */
#include "TimeShiftTestDoubles.h"

#include "Api/Kovra/HlsTimeShiftManager.h"
#include "Api/Kovra/TimeShiftRenditionPredicates.h"
#include "Sdk/Api/MediaStatusConverter.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/WaitUntil.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/HLS/IHlsStream.h"
#include "Media/NullRenderDevice.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Media/Video/IdealContentHeightCalculator.h"
#include "Pipeline/Switcher.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using media::MediaStatus;
using media::dvr::ChunkRetryOption;
using media::dvr::ChunkServerManifest;
using media::dvr::IChunkServer;
using pipeline::MediaType;
using tavrin::common::RequestStatus;
using ManagerServers = HlsTimeShiftManager::ChunkServers;

// The parameter order differs from the constructor's: durations come last here but third there,
// and the resolution moves from last to third. Bandwidth and resolution have the same type, so
// swapping them at a call still compiles.
std::shared_ptr<const ChunkServerManifest> ManagerManifest(
    std::vector<MediaType> types, boost::optional<uint64_t> averageBandwidth = boost::none,
    boost::optional<uint64_t> resolution = boost::none, boost::optional<boost::posix_time::ptime> start = boost::none,
    boost::optional<std::vector<std::chrono::microseconds>> durations = boost::none) {
    return std::make_shared<const ChunkServerManifest>(std::move(types), std::make_pair(uint64_t(0), uint64_t(2)),
                                                       std::move(durations), start, averageBandwidth, boost::none,
                                                       resolution);
}

// A recording whose chunk servers the test gives.
class ScriptedHlsStream final : public media::dvr::hls::IHlsStream {
public:
    // A behavior subject hands its latest value to later subscribers, so a test may publish the
    // list before or after the manager subscribes.
    explicit ScriptedHlsStream(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : servers(factory->CreateBehaviorSubject<ManagerServers, MediaStatus>()) {}
    // The requested range does not influence the answer. Each call notes its bounds and returns
    // the same subject, so several time shifts of one rig receive the same list.
    std::shared_ptr<ChunkServersObservable> GetChunkServers(const boost::optional<TimePoint>& start,
                                                            const boost::optional<TimePoint>& end) const override {
        starts.push_back(start);
        ends.push_back(end);
        return servers;
    }
    media::dvr::DvrType GetDvrType() const override { return media::dvr::DvrType::vod; }
    void Print(std::ostream* stream) const override { *stream << "ScriptedHlsStream"; }

    const std::shared_ptr<observable::ISubject<ManagerServers, MediaStatus>> servers;
    // Both vectors grow together, so equal indexes belong to the same call. They are mutable
    // because the interface's method is const.
    mutable std::vector<boost::optional<TimePoint>> starts;
    mutable std::vector<boost::optional<TimePoint>> ends;
};

// A chunk server whose manifest the test publishes.
class ManifestSubjectServer final : public IChunkServer {
public:
    // The subject is made from the parameter, while the factory is kept for GetChunk, which needs
    // it later to build its failing observable.
    explicit ManifestSubjectServer(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : factory_(factory),
          manifests(factory->CreateBehaviorSubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>()) {}
    std::shared_ptr<ManifestObservable> GetManifest() const override { return manifests; }
    // Chunk requests fail at once with DeviceNotFound; the tests work with manifests and do not
    // need chunk data.
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t, std::function<bool()>&&) const override {
        return observable::ObservableOperators::Throw<std::shared_ptr<const media::dvr::IChunk>, MediaStatus>(
            *factory_, MediaStatus::DeviceNotFound);
    }

private:
    const std::shared_ptr<const observable::ObservableFactory> factory_;

public:
    const std::shared_ptr<observable::ISubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>> manifests;
};

struct ManagerRig {
    // With the first flag on, the initial predicate refuses renditions above 600000 bit/s, as the
    // predicate test below shows. Tests that expect faster renditions to be served therefore pass
    // false.
    explicit ManagerRig(bool lowerBandwidthWhileSeeking = true, bool viewportSizeBased = true) {
        // PrintsItsTagStreamOptionsAndContexts looks for these option values, with both flags at
        // their defaults, in the manager's printed text, so a change here must be made there too.
        options.chunkRetrievalTimeout = std::chrono::milliseconds(0);
        options.lowerBandwidthWhileSeekingEnabled = lowerBandwidthWhileSeeking;
        options.viewportSizeBasedRenditionSelectionEnabled = viewportSizeBased;
        using Calculator = media::video::IdealContentHeightCalculator;
        // The factory is bound to the rig's observables now and receives the two dimension
        // observables and the aspect ratio mode observable each time it makes a calculator. It has
        // to be in place before the manager is built, because rendering is passed to the
        // constructor.
        rendering.idealContentHeightCalculatorFactory = std::make_shared<generic::TrivialFactory<
            Calculator, Calculator, meta::TypeList<std::shared_ptr<observable::ObservableFactory>>,
            meta::TypeList<const std::shared_ptr<Calculator::DimensionsObservable>&,
                           const std::shared_ptr<Calculator::DimensionsObservable>&,
                           const std::shared_ptr<Calculator::AspectRatioModeObservable>&>>>(shift.observables);
        manager = std::make_shared<HlsTimeShiftManager>(
            "abc", options, tavrin::kovra::HardwareAcceleratedDecodingMode{},
            std::make_shared<pipeline::Switcher>(shift.logger), std::make_shared<pipeline::Switcher>(shift.logger), hls,
            chunkServerFactory, shift.segmentFactory, shift.propertyFactory, shift.observables,
            shift.threading.disposableFactory, shift.threading.dispatcherFactory, backoff, shift.permissions,
            shift.application, rendering, shift.logger);
    }

    std::shared_ptr<ManifestSubjectServer> NewServer() {
        return std::make_shared<ManifestSubjectServer>(shift.observables);
    }

    // The lists the filter gives, and its error if it failed.
    struct Outcome {
        std::vector<ManagerServers> lists;
        boost::optional<MediaStatus> error;
        bool completed = false;
    };
    // The callbacks write through the raw outcome pointer, so the outcome has to outlive the
    // subscription. The tests declare the outcome first and the returned handle after it, which
    // destroys the handle first.
    std::unique_ptr<disposable::IDisposable> Follow(
        const std::shared_ptr<HlsTimeShiftManager::ChunkServersObservable>& observable, Outcome* outcome) {
        return observable->Subscribe(observable::Subscriber<ManagerServers, MediaStatus>(
            [outcome](const ManagerServers& list) { outcome->lists.push_back(list); },
            [outcome] { outcome->completed = true; },
            [outcome](const MediaStatus& status) { outcome->error = status; }));
    }

    // Declaration order matters from here on. The default initializers run from top to bottom: hls
    // and chunkServerFactory read shift, and chunkServerFactory also reads timers. Moving one of
    // them above what it reads would use a member before its construction. The manager stays null
    // until the constructor body has filled options and rendering.
    TimeShiftRig shift;
    tavrin::kovra::TimeShiftOptions options;
    std::shared_ptr<ScriptedHlsStream> hls = std::make_shared<ScriptedHlsStream>(shift.observables);
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<const media::dvr::ChunkServerFactory> chunkServerFactory =
        std::make_shared<const media::dvr::ChunkServerFactory>(shift.observables, shift.threading.disposableFactory,
                                                               std::make_shared<environment::TimeProvider>(), timers,
                                                               shift.logger);
    std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoff =
        std::make_shared<const network::BackoffDelayCalculatorFactory>(
            std::make_shared<random::RandomNumberGeneratorFactory>());
    HlsTimeShiftManager::Rendering rendering;
    std::shared_ptr<HlsTimeShiftManager> manager;
};

// Runs four predicates over the same manifests, placed around two thresholds: the cap of 600000
// that applies when lower bandwidth while seeking is enabled, and the explicit limit of 1000000.
TEST(TimeShiftRenditionPredicatesTest, InitialAndBandwidthLimitedVerdicts) {
    tavrin::kovra::TimeShiftOptions capped;
    capped.lowerBandwidthWhileSeekingEnabled = true;
    tavrin::kovra::TimeShiftOptions uncapped;
    uncapped.lowerBandwidthWhileSeekingEnabled = false;
    const auto cappedPredicate = TimeShiftRenditionPredicates::CreateInitialPredicate(capped);
    const auto uncappedPredicate = TimeShiftRenditionPredicates::CreateInitialPredicate(uncapped);
    // Limiting wraps another predicate, and a rendition has to pass both. At 1000000 the limit
    // itself is met, yet limitedCapped refuses because the predicate inside it stops at 600000.
    const auto limited = TimeShiftRenditionPredicates::CreateBandwidthLimitedPredicate(uncappedPredicate,
                                                                                       system::BitsPerSecond(1000000));
    const auto limitedCapped =
        TimeShiftRenditionPredicates::CreateBandwidthLimitedPredicate(cappedPredicate, system::BitsPerSecond(1000000));
    // Both thresholds are inclusive: 600000 passes the cap and 600001 does not, while 1000000
    // still passes the limit. A manifest without an average bandwidth is refused by the cap but
    // accepted by the limit, so the two treat an unknown value in opposite ways.
    const struct {
        const char* name;
        boost::optional<uint64_t> bandwidth;
        bool capped;
        bool uncapped;
        bool limited;
        bool limitedCapped;
    } cases[] = {
        {"at the seeking cap", uint64_t(600000), true, true, true, true},
        {"just above the seeking cap", uint64_t(600001), false, true, true, false},
        {"at the limit", uint64_t(1000000), false, true, true, false},
        {"above the limit", uint64_t(1200000), false, true, false, false},
        {"no average bandwidth", boost::none, false, true, true, false},
    };
    for (const auto& c : cases) {
        const auto manifest = ManagerManifest({MediaType::kAudio, MediaType::kVideo}, c.bandwidth, uint64_t(720));
        EXPECT_EQ(cappedPredicate(manifest).isAccepted, c.capped) << c.name;
        EXPECT_EQ(uncappedPredicate(manifest).isAccepted, c.uncapped) << c.name;
        EXPECT_EQ(limited(manifest).isAccepted, c.limited) << c.name;
        EXPECT_EQ(limitedCapped(manifest).isAccepted, c.limitedCapped) << c.name;
        // The limit decides acceptance only. The preference remains 0 for accepted and refused
        // renditions alike, so it does not rank one above another.
        EXPECT_EQ(limited(manifest).preference, 0) << c.name;
    }
    // A bandwidth of 1 lies far below both thresholds, so a refusal here cannot come from a
    // bandwidth check.
    EXPECT_FALSE(TimeShiftRenditionPredicates::CreateRejectAllPredicate()(ManagerManifest({}, uint64_t(1))).isAccepted);
}

TEST(TimeShiftRenditionPredicatesTest, ViewportPrefersTheClosestHeight) {
    const auto logger = std::make_shared<logging::Logger>("TimeShiftManager", boost::none, false);
    // The preference is the negated distance between the ideal height and the rendition's height.
    // For an ideal of 720, a height of 360 gives -360 and 1080 gives -360 as well, so equal
    // distances above and below tie. For 900, both 720 and 1080 give -180. An unknown height gets
    // -10000, which ranks it behind the known heights in this table.
    const struct {
        uint64_t ideal;
        boost::optional<uint64_t> resolution;
        int32_t preference;
    } cases[] = {
        {720, uint64_t(360), -360}, {720, uint64_t(720), 0},     {720, uint64_t(1080), -360},
        {900, uint64_t(720), -180}, {900, uint64_t(1080), -180}, {720, boost::none, -10000},
    };
    for (const auto& c : cases) {
        const auto predicate = TimeShiftRenditionPredicates::CreateViewportPredicate("manager", logger, c.ideal);
        // The bandwidth of 5000000 is above both thresholds of the previous test and is still
        // accepted: this predicate looks at height and leaves bandwidth to the others.
        const auto verdict = predicate(ManagerManifest({MediaType::kVideo}, uint64_t(5000000), c.resolution));
        EXPECT_TRUE(verdict.isAccepted) << c.ideal;
        EXPECT_EQ(verdict.preference, c.preference) << c.ideal << " " << c.resolution.value_or(0);
    }
}

TEST(HlsTimeShiftManagerTest, PrintsItsTagStreamOptionsAndContexts) {
    ManagerRig rig;
    std::ostringstream printed;
    printed << *rig.manager;
    // The text is matched in two pieces because what stands between "this=" and ", tag=" is not
    // fixed by the test.
    EXPECT_NE(printed.str().find("TimeShiftManager[this="), std::string::npos) << printed.str();
    EXPECT_NE(printed.str().find(", tag=abc, hlsStream=ScriptedHlsStream, options=TimeShiftOptions["
                                 "viewportSizeBasedRenditionSelectionEnabled=1, lowerBandwidthWhileSeekingEnabled=1, "
                                 "chunkRetrievalTimeout=0ms], dvrType=vod, #contexts=0]"),
              std::string::npos)
        << printed.str();
}

// Follows one chunk, index 7, through the whole retry schedule: two delayed retries on the failed
// server, one immediate retry on lower renditions, then giving up. The last part checks the
// predicate after its manager is gone.
TEST(HlsTimeShiftManagerTest, RetryScheduleFollowsTheErrorAndTheRetryCount) {
    ManagerRig rig;
    const tavrin::test::CapturingLogSink log;
    const auto low = rig.NewServer();
    const auto middle = rig.NewServer();
    const auto high = rig.NewServer();
    const auto stranger = rig.NewServer();
    // The map is ordered by bandwidth, which is what "lower" means for the third failure. If high
    // failed, low and middle are offered; if low failed, nothing is left and the answer is still
    // kRetry, with an empty list. The stranger is not in the map and has no bandwidth to compare
    // with, so all three candidates are offered.
    const media::dvr::RetryingChunkServer::BandwidthMap candidates{{system::BitsPerSecond(300000), low},
                                                                   {system::BitsPerSecond(900000), middle},
                                                                   {system::BitsPerSecond(2500000), high}};
    // The retries field counts the retries already made, so 0 stands for the first failure. The
    // maximum delay doubles from 1000 to 2000 and then drops to 0 for the last attempt.
    // DeviceNotFound is the only error here that is retried; Timeout ends at once even with no
    // retries made. At 3 retries the log names the exceeded count, also for a different error such
    // as Failed.
    const struct {
        const char* name;
        MediaStatus error;
        uint64_t retries;
        std::shared_ptr<IChunkServer> failed;
        ChunkRetryOption option;
        int64_t maximumDelay;
        std::vector<std::shared_ptr<IChunkServer>> servers;
        const char* line;
    } cases[] = {
        {"first failure",
         MediaStatus::DeviceNotFound,
         0,
         middle,
         ChunkRetryOption::kRetry,
         1000,
         {middle},
         ": Retrying chunk index [7] after error [DeviceNotFound] with delay ["},
        {"second failure", MediaStatus::DeviceNotFound, 1, middle, ChunkRetryOption::kRetry, 2000, {middle}, "ms]"},
        {"third failure, lower renditions",
         MediaStatus::DeviceNotFound,
         2,
         high,
         ChunkRetryOption::kRetry,
         0,
         {low, middle},
         "one last time after error [DeviceNotFound] with no delay from [2] chunk servers"},
        {"third failure on the lowest",
         MediaStatus::DeviceNotFound,
         2,
         low,
         ChunkRetryOption::kRetry,
         0,
         {},
         "with no delay from [0] chunk servers"},
        {"third failure on a server outside the map",
         MediaStatus::DeviceNotFound,
         2,
         stranger,
         ChunkRetryOption::kRetry,
         0,
         {low, middle, high},
         "with no delay from [3] chunk servers"},
        {"fourth failure",
         MediaStatus::DeviceNotFound,
         3,
         middle,
         ChunkRetryOption::kDoNotRetry,
         0,
         {},
         ": Exceeded maximum number of retry attempts [3] while attempting to retrieve chunk index [7]"},
        {"another error",
         MediaStatus::Timeout,
         0,
         middle,
         ChunkRetryOption::kDoNotRetry,
         0,
         {},
         ": Failed to retrieve chunk index [7] with error [Timeout]"},
        {"another error after retries",
         MediaStatus::Failed,
         3,
         middle,
         ChunkRetryOption::kDoNotRetry,
         0,
         {},
         ": Exceeded maximum number of retry attempts [3]"},
    };
    const auto predicate = rig.manager->CreateChunkRetryPredicate();
    for (const auto& c : cases) {
        // The delay may lie anywhere from 0 to the maximum, so each case is drawn 20 times and
        // checked against the range instead of one exact value. Where the maximum is 0, the two
        // bounds together demand exactly 0.
        for (int draw = 0; draw < 20; ++draw) {
            boost::optional<media::dvr::ChunkRetryResponse> answer;
            auto subscription = predicate(c.error, c.retries, 7, c.failed, candidates)
                                    ->Subscribe(observable::Subscriber<media::dvr::ChunkRetryResponse, MediaStatus>(
                                        [&answer](const media::dvr::ChunkRetryResponse& r) { answer = r; }));
            // The answer is read straight after subscribing, without a wait, so the predicate has
            // to deliver it during Subscribe.
            ASSERT_TRUE(answer) << c.name;
            EXPECT_EQ(answer->option, c.option) << c.name;
            EXPECT_GE(answer->delay.count(), 0) << c.name;
            EXPECT_LE(answer->delay.count(), c.maximumDelay) << c.name;
            EXPECT_EQ(answer->chunkServers, c.servers) << c.name;
        }
        EXPECT_TRUE(log.Contains(c.line)) << c.name;
    }

    // The predicate may outlive the manager. With the manager released, even a first
    // DeviceNotFound, which was retried above, has to be answered with kDoNotRetry, and an answer
    // must still arrive.
    rig.manager.reset();
    boost::optional<media::dvr::ChunkRetryResponse> orphaned;
    auto subscription = predicate(MediaStatus::DeviceNotFound, 0, 7, middle, candidates)
                            ->Subscribe(observable::Subscriber<media::dvr::ChunkRetryResponse, MediaStatus>(
                                [&orphaned](const media::dvr::ChunkRetryResponse& r) { orphaned = r; }));
    ASSERT_TRUE(orphaned);
    EXPECT_EQ(orphaned->option, ChunkRetryOption::kDoNotRetry);
}

TEST(HlsTimeShiftManagerTest, RenditionsAreGroupedByTheRichestMediaTypes) {
    using T = MediaType;
    // Renditions with the same media types, in whatever order, form a group, and the group with
    // the most audio and video entries is kept. Three such entries beat two; between {audio,
    // video} and {video, video} the count is 2 each and the first one stays. Text does not add to
    // the count but does make a group of its own. In the last row neither list has audio or video,
    // and the empty one at index 1 is expected.
    const struct {
        const char* name;
        std::vector<std::vector<T>> types;
        std::vector<size_t> kept;
    } cases[] = {
        {"audio-only dropped", {{T::kAudio, T::kVideo}, {T::kAudio, T::kVideo}, {T::kAudio}}, {0, 1}},
        {"first of equal counts wins", {{T::kAudio, T::kVideo}, {T::kVideo, T::kVideo}}, {0}},
        {"most audio and video wins", {{T::kVideo, T::kVideo, T::kAudio}, {T::kAudio, T::kVideo}}, {0}},
        {"other types count as different", {{T::kAudio, T::kVideo, T::kText}, {T::kAudio, T::kVideo}}, {0}},
        {"order within a list does not count", {{T::kVideo, T::kAudio}, {T::kAudio, T::kVideo}}, {0, 1}},
        {"no audio or video", {{T::kText}, {}}, {1}},
    };
    for (const auto& c : cases) {
        ManagerRig rig;
        ManagerServers servers;
        for (size_t i = 0; i < c.types.size(); ++i) {
            servers.push_back(rig.NewServer());
        }
        ManagerRig::Outcome outcome;
        // Unlike the behavior subjects of the servers, a plain subject does not repeat past
        // values, so the filter has to be followed before the list is published.
        const auto subject = rig.shift.observables->CreateSubject<ManagerServers, MediaStatus>();
        auto subscription = rig.Follow(rig.manager->FilterChunkServersWithSameMediaTypes(subject), &outcome);
        subject->OnNext(servers);
        // Manifests arrive one at a time, and before each of them the result must still be empty:
        // the filter may answer only once the last server has reported. The cast is valid because
        // NewServer made each entry of the list.
        for (size_t i = 0; i < c.types.size(); ++i) {
            EXPECT_TRUE(outcome.lists.empty()) << c.name;
            std::static_pointer_cast<ManifestSubjectServer>(servers[i])->manifests->OnNext(ManagerManifest(c.types[i]));
        }
        ASSERT_EQ(outcome.lists.size(), 1u) << c.name;
        ManagerServers expected;
        // The expected list is in index order, which is also the order in which the manifests were
        // published above.
        for (const size_t index : c.kept) {
            expected.push_back(servers[index]);
        }
        EXPECT_EQ(outcome.lists[0], expected) << c.name;
    }
}

TEST(HlsTimeShiftManagerTest, GatheringFollowsArrivalAndFails) {
    ManagerRig rig;
    const auto first = rig.NewServer();
    const auto second = rig.NewServer();
    {
        ManagerRig::Outcome outcome;
        const auto subject = rig.shift.observables->CreateSubject<ManagerServers, MediaStatus>();
        auto subscription = rig.Follow(rig.manager->FilterChunkServersWithSameMediaTypes(subject), &outcome);
        // The list names first before second, but the manifests then arrive the other way round.
        // The result follows the arrival, giving {second, first}.
        subject->OnNext({first, second});
        second->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}));
        first->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}));
        ASSERT_EQ(outcome.lists.size(), 1u);
        EXPECT_EQ(outcome.lists[0], (ManagerServers{second, first}));
    }
    {
        // One rendition failing fails the list.
        ManagerRig::Outcome outcome;
        const auto failing = rig.NewServer();
        const auto subject = rig.shift.observables->CreateSubject<ManagerServers, MediaStatus>();
        auto subscription = rig.Follow(rig.manager->FilterChunkServersWithSameMediaTypes(subject), &outcome);
        // The first server still holds its manifest from the block above, so only the failing one
        // is outstanding. Its Timeout has to come through unchanged, with no partial list before
        // it.
        subject->OnNext({first, failing});
        failing->manifests->OnError(MediaStatus::Timeout);
        EXPECT_TRUE(outcome.lists.empty());
        EXPECT_EQ(outcome.error, MediaStatus::Timeout);
    }
    {
        // No renditions at all: a failure, not a wait for ever.
        ManagerRig::Outcome outcome;
        const auto subject = rig.shift.observables->CreateSubject<ManagerServers, MediaStatus>();
        auto subscription = rig.Follow(rig.manager->FilterChunkServersWithSameMediaTypes(subject), &outcome);
        subject->OnNext({});
        EXPECT_TRUE(outcome.lists.empty());
        EXPECT_EQ(outcome.error, MediaStatus::Failed);
    }
    {
        // A new list abandons the gathering of the previous one.
        ManagerRig::Outcome outcome;
        const auto late = rig.NewServer();
        const auto subject = rig.shift.observables->CreateSubject<ManagerServers, MediaStatus>();
        auto subscription = rig.Follow(rig.manager->FilterChunkServersWithSameMediaTypes(subject), &outcome);
        subject->OnNext({late, first});
        // The second server already has a manifest, so this one-element list completes
        // immediately. When the late server of the earlier list reports afterwards, it must not
        // add a second result.
        subject->OnNext({second});
        late->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}));
        ASSERT_EQ(outcome.lists.size(), 1u);
        EXPECT_EQ(outcome.lists[0], (ManagerServers{second}));
    }
}

TEST(HlsTimeShiftManagerTest, CachedChunkServersAreWrappedOnceAndComplete) {
    ManagerRig rig;
    const auto first = rig.NewServer();
    const auto second = rig.NewServer();
    // Both bandwidths are above the seeking cap of 600000, which is enabled in this rig. Both
    // servers are still expected in the cached list, so the cap plays no part at this stage.
    first->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}, uint64_t(800000)));
    second->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}, uint64_t(2000000)));
    ManagerRig::Outcome outcome;
    auto subscription = rig.Follow(rig.manager->CreateCachedChunkServers(boost::none, boost::none), &outcome);
    // The first list is taken, wrapped and followed by completion. The second list arrives after
    // that and must not produce another result, so the set of cached servers stays fixed for its
    // user.
    rig.hls->servers->OnNext({first, second});
    rig.hls->servers->OnNext({first});
    ASSERT_EQ(outcome.lists.size(), 1u);
    ASSERT_EQ(outcome.lists[0].size(), 2u);
    // A different pointer shows that the server was wrapped and not passed through.
    EXPECT_NE(outcome.lists[0][0], first);
    EXPECT_TRUE(outcome.completed);
    // The wrapped server serves its rendition's manifest.
    std::shared_ptr<const ChunkServerManifest> manifest;
    // Index 1 belongs to the second server, so its bandwidth of 2000000 proves that the wrapping
    // kept the order and forwards to the right rendition.
    auto manifestSubscription = outcome.lists[0][1]->GetManifest()->Subscribe(
        observable::Subscriber<std::shared_ptr<const ChunkServerManifest>, MediaStatus>(
            [&manifest](const std::shared_ptr<const ChunkServerManifest>& m) { manifest = m; }));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->averageBandwidth, uint64_t(2000000));
}

TEST(HlsTimeShiftManagerTest, OffsetStartTimesComeFromTheFirstManifest) {
    // The microseconds are there on purpose for the comparison: the expected times keep only whole
    // milliseconds, so .123456 becomes .123.
    const auto start = TimeShiftTestTime("2023-11-15 12:00:00.123456");
    // These add up to 16 seconds, which puts the end of the recording at 12:00:16.123.
    const std::vector<std::chrono::microseconds> durations{std::chrono::seconds(6), std::chrono::seconds(6),
                                                           std::chrono::seconds(4)};
    // Offsets are in milliseconds. From the end, -10000 gives 16 - 10 = 6 seconds after the start,
    // and -30000 gives 16 - 30 = -14, hence 11:59:46.123, which is not moved up to the start.
    // Current is counted from the start too, so 5000 gives 12:00:05.123. Without durations the end
    // cannot be worked out and no start time is expected.
    const struct {
        const char* name;
        int64_t offset;
        tavrin::kovra::SeekOrigin origin;
        boost::optional<std::vector<std::chrono::microseconds>> durations;
        boost::optional<boost::posix_time::ptime> expected;
    } cases[] = {
        {"beginning", 0, tavrin::kovra::SeekOrigin::Beginning, durations, TimeShiftTestTime("2023-11-15 12:00:00.123")},
        {"current counts from the start", 5000, tavrin::kovra::SeekOrigin::Current, durations,
         TimeShiftTestTime("2023-11-15 12:00:05.123")},
        {"end", -10000, tavrin::kovra::SeekOrigin::End, durations, TimeShiftTestTime("2023-11-15 12:00:06.123")},
        {"before the start, unchanged", -30000, tavrin::kovra::SeekOrigin::End, durations,
         TimeShiftTestTime("2023-11-15 11:59:46.123")},
        {"end without durations", 0, tavrin::kovra::SeekOrigin::End, boost::none, boost::none},
    };
    for (const auto& c : cases) {
        ManagerRig rig;
        // Collects the debug assertions raised while it exists. The case without durations expects
        // exactly one about the missing end, so this has to be declared before the time shift is
        // created.
        const tavrin::test::ExpectedDebugAssertions expected;
        const auto server = rig.NewServer();
        server->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}, uint64_t(500000),
                                                  uint64_t(720), start, c.durations));
        rig.hls->servers->OnNext({server});
        const auto timeShift =
            rig.manager->CreateNewTimeShiftAtOffset(std::chrono::milliseconds(c.offset), c.origin, {}, {}, nullptr);
        ASSERT_TRUE(rig.shift.segmentFactory->startTime) << c.name;
        boost::optional<boost::posix_time::ptime> segmentStart;
        // The variable stays empty if the observable gives no time, which is the expected result
        // when the end is unknown.
        auto subscription = rig.shift.segmentFactory->startTime->Subscribe(
            observable::Subscriber<boost::posix_time::ptime, std::exception>(
                [&segmentStart](const boost::posix_time::ptime& time) { segmentStart = time; }));
        EXPECT_EQ(segmentStart, c.expected) << c.name;
        if (!c.expected) {
            EXPECT_EQ(expected.CountContaining("contains no chunk durations, cannot determine end"), 1u) << c.name;
            ASSERT_TRUE(timeShift->GetObservableFailure()->HasValue()) << c.name;
            EXPECT_EQ(timeShift->GetObservableFailure()->GetValue(),
                      MediaStatusConverter::ConvertMediaStatusToRequestStatus(MediaStatus::Failed))
                << c.name;
        }
        // The start is worked out from the manifest, so the recording itself is asked without a
        // start time, whatever the offset and origin.
        EXPECT_FALSE(rig.hls->starts.back()) << c.name;
    }
}

TEST(HlsTimeShiftManagerTest, TimeShiftAtATimeAsksForChunkServersFromThatTime) {
    ManagerRig rig;
    const auto server = rig.NewServer();
    server->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}, uint64_t(500000)));
    rig.hls->servers->OnNext({server});
    // This is 12:00:00 UTC on 2023-11-15 plus 5.678901 seconds, in microseconds. The recording has
    // to receive the full value, while the time shift reports it cut to milliseconds: 5678901
    // becomes 5678000.
    const auto requested = TimeShiftTestTimePoint(1700049600LL * 1000000 + 5678901);
    const auto timeShift = rig.manager->CreateNewTimeShiftAt(requested, {}, {}, nullptr);
    ASSERT_EQ(rig.hls->starts.size(), 1u);
    ASSERT_TRUE(rig.hls->starts[0]);
    EXPECT_EQ(rig.hls->starts[0]->time_since_epoch().count(), requested.time_since_epoch().count());
    // No end is asked for, so the request is open towards later chunks.
    EXPECT_FALSE(rig.hls->ends[0]);
    EXPECT_EQ(timeShift->GetStartTime().time_since_epoch().count(), 1700049600LL * 1000000 + 5678000);
}

TEST(HlsTimeShiftManagerTest, ContextsAreRegisteredUntilTheTimeShiftIsReleased) {
    ManagerRig rig;
    const tavrin::test::CapturingLogSink log;
    auto first = rig.manager->CreateNewTimeShiftAt(TimeShiftTestTimePoint(0), {}, {}, nullptr);
    auto second = rig.manager->CreateNewTimeShiftAt(TimeShiftTestTimePoint(0), {}, {}, nullptr);
    // Prints the manager afresh at each call, so the context count can be compared before and
    // after a release.
    const auto printed = [&rig] {
        std::ostringstream stream;
        stream << *rig.manager;
        return stream.str();
    };
    EXPECT_NE(printed().find("#contexts=2]"), std::string::npos);
    ASSERT_TRUE(rig.manager->TryGetContext(0));
    ASSERT_TRUE(rig.manager->TryGetContext(1));
    // The manager does not keep a time shift alive: dropping the last handle has to remove its
    // context at once, without a further call.
    first.reset();
    EXPECT_FALSE(rig.manager->TryGetContext(0));
    EXPECT_TRUE(log.Contains("] as its time-shift has gone out of scope"));
    auto third = rig.manager->CreateNewTimeShiftAt(TimeShiftTestTimePoint(0), {}, {}, nullptr);
    // Identifiers are not reused. Context 0 is gone, yet the new one becomes 2, and the count of 2
    // covers contexts 1 and 2.
    EXPECT_TRUE(rig.manager->TryGetContext(2));
    EXPECT_NE(printed().find("#contexts=2]"), std::string::npos);

    // Without render devices the start is denied and the live stream keeps playing.
    rig.shift.segmentFactory->startPlayout(nullptr);
    // The segment factory's start callback belongs to the time shift created last, so the denial
    // reaches the third one, with identifier 2, as kNotReady.
    EXPECT_EQ(third->GetObservableFailure()->GetValue(), RequestStatus::kNotReady);
    EXPECT_TRUE(log.Contains(": Have to deny playout start for time-shift context [TimeShiftContext[identifier=2"));
    // Context 0 was released above. A start that arrives late for it gets kGone, which keeps it
    // apart from the kNotReady of a context that exists but has no devices.
    EXPECT_EQ(rig.manager->OnTimeShiftAttemptingToStart(0, nullptr, {}, {}, nullptr), RequestStatus::kGone);
    EXPECT_TRUE(log.Contains(": A time-shift context with id [0] is attempting to start playout, but mapping"));

    rig.manager->StopAll();
    EXPECT_TRUE(log.Contains(": Stopping time-shift contexts: {TimeShiftContext[identifier="));
}

TEST(HlsTimeShiftManagerTest, RecordingRefusingTheRequestFailsTheTimeShift) {
    const struct {
        const char* name;
        MediaStatus refusal;
    } cases[] = {
        {"replay without a start time", MediaStatus::SettingNotSupported},
        {"recording unreachable", MediaStatus::Timeout},
    };
    for (const auto& c : cases) {
        ManagerRig rig;
        const auto timeShift = rig.manager->CreateNewTimeShiftAtOffset(std::chrono::milliseconds(0),
                                                                       tavrin::kovra::SeekOrigin::End, {}, {}, nullptr);
        // The refusal comes after the time shift has been handed out, so it can only be reported
        // through the failure observable. The status has to be the converted form of the
        // recording's own error, not a general failure.
        rig.hls->servers->OnError(c.refusal);
        ASSERT_TRUE(timeShift->GetObservableFailure()->HasValue()) << c.name;
        EXPECT_EQ(timeShift->GetObservableFailure()->GetValue(),
                  MediaStatusConverter::ConvertMediaStatusToRequestStatus(c.refusal))
            << c.name;
    }
}

// Follows the renditions a time shift's switching chunk server serves, by their average bandwidth.
struct ServedRenditions {
    // The callbacks capture this, so the object must stay at one address while it is subscribed.
    // ViewedReplay holds it through a unique_ptr for its later creation.
    explicit ServedRenditions(const std::shared_ptr<ScriptedSegmentFactory::ChunkServerObservable>& servers)
        : serverSubscription(servers->Subscribe(observable::Subscriber<std::shared_ptr<IChunkServer>, MediaStatus>(
              [this](const std::shared_ptr<IChunkServer>& server) {
                  current = server;  // kept, as the segment keeps the server it reads from
                  // Each new server replaces the subscription to the previous one's manifests. The
                  // server's manifests go into one history, so a switch of rendition shows up as a
                  // new last entry.
                  manifestSubscription = server->GetManifest()->Subscribe(
                      observable::Subscriber<std::shared_ptr<const ChunkServerManifest>, MediaStatus>(
                          [this](const std::shared_ptr<const ChunkServerManifest>& manifest) {
                              std::lock_guard<std::mutex> lock(mutex);
                              bandwidths.push_back(manifest->averageBandwidth.value_or(0));
                          }));
              }))) {}
    // Waits until the latest bandwidth is the wanted one. Renditions served in passing do not
    // matter, only the last entry counts. The check for an empty history comes first because
    // back() on an empty vector is undefined.
    bool Serves(uint64_t bandwidth) {
        return tavrin::test::WaitUntil([this, bandwidth] {
            std::lock_guard<std::mutex> lock(mutex);
            return !bandwidths.empty() && bandwidths.back() == bandwidth;
        });
    }
    std::mutex mutex;
    std::vector<uint64_t> bandwidths;
    std::shared_ptr<IChunkServer> current;
    std::unique_ptr<disposable::IDisposable> manifestSubscription;
    // Declared last so that the mutex, the history and the other members exist before Subscribe
    // runs, since the callback may be called during it. It is also the first to be destroyed,
    // ahead of the members its callback writes to.
    std::unique_ptr<disposable::IDisposable> serverSubscription;
};

TEST(HlsTimeShiftManagerTest, RenditionFollowsTheViewportAndEachTimeShiftsOwnLimit) {
    // The seeking cap is off, otherwise the 2000000 rendition would be refused from the start.
    ManagerRig rig(false);
    const auto low = rig.NewServer();
    const auto high = rig.NewServer();
    low->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}, uint64_t(500000), uint64_t(360)));
    high->manifests->OnNext(ManagerManifest({MediaType::kAudio, MediaType::kVideo}, uint64_t(2000000), uint64_t(1080)));

    const auto first = rig.manager->CreateNewTimeShiftAt(TimeShiftTestTimePoint(0), {}, {}, nullptr);
    // The factory exposes the servers of the time shift created last, so each follower has to be
    // made before the next time shift is created.
    ServedRenditions firstServed(rig.shift.segmentFactory->servers);
    const auto second = rig.manager->CreateNewTimeShiftAt(TimeShiftTestTimePoint(0), {}, {}, nullptr);
    ServedRenditions secondServed(rig.shift.segmentFactory->servers);
    // A seek runs on each replay's dispatcher after the subscription queued there: once both have reached the
    // segment, both replays listen to the recording, which then lists its renditions.
    first->Seek(TimeShiftTestTimePoint(0));
    second->Seek(TimeShiftTestTimePoint(0));
    // Both replays use the same scripted segment, so its count reaches 2 only after both seeks
    // have arrived.
    ASSERT_TRUE(tavrin::test::WaitUntil([&rig] { return rig.shift.segment->SeekCount() == 2; }));
    rig.hls->servers->OnNext({low, high});
    EXPECT_TRUE(firstServed.Serves(2000000));
    EXPECT_TRUE(secondServed.Serves(2000000));

    // Only low, at 500000, fits under this limit, so the first replay switches down while the
    // second stays on high. The limit lasts as long as the returned handle; resetting it brings
    // high back.
    auto limit = first->LimitBandwidth(1000000);
    EXPECT_TRUE(firstServed.Serves(500000));
    EXPECT_TRUE(secondServed.Serves(2000000));
    limit.reset();
    EXPECT_TRUE(firstServed.Serves(2000000));

    // The ideal height applies to the whole manager, so both replays react. For 360, low is an
    // exact match and high is 720 lines away. For 1000, low is 640 away and high only 80, so both
    // return to high.
    rig.manager->OnIdealContentHeightChanged(360);
    EXPECT_TRUE(firstServed.Serves(500000));
    EXPECT_TRUE(secondServed.Serves(500000));
    rig.manager->OnIdealContentHeightChanged(1000);
    EXPECT_TRUE(secondServed.Serves(2000000));
    // Acceptance comes before preference: high is still closer to 1000 lines, but 600000 shuts it
    // out for the second replay. The first one has no limit now and must not be affected.
    auto tight = second->LimitBandwidth(600000);
    EXPECT_TRUE(secondServed.Serves(500000));
    EXPECT_TRUE(firstServed.Serves(2000000));
}

// A video device whose view the test sizes; its content is 1920 x 1080, filling the view.
class ViewedVideoDevice final : public media::video::IVideoRenderDevice {
public:
    // Content size and aspect ratio mode have values from the beginning, while the viewport has
    // none until ShowIn is called. A test can therefore set up the device before the view has a
    // size.
    explicit ViewedVideoDevice(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : viewport(factory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>()),
          content(factory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>(
              pipeline::video::Dimensions{1920, 1080})),
          mode(factory->CreateBehaviorSubject<media::video::AspectRatioMode, std::exception>(
              media::video::AspectRatioMode::Fill)) {}
    void Render(const std::shared_ptr<pipeline::Payload>&) override {}
    // Borrowed from the null device, which is kept for this purpose alone.
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return null_.GetState(); }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    std::shared_ptr<DimensionsObservable> GetViewportSizeObservable() const override { return viewport; }
    std::shared_ptr<DimensionsObservable> GetContentSizeObservable() const override { return content; }
    std::shared_ptr<AspectRatioModeObservable> GetAspectRatioModeObservable() const override { return mode; }

    void ShowIn(uint64_t width, uint64_t height) { viewport->OnNext(pipeline::video::Dimensions{width, height}); }

    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> viewport;
    const std::shared_ptr<observable::ISubject<pipeline::video::Dimensions, std::exception>> content;
    const std::shared_ptr<observable::ISubject<media::video::AspectRatioMode, std::exception>> mode;

private:
    media::NullRenderDevice null_;
};

// One replay over three renditions, 360, 720 and 1080 lines high at 500, 1200 and 3000 kbit/s.
struct ViewedReplay {
    // The seeking cap is always off here, so the view and the explicit limits alone decide between
    // the renditions. The video device is set before a time shift exists, and no audio device is
    // given.
    explicit ViewedReplay(bool viewportSizeBased) : rig(false, viewportSizeBased) {
        const std::vector<MediaType> types{MediaType::kAudio, MediaType::kVideo};
        low->manifests->OnNext(ManagerManifest(types, uint64_t(500000), uint64_t(360)));
        middle->manifests->OnNext(ManagerManifest(types, uint64_t(1200000), uint64_t(720)));
        high->manifests->OnNext(ManagerManifest(types, uint64_t(3000000), uint64_t(1080)));
        rig.manager->SetRenderers(boost::none, std::shared_ptr<media::video::IVideoRenderDevice>(device));
    }
    // Starts the replay once the view has its first size; the recording then lists its renditions.
    bool Start() {
        // The order is fixed: the time shift fills the factory's servers, the follower subscribes
        // to them, and the seek marks that the replay has worked through its queue. Only then is
        // the list published, so the first rendition served is seen as well. If the seek does not
        // arrive in time, false lets the caller's assertion stop the test.
        timeShift = rig.manager->CreateNewTimeShiftAt(TimeShiftTestTimePoint(0), {}, {}, nullptr);
        served = std::make_unique<ServedRenditions>(rig.shift.segmentFactory->servers);
        timeShift->Seek(TimeShiftTestTimePoint(0));
        if (!tavrin::test::WaitUntil([this] { return rig.shift.segment->SeekCount() == 1; })) {
            return false;
        }
        rig.hls->servers->OnNext({low, middle, high});
        return true;
    }

    // The rig comes first because the device and the servers are made from its observables.
    // Members are destroyed in reverse, so the follower and the time shift are gone before the rig
    // they depend on.
    ManagerRig rig;
    std::shared_ptr<ViewedVideoDevice> device = std::make_shared<ViewedVideoDevice>(rig.shift.observables);
    std::shared_ptr<ManifestSubjectServer> low = rig.NewServer();
    std::shared_ptr<ManifestSubjectServer> middle = rig.NewServer();
    std::shared_ptr<ManifestSubjectServer> high = rig.NewServer();
    std::shared_ptr<tavrin::kovra::TimeShift> timeShift;
    std::unique_ptr<ServedRenditions> served;
};

TEST(HlsTimeShiftManagerTest, RenditionFollowsTheVideoViewWithinTheBandwidthLimit) {
    // A view of 480 lines is 120 away from 360 and 240 from 720, so low wins; 600 lines is 240 and
    // 120 away, so middle wins. Filling a view of 400 x 720 scales the content to 1280 x 720,
    // which makes the ideal height 720 despite the narrow width. Limits are inclusive: 1200000
    // still admits middle, while 1000000 leaves only low, even for a view of 1080 lines.
    const struct {
        uint64_t viewWidth;
        uint64_t viewHeight;
        boost::optional<uint64_t> limit;
        uint64_t served;
    } cases[] = {
        {640, 360, boost::none, 500000},
        {1280, 720, boost::none, 1200000},
        {1920, 1080, boost::none, 3000000},
        // Between two renditions, the closer height wins.
        {854, 480, boost::none, 500000},
        {1066, 600, boost::none, 1200000},
        // A view taller than every rendition, and a narrow view whose content overflows at full height.
        {3840, 2160, boost::none, 3000000},
        {400, 720, boost::none, 1200000},
        // The limit refuses what is above it, the view picks among the rest.
        {1920, 1080, uint64_t(1500000), 1200000},
        {1920, 1080, uint64_t(1200000), 1200000},
        {1920, 1080, uint64_t(1000000), 500000},
        {640, 360, uint64_t(5000000), 500000},
        {1280, 720, uint64_t(600000), 500000},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.viewWidth) + "x" + std::to_string(c.viewHeight) + " limit " +
                                 std::to_string(c.limit.value_or(0));
        ViewedReplay replay(true);
        replay.device->ShowIn(c.viewWidth, c.viewHeight);
        ASSERT_TRUE(replay.Start()) << name;
        // Kept outside the if so that the limit still holds during the check below; a handle local
        // to the branch would be released before it.
        std::unique_ptr<tavrin::common::Disposable> limit;
        if (c.limit) {
            limit = replay.timeShift->LimitBandwidth(*c.limit);
        }
        // The limit is applied after the start, so a higher rendition may be served briefly.
        // Serves waits for the switch instead of taking the first value.
        EXPECT_TRUE(replay.served->Serves(c.served)) << name;
    }
}

TEST(HlsTimeShiftManagerTest, ChangedViewHeightsPublishPredicatesOnlyWhenViewportSelectionIsEnabled) {
    for (const bool enabled : {true, false}) {
        // Created before the replay, so that height changes logged during its construction and
        // start are counted too.
        const tavrin::test::CapturingLogSink log;
        const auto published = [&log] {
            size_t count = 0;
            for (const auto& line : log.Lines()) {
                count += line.message.find(": ideal content height has changed to [") != std::string::npos ? 1 : 0;
            }
            return count;
        };
        ViewedReplay replay(enabled);
        replay.device->ShowIn(1920, 1080);
        ASSERT_TRUE(replay.Start()) << enabled;
        // Both runs serve 3000000, but for different reasons: with viewport selection it matches
        // the view of 1080 lines, without it the renditions are equally acceptable and the highest
        // bandwidth is used. The count of published heights tells the two apart.
        EXPECT_TRUE(replay.served->Serves(3000000)) << enabled;
        EXPECT_EQ(published(), enabled ? 1u : 0u) << enabled;

        replay.device->ShowIn(640, 360);
        // The count is read right after ShowIn with no wait, so the height has to be handled on
        // the calling thread. The switch of rendition that follows is waited for.
        EXPECT_EQ(published(), enabled ? 2u : 0u) << enabled;
        if (enabled) {
            EXPECT_TRUE(log.Contains(": ideal content height has changed to [360]"));
            EXPECT_TRUE(replay.served->Serves(500000));
        }
        // A change under 50 lines is not a new height.
        replay.device->ShowIn(640, 340);
        // The new height of 340 is only 20 lines from the last published 360, so the count stays
        // as it was.
        EXPECT_EQ(published(), enabled ? 2u : 0u) << enabled;

        // Without a video device the view is no longer followed.
        replay.rig.manager->SetRenderers(boost::none, boost::none);
        // From 360 to 720 is a change of 360 lines, well above the threshold, so an unchanged
        // count can only mean that the device is no longer observed.
        replay.device->ShowIn(1280, 720);
        EXPECT_EQ(published(), enabled ? 2u : 0u) << enabled;
        if (!enabled) {
            // The initial verdict, which accepts every rendition alike, still rules.
            EXPECT_TRUE(replay.served->Serves(3000000));
        }
    }
}

TEST(HlsTimeShiftManagerTest, VideoDeviceWithoutAViewLeavesTheInitialVerdict) {
    ManagerRig rig(false);
    const tavrin::test::CapturingLogSink log;
    // Viewport selection is on by default in this rig, so it is the device that causes the
    // silence: setting it is logged, but it brings no ideal height and the initial predicate is
    // not replaced.
    rig.manager->SetRenderers(
        boost::none, std::shared_ptr<media::video::IVideoRenderDevice>(std::make_shared<media::NullRenderDevice>()));
    EXPECT_TRUE(log.Contains(": Render devices have been set"));
    EXPECT_FALSE(log.Contains(": ideal content height has changed to ["));
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
