#include "Common/Observable/Internal/ResettableSubscriberAdapter.h"

#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace observable {
namespace test {
namespace {

using ResettableAdapter = internal::ResettableSubscriberAdapter<int, std::string>;

// What the test observes of one target, kept outside it so that it outlives the target.
struct ResettableRecord {
    std::atomic<int> calls{0};
    std::atomic<bool> released{false};
    std::atomic<int> releases{0};
    std::atomic<int> callsOnReleasedTarget{0};
};

// The state a target owns: its destruction is the target's release.
struct ResettableProbe {
    explicit ResettableProbe(ResettableRecord* record) : record(record) {}
    ~ResettableProbe() {
        record->released = true;
        ++record->releases;
    }

    ResettableRecord* const record;
};

// Counts every event, noting one that runs once its state is gone, and runs the test's hook on values.
class ResettableTarget : public ISubscriber<int, std::string> {
public:
    ResettableTarget(std::shared_ptr<ResettableProbe> probe, std::function<void(int)> onNext)
        : probe_(std::move(probe)), onNext_(std::move(onNext)) {}

    void OnNext(const int& value) const override {
        Count();
        if (onNext_) {
            onNext_(value);
        }
        Count();
    }
    void OnCompleted() const override { Count(); }
    void OnError(const std::string&) const override { Count(); }

private:
    void Count() const {
        ResettableRecord& record = *probe_->record;
        if (record.released) {
            ++record.callsOnReleasedTarget;
        }
        ++record.calls;
    }

    const std::shared_ptr<ResettableProbe> probe_;
    const std::function<void(int)> onNext_;
};

struct ResettableFixture {
    explicit ResettableFixture(std::function<void(int)> onNext = nullptr)
        : adapter(std::make_shared<ResettableAdapter>(
              std::make_shared<ResettableTarget>(std::make_shared<ResettableProbe>(&record), std::move(onNext)))) {}

    ResettableRecord record;
    std::shared_ptr<ResettableAdapter> adapter;
};

TEST(ResettableSubscriberAdapterTest, ResetReleasesAnIdleTargetAtOnceAndNoLaterEventReachesIt) {
    ResettableFixture fixture;
    fixture.adapter->OnNext(1);
    EXPECT_EQ(fixture.record.calls, 2);
    fixture.adapter->Reset();
    EXPECT_EQ(fixture.record.releases, 1) << "the subscriber's state goes with the reset";
    fixture.adapter->OnNext(2);
    fixture.adapter->OnCompleted();
    fixture.adapter->OnError("late");
    fixture.adapter->Reset();
    fixture.adapter->WaitForPendingSubscriberEvents();
    EXPECT_EQ(fixture.record.calls, 2);
    EXPECT_EQ(fixture.record.releases, 1) << "released once";
}

TEST(ResettableSubscriberAdapterTest, ResetFromInsideACallKeepsTheTargetUntilTheCallEnds) {
    std::shared_ptr<ResettableAdapter> adapter;
    ResettableRecord* record = nullptr;
    bool keptAfterReset = false;
    int64_t ownCalls = -1;
    ResettableFixture fixture([&](int value) {
        if (value != 1) {
            return;
        }
        adapter->Reset();
        ownCalls = adapter->GetNumberOfSubscriberEventsOnCallingThread();
        // Does not wait for the call it is made from.
        adapter->WaitForPendingSubscriberEvents();
        keptAfterReset = !record->released;
    });
    adapter = fixture.adapter;
    record = &fixture.record;
    adapter->OnNext(1);
    EXPECT_EQ(ownCalls, 1);
    EXPECT_TRUE(keptAfterReset) << "released under the running call";
    EXPECT_EQ(record->releases, 1) << "released by the call as it ended";
    EXPECT_EQ(record->callsOnReleasedTarget, 0);
    adapter->OnNext(2);
    EXPECT_EQ(record->calls, 2);
}

// Threads keep calling while the adapter is reset: once the reset and the wait have returned, no call reaches the
// target any more, none ran on a released target, and the target was released exactly once, after the last call.
TEST(ResettableSubscriberAdapterTest, ResetWhileOtherThreadsCallReleasesTheTargetOnceAfterTheirCalls) {
    constexpr int kResettableRounds = 200;
    constexpr int kResettableCallers = 3;
    for (int round = 0; round < kResettableRounds; ++round) {
        SCOPED_TRACE(round);
        ResettableFixture fixture([](int) { std::this_thread::yield(); });
        std::atomic<bool> stop{false};
        std::vector<std::thread> callers;
        for (int caller = 0; caller < kResettableCallers; ++caller) {
            callers.emplace_back([&fixture, &stop, caller] {
                while (!stop) {
                    if (caller == 0) {
                        fixture.adapter->OnCompleted();
                    }
                    fixture.adapter->OnNext(caller);
                }
            });
        }
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return fixture.record.calls > 20; }));
        fixture.adapter->Reset();
        fixture.adapter->WaitForPendingSubscriberEvents();
        const int callsAtReset = fixture.record.calls;
        // Released by the last call as it ends, which may be just after its count went down.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return fixture.record.releases == 1; }));
        // The callers go on for a while: none of their calls may reach the target.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stop = true;
        for (auto& thread : callers) {
            thread.join();
        }
        EXPECT_EQ(fixture.record.calls, callsAtReset);
        EXPECT_EQ(fixture.record.callsOnReleasedTarget, 0);
        EXPECT_EQ(fixture.record.releases, 1);
    }
}

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
