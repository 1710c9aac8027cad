/*
 * Exercises a list that is pushed at the front, visited from newest to oldest and cleared as a
 * whole, first on one thread and then under contention. The reentrant cases change the list from
 * inside a visitor or an element's destructor, which works only if no lock needed by the inner
 * call is held around it.
 */
#include "Common/Container/ThreadsafeList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace container {
namespace {

TEST(ThreadsafeListTest, VisitsNewestFirstAndClearEmpties) {
    ThreadsafeList<std::string> list;
    list.PushFront("a");
    list.PushFront("b");
    list.PushFront("c");

    std::string seen;
    EXPECT_EQ(list.Visit([&seen](const std::string& value) { seen += value; }), 3u);
    EXPECT_EQ(seen, "cba");

    list.Clear();
    EXPECT_EQ(list.Visit([](const std::string&) { FAIL() << "visited after Clear"; }), 0u);
    EXPECT_EQ(list.Size(), 0);
}

// Records the order in which elements are destroyed.
struct Recorder {
    Recorder(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    // The moved-from object loses its log, so the temporaries passed to PushFront record nothing
    // and each name is logged once, when its last holder dies.
    Recorder(Recorder&& other) noexcept : name(std::move(other.name)), log(other.log) { other.log = nullptr; }
    ~Recorder() {
        if (log != nullptr) {
            log->push_back(name);
        }
    }
    std::string name;
    std::vector<std::string>* log;
};

TEST(ThreadsafeListTest, ClearDestroysNewestFirst) {
    // Declared outside the inner scope because the list's destructor still writes to it.
    std::vector<std::string> destroyed;
    {
        ThreadsafeList<Recorder> list;
        for (const char* name : {"a", "b", "c"}) {
            list.PushFront(Recorder(name, &destroyed));
        }
        list.Clear();
        EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "b", "a"}));
        list.PushFront(Recorder("d", &destroyed));
    }
    EXPECT_EQ(destroyed.back(), "d") << "the destructor clears what was added after Clear";
}

TEST(ThreadsafeListTest, VisitorMayPushAndClearTheSameList) {
    ThreadsafeList<int> list;
    list.PushFront(1);
    list.PushFront(2);
    // The visit starts at 2, the newest. Clear then unlinks 1, and 3 goes in at the front behind
    // the visitor's position, so neither is reached and the count stays 1.
    const uint64_t visited = list.Visit([&list](int value) {
        if (value == 2) {
            list.Clear();
            list.PushFront(3);
        }
    });
    EXPECT_EQ(visited, 1u) << "the node unlinked after the visit reached it is not visited again";
    EXPECT_EQ(list.Visit([](int value) { EXPECT_EQ(value, 3); }), 1u);
}

TEST(ThreadsafeListTest, ElementWhoseDestructionAddsToTheListDoesNotHang) {
    ThreadsafeList<std::shared_ptr<void>> list;
    std::atomic<bool> ran{false};
    // A shared_ptr built from a null pointer still runs its custom deleter, so destroying the
    // element calls back into the list.
    std::shared_ptr<void> pushesOnDestruction(nullptr, [&list, &ran](void*) {
        list.PushFront(nullptr);
        ran = true;
    });
    // Moving leaves the list as sole owner; otherwise Clear would not trigger the deleter.
    list.PushFront(std::move(pushesOnDestruction));
    list.Clear();
    EXPECT_TRUE(ran);
    EXPECT_EQ(list.Size(), 1);
}

TEST(ThreadsafeListTest, ConcurrentPushVisitAndClear) {
    ThreadsafeList<int> list;
    std::atomic<bool> done{false};
    std::thread visitor([&] {
        while (!done) {
            list.Visit([](int value) { EXPECT_GE(value, 0); });
        }
    });
    std::thread clearer([&] {
        while (!done) {
            list.Clear();
        }
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t) {
        producers.emplace_back([&list] {
            for (int i = 0; i < 2000; ++i) {
                list.PushFront(int(i));
            }
        });
    }
    for (auto& producer : producers) {
        producer.join();
    }
    // Set only after the producers are joined, so the visitor and clearer can run against the
    // whole push phase.
    done = true;
    visitor.join();
    clearer.join();
    // How many elements survive depends on the last Clear, so only the agreement of the two counts
    // is checked.
    EXPECT_EQ(static_cast<int64_t>(list.Visit([](int) {})), list.Size());
}

}  // namespace
}  // namespace container
}  // namespace tavrin
