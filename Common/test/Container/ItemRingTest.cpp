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

// Room reserved while the contents wrap around the end of the slots: rounded up to a power of two, the
// items keep their order, and the ring does not grow again until the room is used up.
TEST(ItemRingTest, ReserveKeepsWrappedItemsInOrderAndTheRoomSuffices) {
    ItemRing<int> ring;
    for (int item = 0; item < 16; ++item) {
        ring.PushBack(int(item));
    }
    std::vector<int> popped;
    ASSERT_EQ(ring.PopFront(10, &popped), 10u);
    for (int item = 16; item < 24; ++item) {
        ring.PushBack(int(item));
    }
    ASSERT_EQ(ring.Capacity(), 16u);
    ring.Reserve(40);
    EXPECT_EQ(ring.Capacity(), 64u);
    ring.Reserve(10);
    EXPECT_EQ(ring.Capacity(), 64u);
    for (int item = 24; item < 74; ++item) {
        ring.PushBack(int(item));
    }
    EXPECT_EQ(ring.Capacity(), 64u) << "the reserved room did not suffice";
    popped.clear();
    ASSERT_EQ(ring.PopFront(1000, &popped), 64u);
    for (size_t index = 0; index < popped.size(); ++index) {
        ASSERT_EQ(popped[index], static_cast<int>(index) + 10);
    }
}

}  // namespace
}  // namespace container
}  // namespace tavrin
