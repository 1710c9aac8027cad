#include "Common/Threading/ProducerConsumerThreadPolicies.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {
namespace {

struct FakePct : system::IPrintable {
    void Print(std::ostream* stream) const override { *stream << "FakePct"; }
};

template <typename T>
std::string Printed(const T& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Pushes items and records what the overflow handler was told.
template <typename Container>
class Harness {
public:
    template <typename... Args>
    explicit Harness(Args&&... args) : container(std::forward<Args>(args)...) {}

    void Push(std::string item) {
        container.Push(
            std::move(item),
            [this](const std::string& dropped, const std::string& text) { reports.emplace_back(dropped, text); }, &pct,
            &mutex);
    }

    std::vector<std::string> PopAll(size_t maximum = 1000) {
        std::vector<std::string> batch;
        container.TryPop(&batch, &mutex, maximum);
        return batch;
    }

    Container container;
    std::mutex mutex;
    FakePct pct;
    std::vector<std::pair<std::string, std::string>> reports;
};

using Strings = std::vector<std::string>;
const std::string kFullText = "Queue size [2] >= max size [2]";

TEST(ProducerConsumerThreadPoliciesTest, LockingContainerOverflowPolicies) {
    {
        Harness<UseLockingStdContainer<std::string, OnOverflowDropLatest>> queue(2);
        for (const char* item : {"a", "b", "c"}) {
            queue.Push(item);
        }
        ASSERT_EQ(queue.reports.size(), 1u);
        EXPECT_EQ(queue.reports[0], std::make_pair(std::string("c"), kFullText));
        EXPECT_EQ(Printed(queue.container), "UseLockingStdContainer[Size=2/2]");
        EXPECT_EQ(queue.PopAll(), (Strings{"a", "b"}));
    }
    {
        Harness<UseLockingStdContainer<std::string, OnOverflowDropEarliest>> queue(2);
        for (const char* item : {"a", "b", "c"}) {
            queue.Push(item);
        }
        ASSERT_EQ(queue.reports.size(), 1u);
        EXPECT_EQ(queue.reports[0], std::make_pair(std::string("a"), kFullText));
        EXPECT_EQ(queue.PopAll(), (Strings{"b", "c"}));
    }
    {
        test::CapturingLogSink sink;
        Harness<UseLockingStdContainer<std::string, OnOverflowFail>> queue(2);
        queue.Push("a");
        queue.Push("b");
        try {
            queue.Push("c");
            FAIL() << "a full queue with the fail policy throws";
        } catch (const system::TavrinException& e) {
            const std::string what = e.what();
            std::ostringstream expected;
            expected << "PCT queue overflow on [FakePct] thread ["
                     << Thread::GetThreadNameWithId(std::this_thread::get_id()) << "] with threadId ["
                     << Thread::IdAsPointer(std::this_thread::get_id()) << "]";
            EXPECT_NE(what.find(": " + expected.str()), std::string::npos) << what;
        }
        EXPECT_TRUE(queue.reports.empty());
        EXPECT_EQ(queue.PopAll(), (Strings{"a", "b"}));
        EXPECT_EQ(sink.Lines().size(), 1u) << "the failure is logged before it is thrown";
    }
}

TEST(ProducerConsumerThreadPoliciesTest, ZeroCapacityDropEarliestReportsEveryItem) {
    Harness<UseLockingStdContainer<std::string, OnOverflowDropEarliest>> queue(0);
    queue.Push("a");
    queue.Push("b");
    ASSERT_EQ(queue.reports.size(), 2u);
    EXPECT_EQ(queue.reports[1], std::make_pair(std::string("b"), std::string("Queue size [0] >= max size [0]")));
    EXPECT_TRUE(queue.PopAll().empty());
}

TEST(ProducerConsumerThreadPoliciesTest, TryPopTakesAtMostTheMaximumInOrder) {
    Harness<UseLockingStdContainer<std::string, OnOverflowFail>> queue(1000);
    for (int i = 0; i < 100; ++i) {
        queue.Push(std::to_string(i));
    }
    std::vector<std::string> batch{"stale"};
    EXPECT_TRUE(queue.container.TryPop(&batch, &queue.mutex, 64));
    ASSERT_EQ(batch.size(), 64u);
    EXPECT_EQ(batch.front(), "0");
    EXPECT_EQ(batch.back(), "63");
    EXPECT_EQ(queue.PopAll().size(), 36u);
    EXPECT_FALSE(queue.container.TryPop(&batch, &queue.mutex, 64));
    EXPECT_TRUE(batch.empty());
}

// Accepts items while a budget lasts and records every removal call.
class BudgetManager : public IBufferSizeManager<std::string> {
public:
    explicit BudgetManager(size_t budget) : budget_(budget) {}

    bool CanBufferMessage(const std::string& /*item*/, std::ostream* errorText) override {
        if (queued_ >= budget_) {
            *errorText << "budget [" << budget_ << "] used";
            return false;
        }
        ++queued_;
        return true;
    }
    void OnMessagesRemovedFromBuffer(const std::vector<std::string>& items) override {
        queued_ -= items.size();
        removals.push_back(items);
    }
    void Print(std::ostream* stream) const override { *stream << "BudgetManager[" << budget_ << "]"; }

    std::vector<std::vector<std::string>> removals;

private:
    const size_t budget_;
    size_t queued_ = 0;
};

TEST(ProducerConsumerThreadPoliciesTest, SizeManagedContainerTellsTheManagerAboutRemovals) {
    auto manager = std::make_shared<BudgetManager>(5);
    Harness<UseSizeManagedLockingStdContainer<std::string, OnOverflowDropEarliest>> queue(manager);
    for (const char* item : {"a", "b", "c", "d", "e", "f"}) {
        queue.Push(item);
    }
    ASSERT_EQ(queue.reports.size(), 1u);
    EXPECT_EQ(queue.reports[0], std::make_pair(std::string("a"), std::string("budget [5] used")));
    EXPECT_EQ(Printed(queue.container), "UseSizeManagedLockingStdContainer[Size=5, BudgetManager[5]]");

    manager->removals.clear();
    EXPECT_EQ(queue.PopAll(3), (Strings{"b", "c", "d"}));
    queue.container.Clear(&queue.mutex);
    ASSERT_EQ(manager->removals.size(), 2u);
    EXPECT_EQ(manager->removals[0], (Strings{"b", "c", "d"}));
    EXPECT_EQ(manager->removals[1], (Strings{"e", "f"}));
}

TEST(ProducerConsumerThreadPoliciesTest, CompositeQueueAlternatesStartingWithThePrimary) {
    using Inner = UseLockingStdContainer<std::string, OnOverflowDropEarliest>;
    Harness<UseCompositeQueue<std::string, Inner, Inner>> queue(std::make_shared<Inner>(10),
                                                                std::make_shared<Inner>(10),
                                                                [](const std::string& item) { return item[0] == 's'; });
    for (const char* item : {"p1", "s1", "p2", "s2", "p3"}) {
        queue.Push(item);
    }
    EXPECT_EQ(
        Printed(queue.container),
        "UseCompositeQueue[primaryQ=UseLockingStdContainer[Size=3/10], secondaryQ=UseLockingStdContainer[Size=2/10]]");
    std::vector<std::string> order;
    std::vector<std::string> batch;
    while (queue.container.TryPop(&batch, &queue.mutex, 1)) {
        order.push_back(batch.front());
    }
    EXPECT_EQ(order, (Strings{"p1", "s1", "p2", "s2", "p3"}));
}

TEST(ProducerConsumerThreadPoliciesTest, LockfreeRingHoldsItsCapacity) {
    Harness<UseLockfreeBoostContainer<std::string, OnOverflowDropLatest>> queue(50);
    for (int i = 0; i < 51; ++i) {
        queue.Push(std::to_string(i));
    }
    ASSERT_EQ(queue.reports.size(), 1u);
    EXPECT_EQ(queue.reports[0], std::make_pair(std::string("50"), std::string()));
    EXPECT_EQ(Printed(queue.container), "UseLockfreeBoostContainer[Size=50/50]");
    const auto batch = queue.PopAll(64);
    ASSERT_EQ(batch.size(), 50u);
    EXPECT_EQ(batch.front(), "0");
    EXPECT_TRUE(queue.container.IsEmpty());
}

}  // namespace
}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
