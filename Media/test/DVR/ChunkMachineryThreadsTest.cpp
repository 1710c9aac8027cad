/*
 * Runs the chunk pipeline and the chunk queue under real threads and checks totals that hold
 * whatever the interleaving. One test drives a flinger from a scripted server through a caching
 * and a dispatching layer, while one thread answers requests and another pops the queue and
 * reports its level back to the flinger. The other lets three threads add to, pop and search one
 * queue, then compares the remaining time with the number of removals. Threads are joined before
 * the final totals are read, so those are exact.
 */
#include "ChunkMachineryTestDoubles.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "Media/DVR/ChunkFlingerBuilder.h"
#include "Media/DVR/ChunkQueue.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/DispatchingChunkServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

// Chunks answered on a thread of their own reach the flinger through a dispatching and a caching server,
// while the consumer reports its queue from a third thread.
TEST(ChunkMachineryThreadsTest, TheFlingerDeliversEveryChunkAcrossThreads) {
    test::ChunkMachineryServices services;
    tavrin::test::ThreadingTestServices threading;
    const auto dispatcher = threading.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
        100, "DvrThreads", threading::ProducerConsumerOverflowPolicy::Fail, false);
    const auto scripted = std::make_shared<test::ChunkMachineryScriptedServer>(services);
    scripted->PublishManifest(test::MakeChunkMachineryManifest(0, 39));
    const ChunkServerFactory factory(services.observableFactory, services.disposableFactory, services.timeProvider,
                                     nullptr, services.logger);
    const auto server =
        std::make_shared<DispatchingChunkServer>(factory.CreateCachingChunkServer(scripted, 1 << 20), dispatcher);
    const auto queued =
        services.observableFactory->CreateBehaviorSubject<microseconds, std::exception>(microseconds(0));
    const auto flinger = ChunkFlingerBuilder(services.disposableFactory, services.observableFactory,
                                             services.timeProvider, services.logger)
                             .WithChunkServer(server)
                             .Build();
    const auto queue = std::make_shared<ChunkQueue>(services.observableFactory);
    std::atomic<int> completions{0};
    const auto subscription = flinger->GetChunks(queued)->Subscribe(ChunkFlinger::ChunkObservable::SubscriberType(
        [queue](const ChunkWithInfo& chunk) {
            queue->AddChunk(ChunkWithSectionInfo{chunk, test::ChunkMachineryTime("10:00:00"), nullptr});
        },
        [&completions] { ++completions; }));

    std::atomic<bool> stop{false};
    std::thread answering([&] {
        for (uint64_t index = 0; index < 40 && !stop; ++index) {
            // Waits for the flinger's request, since Answer does nothing without one. The stop
            // flag is part of the condition so that the thread can still be joined when the main
            // wait gives up.
            tavrin::test::WaitUntil([&] { return scripted->Outstanding(index) != nullptr || stop; });
            scripted->Answer(index);
        }
    });
    std::thread consuming([&] {
        while (!stop) {
            if (queue->TryPopOldestChunk()) {
                // After the initial 0 these are the only level reports the flinger gets, so an
                // added chunk shows up in them only with the next pop.
                queued->OnNext(queue->GetAmountOfQueuedData());
            }
            std::this_thread::yield();
        }
    });
    // EXPECT and not ASSERT: returning here would destroy joinable threads, which terminates the
    // program.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return completions.load() == 1; }));
    stop = true;
    answering.join();
    consuming.join();
    // Forty subscriptions for forty indices: no chunk was requested twice from the scripted
    // server.
    EXPECT_EQ(scripted->RequestedIndices().size(), 40u);
}

TEST(ChunkMachineryThreadsTest, TheQueueKeepsItsTotalUnderConcurrentUse) {
    test::ChunkMachineryServices services;
    const auto queue = std::make_shared<ChunkQueue>(services.observableFactory);
    const auto manifest = test::MakeChunkMachineryManifest(0, 1000, seconds(1));
    std::atomic<int> removals{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (uint64_t i = 0; i < 200; ++i) {
                // Gives each chunk its own index; thread 2 ends at 2 * 200 + 199 = 599, inside the
                // manifest's 0 to 1000.
                queue->AddChunk(ChunkWithSectionInfo{
                    ChunkWithInfo{test::ChunkMachineryTestChunk::Of(manifest, t * 200 + i)}, {}, nullptr});
                if (i % 2 == 0 && queue->TryPopOldestChunk()) {
                    ++removals;
                }
                queue->GetEntriesMatchingPredicate(
                    [](const ChunkWithSectionInfo&, const microseconds&) { return false; });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Each chunk lasts 1 s, so 600 s less the pops remain. If all 300 tries to pop succeed, 300 s
    // are left.
    EXPECT_EQ(queue->GetAmountOfQueuedData(), seconds(600 - removals.load()));
    queue->Clear();
    EXPECT_EQ(queue->GetAmountOfQueuedData(), microseconds(0));
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
