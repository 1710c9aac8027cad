/*
 * Exercises the identifier registry on hand-driven time: insertion, removal, the summed retention
 * age, clearing by age, and the observable that answers once that sum reaches a threshold. The
 * fixture builds the registry on a settable clock and a manual timer factory, so time passes only
 * when a test advances it. One helper lays down records with chosen ages, another reads the sum,
 * and a third subscribes and records what arrives. Table tests replace the registry for each case
 * but keep the clock and timers, so time and timer counts carry on from one case to the next.
 */
#include "Api/Express/IdentifierRegistry.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Holds what one threshold subscription delivered, together with the subscription itself. The
// callbacks write into this object through a raw pointer; subscription is declared last and so
// destroyed first, while the vector and the counter still exist.
struct ExpressIdentifierRegistryAges {
    std::vector<int64_t> values;
    int completions = 0;
    std::unique_ptr<disposable::IDisposable> subscription;
};

class ExpressIdentifierRegistryTest : public ::testing::Test {
protected:
    std::shared_ptr<api::express::IdentifierRegistry> NewRegistry() const {
        return std::make_shared<api::express::IdentifierRegistry>(clock_, disposables_, events_, observables_, timers_);
    }

    // The registry's clock and the timers' clock move together.
    void Advance(microseconds step) {
        // The clock moves before the timers, so a callback that runs inside AdvanceBy already
        // reads the new time.
        clock_->Advance(step);
        timers_->AdvanceBy(step);
    }

    // Identifiers inserted so long ago, oldest first.
    void InsertAged(const std::vector<std::pair<std::string, microseconds>>& entries) {
        // elapsed is the time already spent since the first insertion. Ages of 30, 20 and 10 s
        // give steps of 0, 10 and 10 s before the three inserts and a last step of 10 s. Ages must
        // not grow along the list, or a step would be negative.
        microseconds elapsed(0);
        const microseconds oldest = entries.empty() ? microseconds(0) : entries.front().second;
        for (const auto& entry : entries) {
            Advance(oldest - entry.second - elapsed);
            elapsed = oldest - entry.second;
            EXPECT_TRUE(registry_->TryInsert(entry.first));
        }
        // Brings the last record to its age as well. For an empty list both values are zero and
        // time stands still.
        Advance(oldest - elapsed);
    }

    // The cumulative retention age in milliseconds, -1 for none.
    int64_t Age() const {
        const auto age = registry_->TryGetCumulativeRetentionAge();
        return age ? age->count() : -1;
    }

    // Subscribes and returns the record being filled. An answer that is ready at once is already
    // in it on return, and dropping the returned pointer drops the subscription too.
    std::shared_ptr<ExpressIdentifierRegistryAges> Watch(milliseconds threshold) {
        auto ages = std::make_shared<ExpressIdentifierRegistryAges>();
        // Captured raw because a shared pointer would let the callbacks own the record that owns
        // their subscription, and neither would be freed.
        auto* raw = ages.get();
        ages->subscription = registry_->CumulativeRetentionAgeIsBiggerThan(threshold)->Subscribe(
            observable::Subscriber<milliseconds, tavrin::common::RequestStatus>(
                [raw](const milliseconds& age) { raw->values.push_back(age.count()); }, [raw] { ++raw->completions; }));
        return ages;
    }

    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<const event::EventHandlerFactory> events_ =
        std::make_shared<const event::EventHandlerFactory>(disposables_);
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    // The initializer calls NewRegistry, which reads the fields above, so this one has to stay
    // declared after them.
    std::shared_ptr<api::express::IdentifierRegistry> registry_ = NewRegistry();
};

