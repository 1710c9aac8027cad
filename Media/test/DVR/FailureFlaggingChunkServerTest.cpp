/*
 * Checks how FailureFlaggingChunkServer turns a failed chunk request into an ordinary chunk that
 * carries the error status. A scripted inner server supplies manifests through a subject and
 * answers each chunk request as soon as it is subscribed to, so results can be asserted without
 * waiting. The first test pushes a manifest before the request and compares the flagged chunk's
 * place, log line and debug assertion. The second covers a chunk that passes through untouched and
 * a failure that has to wait for its manifest.
 */
#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/DVR/FailedChunk.h"
#include "Media/DVR/FailureFlaggingChunkServer.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

// A chunk server whose chunk requests all fail with one status, or succeed with one chunk.
class FailureFlaggingScriptedServer final : public IChunkServer {
public:
    // Leaving chunk null makes every request fail with failure. With a chunk set, failure is
    // stored but not delivered.
    FailureFlaggingScriptedServer(std::shared_ptr<const observable::ObservableFactory> factory, MediaStatus failure,
                                  std::shared_ptr<const IChunk> chunk = nullptr)
        : factory_(std::move(factory)),
          manifests_(factory_->CreateBehaviorSubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>()),
          failure_(failure),
          chunk_(std::move(chunk)) {}

    std::shared_ptr<ManifestObservable> GetManifest() const override { return manifests_; }
    // The index and the callback are ignored, so one script answers any request. The chunk and
    // status are copied into the lambda rather than reached through this, which lets the returned
    // observable outlive the server.
    std::shared_ptr<ChunkObservable> GetChunk(uint64_t, std::function<bool()>&&) const override {
        const auto chunk = chunk_;
        const MediaStatus failure = failure_;
        return factory_->CreateObservable<std::shared_ptr<const IChunk>, MediaStatus>(
            [chunk, failure](const std::shared_ptr<observable::ISubscriber<std::shared_ptr<const IChunk>, MediaStatus>>&
                                 subscriber) {
                if (chunk) {
                    subscriber->OnNext(chunk);
                    subscriber->OnCompleted();
                } else {
                    subscriber->OnError(failure);
                }
                // The subscriber has already received its final call here, so there is nothing
                // left to cancel and an empty disposable is enough.
                return std::unique_ptr<disposable::IDisposable>();
            });
    }

    const std::shared_ptr<const observable::ObservableFactory> factory_;
    // Public so that tests can push manifests. It is built from factory_ in the initializer list,
    // so factory_ has to stay declared before it. It starts without a value, which is the state
    // the waiting test relies on.
    const std::shared_ptr<observable::ISubject<std::shared_ptr<const ChunkServerManifest>, MediaStatus>> manifests_;
    const MediaStatus failure_;
    const std::shared_ptr<const IChunk> chunk_;
};

class FailureFlaggingChunkServerTest : public ::testing::Test {
protected:
    // Describes chunks 10 to 12, both ends included. When durations are given they need three
    // entries, the first belonging to chunk 10. The last three arguments, bandwidth, frame rate
    // and resolution, stay unset.
    std::shared_ptr<const ChunkServerManifest> Manifest(boost::optional<std::vector<microseconds>> durations) const {
        return std::make_shared<const ChunkServerManifest>(
            std::vector<pipeline::MediaType>{pipeline::MediaType::kVideo}, std::make_pair(uint64_t{10}, uint64_t{12}),
            std::move(durations), boost::posix_time::time_from_string("2027-01-01 05:00:00"), boost::none, boost::none,
            boost::none);
    }

    // Requests one chunk through a fresh flagging server and returns what arrived during the
    // Subscribe call. That works because the scripted server answers synchronously; a manifest has
    // to be pushed beforehand if the request is going to fail. An error reaching the subscriber
    // fails the test, since failures are expected as values. Pass completed to learn whether the
    // stream also ended.
    std::vector<std::shared_ptr<const IChunk>> Flag(const std::shared_ptr<FailureFlaggingScriptedServer>& server,
                                                    uint64_t index, bool* completed = nullptr) {
        FailureFlaggingChunkServer flagging(server, factory_, logger_);
        std::vector<std::shared_ptr<const IChunk>> chunks;
        subscriptions_.push_back(
            flagging.GetChunk(index, {})->Subscribe(observable::Subscriber<std::shared_ptr<const IChunk>, MediaStatus>(
                [&chunks](const std::shared_ptr<const IChunk>& chunk) { chunks.push_back(chunk); },
                [completed] {
                    if (completed) {
                        *completed = true;
                    }
                },
                [](const MediaStatus&) { ADD_FAILURE() << "a flagged chunk never fails"; })));
        return chunks;
    }

