/*
 * Tests the layers that can be wrapped around a chunk server: a cache with a size limit, a
 * time-out per subscription, and delivery on a dispatcher. Each test puts one of them in front of
 * a scripted server, subscribes to a chunk, and answers, fails or ignores the request by hand. The
 * scripted server's call counter shows whether a request got through the layer, and
 * DecoratorResult shows what came back. Timers are moved manually; the dispatcher test is the
 * exception and uses real threads, so it has to wait and lock.
 */
#include "ChunkMachineryTestDoubles.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/DispatchingChunkServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;
using DecoratorChunk = std::shared_ptr<const IChunk>;

// Collects the outcome of one subscription. Completions are counted rather than flagged, so that a
// second completion would be noticed.
struct DecoratorResult {
    std::vector<DecoratorChunk> chunks;
    int completions = 0;
    std::vector<MediaStatus> errors;
};

// The callbacks keep the raw pointer, so the result has to outlive the subscription. The returned
// handle must be kept too: the subscription belongs to it, and dropping it may end the request.
std::unique_ptr<disposable::IDisposable> DecoratorSubscribe(
    const std::shared_ptr<IChunkServer::ChunkObservable>& chunks, DecoratorResult* result) {
    return chunks->Subscribe(IChunkServer::ChunkObservable::SubscriberType(
        [result](const DecoratorChunk& chunk) { result->chunks.push_back(chunk); }, [result] { ++result->completions; },
        [result](const MediaStatus& s) { result->errors.push_back(s); }));
}

class ChunkServerDecoratorsTest : public ::testing::Test {
protected:
    // Called again per case by the looping tests. Each call brings a new scripted server with no
    // requests, a call count of zero and a published manifest, while the timers are shared and
    // their time runs on.
    void SetUp() override {
        services_.utilities->Initialize(timers_);
        wrapped_ = std::make_shared<test::ChunkMachineryScriptedServer>(services_);
        factory_ = std::make_shared<ChunkServerFactory>(services_.observableFactory, services_.disposableFactory,
                                                        services_.timeProvider, timers_, services_.logger);
        wrapped_->PublishManifest(test::MakeChunkMachineryManifest(0, 20));
    }

    test::ChunkMachineryServices services_;
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<test::ChunkMachineryScriptedServer> wrapped_;
    std::shared_ptr<ChunkServerFactory> factory_;
};

TEST_F(ChunkServerDecoratorsTest, TheCacheAnswersARepeatedIndexWithoutTheWrappedServer) {
    const auto caching = factory_->CreateCachingChunkServer(wrapped_, 31457280);
    EXPECT_EQ(caching->GetManifest(), wrapped_->GetManifest());
    DecoratorResult first;
    const auto a = DecoratorSubscribe(caching->GetChunk(7, {}), &first);
    ASSERT_TRUE(wrapped_->Answer(7));
    ASSERT_EQ(first.chunks.size(), 1u);

    bool asked = false;
    DecoratorResult second;
    // This callback is handed over with the request and records whether it is consulted. The cache
    // answers from memory, so it stays untouched.
    const auto b = DecoratorSubscribe(caching->GetChunk(7,
                                                        [&asked] {
                                                            asked = true;
                                                            return true;
                                                        }),
                                      &second);
    ASSERT_EQ(second.chunks.size(), 1u);
    // Compares pointers: the cache returns the very object it stored, not a copy.
    EXPECT_EQ(second.chunks[0], first.chunks[0]);
    // A hit also completes during Subscribe, so the subscriber sees a full sequence without the
    // wrapped server taking part.
    EXPECT_EQ(second.completions, 1);
    EXPECT_FALSE(asked);
    EXPECT_EQ(wrapped_->getChunkCalls.load(), 1);
}

