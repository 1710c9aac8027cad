#include "Api/Kovra/LastInWinsOverrideStrategy.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Delay = std::chrono::milliseconds;
using Strategy = tavrin::sdk::api::kovra::LastInWinsOverrideStrategy<Delay>;
using State = boost::optional<Delay>;

class LastInWinsOverrideStrategyTest : public ::testing::Test {
public:
    LastInWinsOverrideStrategyTest() {
        subscription_ = strategy_->GetObservableOverride()->Subscribe(
            tavrin::observable::Subscriber<State, std::exception>([this](const State& state) {
                std::lock_guard<std::mutex> lock(mutex_);
                states_.push_back(state);
            }));
    }

    std::vector<State> States() {
        std::lock_guard<std::mutex> lock(mutex_);
        return states_;
    }

    // The states seen, in milliseconds, with -1 for no override.
    static std::vector<int64_t> Milliseconds(const std::vector<State>& states) {
        std::vector<int64_t> values;
        for (const auto& state : states) {
            values.push_back(state ? state->count() : -1);
        }
        return values;
    }

    const std::shared_ptr<const tavrin::disposable::DisposableFactory> disposables_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    const std::shared_ptr<tavrin::observable::ObservableFactory> observables_ =
        std::make_shared<tavrin::observable::ObservableFactory>(
            std::make_shared<tavrin::observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<Strategy> strategy_ =
        std::make_shared<Strategy>(disposables_, observables_->CreateBehaviorSubject<State, std::exception>());
    std::mutex mutex_;
    std::vector<State> states_;
    std::unique_ptr<tavrin::disposable::IDisposable> subscription_;
};

TEST_F(LastInWinsOverrideStrategyTest, TheNewestOverrideWinsAndReleasingItLiftsEveryOverride) {
    EXPECT_TRUE(States().empty()) << "nothing is in force before the first override";
    auto a = strategy_->Override(Delay(100));
    auto b = strategy_->Override(Delay(200));
    b.reset();
    a.reset();
    EXPECT_EQ(Milliseconds(States()), (std::vector<int64_t>{100, 200, -1}))
        << "the older value does not come back, and releasing it later changes nothing";

    auto c = strategy_->Override(Delay(300));
    auto d = strategy_->Override(Delay(400));
    c.reset();
    EXPECT_EQ(Milliseconds(States()).back(), 400) << "releasing an older override leaves the newest in force";
    d->Dispose();
    d->Dispose();
    d.reset();
    EXPECT_EQ(Milliseconds(States()), (std::vector<int64_t>{100, 200, -1, 300, 400, -1}))
        << "a handle disposed twice and destroyed withdraws once";
}

TEST_F(LastInWinsOverrideStrategyTest, ALateSubscriberSeesTheOverrideInForceAndHandlesMayOutliveTheOwner) {
    auto held = strategy_->Override(Delay(50));
    std::vector<State> late;
    const auto subscription = strategy_->GetObservableOverride()->Subscribe(
        tavrin::observable::Subscriber<State, std::exception>([&late](const State& state) { late.push_back(state); }));
    EXPECT_EQ(Milliseconds(late), std::vector<int64_t>{50});

    const std::weak_ptr<Strategy> weak = strategy_;
    strategy_.reset();
    EXPECT_FALSE(weak.expired()) << "the handle keeps the strategy";
    held.reset();
    EXPECT_EQ(Milliseconds(late).back(), -1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(LastInWinsOverrideStrategyTest, AStrategyWithoutASharedOwnerRefusesBeforePublishing) {
    Strategy unowned(disposables_, observables_->CreateBehaviorSubject<State, std::exception>());
    std::vector<State> seen;
    const auto subscription = unowned.GetObservableOverride()->Subscribe(
        tavrin::observable::Subscriber<State, std::exception>([&seen](const State& state) { seen.push_back(state); }));
    EXPECT_THROW(unowned.Override(Delay(1)), std::bad_weak_ptr);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(unowned.GetOverrideGeneration(), 0u);
}

// Overrides and releases from several threads: whenever a value is in force, it is that of a handle that is
// still alive, because publishing and numbering are one step, as are comparing and withdrawing.
TEST_F(LastInWinsOverrideStrategyTest, ConcurrentOverridesNeverLeaveAReleasedValueInForce) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    std::vector<std::atomic<bool>> released(kThreads * (kRounds + 1));
    std::vector<std::unique_ptr<tavrin::disposable::IDisposable>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round <= kRounds; ++round) {
                const int value = thread * (kRounds + 1) + round;
                auto handle = strategy_->Override(Delay(value));
                if (round == kRounds) {
                    kept[thread] = std::move(handle);
                } else {
                    released[value] = true;
                    handle.reset();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const State last = States().back();
    if (last) {
        EXPECT_FALSE(released[last->count()]) << "value " << last->count() << " was released but is still in force";
    }
    EXPECT_EQ(strategy_->GetOverrideGeneration(), static_cast<uint64_t>(kThreads * (kRounds + 1)));
}

}  // namespace
