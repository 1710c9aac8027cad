/*
 * Checks the queue containers on their own, with no producer-consumer thread running: items go in
 * through Push, come out in batches through TryPop, and whatever an overflow drops reaches a
 * callback with a text. Harness bundles a container with the mutex and the printable owner that
 * these calls need, and collects the drop reports. Tests then compare three views of the same
 * traffic: the reports, the printed size and the popped batches. One test leaves Harness aside and
 * drives a container from several real threads, and another puts a budget-keeping manager in
 * charge of what fits.
 */
#include "Common/Threading/ProducerConsumerThreadPolicies.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {
namespace {

// Plays the owner of the queue, which the containers see merely as something printable. Its fixed
// output makes the owner's part of the fail policy's exception text predictable.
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
    // Forwards whatever the container's constructor takes, so one harness serves a plain capacity,
    // a size manager, or two inner queues with a selector.
    template <typename... Args>
    explicit Harness(Args&&... args) : container(std::forward<Args>(args)...) {}

    void Push(std::string item) {
        // The tests read reports without a lock right after Push, so they rely on the callback
        // having run on the pushing thread before Push returns.
        container.Push(
            std::move(item),
            [this](const std::string& dropped, const std::string& text) { reports.emplace_back(dropped, text); }, &pct,
            &mutex);
    }

    // Makes a single TryPop call, so it empties the queue only if that holds no more than maximum
    // items. The result flag is not needed: an empty vector says the same.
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
// The size is the one found before anything is dropped or added: a third push into a queue of two
// meets 2 >= 2.
const std::string kFullText = "Queue size [2] >= max size [2]";

TEST(ProducerConsumerThreadPoliciesTest, LockingContainerOverflowPolicies) {
    {
        // The third push finds the queue full, so "c" itself is turned away and reported, while
        // "a" and "b" stay.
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
        // The same three pushes, but here "a" leaves to make room for "c".
        Harness<UseLockingStdContainer<std::string, OnOverflowDropEarliest>> queue(2);
        for (const char* item : {"a", "b", "c"}) {
            queue.Push(item);
        }
        ASSERT_EQ(queue.reports.size(), 1u);
        EXPECT_EQ(queue.reports[0], std::make_pair(std::string("a"), kFullText));
        EXPECT_EQ(queue.PopAll(), (Strings{"b", "c"}));
    }
    {
        // Has to exist before the failing push, or the line logged by that push would not be
        // captured.
        tavrin::test::CapturingLogSink sink;
        Harness<UseLockingStdContainer<std::string, OnOverflowFail>> queue(2);
        queue.Push("a");
        queue.Push("b");
        try {
            queue.Push("c");
            FAIL() << "a full queue with the fail policy throws";
        } catch (const system::TavrinException& e) {
            const std::string what = e.what();
            std::ostringstream expected;
            // Built at run time because the thread's name and id differ from run to run. The push
            // happens on this thread, so its own id is the one to expect.
            expected << "PCT queue overflow on [FakePct] thread ["
                     << Thread::GetThreadNameWithId(std::this_thread::get_id()) << "] with threadId ["
                     << Thread::IdAsPointer(std::this_thread::get_id()) << "]";
            // Looks for the text anywhere in what(), since the exception may put something of its
            // own before the colon.
            EXPECT_NE(what.find(": " + expected.str()), std::string::npos) << what;
        }
        // Under the fail policy the refused item surfaces as an exception and not as a report, and
        // the two items already queued are untouched.
        EXPECT_TRUE(queue.reports.empty());
        EXPECT_EQ(queue.PopAll(), (Strings{"a", "b"}));
        EXPECT_EQ(sink.Lines().size(), 1u) << "the failure is logged before it is thrown";
    }
}

// With capacity 0 the check 0 >= 0 holds on each push and there is no older item to sacrifice, so
// the pushed item is the one reported. Popping the front of the empty queue to make room would be
// an error.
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
    // TryPop has to replace the caller's content: if it appended, the size would be 65 and the
    // front "stale".
    std::vector<std::string> batch{"stale"};
    EXPECT_TRUE(queue.container.TryPop(&batch, &queue.mutex, 64));
    ASSERT_EQ(batch.size(), 64u);
    EXPECT_EQ(batch.front(), "0");
    EXPECT_EQ(batch.back(), "63");
    // 100 items less the 64 already taken.
    EXPECT_EQ(queue.PopAll().size(), 36u);
    // The batch still holds the 64 items of the first call, so this also shows that a failed
    // TryPop clears it.
    EXPECT_FALSE(queue.container.TryPop(&batch, &queue.mutex, 64));
    EXPECT_TRUE(batch.empty());
}

