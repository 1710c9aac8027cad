#include "Common/Network/ServerProvider.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ServerProviderFakeServer.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <set>
#include <thread>

namespace tavrin {
namespace network {
namespace {

using fakes::ServerProviderFakeServer;
using fakes::ServerProviderFakeServerFactory;

class ServerProviderTest : public ::testing::Test {
protected:
    std::shared_ptr<ServerProviderFakeServerFactory> factory_ = std::make_shared<ServerProviderFakeServerFactory>();
    std::shared_ptr<ServerProvider> provider_ =
        std::make_shared<ServerProvider>(factory_, std::make_shared<disposable::DisposableFactory>());

    std::shared_ptr<IServer> Create(const boost::optional<IServer::DispatcherTagType>& tag) {
        std::shared_ptr<IServer> server;
        EXPECT_TRUE(provider_->TryCreateServer(&server, tag));
        return server;
    }
};

TEST_F(ServerProviderTest, GivesTagsFromTheCounterAndFollowsGivenTags) {
    const auto first = Create(boost::none);
    const auto second = Create(boost::none);
    const auto tenth = Create(10u);
    const auto next = Create(boost::none);
    EXPECT_EQ(first->GetDispatcherTag(), boost::optional<uint64_t>(0u));
    EXPECT_EQ(second->GetDispatcherTag(), boost::optional<uint64_t>(1u));
    EXPECT_EQ(tenth->GetDispatcherTag(), boost::optional<uint64_t>(10u));
    EXPECT_EQ(next->GetDispatcherTag(), boost::optional<uint64_t>(11u));
    for (const auto& server : factory_->Created()) {
        EXPECT_EQ(server->starts, 1);
    }
    std::ostringstream printed;
    printed << *first << " " << *provider_;
    EXPECT_EQ(printed.str(), "AllowDestructionServerDecorator[FakeServer[0]] ServerProvider[]");
}

TEST_F(ServerProviderTest, OneServerPerTagWhileItIsHeld) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    const auto server = Create(5u);

    std::shared_ptr<IServer> found;
    EXPECT_TRUE(provider_->TryGetServer(&found, 5u));
    EXPECT_EQ(found, server);

    std::shared_ptr<IServer> untouched = server;
    EXPECT_FALSE(provider_->TryGetServer(&untouched, boost::none));
    EXPECT_EQ(untouched, server);
    EXPECT_FALSE(provider_->TryGetServer(&untouched, 6u));
    EXPECT_EQ(untouched, server);

    // A second server for a live tag is refused, and the server made for it does not keep running.
    EXPECT_FALSE(provider_->TryCreateServer(&untouched, 5u));
    EXPECT_EQ(untouched, server);
    EXPECT_TRUE(
        sink.Contains("We were unable to insert server [AllowDestructionServerDecorator[FakeServer[5]]] "
                      "into the servers_ map."));
    const auto created = factory_->Created();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0]->stops, 0);
    EXPECT_EQ(created[1]->starts, 1);
    EXPECT_EQ(created[1]->stops, 1);
    EXPECT_EQ(created[1]->waits, 1);
}

TEST_F(ServerProviderTest, ReleasingTheLastHandleStopsWaitsAndForgets) {
    tavrin::test::CapturingLogSink sink;
    auto server = Create(3u);
    auto copy = server;
    const auto fake = factory_->Created().at(0);
    server.reset();
    EXPECT_EQ(fake->stops, 0);
    copy.reset();
    EXPECT_EQ(fake->stops, 1);
    EXPECT_EQ(fake->waits, 1);

    std::shared_ptr<IServer> found;
    EXPECT_FALSE(provider_->TryGetServer(&found, 3u));
    const auto again = Create(3u);
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(factory_->Created().size(), 2u);
    EXPECT_FALSE(sink.Contains("without use being able to account for it"));
}

TEST_F(ServerProviderTest, FirstServerIsTheLastLiveOneVisited) {
    std::shared_ptr<IServer> out;
    EXPECT_FALSE(provider_->TryGetFirstServer(&out));
    EXPECT_EQ(out, nullptr);

    const auto zero = Create(0u);
    const auto one = Create(1u);
    EXPECT_TRUE(provider_->TryGetFirstServer(&out));
    EXPECT_EQ(out, one);
    out.reset();

    const auto own = std::make_shared<ServerProviderFakeServer>(99u);
    ServerProvider empty(factory_, std::make_shared<disposable::DisposableFactory>());
    std::shared_ptr<IServer> kept = own;
    EXPECT_TRUE(empty.TryGetFirstServer(&kept));
    EXPECT_EQ(kept, own);
}

