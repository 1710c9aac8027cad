/*
 * Checks three small templates: a guard that allows one live object per class, and atomic cells
 * for an optional and for a shared pointer. The cell tests follow a value in and out, since each
 * exchange must hand back what it replaced.
 */
#include "Common/System/AtomicOptional.h"
#include "Common/System/AtomicSharedPtr.h"
#include "Common/System/EnsureSingleLiveInstance.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace system {
namespace {

// The class passes itself as the template argument, which gives it a guard apart from that of
// OtherOne.
class OnlyOne : private EnsureSingleLiveInstance<OnlyOne> {};
class OtherOne : private EnsureSingleLiveInstance<OtherOne> {};

TEST(EnsureSingleLiveInstanceTest, SecondLiveInstanceFailsAndLeavesTheCount) {
    auto first = std::make_unique<OnlyOne>();
    OtherOne other;  // the check is per class
    try {
        OnlyOne second;
        FAIL() << "a second live instance was created";
    } catch (const TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "Class of type [tavrin::system::(anonymous namespace)::OnlyOne] should only ever have a single "
                      "live instance but found [1] live instances."),
                  std::string::npos)
            << e.what();
    }
    // With the first object gone a new one must succeed. Had the failed attempt left the count
    // raised, this construction would throw and fail the test.
    first.reset();
    OnlyOne again;
    SUCCEED();
}

TEST(AtomicOptionalTest, ExchangeReturnsThePreviousValue) {
    AtomicOptional<std::string> cell;
    EXPECT_FALSE(cell.Exchange(std::string("a")));
    // Exchanging with none empties the cell and still returns the old value.
    EXPECT_EQ(cell.Exchange(boost::none).value(), "a");
    EXPECT_FALSE(cell.Load());
    cell.Store(std::string("b"));
    const AtomicOptional<std::string> copy(cell);
    EXPECT_EQ(copy.Load().value(), "b");
}

TEST(AtomicSharedPtrTest, StoreHandsBackThePreviousPointer) {
    AtomicSharedPtr<int> cell;
    EXPECT_FALSE(cell.Store(std::make_shared<int>(1)));
    EXPECT_EQ(*cell.Load(), 1);
    // Storing null clears the cell; the returned pointer keeps the old integer alive for the
    // comparison.
    EXPECT_EQ(*cell.Store(nullptr), 1);
    EXPECT_FALSE(cell.Load());
}

}  // namespace
}  // namespace system
}  // namespace tavrin