// Producers keep pushing into a small queue while the consumer takes it, often whole, and the full queue
// drops its oldest items: every item is taken once or reported dropped once, never both, and each
// producer's items are taken in the order it pushed them.
TEST(ProducerConsumerThreadPoliciesTest, ItemsPushedWhileTheConsumerTakesAreTakenOrDroppedOnceInOrder) {
    constexpr int kProducers = 3;
    constexpr int kItems = 20000;
    using Item = std::pair<int, int>;  // producer, sequence number
    // Sixteen slots for 60000 items make overflow all but certain, and since 16 is below the 64
    // asked for, one TryPop can take the whole queue.
    UseLockingStdContainer<Item, OnOverflowDropEarliest> container(16);
    std::mutex mutex;
    FakePct pct;
    // Producers can report drops at the same time, so the list has its own lock and does not
    // depend on what the container holds during the callback.
    std::mutex droppedMutex;
    std::vector<Item> dropped;
    std::atomic<int> producing{kProducers};
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer) {
        // The producer number is captured by value, because the loop variable changes while the
        // thread runs.
        producers.emplace_back([&, producer] {
            for (int sequence = 0; sequence < kItems; ++sequence) {
                container.Push(
                    Item(producer, sequence),
                    [&](const Item& item, const std::string&) {
                        std::lock_guard<std::mutex> lock(droppedMutex);
                        dropped.push_back(item);
                    },
                    &pct, &mutex);
            }
            // Comes after the producer's last push, so a count of zero means that nothing more
            // will be queued.
            producing.fetch_sub(1);
        });
    }
    constexpr size_t kPushed = static_cast<size_t>(kProducers) * kItems;
    std::vector<Item> taken;
    std::vector<Item> batch;
    bool finished = false;
    // Stops the loops if a faulty queue keeps repeating items; otherwise the test would run on and
    // taken would grow without limit.
    bool takenTooMany = false;
    while (!finished && !takenTooMany) {
        // Looked at before the queue is emptied: once every producer is done, nothing comes after.
        finished = producing.load() == 0;
        while (!takenTooMany && container.TryPop(&batch, &mutex, 64)) {
            taken.insert(taken.end(), batch.begin(), batch.end());
            takenTooMany = taken.size() > kPushed;
        }
        std::this_thread::yield();
    }
    // Joined before the first assertion, which may leave the test: destroying a joinable
    // std::thread ends the process. After the join, dropped can be read without its lock.
    for (auto& thread : producers) {
        thread.join();
    }
    ASSERT_FALSE(takenTooMany) << "the queue handed out more items than were pushed";
    std::vector<std::vector<int>> seen(kProducers, std::vector<int>(kItems, 0));
    // Starting at -1 lets sequence number 0 count as in order.
    std::vector<int> last(kProducers, -1);
    size_t outOfOrder = 0;
    for (const Item& item : taken) {
        // Gaps are fine, since items may have been dropped: 4 then 7 passes, while 7 then 4, or 7
        // twice, adds one.
        outOfOrder += item.second > last[item.first] ? 0 : 1;
        last[item.first] = item.second;
        ++seen[item.first][item.second];
    }
    // Drops go into the same counters as takes, so a lost item ends at 0 and one both taken and
    // dropped at 2.
    for (const Item& item : dropped) {
        ++seen[item.first][item.second];
    }
    size_t notOnce = 0;
    for (const auto& counts : seen) {
        notOnce += static_cast<size_t>(std::count_if(counts.begin(), counts.end(), [](int n) { return n != 1; }));
    }
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(notOnce, 0u) << "items lost, repeated, or both taken and dropped";
    EXPECT_FALSE(dropped.empty()) << "the queue never overflowed: the test shows nothing";
    EXPECT_TRUE(container.IsEmpty());
}