TEST_F(ServerProviderTest, StopStopsLiveServersAndKeepsThem) {
    provider_->Stop();
    const auto server = Create(4u);
    provider_->Stop();
    const auto fake = factory_->Created().at(0);
    EXPECT_EQ(fake->stops, 1);
    EXPECT_EQ(fake->waits, 1);
    std::shared_ptr<IServer> found;
    EXPECT_TRUE(provider_->TryGetServer(&found, 4u));
    EXPECT_EQ(found, server);
}

TEST_F(ServerProviderTest, WorkloadsOfAbsentTagsAreEmptyAndServersRefuseToMeasure) {
    EXPECT_TRUE(provider_->GetWorkloadsByDispatcher(boost::none).empty());
    EXPECT_TRUE(provider_->GetWorkloadsByDispatcher(8u).empty());
    const auto server = Create(8u);
    EXPECT_TRUE(provider_->GetWorkloadsByDispatcher(9u).empty());
    EXPECT_THROW(provider_->GetWorkloadsByDispatcher(8u), system::TavrinException);
    EXPECT_THROW(provider_->GetWorkloadsByDispatcher(boost::none), system::TavrinException);
}

TEST_F(ServerProviderTest, ProviderLivesUntilItsLastHandleGoes) {
    auto server = Create(2u);
    std::weak_ptr<ServerProvider> weakProvider = provider_;
    provider_.reset();
    EXPECT_FALSE(weakProvider.expired());
    server.reset();
    EXPECT_TRUE(weakProvider.expired());
    EXPECT_EQ(factory_->Created().at(0)->stops, 1);
}

TEST(ServerProviderTagTest, AServerWithoutTagIsRefusedBeforeItRuns) {
    tavrin::test::CapturingLogSink sink;
    const auto factory = std::make_shared<ServerProviderFakeServerFactory>(false);
    const auto provider = std::make_shared<ServerProvider>(factory, std::make_shared<disposable::DisposableFactory>());
    std::shared_ptr<IServer> out;
    EXPECT_THROW(provider->TryCreateServer(&out, 1u), system::TavrinException);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->Created().at(0)->starts, 0);
    EXPECT_TRUE(sink.Contains("Dispatcher tag needs to be initialized for [ServerProvider[]] and [FakeServer[N/A]]"));
}

// Concurrent calls without a tag never get the same tag.
TEST_F(ServerProviderTest, ConcurrentCreationsGetDistinctTags) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    std::vector<std::vector<std::shared_ptr<IServer>>> held(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &held] {
            for (int i = 0; i < kPerThread; ++i) {
                std::shared_ptr<IServer> server;
                if (provider_->TryCreateServer(&server, boost::none)) {
                    held[t].push_back(server);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<uint64_t> tags;
    for (const auto& servers : held) {
        for (const auto& server : servers) {
            EXPECT_TRUE(tags.insert(*server->GetDispatcherTag()).second);
        }
    }
    EXPECT_EQ(tags.size(), static_cast<size_t>(kThreads * kPerThread));
}

// A released server's entry may expire, be cleared by a lookup and be replaced by a new server of the
// same tag before the old disposal runs; that disposal must leave the new entry alone.
TEST_F(ServerProviderTest, ReleasesNeverRemoveANewerServerOfTheSameTag) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    static constexpr uint64_t kTag = 42;
    std::atomic<bool> done{false};
    std::atomic<int> lostWhileHeld{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([this, &done, &lostWhileHeld] {
            while (!done) {
                std::shared_ptr<IServer> server;
                if (!provider_->TryGetServer(&server, kTag) && !provider_->TryCreateServer(&server, kTag)) {
                    continue;
                }
                std::shared_ptr<IServer> again;
                if (!provider_->TryGetServer(&again, kTag) || again != server) {
                    ++lostWhileHeld;
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    done = true;
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(lostWhileHeld, 0);
    std::shared_ptr<IServer> none;
    EXPECT_FALSE(provider_->TryGetServer(&none, kTag));
    for (const auto& server : factory_->Created()) {
        EXPECT_EQ(server->stops, 1);
        EXPECT_EQ(server->waits, 1);
    }
}

}  // namespace
}  // namespace network
}  // namespace tavrin
