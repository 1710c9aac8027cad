#include "Common/Container/ItemRing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace container {
namespace {

// The ring grows while its contents wrap around the end of the slots: order survives every growth, and
// popped slots let go of their items at once.
TEST(ItemRingTest, KeepsOrderAcrossWrapAndGrowthAndReleasesPoppedItems) {
    ItemRing<std::shared_ptr<int>> ring;
    std::vector<std::shared_ptr<int>> popped;
    int next = 0;
    int expected = 0;
    // Each round pushes more than it pops, so the front keeps moving while the ring fills and grows.
    for (int round = 0; round < 40; ++round) {
        for (int push = 0; push < 5; ++push) {
            ring.PushBack(std::make_shared<int>(next++));
        }
        popped.clear();
        ASSERT_EQ(ring.PopFront(3, &popped), 3u);
        for (const auto& item : popped) {
            ASSERT_EQ(*item, expected++);
        }
    }
    EXPECT_EQ(ring.Size(), static_cast<size_t>(next - expected));

    const std::weak_ptr<int> watched = [&] {
        popped.clear();
        ring.PopFront(1, &popped);
        EXPECT_EQ(*popped.front(), expected++);
        return std::weak_ptr<int>(popped.front());
    }();
    popped.clear();
    EXPECT_TRUE(watched.expired()) << "the ring still held a popped item";

    popped.clear();
    EXPECT_EQ(ring.PopFront(1000, &popped), static_cast<size_t>(next - expected));
    for (const auto& item : popped) {
        ASSERT_EQ(*item, expected++);
    }
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(ring.PopFront(1, &popped), 0u);
}

}  // namespace
}  // namespace container
}  // namespace tavrin
