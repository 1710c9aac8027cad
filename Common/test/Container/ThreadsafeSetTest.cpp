/*
 * Checks that a thread-safe set reports whether an insert or removal changed it, tolerates a
 * repeated Clear, and lets a visitor remove elements during the visit.
 */
#include "Common/Container/ThreadsafeSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin {
namespace container {
namespace {

TEST(ThreadsafeSetTest, InsertRemoveAndClear) {
    ThreadsafeSet<int> set;
    EXPECT_TRUE(set.Insert(1));
    EXPECT_FALSE(set.Insert(1));
    EXPECT_TRUE(set.Insert(2));
    EXPECT_FALSE(set.Remove(7)) << "removing an absent value does nothing";
    EXPECT_EQ(set.Size(), 2u);
    EXPECT_TRUE(set.Remove(1));
    set.Clear();
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
}

TEST(ThreadsafeSetTest, VisitorMayRemoveTheCurrentElement) {
    ThreadsafeSet<std::shared_ptr<int>> set;
    for (int i = 0; i < 10; ++i) {
        set.Insert(std::make_shared<int>(i));
    }
    int visited = 0;
    set.Visit([&](const std::shared_ptr<int>& element) {
        ++visited;
        // The copy keeps the pointer valid while Remove erases the stored element that the
        // reference may name.
        const auto copy = element;
        set.Remove(copy);
    });
    EXPECT_EQ(visited, 10);
    EXPECT_EQ(set.Size(), 0u);
}

}  // namespace
}  // namespace container
}  // namespace tavrin
