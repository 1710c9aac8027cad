/*
 * Checks three generic helpers: a factory that joins stored constructor arguments with those given
 * at creation, a registry that numbers the objects such a factory makes, and a recorder of
 * minimum, maximum, total and count. Greeter serves as the product for the first two, and its
 * Greet text shows each argument it was built with. The registry belongs to one thread, and a call
 * from another is reported but still answered.
 */
#include "Common/Generic/ObjectRegistry.h"
#include "Common/Generic/StatisticRecorder.h"
#include "Common/Generic/TrivialFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace generic {
namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};

class Greeter : public IGreeter {
public:
    Greeter(std::shared_ptr<const std::string> prefix, std::vector<std::string> names, int count)
        : prefix_(std::move(prefix)), names_(std::move(names)), count_(count) {}

    std::string Greet() const override {
        std::string text = *prefix_;
        for (const auto& name : names_) {
            text += " " + name;
        }
        return text + " x" + std::to_string(count_);
    }

private:
    std::shared_ptr<const std::string> prefix_;
    std::vector<std::string> names_;
    int count_;
};

TEST(TrivialFactoryTest, BoundArgumentsComeFirstThenCreationArguments) {
    using Factory =
        TrivialFactory<Greeter, IGreeter, meta::TypeList<std::shared_ptr<const std::string>, std::vector<std::string>>,
                       meta::TypeList<int>>;
    auto prefix = std::make_shared<const std::string>("hello");
    std::vector<std::string> names{"a", "b"};
    const std::shared_ptr<const IFactory<IGreeter, meta::TypeList<int>>> factory =
        std::make_shared<Factory>(prefix, names);
    // Emptying the caller's vector after construction shows that the factory does not refer back
    // to it.
    names.clear();

    EXPECT_EQ(factory->Create(3)->Greet(), "hello a b x3") << "the bound arguments were copied";
    auto first = factory->Create(1);
    auto second = factory->Create(2);
    EXPECT_NE(first, second);
    // The four owners are prefix itself, the factory, first and second. The object made by
    // Create(3) was a temporary and has already released its reference.
    EXPECT_EQ(prefix.use_count(), 4) << "each object holds the bound pointer, and so does the factory";
}

class ObjectRegistryTest : public testing::Test {
protected:
    using Factory =
        TrivialFactory<Greeter, IGreeter, meta::TypeList<std::shared_ptr<const std::string>, std::vector<std::string>>,
                       meta::TypeList<int>>;
    using Registry = ObjectRegistry<const IFactory<IGreeter, meta::TypeList<int>>, meta::TypeList<int>>;

    Registry registry_{
        std::make_shared<Factory>(std::make_shared<const std::string>("hi"), std::vector<std::string>{})};
};

TEST_F(ObjectRegistryTest, NumbersObjectsFromOneWithoutReuse) {
    const auto first = registry_.CreateObject(1);
    const auto second = registry_.CreateObject(2);
    EXPECT_EQ(first.first.GetValue(), 1u);
    EXPECT_EQ(second.first.GetValue(), 2u);
    EXPECT_EQ(first.second->Greet(), "hi x1");

    // Only the first delete finds the object. A second delete with the same identifier returns
    // false, and a lookup gives an empty result.
    EXPECT_TRUE(registry_.TryDeleteObject(first.first));
    EXPECT_FALSE(registry_.TryDeleteObject(first.first));
    EXPECT_FALSE(registry_.IsObjectWithIdentifierPresent(first.first));
    EXPECT_FALSE(registry_.TryGetObject(first.first));
    EXPECT_EQ(first.second.use_count(), 1) << "the registry let go; the caller's reference lives on";

    // Identifier 1 is free by now, yet the next object gets 3, so an old identifier cannot come to
    // mean a new object.
    EXPECT_EQ(registry_.CreateObject(3).first.GetValue(), 3u);
    const auto got = registry_.TryGetObject(second.first);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, second.second);
    EXPECT_TRUE(registry_.IsObjectWithIdentifierPresent(second.first));
}

TEST_F(ObjectRegistryTest, CallFromAnotherThreadIsReportedAndStillServed) {
    // Must exist before the call from the other thread, which raises a debug assertion on purpose.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    tavrin::test::CapturingLogSink sink;
    registry_.CreateObject(1);
    // A plain bool is enough, as join orders the other thread's write before the read below.
    bool present = false;
    std::thread other([&] { present = registry_.IsObjectWithIdentifierPresent(Registry::IdentifierType(1)); });
    other.join();
    EXPECT_TRUE(present);
    EXPECT_TRUE(sink.Contains("We should be doing everything on the same thread"));
}

TEST(StatisticRecorderTest, KeepsMinimumMaximumTotalAndCount) {
    StatisticRecorder<std::chrono::microseconds> recorder;
    // An empty recorder starts with the extremes swapped, so the first recorded value replaces
    // both. With a count of zero there is no average, hence NaN.
    EXPECT_EQ(recorder.GetMinimum(), std::chrono::microseconds::max());
    EXPECT_EQ(recorder.GetMaximum(), std::chrono::microseconds::min());
    EXPECT_TRUE(std::isnan(recorder.GetAverage()));

    // Recorded only to be reset: had it survived, the maximum below would be 100 and the count 4.
    recorder.Record(std::chrono::microseconds(100));
    recorder.Reset();
    for (int value : {3, 9, 6}) {
        recorder.Record(std::chrono::microseconds(value));
    }
    EXPECT_EQ(recorder.GetMinimum().count(), 3);
    EXPECT_EQ(recorder.GetMaximum().count(), 9);
    EXPECT_EQ(recorder.GetTotal().count(), 18);
    EXPECT_EQ(recorder.GetCount(), 3u);
    // The total 3 + 9 + 6 = 18 over 3 values gives 6.
    EXPECT_DOUBLE_EQ(recorder.GetAverage(), 6.0);
}

TEST(StatisticRecorderTest, WorksOverPlainNumbers) {
    StatisticRecorder<int64_t> recorder;
    recorder.Record(-4);
    recorder.Record(1);
    EXPECT_EQ(recorder.GetMinimum(), -4);
    EXPECT_EQ(recorder.GetMaximum(), 1);
    // (-4 + 1) / 2 is -1.5; integer division would give -1.
    EXPECT_DOUBLE_EQ(recorder.GetAverage(), -1.5);
}

}  // namespace
}  // namespace generic
}  // namespace tavrin