TEST_F(ExpressIdentifierRegistryTest, InsertKeepsTheFirstTimeAndRemoveTakesOne) {
    EXPECT_EQ(Age(), -1);
    EXPECT_TRUE(registry_->TryInsert("a"));
    Advance(microseconds(999));
    EXPECT_EQ(Age(), 0) << "999 us counts as 0 ms, not as none";
    Advance(milliseconds(1000));
    EXPECT_FALSE(registry_->TryInsert("a"));
    EXPECT_FALSE(registry_->TryInsert("a"));
    EXPECT_TRUE(registry_->TryInsert("A")) << "identifiers are case-sensitive";
    // One more microsecond takes a from 1000999 to 1001000 us, the next whole millisecond. Had a
    // refused insert reset its time, the sum would be 0 here.
    Advance(microseconds(1));
    EXPECT_EQ(Age(), 1001) << "a keeps its first insertion time; A adds nothing yet";
    EXPECT_TRUE(registry_->TryRemove("a"));
    EXPECT_FALSE(registry_->TryRemove("a"));
    EXPECT_FALSE(registry_->TryRemove("never"));
    // Only A is left, 1 us old, so the sum is 0 rather than absent.
    EXPECT_EQ(Age(), 0);
    EXPECT_EQ(registry_->ClearAll(), 1u);
    EXPECT_EQ(registry_->ClearAll(), 0u);
    EXPECT_EQ(Age(), -1);
}

// The three ages count as 30999, 20000 and 10000 ms, which makes 60999. Summing first would give
// 61000300 us and so 61000 ms.
TEST_F(ExpressIdentifierRegistryTest, AgesAreTruncatedPerRecordBeforeSumming) {
    InsertAged({{"c", microseconds(30999900)}, {"b", microseconds(20000000)}, {"a", microseconds(10000400)}});
    EXPECT_EQ(Age(), 60999);
}

// The age limit is compared in microseconds, not in truncated milliseconds: 30000001 us would
// truncate to 30000 ms and stay, yet it has to go.
TEST_F(ExpressIdentifierRegistryTest, ClearRecordsOlderThanTheAge) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, microseconds>> records;
        uint64_t removed;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"older by a millisecond goes, exactly as old stays",
         {{"old", microseconds(30001000)}, {"exact", microseconds(30000000)}},
         1,
         {"exact"}},
        {"older by a microsecond goes", {{"old", microseconds(30000001)}}, 1, {}},
        {"all younger", {{"a", microseconds(29999999)}, {"b", microseconds(0)}}, 0, {"a", "b"}},
        {"all older", {{"a", microseconds(90000000)}, {"b", microseconds(60000000)}}, 2, {}},
        {"empty", {}, 0, {}},
    };
    for (const auto& c : cases) {
        registry_ = NewRegistry();
        InsertAged(c.records);
        EXPECT_EQ(registry_->ClearRecordsOlderThan(milliseconds(30000)), c.removed) << c.name;
        // A refused insert shows that the record survived and leaves the registry as it was, so
        // the ClearAll below still counts survivors alone.
        for (const auto& kept : c.kept) {
            EXPECT_FALSE(registry_->TryInsert(kept)) << c.name << ": " << kept << " is still there";
        }
        EXPECT_EQ(registry_->ClearAll(), c.kept.size()) << c.name;
    }
}

// When no wait is needed, the answer comes inside Subscribe and no timer is created. There is one
// value followed by completion, or completion alone for an empty registry.
TEST_F(ExpressIdentifierRegistryTest, ThresholdReachedAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, microseconds>> records;
        std::vector<int64_t> values;
    };
    // In the last row the ages count as 60000, 59999 and 59999 ms, 2 ms short of the threshold.
    // Shared among three records that is under a millisecond each, so 179998 is delivered at once
    // although it lies below 180000.
    const std::vector<Case> cases = {
        {"empty: completion alone", {}, {}},
        {"reached", {{"a", microseconds(180000000)}}, {180000}},
        {"beyond", {{"a", microseconds(100000000)}, {"b", microseconds(90000000)}}, {190000}},
        {"less than a millisecond per record away",
         {{"a", microseconds(60000000)}, {"b", microseconds(59999500)}, {"c", microseconds(59999000)}},
         {179998}},
    };
    for (const auto& c : cases) {
        registry_ = NewRegistry();
        InsertAged(c.records);
        // Taken after the inserts, so the comparison below sees only timers that the subscription
        // itself created.
        const size_t timersBefore = timers_->GetCreatedTimerCount();
        const auto ages = Watch(milliseconds(180000));
        EXPECT_EQ(ages->values, c.values) << c.name;
        EXPECT_EQ(ages->completions, 1) << c.name;
        EXPECT_EQ(timers_->GetCreatedTimerCount(), timersBefore) << c.name << ": no wait";
    }
}