// Accepts items while a budget lasts and records every removal call.
class BudgetManager : public IBufferSizeManager<std::string> {
public:
    explicit BudgetManager(size_t budget) : budget_(budget) {}

    // Accepting an item already counts it as queued, so a true answer uses up budget until the
    // removal is reported. The text written on refusal is what the overflow report carries.
    bool CanBufferMessage(const std::string& /*item*/, std::ostream* errorText) override {
        if (queued_ >= budget_) {
            *errorText << "budget [" << budget_ << "] used";
            return false;
        }
        ++queued_;
        return true;
    }
    void OnMessagesRemovedFromBuffer(const std::vector<std::string>& items) override {
        // The count is unsigned, so reporting more removals than acceptances would wrap it to a
        // huge value and block all further items.
        queued_ -= items.size();
        removals.push_back(items);
    }
    void Print(std::ostream* stream) const override { *stream << "BudgetManager[" << budget_ << "]"; }

    // One entry per call, which lets a test see how removals were grouped as well as what was
    // removed.
    std::vector<std::vector<std::string>> removals;

private:
    const size_t budget_;
    size_t queued_ = 0;
};

TEST(ProducerConsumerThreadPoliciesTest, SizeManagedContainerTellsTheManagerAboutRemovals) {
    auto manager = std::make_shared<BudgetManager>(5);
    Harness<UseSizeManagedLockingStdContainer<std::string, OnOverflowDropEarliest>> queue(manager);
    // Five items use up the budget; "f" is refused at first, "a" is dropped, and the queue ends
    // with "b" to "f", again five.
    for (const char* item : {"a", "b", "c", "d", "e", "f"}) {
        queue.Push(item);
    }
    ASSERT_EQ(queue.reports.size(), 1u);
    EXPECT_EQ(queue.reports[0], std::make_pair(std::string("a"), std::string("budget [5] used")));
    EXPECT_EQ(Printed(queue.container), "UseSizeManagedLockingStdContainer[Size=5, BudgetManager[5]]");

    // Forgets what the overflow recorded, so that index 0 below is the pop.
    manager->removals.clear();
    EXPECT_EQ(queue.PopAll(3), (Strings{"b", "c", "d"}));
    // Clearing must report the remaining two items as well, or the manager would go on counting
    // them against the budget.
    queue.container.Clear(&queue.mutex);
    ASSERT_EQ(manager->removals.size(), 2u);
    EXPECT_EQ(manager->removals[0], (Strings{"b", "c", "d"}));
    EXPECT_EQ(manager->removals[1], (Strings{"e", "f"}));
}

TEST(ProducerConsumerThreadPoliciesTest, CompositeQueueAlternatesStartingWithThePrimary) {
    using Inner = UseLockingStdContainer<std::string, OnOverflowDropEarliest>;
    // The selector answers true for items meant for the secondary queue, as the printed sizes of 3
    // and 2 show.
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
    // Taking one item at a time exposes the alternation; draining the primary first would give p1,
    // p2, p3, s1, s2. After "s2" the secondary is empty and "p3" still comes out.
    while (queue.container.TryPop(&batch, &queue.mutex, 1)) {
        order.push_back(batch.front());
    }
    EXPECT_EQ(order, (Strings{"p1", "s1", "p2", "s2", "p3"}));
}

TEST(ProducerConsumerThreadPoliciesTest, LockfreeRingHoldsItsCapacity) {
    Harness<UseLockfreeBoostContainer<std::string, OnOverflowDropLatest>> queue(50);
    // One push more than the capacity: "0" to "49" must all fit, and only "50" is refused. This
    // container's report carries an empty text.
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
