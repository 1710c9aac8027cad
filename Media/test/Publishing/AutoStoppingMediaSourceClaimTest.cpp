#include "PublishingFixtures.h"

#include "Media/AutoStoppingMediaSource.h"
#include "Media/IMediaSourceControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace test {
namespace {

constexpr auto kClaimTestStarted = static_cast<MediaStatus>(7);
constexpr auto kClaimTestStopped = static_cast<MediaStatus>(9);

// Counts how often it runs and every start or stop that meets it in the wrong state; may throw once.
class ClaimTestSource final : public IMediaSource,
                              public IMediaSourceControl,
                              public std::enable_shared_from_this<ClaimTestSource> {
public:
    void Attach(const std::weak_ptr<IRenderDevice>&) override {}
    void Detach() override {}
    std::shared_ptr<IMediaSourceControl> GetControls() const override {
        return std::const_pointer_cast<ClaimTestSource>(shared_from_this());
    }
    MediaStatus Start() override {
        if (failNextStart_.exchange(false)) {
            throw std::runtime_error("camera busy");
        }
        ++starts_;
        if (running_.exchange(true)) {
            ++misordered_;
        }
        return kClaimTestStarted;
    }
    MediaStatus Stop() override {
        if (failNextStop_.exchange(false)) {
            throw std::runtime_error("camera stuck");
        }
        ++stops_;
        if (!running_.exchange(false)) {
            ++misordered_;
        }
        return kClaimTestStopped;
    }
    void RecoverSignal() override {}
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return nullptr; }

    std::atomic<int> starts_{0};
    std::atomic<int> stops_{0};
    std::atomic<int> misordered_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> failNextStart_{false};
    std::atomic<bool> failNextStop_{false};
};

// For one owner a claim behaves exactly as the decorator it claims: repeated starts and stops return the
// stored result without reaching the source, a stop after a start does, and letting go stops the source.
TEST(AutoStoppingMediaSourceClaimTest, AloneAClaimStartsAndStopsAsTheDecoratorDoes) {
    for (const bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "claim" : "decorator");
        const auto source = std::make_shared<PushedSource>();
        auto decorator = std::make_shared<AutoStoppingMediaSource>(source);
        std::shared_ptr<IMediaSource> owner =
            claimed ? AutoStoppingMediaSource::ClaimOf(decorator) : std::shared_ptr<IMediaSource>(decorator);
        auto controls = owner->GetControls();
        EXPECT_EQ(std::dynamic_pointer_cast<IMediaSource>(controls), owner);
        EXPECT_EQ(controls->Unwrap(), source->GetControls());

        EXPECT_EQ(controls->Stop(), kMediaStatusOk);
        EXPECT_EQ(source->stops_, 0);
        EXPECT_EQ(controls->Start(), kClaimTestStarted);
        EXPECT_EQ(controls->Start(), kClaimTestStarted);
        EXPECT_EQ(source->starts_, 1);
        EXPECT_EQ(controls->Stop(), kClaimTestStopped);
        EXPECT_EQ(controls->Stop(), kClaimTestStopped);
        EXPECT_EQ(source->stops_, 1);
        controls->RecoverSignal();
        EXPECT_EQ(source->recoveries_, 1);
        owner->Attach(std::make_shared<CountingDevice>());
        EXPECT_EQ(source->attaches_, 1);

        EXPECT_EQ(controls->Start(), kClaimTestStarted);
        EXPECT_EQ(source->starts_, 2);
        controls.reset();
        owner.reset();
        if (claimed) {
            // The released claim stops the source although the decorator lives on.
            EXPECT_EQ(source->stops_, 2);
        }
        decorator.reset();
        EXPECT_EQ(source->stops_, 2);
    }
}

