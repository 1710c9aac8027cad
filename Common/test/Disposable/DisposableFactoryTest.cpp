#include "Common/Disposable/DisposableFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrin {
namespace disposable {
namespace {

class DisposableFactoryTest : public ::testing::Test {
protected:
    std::function<void()> Counting() {
        return [this] { ++runs_; };
    }

    const DisposableFactory factory_;
    std::atomic<int> runs_{0};
};

TEST_F(DisposableFactoryTest, AllDisposableRunsWhenTheLastHolderLetsGo) {
    auto handle = factory_.CreateAllDisposable(Counting());
    auto clone = handle->Clone();
    handle->Dispose();
    handle->Dispose();
    handle->Dispose();
    EXPECT_EQ(runs_, 0) << "disposing one handle repeatedly counts once";
    clone.reset();
    EXPECT_EQ(runs_, 1);
    handle.reset();
    EXPECT_EQ(runs_, 1);
}

TEST_F(DisposableFactoryTest, AllDisposableCloneOfClonesAndLateClones) {
    auto handle = factory_.CreateAllDisposable(Counting());
    auto clone = handle->Clone();
    auto cloneOfClone = clone->Clone();
    handle.reset();
    clone->Dispose();
    EXPECT_EQ(runs_, 0);
    cloneOfClone.reset();
    EXPECT_EQ(runs_, 1);

    // Cloning after the function ran adds a holder but never runs it again.
    auto late = clone->Clone();
    late.reset();
    clone.reset();
    EXPECT_EQ(runs_, 1);
}

TEST_F(DisposableFactoryTest, AnyDisposableRunsOnTheFirstDispose) {
    auto handle = factory_.CreateAnyDisposable(Counting());
    auto first = handle->Clone();
    auto second = handle->Clone();
    second->Dispose();
    EXPECT_EQ(runs_, 1);
    handle.reset();
    first->Dispose();
    EXPECT_EQ(runs_, 1);
}

TEST_F(DisposableFactoryTest, DisposeDuringTheFunctionDoesNothing) {
    std::unique_ptr<IDisposable> handle;
    handle = factory_.CreateAnyDisposable([this, &handle] {
        ++runs_;
        handle->Clone()->Dispose();
    });
    handle->Dispose();
    EXPECT_EQ(runs_, 1);
}

TEST_F(DisposableFactoryTest, EmptyFunctionFailsWhenItWouldRun) {
    auto handle = factory_.CreateAnyDisposable(std::function<void()>());
    EXPECT_THROW(handle->Dispose(), std::bad_function_call);
}

TEST_F(DisposableFactoryTest, ConcurrentHoldersRunTheFunctionExactlyOnce) {
    for (int round = 0; round < 20; ++round) {
        runs_ = 0;
        auto handle = factory_.CreateAllDisposable(Counting());
        std::vector<std::unique_ptr<IDisposable>> clones;
        for (int i = 0; i < 4; ++i) {
            clones.push_back(handle->Clone());
        }
        std::vector<std::thread> threads;
        for (auto& clone : clones) {
            threads.emplace_back([&clone] {
                clone->Dispose();
                clone.reset();
            });
        }
        handle.reset();
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(runs_, 1);
    }
}

}  // namespace
}  // namespace disposable
}  // namespace tavrin