TEST_F(ChunkServerDecoratorsTest, TwoOutstandingRequestsBothReachTheServerAndAFailureCachesNothing) {
    const auto caching = factory_->CreateCachingChunkServer(wrapped_, 31457280);
    DecoratorResult failed;
    const auto f = DecoratorSubscribe(caching->GetChunk(3, {}), &failed);
    // The failure is passed on and leaves nothing behind, so the requests below have to go to the
    // server again.
    ASSERT_TRUE(wrapped_->Fail(3, MediaStatus::Timeout));
    EXPECT_EQ(failed.errors, (std::vector<MediaStatus>{MediaStatus::Timeout}));

    DecoratorResult a;
    DecoratorResult b;
    const auto sa = DecoratorSubscribe(caching->GetChunk(3, {}), &a);
    const auto sb = DecoratorSubscribe(caching->GetChunk(3, {}), &b);
    // One failed call plus two new ones. The cache does not merge requests for the same index
    // while no chunk has arrived yet.
    EXPECT_EQ(wrapped_->getChunkCalls.load(), 3);
    ASSERT_TRUE(wrapped_->Answer(3));
    // The second answer finds index 3 already cached and still has to reach its own subscriber.
    ASSERT_TRUE(wrapped_->Answer(3));
    ASSERT_EQ(a.chunks.size(), 1u);
    ASSERT_EQ(b.chunks.size(), 1u);
    DecoratorResult c;
    const auto sc = DecoratorSubscribe(caching->GetChunk(3, {}), &c);
    ASSERT_EQ(c.chunks.size(), 1u);
    // Still three calls, so the last subscriber was served from the cache.
    EXPECT_EQ(wrapped_->getChunkCalls.load(), 3);
}

// Limit 100 bytes, chunks of 40: storing the third makes 120; 90 is the target, so the least recently used
// one goes.
TEST_F(ChunkServerDecoratorsTest, ExpulsionTakesTheLeastRecentlyUsedDownToNinetyPercent) {
    tavrin::test::CapturingLogSink logs;
    const auto sized = std::make_shared<test::ChunkMachineryScriptedServer>(services_);
    const auto manifest = test::MakeChunkMachineryManifest(0, 20);
    sized->PublishManifest(manifest);
    const auto caching = factory_->CreateCachingChunkServer(sized, 100);
    std::vector<std::unique_ptr<disposable::IDisposable>> keep;
    // A list, because subscriptions hold pointers to its elements. A vector could move them when
    // it grows.
    std::list<DecoratorResult> results;
    const auto fetch = [&](uint64_t index) {
        results.emplace_back();
        // Gives each use its own time, so that the order of use is unambiguous.
        services_.timeProvider->Advance(seconds(1));
        const int callsBefore = sized->getChunkCalls.load();
        keep.push_back(DecoratorSubscribe(caching->GetChunk(index, {}), &results.back()));
        // A higher count means that the index was not cached and a request is waiting. On a hit
        // there is nothing to answer, and Outstanding could not be dereferenced.
        if (sized->getChunkCalls.load() > callsBefore) {
            const auto request = sized->Outstanding(index);
            sized->MarkAnswered(request);
            // Sends a chunk of 40 bytes without completing the request. The chunk is cached as
            // soon as it arrives, since later fetches of the index are hits.
            request->subscriber->OnNext(test::ChunkMachineryTestChunk::Of(manifest, index, 40));
        }
        // Returns a copy taken now, so later events do not show up in it.
        return results.back();
    };
    fetch(0);
    fetch(1);
    // Being read from the cache counts as a use. Chunk 1 is now the least recently used one,
    // although chunk 0 was stored before it.
    fetch(0);  // from the cache
    EXPECT_EQ(sized->getChunkCalls.load(), 2);
    // The total goes from 80 to 120 bytes. Removing chunk 1 gives 80, which is under the target of
    // 90, so the removal stops there.
    const auto third = fetch(2);
    ASSERT_EQ(third.chunks.size(), 1u);
    EXPECT_TRUE(
        logs.Contains("] has reached size of [120bytes] with a maximum of [100bytes]. Expelled [40bytes] of "
                      "chunks (indices [1]) to reduce size to [80bytes]"));
    // Chunks 0 and 2 are still cached and the count stays at 3; the request for chunk 1 below is
    // the one that has to go out again.
    fetch(0);
    fetch(2);
    EXPECT_EQ(sized->getChunkCalls.load(), 3);
    fetch(1);
    EXPECT_EQ(sized->getChunkCalls.load(), 4);
}

