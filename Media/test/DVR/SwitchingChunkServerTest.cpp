/*
 * Drives the choice between candidate chunk servers at three levels: the plain selection function,
 * the job that gathers manifests and filters them, and the switching server that forwards requests
 * to the current choice. Scripted candidates stand behind it; they send their manifest when a test
 * calls Publish and hand out a recognisable chunk. In the last test a predicate pushed into a
 * subject starts a search, the winner goes to the callers subject, and open chunk and manifest
 * subscriptions follow it. Pointer comparison tells which candidate was picked, so candidates must
 * stay distinct objects.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/DVR/FailedChunk.h"
#include "Media/DVR/SwitchingChunkServer.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using SwitchingTestResults = SwitchingChunkServer::FindAcceptableChunkServersJob::Results;

// A candidate whose manifests the test pushes; its chunk requests answer with a chunk of its own.
class SwitchingScriptedServer final : public IChunkServer {
public:
    // Only the bandwidth differs between candidates; the media types are empty and the range is 0
    // to 9 for each. The manifest subject starts without a value, so a subscriber hears nothing
    // from this candidate until Publish or an error.
    SwitchingScriptedServer(std::shared_ptr<const observable::ObservableFactory> factory,
                            boost::optional<uint64_t> bandwidth)
        : factory_(std::move(factory)),
          manifest_(std::make_shared<const ChunkServerManifest>(std::vector<pipeline::MediaType>{},
                                                                std::make_pair(uint64_t{0}, uint64_t{9}), boost::none,
                                                                boost::none, bandwidth, boost::none, boost::none)),
          manifests_(factory_->CreateBehaviorSubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>()),
          chunk_(std::make_shared<FailedChunk>(std::chrono::seconds(1), 0, std::chrono::seconds(0), manifest_,
                                               MediaStatus::OK)) {}

    std::shared_ptr<ManifestObservable> GetManifest() const override { return manifests_; }
    // The index and the cancellation-like callback are ignored. A new subject already holding
    // chunk_ is made per call, so a subscriber gets the chunk at once, and comparing it with a
    // candidate's chunk_ shows who answered.
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t, std::function<bool()>&&) const override {
        ++requests;
        auto chunks = factory_->CreateBehaviorSubject<std::shared_ptr<const IChunk>, MediaStatus>(chunk_);
        return chunks;
    }
    // A behavior subject replays its last value to later subscribers, so a test may publish before
    // the job or the switching server exists.
    void Publish() { manifests_->OnNext(manifest_); }

    // Members are initialised in the order declared here. manifests_ is made by factory_ and
    // chunk_ takes manifest_, so both must stay below what they use.
    const std::shared_ptr<const observable::ObservableFactory> factory_;
    const std::shared_ptr<const ChunkServerManifest> manifest_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>> manifests_;
    const std::shared_ptr<const IChunk> chunk_;
    mutable int requests = 0;
};

class SwitchingChunkServerTest : public ::testing::Test {
protected:
    std::shared_ptr<SwitchingScriptedServer> Server(boost::optional<uint64_t> bandwidth) {
        return std::make_shared<SwitchingScriptedServer>(factory_, bandwidth);
    }

    // Builds an already accepted entry straight from the candidate's manifest_, without publishing
    // it. That lets the selection function be tested with no search before it.
    SwitchingChunkServer::ChunkServerWithManifestAndPredicateResult Entry(
        const std::shared_ptr<SwitchingScriptedServer>& server, int32_t preference) {
        return {server, server->manifest_, {true, preference}};
    }

    // The comparison is strict and a missing bandwidth counts as 0, so a candidate without one is
    // rejected whatever the limit. The limit is captured by value because the predicate is used
    // after this function has returned.
    static ChunkServerManifestAcceptingPredicate AcceptingAbove(uint64_t bandwidth) {
        return [bandwidth](const std::shared_ptr<const ChunkServerManifest>& manifest) {
            return ChunkServerManifestAcceptingPredicateResult{manifest->averageBandwidth.value_or(0) > bandwidth, 0};
        };
    }

    // Has to be declared before factory_, whose initialiser reads it twice.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<const observable::ObservableFactory> factory_ =
        std::make_shared<const observable::ObservableFactory>(
            std::make_shared<const observable::ObservableUtilities>(disposables_), disposables_);
};

TEST_F(SwitchingChunkServerTest, SelectsByPreferenceThenBandwidth) {
    const auto low = Server(800000);
    const auto high = Server(1200000);
    const auto none = Server(boost::none);
    const auto other = Server(boost::none);
    struct Case {
        const char* name;
        SwitchingTestResults accepted;
        std::shared_ptr<SwitchingScriptedServer> expected;
    };
    // Preference is compared first: high offers 1200000 but has -100 against 0, so low wins. With
    // equal preferences the larger bandwidth decides, and a known bandwidth beats a missing one in
    // either order. When both are missing, as with the two entries at preference 3, the later
    // entry wins. A negative preference does not exclude a lone candidate.
    const Case cases[] = {
        {"PreferenceWins", {Entry(high, -100), Entry(low, 0)}, low},
        {"BandwidthAmongEqual", {Entry(low, 0), Entry(high, 0)}, high},
        {"KnownBandwidthBeatsNone", {Entry(none, 0), Entry(low, 0)}, low},
        {"KnownBandwidthBeatsNoneEitherOrder", {Entry(low, 0), Entry(none, 0)}, low},
        {"NoBandwidthLastWins", {Entry(none, 3), Entry(other, 3)}, other},
        {"Single", {Entry(none, -5)}, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwitchingChunkServer::SelectChunkServer(c.accepted), c.expected) << c.name;
    }
}

TEST_F(SwitchingChunkServerTest, SearchPublishesTheAcceptedNewestFirst) {
    const auto a = Server(100);
    const auto b = Server(200);
    a->Publish();
    b->Publish();
    SwitchingTestResults results;
    std::vector<MediaStatus> errors;
    // Empties both vectors before subscribing, so that one block's outcome cannot pass for the
    // next one's. The callbacks write to them by reference, which is why they are declared outside
    // the blocks that hold the subscriptions.
    const auto record =
        [&](const std::shared_ptr<observable::IObservable<SwitchingTestResults, MediaStatus>>& observable) {
            results.clear();
            errors.clear();
            return observable->Subscribe(observable::Subscriber<SwitchingTestResults, MediaStatus>(
                [&](const SwitchingTestResults& value) { results = value; }, {},
                [&](const MediaStatus& status) { errors.push_back(status); }));
        };
    {
        // An empty predicate accepts every manifest with preference 0. Candidate a published first
        // and stands first in the list, yet b is expected at index 0. This order matters to the
        // selection, where a tie without bandwidths goes to the last entry.
        SwitchingChunkServer::FindAcceptableChunkServersJob job({a, b}, {}, factory_);
        const auto subscription = record(job.GetResults());
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].chunkServer, b);
        EXPECT_EQ(results[1].chunkServer, a);
        EXPECT_EQ(results[0].predicateResult.preference, 0);
    }
    {
        // Neither 100 nor 200 exceeds 1000, so both are rejected. The flag turns true only if a
        // value arrives and is empty, which tells an empty result from no result.
        SwitchingChunkServer::FindAcceptableChunkServersJob job({a, b}, AcceptingAbove(1000), factory_);
        bool published = false;
        const auto subscription = job.GetResults()->Subscribe(observable::Subscriber<SwitchingTestResults, MediaStatus>(
            [&](const SwitchingTestResults& value) { published = value.empty(); }));
        EXPECT_TRUE(published);
    }
    {
        // This candidate never publishes, so the search stays silent although a could already be
        // accepted. Its error then ends the search with the same status, and no partial list comes
        // out.
        const auto failing = Server(300);
        SwitchingChunkServer::FindAcceptableChunkServersJob job({a, failing}, {}, factory_);
        const auto subscription = record(job.GetResults());
        EXPECT_TRUE(results.empty());
        failing->manifests_->OnError(MediaStatus::Timeout);
        EXPECT_EQ(errors, std::vector<MediaStatus>{MediaStatus::Timeout});
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(SwitchingChunkServerTest, FollowsThePredicates) {
    const auto low = Server(800000);
    const auto high = Server(1200000);
    low->Publish();
    high->Publish();
    // A plain subject keeps no value, so a predicate pushed before anyone subscribes is lost. The
    // pushes below therefore come after the switching server is created.
    const auto predicates = factory_->CreateSubject<ChunkServerManifestAcceptingPredicate, std::exception>();
    const auto callers = factory_->CreateBehaviorSubject<std::shared_ptr<IChunkServer>, MediaStatus>();
    std::vector<std::shared_ptr<IChunkServer>> published;
    std::vector<MediaStatus> failures;
    // Subscribed before the first selection, so that the counts below include every server
    // announced.
    const auto watching = callers->Subscribe(observable::Subscriber<std::shared_ptr<IChunkServer>, MediaStatus>(
        [&](const std::shared_ptr<IChunkServer>& server) { published.push_back(server); }, {},
        [&](const MediaStatus& status) { failures.push_back(status); }));
    const auto switching = SwitchingChunkServer::CreateSwitchingChunkServer({low, high}, predicates, callers, factory_);

    // A request before any selection waits for the first one.
    std::vector<std::shared_ptr<const IChunk>> chunks;
    const auto early =
        switching->GetChunk(3, {})->Subscribe(observable::Subscriber<std::shared_ptr<const IChunk>, MediaStatus>(
            [&](const std::shared_ptr<const IChunk>& chunk) { chunks.push_back(chunk); }, {},
            [](const MediaStatus&) {}));
    EXPECT_TRUE(chunks.empty());

    // The empty predicate accepts both candidates with equal preference, and 1200000 beats 800000.
    // This one push both announces high and releases the waiting chunk request.
    predicates->OnNext({});
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], high);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], high->chunk_);

    std::vector<std::shared_ptr<const ChunkServerManifest>> manifests;
    std::vector<MediaStatus> manifestFailures;
    // This subscription stays open across the next switch, so it shows that a follower receives
    // the new manifest without asking again.
    const auto following = switching->GetManifest()->Subscribe(
        observable::Subscriber<std::shared_ptr<const ChunkServerManifest>, MediaStatus>(
            [&](const std::shared_ptr<const ChunkServerManifest>& manifest) { manifests.push_back(manifest); }, {},
            [&](const MediaStatus& status) { manifestFailures.push_back(status); }));
    EXPECT_EQ(manifests, std::vector<std::shared_ptr<const ChunkServerManifest>>{high->manifest_});

    // Everything rejected: nothing changes.
    predicates->OnNext(AcceptingAbove(5000000));
    // Both bandwidths are below 5000000. The count stays at one, so an empty search result neither
    // announces a server nor clears the choice.
    EXPECT_EQ(published.size(), 1u);
    // Only the low one is below the limit.
    predicates->OnNext([](const std::shared_ptr<const ChunkServerManifest>& manifest) {
        // Dereferencing without a check relies on both candidates having a bandwidth. 800000
        // passes the limit and 1200000 does not.
        return ChunkServerManifestAcceptingPredicateResult{*manifest->averageBandwidth < 1000000, 0};
    });
    ASSERT_EQ(published.size(), 2u);
    EXPECT_EQ(published[1], low);
    EXPECT_EQ(manifests.back(), low->manifest_);

    // The exception reaches both listeners as MediaStatus::Failed; its text is not carried over.
    predicates->OnError(std::runtime_error("no more predicates"));
    EXPECT_EQ(failures, std::vector<MediaStatus>{MediaStatus::Failed});
    EXPECT_EQ(manifestFailures, std::vector<MediaStatus>{MediaStatus::Failed});
    std::vector<MediaStatus> late;
    // A request made after the failure gets the error too, even though low was the last choice and
    // could still answer.
    const auto afterFailure =
        switching->GetChunk(1, {})->Subscribe(observable::Subscriber<std::shared_ptr<const IChunk>, MediaStatus>(
            [](const std::shared_ptr<const IChunk>&) {}, {},
            [&](const MediaStatus& status) { late.push_back(status); }));
    EXPECT_EQ(late, std::vector<MediaStatus>{MediaStatus::Failed});
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
