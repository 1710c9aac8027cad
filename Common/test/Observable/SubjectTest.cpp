/*
 * Checks plain subjects and behavior subjects: delivery order, calls made from inside a delivery,
 * terminal events, lifetimes and replay. Named subscribers write to one shared log, so a single
 * comparison covers both what arrived and the order across subscribers. A value pushed from a
 * delivery waits until the current one has reached everybody, whereas a disposal made there takes
 * effect at once. The behavior subject tests reuse the fixture for its services and log but create
 * their own subjects.
 */
#include "ObservableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace observable {
namespace test {
namespace {

class SubjectTest : public testing::Test {
protected:
    Services services_;
    std::shared_ptr<IntSubject> subject_ = services_.factory->CreateSubject<int, std::string>();
    std::vector<std::string> log_;

    // Builds a subscriber that tags each event with its name: for "A", the value 1 is logged as
    // "A1", completion as "A|" and the error "x" as "A#x". The callables point back to the
    // fixture, so they must not be called after it is gone.
    IntSubscriber Named(const std::string& name) {
        return IntSubscriber([this, name](int v) { log_.push_back(name + std::to_string(v)); },
                             [this, name] { log_.push_back(name + "|"); },
                             [this, name](const std::string& e) { log_.push_back(name + "#" + e); });
    }
};

TEST_F(SubjectTest, DeliversInSubscriptionOrder) {
    Disposable a = subject_->Subscribe(Named("A"));
    Disposable b = subject_->Subscribe(Named("B"));
    Disposable c = subject_->Subscribe(Named("C"));
    subject_->OnNext(1);
    subject_->OnNext(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "B1", "C1", "A2", "B2", "C2"}));
}

TEST_F(SubjectTest, SubscriberAddedDuringADeliveryStartsWithTheNextValue) {
    // Declared before a, whose callable refers to it, so it outlives that callable. While it is
    // empty the callable subscribes D, which therefore happens once, during value 1.
    Disposable d;
    Disposable a = subject_->Subscribe(IntSubscriber([&](int v) {
        log_.push_back("A" + std::to_string(v));
        if (!d) {
            d = subject_->Subscribe(Named("D"));
        }
    }));
    subject_->OnNext(1);
    subject_->OnNext(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "A2", "D2"}));
}

TEST_F(SubjectTest, SubscriberDisposedDuringADeliveryReceivesNothingMore) {
    Disposable c;
    Disposable a = subject_->Subscribe(IntSubscriber([&](int v) {
        log_.push_back("A" + std::to_string(v));
        // C is next in line for the value being delivered, yet must not receive it. At the second
        // value the handle is already empty and the reset does nothing.
        c.reset();
    }));
    c = subject_->Subscribe(Named("C"));
    subject_->OnNext(1);
    subject_->OnNext(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "A2"}))
        << "once its disposal has returned, a subscriber is never called";
}

TEST_F(SubjectTest, ValuePushedFromADeliveryFollowsTheCurrentOneForEverySubscriber) {
    Disposable a = subject_->Subscribe(IntSubscriber([&](int v) {
        log_.push_back("A" + std::to_string(v));
        if (v == 1) {
            // Returns before anyone has received the 2. Delivering it on the spot would give A1 A2
            // B2 B1, with B seeing the values in the wrong order.
            subject_->OnNext(2);
        }
    }));
    Disposable b = subject_->Subscribe(Named("B"));
    subject_->OnNext(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "B1", "A2", "B2"}));
}

TEST_F(SubjectTest, OnlyTheFirstTerminalEventIsDelivered) {
    Disposable a = subject_->Subscribe(Named("A"));
    subject_->OnNext(1);
    subject_->OnCompleted();
    subject_->OnCompleted();
    subject_->OnError("late");
    subject_->OnNext(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "A|"}));

    Disposable late = subject_->Subscribe(Named("L"));
    // Subscribing to a stopped subject still returns a usable handle, so callers can dispose it
    // without a null check.
    ASSERT_TRUE(late);
    subject_->OnNext(3);
    late->Dispose();
    EXPECT_EQ(log_.size(), 2u) << "a subscriber of a stopped subject receives nothing";
}

