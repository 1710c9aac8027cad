/*
 * Tests how RetryingChunkServer recovers when a chunk request fails. Scripted servers keep the
 * subject and the gate of each request, so a test can fail or answer any of them by position. A
 * failure leads to the retry callback, which records its inputs in decisions_ and hands back a
 * subject kept in responses_; the test pushes a response there to retry on chosen servers or to
 * give up. What reaches the caller is gathered in chunks_ and errors_. The checks directly follow
 * the pushes, so they rely on delivery being synchronous.
 */
#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/DVR/FailedChunk.h"
#include "Media/DVR/RetryingChunkServer.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using RetryingTestChunk = std::shared_ptr<const IChunk>;

// A chunk server whose manifests and chunk answers the test pushes; it keeps every gate it was given.
class RetryingScriptedServer final : public IChunkServer {
public:
    // manifests_ is built from factory_, so factory_ must stay declared before it.
    explicit RetryingScriptedServer(std::shared_ptr<const observable::ObservableFactory> factory)
        : factory_(std::move(factory)),
          manifests_(factory_->CreateBehaviorSubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>()) {}

    std::shared_ptr<ManifestObservable> GetManifest() const override { return manifests_; }
    // The index is ignored. Each call appends one gate and one subject, so gates[n] and
    // requests[n] belong to the server's request number n, counted from zero.
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t, std::function<bool()>&& gate) const override {
        gates.push_back(std::move(gate));
        auto chunks = factory_->CreateBehaviorSubject<RetryingTestChunk, MediaStatus>();
        requests.push_back(chunks);
        return chunks;
    }

    // Only the bandwidth and the media types vary; the index range is 0 to 9 for every server,
    // which covers the index 5 that Request asks for.
    void Publish(boost::optional<uint64_t> bandwidth, std::vector<pipeline::MediaType> types) {
        manifests_->OnNext(
            std::make_shared<const ChunkServerManifest>(std::move(types), std::make_pair(uint64_t{0}, uint64_t{9}),
                                                        boost::none, boost::none, bandwidth, boost::none, boost::none));
    }

    const std::shared_ptr<const observable::ObservableFactory> factory_;
    const std::shared_ptr<observable::ISubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>> manifests_;
    // Mutable because GetChunk is const yet has to record its calls.
    mutable std::vector<std::function<bool()>> gates;
    mutable std::vector<std::shared_ptr<observable::ISubject<RetryingTestChunk, MediaStatus>>> requests;
};

// What the retry callback was given for one failure: the failure's status, the number of retries
// made so far and the servers by bandwidth.
struct RetryingDecision {
    MediaStatus status;
    uint64_t attempts;
    RetryingChunkServer::BandwidthMap map;
};

class RetryingChunkServerTest : public ::testing::Test {
protected:
    // factory_ has a member initializer, so it is ready when this body creates the servers.
    RetryingChunkServerTest() {
        for (auto& server : servers_) {
            server = std::make_shared<RetryingScriptedServer>(factory_);
        }
    }

    // Builds the server under test with servers_[0] as the primary. Each callback call appends one
    // decision and one response subject, so responses_[n] answers decisions_[n]. Nothing is pushed
    // to the subject here: the retry stays pending until the test does so.
    std::shared_ptr<RetryingChunkServer> Create() {
        return RetryingChunkServer::CreateRetryingChunkServer(
            [this](MediaStatus status, uint64_t attempts, uint64_t, const std::shared_ptr<IChunkServer>& primary,
                   const RetryingChunkServer::BandwidthMap& map) {
                EXPECT_EQ(primary, servers_[0]);
                decisions_.push_back(RetryingDecision{status, attempts, map});
                auto responses = factory_->CreateBehaviorSubject<ChunkRetryResponse, MediaStatus>();
                responses_.push_back(responses);
                return responses;
            },
            servers_[0], {servers_[0], servers_[1], servers_[2], servers_[3]}, factory_, disposables_, logger_);
    }