    // Declared before factory_, whose initializer uses it twice.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<const observable::ObservableFactory> factory_ =
        std::make_shared<const observable::ObservableFactory>(
            std::make_shared<const observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("FlagTest", boost::none, false);
    // Declared last and therefore destroyed first, while the factories and the logger still exist.
    std::vector<std::unique_ptr<disposable::IDisposable>> subscriptions_;
};

TEST_F(FailureFlaggingChunkServerTest, FlagsFailuresWithTheManifestsPlace) {
    // The duration, offset and present fields are expectations. Here present means that the index
    // lies within the manifest's range, which decides between the log line and the debug
    // assertion.
    struct Case {
        uint64_t index;
        bool withDurations;
        microseconds duration;
        microseconds offset;
        bool present;
    };
    // With durations 2, 3 and 4 s starting at chunk 10, chunk 12 lasts 4 s and begins at 2 + 3 = 5
    // s. Indexes 9 and 13 fall just outside the range and are expected at offset 0 with 2 s.
    // Without durations both values are zero, inside the range or not.
    const Case cases[] = {
        {12, true, seconds(4), seconds(5), true},  {10, true, seconds(2), seconds(0), true},
        {9, true, seconds(2), seconds(0), false},  {13, true, seconds(2), seconds(0), false},
        {11, false, seconds(0), seconds(0), true}, {13, false, seconds(0), seconds(0), false},
    };
    for (const Case& c : cases) {
        // The log sink and the assertion counter are created anew for each case and before the
        // request, so the counts below belong to this case alone.
        tavrin::test::CapturingLogSink logs;
        tavrin::test::ExpectedDebugAssertions expected;
        const auto server = std::make_shared<FailureFlaggingScriptedServer>(factory_, MediaStatus::Timeout);
        server->manifests_->OnNext(Manifest(
            c.withDurations ? boost::make_optional(std::vector<microseconds>{seconds(2), seconds(3), seconds(4)})
                            : boost::none));
        const auto chunks = Flag(server, c.index);
        ASSERT_EQ(chunks.size(), 1u) << c.index;
        EXPECT_EQ(chunks[0]->GetStatus(), MediaStatus::Timeout);
        EXPECT_EQ(chunks[0]->GetSizeInBytes(), 0u);
        EXPECT_EQ(chunks[0]->GetIndex(), c.index);
        EXPECT_EQ(chunks[0]->GetDuration(), c.duration) << c.index;
        EXPECT_EQ(chunks[0]->GetOffsetToStart(), c.offset) << c.index;
        // The two checks are complementary: a chunk in range logs the failure with its manifest
        // and raises no assertion, while one out of range raises exactly one assertion and lacks
        // this log text.
        EXPECT_EQ(logs.Contains("Failed to retrieve chunk with index [" + std::to_string(c.index) +
                                "] because of [Timeout]. Manifest: "),
                  c.present)
            << c.index;
        EXPECT_EQ(expected.CountContaining("indicates that chunk is not present in chunk server."), c.present ? 0u : 1u)
            << c.index;
    }
}

TEST_F(FailureFlaggingChunkServerTest, PassesChunksAndWaitsForAManifest) {
    // A FailedChunk with status OK serves as the good chunk, because only its identity matters:
    // the same pointer has to come out. No manifest is pushed to this server, so a successful
    // chunk must not wait for one.
    const auto good = std::make_shared<FailedChunk>(seconds(1), 10, seconds(0), Manifest(boost::none), MediaStatus::OK);
    bool completed = false;
    const auto passing = std::make_shared<FailureFlaggingScriptedServer>(factory_, MediaStatus::Failed, good);
    const auto passed = Flag(passing, 10, &completed);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0], good);
    EXPECT_TRUE(completed);

    // No manifest yet: nothing; each manifest then flags the failure once more.
    const auto server = std::make_shared<FailureFlaggingScriptedServer>(factory_, MediaStatus::Failed);
    // Built directly instead of through Flag, because the subscription has to stay active while
    // manifests arrive later.
    FailureFlaggingChunkServer flagging(server, factory_, logger_);
    std::vector<std::shared_ptr<const IChunk>> chunks;
    const auto subscription =
        flagging.GetChunk(11, {})->Subscribe(observable::Subscriber<std::shared_ptr<const IChunk>, MediaStatus>(
            [&chunks](const std::shared_ptr<const IChunk>& chunk) { chunks.push_back(chunk); }));
    EXPECT_TRUE(chunks.empty());
    server->manifests_->OnNext(Manifest(std::vector<microseconds>{seconds(2), seconds(3), seconds(4)}));
    server->manifests_->OnNext(Manifest(boost::none));
    ASSERT_EQ(chunks.size(), 2u);
    // Chunk 11 is the second in the range, so the first manifest gives it 3 s. The second manifest
    // has no durations and gives it zero, with the status unchanged.
    EXPECT_EQ(chunks[0]->GetDuration(), seconds(3));
    EXPECT_EQ(chunks[1]->GetDuration(), seconds(0));
    EXPECT_EQ(chunks[1]->GetStatus(), MediaStatus::Failed);
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