// With n records the sum grows by n ms for each millisecond of clock time, so the wait is the
// missing age divided by the number of records. It has to be worked out again whenever records
// come or go.
TEST_F(ExpressIdentifierRegistryTest, ThresholdWaitFollowsChanges) {
    InsertAged({{"a", microseconds(50000000)}, {"b", microseconds(50000000)}, {"c", microseconds(50000000)}});
    const auto ages = Watch(milliseconds(180000));
    EXPECT_TRUE(ages->values.empty());
    ASSERT_EQ(timers_->GetCreatedTimers().back().first, microseconds(10000000)) << "(180000 - 150000) / 3 ms";

    // A fourth record after 4 s: (180000 - 162000) / 4 = 4500 ms from then.
    Advance(milliseconds(4000));
    EXPECT_TRUE(registry_->TryInsert("d"));
    // After 4499 ms the four records add up to 162000 + 4 * 4499 = 179996, still short; the next
    // millisecond reaches 180000.
    Advance(milliseconds(4499));
    EXPECT_TRUE(ages->values.empty());
    Advance(milliseconds(1));
    EXPECT_EQ(ages->values, (std::vector<int64_t>{180000}));
    EXPECT_EQ(ages->completions, 1);
    // A further record and another minute would bring a second value if the subscription were
    // still live after completion.
    registry_->TryInsert("e");
    Advance(milliseconds(60000));
    EXPECT_EQ(ages->values.size(), 1u) << "one value only";

    // Removing records pushes the wait out; clearing all ends it at once with 0.
    registry_ = NewRegistry();
    InsertAged({{"a", microseconds(100000000)}, {"b", microseconds(60000000)}});
    const auto cleared = Watch(milliseconds(180000));
    // With both records the wait was (180000 - 160000) / 2 = 10000 ms. Without a, the remaining
    // 60000 ms needs 120000 more, so the 10000 ms step below must pass without a value.
    EXPECT_TRUE(registry_->TryRemove("a"));
    Advance(milliseconds(10000));
    EXPECT_TRUE(cleared->values.empty()) << "b alone needs 110000 ms more";
    EXPECT_EQ(registry_->ClearRecordsOlderThan(milliseconds(1000)), 1u);
    // A zero step moves no time; it gives a timer that is already due the chance to run before the
    // result is read.
    Advance(microseconds(0));
    EXPECT_EQ(cleared->values, (std::vector<int64_t>{0}));
    EXPECT_EQ(cleared->completions, 1);
}

// A wait must end without a value both when its subscription is dropped and when its registry is
// destroyed.
TEST_F(ExpressIdentifierRegistryTest, WaitEndsWithItsSubscriptionOrRegistry) {
    InsertAged({{"a", microseconds(100000000)}});
    const auto disposed = Watch(milliseconds(180000));
    disposed->subscription.reset();
    const auto orphaned = Watch(milliseconds(180000));
    // Created while the registry lives but subscribed to only after it is gone. Holding it must
    // not keep the registry alive either, or weak would not expire.
    const auto observable = registry_->CumulativeRetentionAgeIsBiggerThan(milliseconds(180000));
    const std::weak_ptr<api::express::IdentifierRegistry> weak = registry_;
    registry_.reset();
    EXPECT_TRUE(weak.expired()) << "a waiting subscription does not keep the registry";
    // From 100000 ms a single record reaches the threshold after 80000 ms, so this step would
    // expose any wait that had survived.
    Advance(milliseconds(200000));
    EXPECT_TRUE(disposed->values.empty());
    EXPECT_TRUE(orphaned->values.empty());
    int events = 0;
    const auto late = observable->Subscribe(observable::Subscriber<milliseconds, tavrin::common::RequestStatus>(
        [&](const milliseconds&) { ++events; }, [&] { ++events; }));
    EXPECT_EQ(events, 0) << "a registry that is gone answers nothing";

    // An object on the stack has no shared owner from which a weak reference could be taken, so
    // asking it for the observable throws. The registry has to be held by a shared_ptr for this
    // call.
    api::express::IdentifierRegistry unowned(clock_, disposables_, events_, observables_, timers_);
    EXPECT_THROW(unowned.CumulativeRetentionAgeIsBiggerThan(milliseconds(1)), std::bad_weak_ptr);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