// The exception leaves through OnNext, so B, later in the order, never gets the 1. The next push
// must reach both, which requires the subject to leave its delivering state even when a subscriber
// throws.
TEST_F(SubjectTest, ThrowingSubscriberStopsTheEventButNotTheSubject) {
    Disposable a = subject_->Subscribe(IntSubscriber([&](int v) {
        if (v == 1) {
            throw std::runtime_error("subscriber");
        }
        log_.push_back("A" + std::to_string(v));
    }));
    Disposable b = subject_->Subscribe(Named("B"));
    EXPECT_THROW(subject_->OnNext(1), std::runtime_error);
    subject_->OnNext(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"A2", "B2"}));
}

TEST_F(SubjectTest, DisposingAfterTheSubjectIsGoneDoesNothing) {
    Disposable a = subject_->Subscribe(Named("A"));
    std::weak_ptr<IntSubject> weak = subject_;
    subject_.reset();
    // Expires although the handle is still held: a subscription does not own its subject, and
    // disposing it later has to cope with the subject being gone.
    EXPECT_TRUE(weak.expired());
    a->Dispose();
}

TEST_F(SubjectTest, SubscriberDroppingTheLastReferenceMidDeliveryLetsThePushFinish) {
    // A plain pointer, so that the push below adds no reference of its own. Once the callable
    // resets subject_, the subject itself must keep its state alive until OnNext returns.
    IntSubject* const pushed = subject_.get();
    std::weak_ptr<IntSubject> weak = subject_;
    Disposable a = subject_->Subscribe(IntSubscriber([&](int v) {
        log_.push_back("A" + std::to_string(v));
        if (v == 1) {
            subject_->OnNext(2);
            // Comes after the nested push, which needs subject_. The callable runs again for the 2
            // but does not touch the now empty pointer.
            subject_.reset();
        }
    }));
    Disposable b = subject_->Subscribe(Named("B"));
    pushed->OnNext(1);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "B1", "A2", "B2"}))
        << "the current and the queued value still reach every subscriber";
    EXPECT_TRUE(weak.expired()) << "the subject goes once its push has returned";
}

TEST_F(SubjectTest, SubscriptionDoesNotKeepTheSubscriberAliveAfterDisposal) {
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> weak = owner;
    Disposable a = subject_->Subscribe(IntSubscriber([owner](int) {}));
    owner.reset();
    EXPECT_FALSE(weak.expired());
    // The handle itself stays in scope, so the release seen below comes from Dispose and not from
    // destroying the handle.
    a->Dispose();
    EXPECT_TRUE(weak.expired()) << "the subscriber's callables are released at disposal";
}

struct Metrics {
    int frames;
};

TEST_F(SubjectTest, SubjectOfConstReferencesHandsOnThePushedObject) {
    auto subject = services_.factory->CreateSubject<const Metrics&, std::string>();
    std::vector<const Metrics*> seen;
    std::vector<int> frames;
    Disposable a = subject->Subscribe(Subscriber<const Metrics&, std::string>([&](const Metrics& metrics) {
        seen.push_back(&metrics);
        // Copied during the delivery, because the queued object need not exist afterwards. For the
        // same reason only the address of the first object is compared below.
        frames.push_back(metrics.frames);
        if (metrics.frames == 1) {
            // The temporary dies at the end of this statement, before its delivery, so a subject
            // of references has to store a copy of a queued value.
            subject->OnNext(Metrics{2});  // pushed from a delivery: copied and delivered next
        }
    }));
    const Metrics first{1};
    subject->OnNext(first);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &first) << "a delivery on the pushing thread passes the caller's own object";
    EXPECT_EQ(frames, (std::vector<int>{1, 2}));
}

// Adds nothing to the fixture; it only groups the behavior subject tests under a name of their
// own.
class BehaviorSubjectTest : public SubjectTest {};