// Owners sharing one decorator: the source starts with the first started claim and stops with the last
// one, whether that claim is stopped or released; a claim never started changes nothing.
TEST(AutoStoppingMediaSourceClaimTest, TheSharedSourceRunsWhileAnyClaimIsStarted) {
    struct Step {
        std::string action;  // "start a", "stop b", "release c"...
        MediaStatus result;  // of a start or stop
        int starts;
        int stops;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"stops in order",
         {{"start a", kClaimTestStarted, 1, 0},
          {"start b", kClaimTestStarted, 1, 0},
          {"stop a", kMediaStatusOk, 1, 0},
          {"stop a", kMediaStatusOk, 1, 0},
          {"stop b", kClaimTestStopped, 1, 1},
          {"start b", kClaimTestStarted, 2, 1},
          {"stop b", kClaimTestStopped, 2, 2}}},
        {"stops in reverse, a claim restarts meanwhile",
         {{"start a", kClaimTestStarted, 1, 0},
          {"start b", kClaimTestStarted, 1, 0},
          {"stop b", kMediaStatusOk, 1, 0},
          {"start b", kClaimTestStarted, 1, 0},
          {"stop b", kMediaStatusOk, 1, 0},
          {"stop a", kClaimTestStopped, 1, 1}}},
        {"released claims",
         {{"start a", kClaimTestStarted, 1, 0},
          {"start b", kClaimTestStarted, 1, 0},
          {"release c", kMediaStatusOk, 1, 0},
          {"release a", kMediaStatusOk, 1, 0},
          {"release b", kMediaStatusOk, 1, 1}}},
        {"an unstarted claim's stop", {{"stop c", kMediaStatusOk, 0, 0}, {"start a", kClaimTestStarted, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = std::make_shared<ClaimTestSource>();
        const auto decorator = std::make_shared<AutoStoppingMediaSource>(source);
        std::shared_ptr<IMediaSource> claims[] = {AutoStoppingMediaSource::ClaimOf(decorator),
                                                  AutoStoppingMediaSource::ClaimOf(decorator),
                                                  AutoStoppingMediaSource::ClaimOf(decorator)};
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.action);
            auto& claim = claims[step.action.back() - 'a'];
            const auto verb = step.action.substr(0, step.action.size() - 2);
            if (verb == "start") {
                EXPECT_EQ(claim->GetControls()->Start(), step.result);
            } else if (verb == "stop") {
                EXPECT_EQ(claim->GetControls()->Stop(), step.result);
            } else {
                claim.reset();
            }
            EXPECT_EQ(source->starts_, step.starts);
            EXPECT_EQ(source->stops_, step.stops);
        }
        EXPECT_EQ(source->misordered_, 0);
    }
}

TEST(AutoStoppingMediaSourceClaimTest, OnlyAnAutoStoppingSourceIsClaimed) {
    const auto source = std::make_shared<PushedSource>();
    EXPECT_EQ(AutoStoppingMediaSource::ClaimOf(source), source);
    EXPECT_EQ(AutoStoppingMediaSource::ClaimOf(nullptr), nullptr);
    const auto decorator = std::make_shared<AutoStoppingMediaSource>(source);
    const auto claim = AutoStoppingMediaSource::ClaimOf(decorator);
    EXPECT_NE(claim, decorator);
    EXPECT_NE(AutoStoppingMediaSource::ClaimOf(decorator), claim);
}

// A failing first start or last stop reaches the caller and is not counted: the next call tries again,
// and the other owners are not left waiting.
TEST(AutoStoppingMediaSourceClaimTest, AFailedStartOrStopIsTriedAgain) {
    const auto source = std::make_shared<ClaimTestSource>();
    const auto decorator = std::make_shared<AutoStoppingMediaSource>(source);
    const auto a = AutoStoppingMediaSource::ClaimOf(decorator)->GetControls();
    const auto b = AutoStoppingMediaSource::ClaimOf(decorator)->GetControls();

    source->failNextStart_ = true;
    EXPECT_THROW(a->Start(), std::runtime_error);
    EXPECT_FALSE(source->running_);
    EXPECT_EQ(b->Start(), kClaimTestStarted);
    EXPECT_EQ(a->Start(), kClaimTestStarted);
    EXPECT_EQ(source->starts_, 1);

    EXPECT_EQ(a->Stop(), kMediaStatusOk);
    source->failNextStop_ = true;
    EXPECT_THROW(b->Stop(), std::runtime_error);
    EXPECT_TRUE(source->running_);
    EXPECT_EQ(b->Stop(), kClaimTestStopped);
    EXPECT_FALSE(source->running_);
    EXPECT_EQ(source->misordered_, 0);
}

// Owners start and stop their claims from many threads at once: the source never stops under a started
// claim, never starts twice, and is stopped when every claim is.
TEST(AutoStoppingMediaSourceClaimTest, ConcurrentOwnersNeverLoseTheSourceWhileTheirClaimIsStarted) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    const auto source = std::make_shared<ClaimTestSource>();
    const auto decorator = std::make_shared<AutoStoppingMediaSource>(source);
    std::atomic<int> lost{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto claim = AutoStoppingMediaSource::ClaimOf(decorator);
            for (int round = 0; round < kRounds; ++round) {
                if (claim->GetControls()->Start() != kClaimTestStarted) {
                    ++lost;
                }
                if (!source->running_) {
                    ++lost;
                }
                // Some owners let go of their claim instead of stopping it.
                if ((round + t) % 5 == 0) {
                    claim = AutoStoppingMediaSource::ClaimOf(decorator);
                } else {
                    claim->GetControls()->Stop();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(source->misordered_, 0);
    EXPECT_FALSE(source->running_);
    EXPECT_EQ(source->starts_, source->stops_);
}

}  // namespace
}  // namespace test
}  // namespace media
}  // namespace tavrin