    // Gives the servers the manifests from which the bandwidth map is built: servers_[0] at 800000
    // and servers_[1] at 400000 are the entries expected. The subjects keep their latest value, so
    // a test may call this before or after Create.
    void PublishManifests() {
        const std::vector<pipeline::MediaType> both = {pipeline::MediaType::kAudio, pipeline::MediaType::kVideo};
        servers_[0]->Publish(800000, both);
        servers_[1]->Publish(400000, both);
        // Same types in another order, and no bandwidth: neither is in the map.
        servers_[2]->Publish(200000, {pipeline::MediaType::kVideo, pipeline::MediaType::kAudio});
        servers_[3]->Publish(boost::none, both);
    }

    // Asks for chunk 5 and routes the outcome into the fixture's lists. retrieve is the caller's
    // own gate function; left empty, the caller sets no condition.
    std::unique_ptr<disposable::IDisposable> Request(const std::shared_ptr<RetryingChunkServer>& server,
                                                     std::function<bool()> retrieve = {}) {
        return server->GetChunk(5, std::move(retrieve))
            ->Subscribe(observable::Subscriber<RetryingTestChunk, MediaStatus>(
                [this](const RetryingTestChunk& chunk) { chunks_.push_back(chunk); }, [this] { completed_ = true; },
                [this](const MediaStatus& status) { errors_.push_back(status); }));
    }

    // FailedChunk serves here as a ready-made IChunk. The test compares shared pointers, so only
    // the chunk's identity matters and not its contents.
    RetryingTestChunk Chunk() const {
        const auto manifest = std::make_shared<const ChunkServerManifest>(
            std::vector<pipeline::MediaType>{}, std::make_pair(uint64_t{0}, uint64_t{9}), boost::none, boost::none,
            boost::none, boost::none, boost::none);
        return std::make_shared<FailedChunk>(std::chrono::seconds(1), 5, std::chrono::seconds(0), manifest,
                                             MediaStatus::OK);
    }