TEST_F(ChunkServerDecoratorsTest, AChunkLargerThanTheLimitIsExpelledAtOnceButDelivered) {
    const auto manifest = test::MakeChunkMachineryManifest(0, 20);
    const auto caching = factory_->CreateCachingChunkServer(wrapped_, 100);
    DecoratorResult result;
    const auto s = DecoratorSubscribe(caching->GetChunk(5, {}), &result);
    // 500 bytes exceed the limit of 100 on their own, so the cache drops the chunk straight after
    // storing it. The subscriber still gets it, and the next request for index 5 goes to the
    // server.
    wrapped_->Outstanding(5)->subscriber->OnNext(test::ChunkMachineryTestChunk::Of(manifest, 5, 500));
    EXPECT_EQ(result.chunks.size(), 1u);
    DecoratorResult again;
    const auto t = DecoratorSubscribe(caching->GetChunk(5, {}), &again);
    EXPECT_EQ(wrapped_->getChunkCalls.load(), 2);

    // Exactly at the limit nothing goes.
    const auto exact = factory_->CreateCachingChunkServer(wrapped_, 1000);
    DecoratorResult full;
    const auto u = DecoratorSubscribe(exact->GetChunk(6, {}), &full);
    wrapped_->Outstanding(6)->subscriber->OnNext(test::ChunkMachineryTestChunk::Of(manifest, 6, 1000));
    DecoratorResult hit;
    const auto v = DecoratorSubscribe(exact->GetChunk(6, {}), &hit);
    // Counted on the shared scripted server: two calls for index 5 and one for index 6. The second
    // request for index 6 was a hit, because 1000 bytes do not exceed a limit of 1000.
    EXPECT_EQ(wrapped_->getChunkCalls.load(), 3);
}

TEST_F(ChunkServerDecoratorsTest, TheTimeOutRace) {
    struct Case {
        const char* name;
        int answer;  // 0 never, 1 in time, 2 failure in time, 3 during subscription
        size_t chunks;
        std::vector<MediaStatus> errors;
    };
    for (const Case& c : {
             Case{"no answer times out", 0, 0, {MediaStatus::Timeout}},
             Case{"a chunk in time", 1, 1, {}},
             Case{"a failure in time keeps its status", 2, 0, {MediaStatus::DeviceNotFound}},
             Case{"an answer during subscription", 3, 1, {}},
         }) {
        SetUp();
        if (c.answer == 3) {
            // Makes the scripted server answer index 4 inside Subscribe, before the time-out layer
            // has its subscription in hand. It has to follow SetUp, which replaces the server.
            wrapped_->synchronousIndices.insert(4);
        }
        const auto timeout = factory_->CreateTimeoutChunkServer(wrapped_, seconds(10));
        EXPECT_EQ(timeout->GetManifest(), wrapped_->GetManifest()) << c.name;
        DecoratorResult result;
        const auto s = DecoratorSubscribe(timeout->GetChunk(4, {}), &result);
        // One second before the limit, so an answer given now still counts.
        timers_->AdvanceBy(seconds(9));
        if (c.answer == 1) {
            ASSERT_TRUE(wrapped_->Answer(4)) << c.name;
        } else if (c.answer == 2) {
            ASSERT_TRUE(wrapped_->Fail(4, MediaStatus::DeviceNotFound)) << c.name;
        }
        // Now at 11 s, past the limit of 10 s. In the answered cases the time-out must not add an
        // error to a finished request.
        timers_->AdvanceBy(seconds(2));
        EXPECT_EQ(result.chunks.size(), c.chunks) << c.name;
        EXPECT_EQ(result.errors, c.errors) << c.name;
        if (c.answer == 0) {
            // The time-out also ends the subscription to the wrapped server, so the request is no
            // longer outstanding there.
            EXPECT_EQ(wrapped_->Outstanding(4), nullptr) << c.name << ": the lost request is abandoned";
        }
    }
}

