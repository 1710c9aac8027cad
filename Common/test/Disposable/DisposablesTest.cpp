#include "Common/Disposable/DisposableDecorator.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Disposable/NullDisposable.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace disposable {
namespace {

class DisposablesTest : public ::testing::Test {
protected:
    // An all-disposable that appends its name to order_ when it ends.
    std::unique_ptr<IDisposable> Named(const std::string& name) {
        return factory_.CreateAllDisposable([this, name] { order_ += name; });
    }

    const DisposableFactory factory_;
    std::string order_;
};

TEST_F(DisposablesTest, ListDisposesNewestFirstAndStaysUsable) {
    DisposableList list;
    list.AddDisposable(Named("a"));
    list.AddDisposable(Named("b"));
    list.AddDisposable(Named("c"));
    list.Dispose();
    EXPECT_EQ(order_, "cba");

    list.AddDisposable(Named("d"));
    list.Dispose();
    EXPECT_EQ(order_, "cbad");
}

TEST_F(DisposablesTest, ListCloneHoldsClonesInReverseOrder) {
    auto list = std::make_unique<DisposableList>();
    list->AddDisposable(factory_.CreateAnyDisposable([this] { order_ += "a"; }));
    list->AddDisposable(factory_.CreateAnyDisposable([this] { order_ += "b"; }));
    list->AddDisposable(factory_.CreateAnyDisposable([this] { order_ += "c"; }));
    auto clone = list->Clone();
    clone->Dispose();
    EXPECT_EQ(order_, "abc") << "the clone disposes the clones of a, b, c in this order";
    list.reset();
    EXPECT_EQ(order_, "abc") << "any-disposables already ran through their clones";
}

TEST_F(DisposablesTest, DecoratorThatKeepsTheInnerDisposableDelaysTheEnd) {
    std::unique_ptr<IDisposable> keptElsewhere;
    DisposableDecorator decorator(
        [&keptElsewhere](std::unique_ptr<IDisposable> inner) { keptElsewhere = std::move(inner); }, Named("x"));
    decorator.Dispose();
    decorator.Dispose();
    EXPECT_EQ(order_, "");
    keptElsewhere.reset();
    EXPECT_EQ(order_, "x");
}

TEST_F(DisposablesTest, DecoratorThatDropsTheInnerDisposableEndsItAtOnce) {
    int decorations = 0;
    {
        DisposableDecorator decorator([&decorations](std::unique_ptr<IDisposable>) { ++decorations; }, Named("y"));
        auto clone = decorator.Clone();
        clone->Dispose();
        EXPECT_EQ(order_, "") << "the clone shares the all-disposable with the original";
    }
    EXPECT_EQ(order_, "y");
    EXPECT_EQ(decorations, 2);
}

struct Kept : IWrappableInDisposable {
    explicit Kept(bool* alive) : alive(alive) { *alive = true; }
    ~Kept() override { *alive = false; }
    bool* alive;
};

TEST_F(DisposablesTest, WrapperKeepsTheObjectWhileAnyHandleLives) {
    bool alive = false;
    auto wrapper = std::make_unique<DisposableWrapper<>>(std::make_shared<Kept>(&alive));
    auto clone = wrapper->Clone();
    wrapper->Dispose();
    EXPECT_TRUE(alive);
    clone.reset();
    EXPECT_FALSE(alive);
    for (int i = 0; i < 3; ++i) {
        wrapper->Clone()->Dispose();
        wrapper->Dispose();
    }
}

TEST_F(DisposablesTest, NullDisposableDoesNothing) {
    NullDisposable null;
    for (int i = 0; i < 3; ++i) {
        null.Clone()->Dispose();
        null.Dispose();
    }
}

}  // namespace
}  // namespace disposable
}  // namespace tavrin