    // The initializers below use the members above them: disposables_ goes into factory_, so this
    // order has to stay.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<const observable::ObservableFactory> factory_ =
        std::make_shared<const observable::ObservableFactory>(
            std::make_shared<const observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("RetryTest", boost::none, false);
    std::shared_ptr<RetryingScriptedServer> servers_[4];
    std::vector<RetryingDecision> decisions_;
    std::vector<std::shared_ptr<observable::ISubject<ChunkRetryResponse, MediaStatus>>> responses_;
    std::vector<RetryingTestChunk> chunks_;
    std::vector<MediaStatus> errors_;
    bool completed_ = false;
};

TEST_F(RetryingChunkServerTest, DecidesOnceTheBandwidthMapIsKnown) {
    const auto server = Create();
    const auto request = Request(server);
    // The failure comes before any manifest, so the bandwidths are still unknown and the callback
    // must not run yet.
    servers_[0]->requests[0]->OnError(MediaStatus::Timeout);
    EXPECT_TRUE(decisions_.empty());
    PublishManifests();
    ASSERT_EQ(decisions_.size(), 1u);
    EXPECT_EQ(decisions_[0].status, MediaStatus::Timeout);
    // The first request is not a retry, so the count starts at 0.
    EXPECT_EQ(decisions_[0].attempts, 0u);
    // Two of the four servers remain: servers_[2] lists its types in another order and servers_[3]
    // has no bandwidth.
    ASSERT_EQ(decisions_[0].map.size(), 2u);
    EXPECT_EQ(decisions_[0].map.at(system::BitsPerSecond(800000)), servers_[0]);
    EXPECT_EQ(decisions_[0].map.at(system::BitsPerSecond(400000)), servers_[1]);

    // No retry: the latest failure.
    responses_[0]->OnNext(ChunkRetryResponse{ChunkRetryOption::kDoNotRetry, std::chrono::milliseconds(0), {}});
    EXPECT_EQ(errors_, std::vector<MediaStatus>{MediaStatus::Timeout});
    std::ostringstream printed;
    server->Print(&printed);
    // rfind with position 0 tests for a prefix, which leaves out the address that differs between
    // runs.
    EXPECT_EQ(printed.str().rfind("RetryingChunkServer[this=0x", 0), 0u);
}

TEST_F(RetryingChunkServerTest, RacesTheServersOfAnAttemptAndAsksAgainWhenAllFail) {
    // Here the manifests come first, so the failure below leads to a decision at once.
    PublishManifests();
    const auto server = Create();
    const auto request = Request(server);
    servers_[0]->requests[0]->OnError(MediaStatus::Failed);
    ASSERT_EQ(decisions_.size(), 1u);
    responses_[0]->OnNext(ChunkRetryResponse{
        ChunkRetryOption::kRetry, std::chrono::milliseconds(0), {servers_[1], servers_[2], servers_[3]}});
    // One gate of the attempt says yes.
    ASSERT_EQ(servers_[2]->gates.size(), 1u);
    // The gates share one yes per attempt, and the first to be asked gets it. servers_[2] is asked
    // first on purpose, to show that the order of calls counts and not the position in the list.
    EXPECT_TRUE(servers_[2]->gates[0]());
    EXPECT_FALSE(servers_[1]->gates[0]());
    EXPECT_FALSE(servers_[3]->gates[0]());
    // A new decision waits until all three have failed and carries the last failure to arrive:
    // Timeout, then DeviceNotFound, then Aborted gives Aborted, with one retry counted.
    servers_[1]->requests[0]->OnError(MediaStatus::Timeout);
    servers_[2]->requests[0]->OnError(MediaStatus::DeviceNotFound);
    servers_[3]->requests[0]->OnError(MediaStatus::Aborted);
    ASSERT_EQ(decisions_.size(), 2u);
    EXPECT_EQ(decisions_[1].status, MediaStatus::Aborted);
    EXPECT_EQ(decisions_[1].attempts, 1u);
    EXPECT_TRUE(errors_.empty());

    // The second retry asks the same servers again, so its subjects are at requests[1].
    responses_[1]->OnNext(ChunkRetryResponse{
        ChunkRetryOption::kRetry, std::chrono::milliseconds(0), {servers_[1], servers_[2], servers_[3]}});
    servers_[1]->requests[1]->OnError(MediaStatus::Timeout);
    servers_[3]->requests[1]->OnError(MediaStatus::Timeout);
    const auto chunk = Chunk();
    // Two servers have failed, but the third can still answer. Its chunk ends the request, with no
    // error and no third decision.
    servers_[2]->requests[1]->OnNext(chunk);
    servers_[2]->requests[1]->OnCompleted();
    EXPECT_EQ(chunks_, std::vector<RetryingTestChunk>{chunk});
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(decisions_.size(), 2u);

    // A retry with no servers fails with the latest failure and raises nothing.
    const auto second = Request(server);
    // A new request starts at the primary again. It is the primary's second, hence requests[1],
    // and its failure is the third decision overall, hence responses_[2].
    servers_[0]->requests[1]->OnError(MediaStatus::Timeout);
    responses_[2]->OnNext(ChunkRetryResponse{ChunkRetryOption::kRetry, std::chrono::milliseconds(0), {}});
    EXPECT_EQ(errors_, std::vector<MediaStatus>{MediaStatus::Timeout});
}

// The caller's function is consulted through the gate of the first request. Once it has said yes,
// the gates of the retry answer no without calling it again, so the counter stays at 1.
TEST_F(RetryingChunkServerTest, TheCallersFunctionIsAskedOnce) {
    PublishManifests();
    const auto server = Create();
    int asked = 0;
    const auto request = Request(server, [&asked] {
        ++asked;
        return true;
    });
    // Asks the primary's gate before the primary fails, so the yes is already spent when the retry
    // begins.
    EXPECT_TRUE(servers_[0]->gates[0]());
    servers_[0]->requests[0]->OnError(MediaStatus::Failed);
    responses_[0]->OnNext(
        ChunkRetryResponse{ChunkRetryOption::kRetry, std::chrono::milliseconds(0), {servers_[1], servers_[2]}});
    EXPECT_FALSE(servers_[1]->gates[0]());
    EXPECT_FALSE(servers_[2]->gates[0]());
    EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
