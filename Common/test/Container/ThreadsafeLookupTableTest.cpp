/*
 * Exercises a hash table shared between threads: single-key operations and their return values,
 * predicates and visitors that receive a pointer to the stored value, gathering of all entries,
 * and concurrent writers. The return values tell an added mapping from an existing one, and a
 * removed mapping from an absent one. Gathering order is fixed by the bucket and then by
 * insertion, which one test pins with a small bucket count.
 */
#include "Common/Container/ThreadsafeLookupTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace container {
namespace {

using Table = ThreadsafeLookupTable<int, std::string>;

TEST(ThreadsafeLookupTableTest, SingleKeyOperations) {
    Table table;
    std::string out = "untouched";

    EXPECT_EQ(table.ValueFor(1, "default"), "default");
    EXPECT_FALSE(table.TryValueFor(1, &out));
    // A failed lookup must leave the caller's output as it was.
    EXPECT_EQ(out, "untouched");

    EXPECT_TRUE(table.Insert(1, "a"));
    EXPECT_FALSE(table.Insert(1, "b")) << "insert keeps an existing mapping";
    EXPECT_EQ(table.ValueFor(1, "default"), "a");

    EXPECT_FALSE(table.AddOrUpdateMapping(1, "c")) << "false: an existing mapping was updated";
    EXPECT_EQ(table.ValueFor(1, ""), "c");
    EXPECT_TRUE(table.AddOrUpdateMapping(2, "d"));
    EXPECT_TRUE(table.TryValueFor(2, &out));
    EXPECT_EQ(out, "d");
    EXPECT_EQ(table.Size(), 2u);

    EXPECT_TRUE(table.RemoveMapping(2));
    EXPECT_FALSE(table.RemoveMapping(2));
    EXPECT_EQ(table.Size(), 1u);
}

TEST(ThreadsafeLookupTableTest, RemoveMappingIfAskesThePredicateOnlyForPresentKeys) {
    Table table;
    table.Insert(1, "keep");
    int calls = 0;
    // Returning true asks for removal. The stored value is "keep", so the predicate returns false
    // and the mapping stays, while the absent key 7 must not reach its predicate at all.
    EXPECT_FALSE(table.RemoveMappingIf(1, [&](std::string* value) {
        ++calls;
        return *value != "keep";
    }));
    EXPECT_FALSE(table.RemoveMappingIf(7, [&](std::string*) {
        ++calls;
        return true;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(table.ValueFor(1, ""), "keep");
    EXPECT_TRUE(table.RemoveMappingIf(1, [](std::string*) { return true; }));
    EXPECT_EQ(table.Size(), 0u);
}

TEST(ThreadsafeLookupTableTest, AddIfMappingDoesNotExistAndVisitChangesTheValueInPlace) {
    Table table;
    const auto append = [](std::string* value) { *value += "+"; };
    table.AddIfMappingDoesNotExistAndVisit(3, append, "x");
    // The visitor runs whether or not the key was new: the first call stores "x" and makes it
    // "x+", the second discards "ignored" and makes it "x++".
    table.AddIfMappingDoesNotExistAndVisit(3, append, "ignored");
    EXPECT_EQ(table.ValueFor(3, ""), "x++");
    EXPECT_EQ(table.Size(), 1u);
}

TEST(ThreadsafeLookupTableTest, GatheringFollowsBucketThenInsertionOrder) {
    // Three buckets: keys 0, 3, 6 share bucket 0, key 1 is in bucket 1.
    Table table(3);
    EXPECT_TRUE(table.GetElementsVector().empty());
    EXPECT_EQ(table.GetElementsVector().capacity(), 0u) << "an empty table reserves nothing";

    for (const int key : {6, 1, 0, 3}) {
        table.Insert(key, std::to_string(key));
    }
    // Inserted as 6, 1, 0, 3, the keys come out as 6, 0, 3 from bucket 0 in insertion order, then
    // 1 from bucket 1.
    EXPECT_EQ(table.GetKeysVector(), (std::vector<int>{6, 0, 3, 1}));

    const auto found = table.FindFirstIf([](int key, const std::string&) { return key % 3 == 0; });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, 6);
    EXPECT_FALSE(table.FindFirstIf([](int, const std::string& value) { return value == "9"; }));
}

TEST(ThreadsafeLookupTableTest, VisitorMayRemoveFromTheSameTable) {
    Table table;
    for (int key = 0; key < 50; ++key) {
        table.Insert(key, "v");
    }
    int visited = 0;
    table.Visit([&](int key, const std::string&) {
        ++visited;
        // Removal reenters the table from within Visit, so Visit must not hold a lock that
        // RemoveMapping waits for, and removing the current key must not skip later ones.
        table.RemoveMapping(key);
    });
    EXPECT_EQ(visited, 50);
    EXPECT_EQ(table.Size(), 0u);
}

TEST(ThreadsafeLookupTableTest, ConcurrentWritersOnSharedKeysKeepCountsConsistent) {
    Table table;
    constexpr int kThreads = 4;
    constexpr int kKeys = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&table, t] {
            for (int key = 0; key < kKeys; ++key) {
                table.Insert(key, std::to_string(t));
                if (key % 2 == 0) {
                    // Each thread removes an even key after its own insert attempt, so after the
                    // last such removal no thread inserts that key again.
                    table.RemoveMapping(key);
                }
                table.GetElementsVector();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto elements = table.GetElementsVector();
    EXPECT_EQ(elements.size(), table.Size());
    for (const auto& element : elements) {
        EXPECT_EQ(element.first % 2, 1) << "even keys were removed after every insert, odd ones never";
    }
    // All 100 odd keys must survive; which thread's value each one holds depends on timing and is
    // not checked.
    EXPECT_EQ(std::count_if(elements.begin(), elements.end(), [](const auto& e) { return e.first % 2 == 1; }),
              kKeys / 2);
}

}  // namespace
}  // namespace container
}  // namespace tavrin