TEST_F(ChunkServerDecoratorsTest, TwoSubscriptionsTimeOutIndependently) {
    const auto timeout = factory_->CreateTimeoutChunkServer(wrapped_, seconds(10));
    // GetChunk already calls the wrapped server once, before anyone subscribes. The time-out
    // starts with a subscription, not with this call.
    const auto chunks = timeout->GetChunk(4, {});
    EXPECT_EQ(wrapped_->getChunkCalls.load(), 1);
    DecoratorResult first;
    DecoratorResult second;
    const auto a = DecoratorSubscribe(chunks, &first);
    timers_->AdvanceBy(seconds(5));
    const auto b = DecoratorSubscribe(chunks, &second);
    // At 11 s the first subscription has passed its limit of 10 s, while the second one, started
    // at 5 s, has been waiting for 6 s.
    timers_->AdvanceBy(seconds(6));
    EXPECT_EQ(first.errors, (std::vector<MediaStatus>{MediaStatus::Timeout}));
    EXPECT_TRUE(second.errors.empty());
    // At 16 s the second one has waited 11 s and times out on its own.
    timers_->AdvanceBy(seconds(5));
    EXPECT_EQ(second.errors, (std::vector<MediaStatus>{MediaStatus::Timeout}));
    // Subscribing twice did not ask the wrapped server for the chunk again.
    EXPECT_EQ(wrapped_->getChunkCalls.load(), 1);
}

// A time-out of zero or less must not end the request empty: it disables the time-out.
TEST_F(ChunkServerDecoratorsTest, ATimeOutOfZeroOrLessDisablesTheTimeOut) {
    for (const microseconds timeout : {microseconds(0), microseconds(-5)}) {
        SetUp();
        const auto server = factory_->CreateTimeoutChunkServer(wrapped_, timeout);
        DecoratorResult result;
        const auto s = DecoratorSubscribe(server->GetChunk(2, {}), &result);
        // Long enough for a time-out with a wrongly chosen limit to show up. Neither an error nor
        // an empty completion may arrive.
        timers_->AdvanceBy(seconds(60));
        EXPECT_EQ(result.completions, 0) << timeout.count();
        EXPECT_TRUE(result.errors.empty()) << timeout.count();
        // The request is still alive after a minute, and its answer goes through as usual.
        ASSERT_TRUE(wrapped_->Answer(2)) << timeout.count();
        EXPECT_EQ(result.chunks.size(), 1u) << timeout.count();
        EXPECT_EQ(result.completions, 1) << timeout.count();
    }
}

TEST_F(ChunkServerDecoratorsTest, TheDispatchingServerDeliversOnItsDispatcher) {
    tavrin::test::ThreadingTestServices threading;
    const auto dispatcher = threading.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
        100, "DvrDispatching", threading::ProducerConsumerOverflowPolicy::Fail, false);
    std::thread::id dispatcherThread;
    // Learns which thread the dispatcher runs on, to compare with the threads that deliver the
    // events below.
    dispatcher->Post([&dispatcherThread] { dispatcherThread = std::this_thread::get_id(); }, "id");
    // A default thread id stands for no thread, so a different value means that the posted task
    // has run.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return dispatcherThread != std::thread::id(); }));

    const auto dispatching = std::make_shared<DispatchingChunkServer>(wrapped_, dispatcher);
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // Called from the delivering thread while the test thread reads the vectors, so both sides
    // take the mutex.
    const auto record = [&](const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    };
    auto subscription = dispatching->GetChunk(1, {})->Subscribe(IChunkServer::ChunkObservable::SubscriberType(
        [&](const DecoratorChunk&) { record("chunk"); }, [&] { record("completed"); },
        [&](const MediaStatus&) { record("error"); }));
    // Subscribing may reach the wrapped server later and on another thread. The request has to
    // exist before the thread below uses it without a null check.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return wrapped_->Outstanding(1) != nullptr; }));
    // Delivers from a third thread, neither the test's nor the dispatcher's. Events that were
    // simply passed through would carry this thread's id.
    std::thread other([&] {
        const auto request = wrapped_->Outstanding(1);
        request->subscriber->OnNext(wrapped_->ChunkFor(1));
        request->subscriber->OnError(MediaStatus::Failed);
    });
    other.join();
    // Joining the thread shows that the events were handed over, not that they were delivered.
    // They may still be waiting in the dispatcher's queue.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size() == 2;
    }));
    std::lock_guard<std::mutex> lock(mutex);
    // The order survives the change of thread: the error must not overtake the chunk sent before
    // it.
    EXPECT_EQ(events, (std::vector<std::string>{"chunk", "error"}));
    for (const auto& id : threads) {
        EXPECT_EQ(id, dispatcherThread);
    }
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