TEST_F(BehaviorSubjectTest, ReplaysTheLatestValueThenFollows) {
    auto subject = services_.factory->CreateBehaviorSubject<int, std::string>();
    Disposable first = subject->Subscribe(Named("A"));
    EXPECT_TRUE(log_.empty()) << "nothing to replay yet";
    subject->OnNext(1);
    subject->OnNext(2);
    // Joins after 1 and 2 and gets just the 2 by replay. The 3 then reaches both in subscription
    // order.
    Disposable second = subject->Subscribe(Named("B"));
    subject->OnNext(3);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "A2", "B2", "A3", "B3"}));
}

TEST_F(BehaviorSubjectTest, InitialValueIsReplayedDuringSubscribe) {
    auto subject = services_.factory->CreateBehaviorSubject<int, std::string>(5);
    Disposable a = subject->Subscribe(Named("A"));
    EXPECT_EQ(log_, (std::vector<std::string>{"A5"}));
}

// A push is "|" for completion, "#" followed by the error text, or a number. The expected log
// covers the replay as well as the 9 that the test pushes after subscribing.
struct ReplayCase {
    const char* name;
    std::vector<std::string> pushes;
    std::vector<std::string> replayed;
};

// With the pushes 1 and 2, the late subscriber logs L2 from the replay and L9 from the live push.
// In the other rows a terminal event came first, so the subscriber gets the first such event alone
// and the 9 goes nowhere.
const ReplayCase kReplayCases[] = {
    {"CompletionWinsOverTheValue", {"1", "|"}, {"L|"}},
    {"FirstErrorIsReplayed", {"1", "#e1", "#e2"}, {"L#e1"}},
    {"ValueAfterCompletionChangesNothing", {"1", "|", "2"}, {"L|"}},
    {"LatestValueThenLiveValues", {"1", "2"}, {"L2", "L9"}},
};

void PrintTo(const ReplayCase& c, std::ostream* stream) {
    *stream << c.name;
}

// SubjectTest is already a testing::Test, so only the parameter interface is added. TestWithParam
// would bring in a second Test base.
class BehaviorSubjectReplayTest : public SubjectTest, public testing::WithParamInterface<ReplayCase> {};

TEST_P(BehaviorSubjectReplayTest, NewSubscriberReceivesTheRecordedState) {
    auto subject = services_.factory->CreateBehaviorSubject<int, std::string>();
    for (const auto& push : GetParam().pushes) {
        if (push == "|") {
            subject->OnCompleted();
        } else if (push[0] == '#') {
            // Drops the '#', which the named subscriber puts back: "#e1" is sent as "e1" and
            // logged as "L#e1".
            subject->OnError(push.substr(1));
        } else {
            subject->OnNext(std::stoi(push));
        }
    }
    Disposable late = subject->Subscribe(Named("L"));
    subject->OnNext(9);
    EXPECT_EQ(log_, GetParam().replayed);
}

INSTANTIATE_TEST_SUITE_P(Cases, BehaviorSubjectReplayTest, testing::ValuesIn(kReplayCases),
                         [](const testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

TEST_F(BehaviorSubjectTest, SubscriberAddedDuringADeliveryGetsThatValueOnceByReplay) {
    auto subject = services_.factory->CreateBehaviorSubject<int, std::string>();
    Disposable e;
    Disposable a = subject->Subscribe(IntSubscriber([&](int v) {
        log_.push_back("A" + std::to_string(v));
        if (!e) {
            // E gets the current value by replay while that value is still being delivered. The
            // running delivery must then pass E over, or "E1" would appear twice.
            e = subject->Subscribe(Named("E"));
        }
    }));
    subject->OnNext(1);
    subject->OnNext(2);
    EXPECT_EQ(log_, (std::vector<std::string>{"A1", "E1", "A2", "E2"}));
}

TEST_F(BehaviorSubjectTest, DestroyingTheBehaviorSubjectReleasesItsSubject) {
    auto subject = services_.factory->CreateBehaviorSubject<int, std::string>(1);
    std::weak_ptr<IntSubject> weak = subject;
    Disposable a = subject->Subscribe(Named("A"));
    subject.reset();
    // Neither the replayed initial value nor the handle still held may keep the subject alive. The
    // handle is released afterwards, with the subject already gone.
    EXPECT_TRUE(weak.expired());
    a.reset();
}

}  // namespace
}  // namespace test
}  // namespace observable
}  // namespace tavrin
