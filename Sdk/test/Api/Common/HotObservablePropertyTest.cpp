#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Chat/ChatUser.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using tavrin::common::Disposable;
using tavrin::common::ObservableChange;
using tavrin::sdk::api::common::HotObservableProperty;

// Two instances built with the same session id are separate objects that the property must treat
// as equal. The observables are null, so a test must not subscribe to them.
class User : public tavrin::chat::ChatUser {
public:
    explicit User(std::string sessionId) : sessionId_(std::move(sessionId)) {}
    const std::string& GetSessionId() const override { return sessionId_; }
    // Only the id is compared; the properties are not used here.
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableScreenName() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberRole>> GetObservableMemberRole() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableLastUpdate() const override { return nullptr; }

private:
    std::string sessionId_;
};

// The list test relies on the message id alone, so the null observables must not be dereferenced
// there.
class Message : public tavrin::chat::ChatMessage {
public:
    explicit Message(std::string messageId) : messageId_(std::move(messageId)) {}
    const std::string& GetMessageId() const override { return messageId_; }
    // Only the id is compared; the properties are not used here.
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableTimeStamp() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableDeletedTimeStamp() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::chat::ChatUser>>> GetObservableFrom()
        const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableMessage() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableMimeType() const override { return nullptr; }

private:
    std::string messageId_;
};

// Records what one subscriber received.
template <typename T>
struct Received {
    // The callback keeps a raw pointer to this recorder, so the recorder must outlive the returned
    // subscription. The tests get this by declaring the recorder first, since locals are destroyed
    // in reverse order.
    std::unique_ptr<Disposable> Subscribe(const std::shared_ptr<HotObservableProperty<T>>& property) {
        return property->Subscribe([this](const ObservableChange<T>& change) {
            std::lock_guard<std::mutex> lock(mutex);
            values.push_back(change.value);
        });
    }

    // Returns a copy taken under the lock, so a caller can compare it without holding the mutex.
    std::vector<T> Values() {
        std::lock_guard<std::mutex> lock(mutex);
        return values;
    }

    // Guards values, because callbacks may run on whichever thread is publishing while another
    // thread reads.
    std::mutex mutex;
    std::vector<T> values;
};

TEST(HotObservablePropertyTest, WithAnInitialValueASubscriberGetsItBeforeSubscribeReturns) {
    const auto property = HotObservableProperty<std::string>::CreateHotObservableProperty("a");
    EXPECT_TRUE(property->HasValue());
    EXPECT_EQ(property->GetValue(), "a");
    Received<std::string> received;
    const auto subscription = received.Subscribe(property);
    // Checked directly after Subscribe with no SetValue in between, so the value must have arrived
    // during the call itself.
    EXPECT_EQ(received.Values(), std::vector<std::string>({"a"}));
}

TEST(HotObservablePropertyTest, WithoutAValueGetValueThrowsUntilTheFirstValue) {
    const auto property = HotObservableProperty<bool>::CreateHotObservablePropertyWithoutValue();
    EXPECT_FALSE(property->HasValue());
    // Unlike GetValue, this does not throw on an empty property but yields the default of the
    // type, false for bool.
    EXPECT_FALSE(property->GetValueOrDefault());
    try {
        property->GetValue();
        FAIL() << "no exception";
    } catch (const tavrin::system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Attempting to call GetValue on observable with no value"),
                  std::string::npos);
    }
    Received<bool> received;
    const auto subscription = received.Subscribe(property);
    EXPECT_TRUE(received.Values().empty());
    // The first value is deliberately the same as the default. It must still be delivered, because
    // an empty property holds nothing that false could be equal to.
    property->SetValue(false);
    EXPECT_EQ(received.Values(), std::vector<bool>({false}));
    EXPECT_TRUE(property->HasValue());
    EXPECT_FALSE(property->GetValue());
}

TEST(HotObservablePropertyTest, RepeatedValuesReachNobody) {
    // One row gives the values set on a property that starts at 0 and the ones that should get
    // through.
    struct Case {
        std::vector<int> published;
        std::vector<int> delivered;  // after the initial 0
    };
    // A value is dropped when it equals the one just before it, not when it was seen at some
    // earlier time. So 7, 8, 7 passes whole, 1, 1, 2, 2, 2, 1 shrinks to 1, 2, 1, and a lone 0 is
    // dropped because it equals the initial value.
    const Case cases[] = {
        {{7, 7}, {7}},
        {{7, 8, 7}, {7, 8, 7}},
        {{0}, {}},
        {{1, 1, 2, 2, 2, 1}, {1, 2, 1}},
    };
    for (const auto& testCase : cases) {
        const auto property = HotObservableProperty<int>::CreateHotObservableProperty(0);
        Received<int> first;
        Received<int> second;
        const auto a = first.Subscribe(property);
        const auto b = second.Subscribe(property);
        for (const int value : testCase.published) {
            property->SetValue(value);
        }
        // Both recorders subscribed before publishing, so their sequences begin with the replayed
        // 0.
        std::vector<int> expected = {0};
        expected.insert(expected.end(), testCase.delivered.begin(), testCase.delivered.end());
        EXPECT_EQ(first.Values(), expected);
        EXPECT_EQ(second.Values(), expected);
        // A later subscription still receives the current value once.
        Received<int> late;
        const auto c = late.Subscribe(property);
        // For 7, 8, 7 the expected list is 0, 7, 8, 7 and the late subscriber gets just the final
        // 7. For the row that delivers nothing it gets the initial 0.
        EXPECT_EQ(late.Values(), std::vector<int>({expected.back()}));
    }
}

TEST(HotObservablePropertyTest, ChatUsersAreEqualBySessionId) {
    const auto ada = std::make_shared<User>("s1");
    const auto adaAgain = std::make_shared<User>("s1");
    const auto property =
        HotObservableProperty<std::shared_ptr<tavrin::chat::ChatUser>>::CreateHotObservableProperty(ada);
    Received<std::shared_ptr<tavrin::chat::ChatUser>> received;
    const auto subscription = received.Subscribe(property);

    // Another object with the same session id counts as a repeat, so the existing subscriber is
    // not called again.
    property->SetValue(adaAgain);
    EXPECT_EQ(received.Values().size(), 1u);
    EXPECT_EQ(property->GetValue().get(), ada.get()) << "the earlier object stays";
    Received<std::shared_ptr<tavrin::chat::ChatUser>> late;
    const auto lateSubscription = late.Subscribe(property);
    ASSERT_EQ(late.Values().size(), 1u);
    EXPECT_EQ(late.Values()[0].get(), adaAgain.get()) << "a new subscription gets the newer object";

    // Null differs from a user and is delivered once; the second null equals the first and is
    // dropped. With the replayed user and the final s2 that makes three recorded values.
    property->SetValue(nullptr);
    property->SetValue(nullptr);
    property->SetValue(std::make_shared<User>("s2"));
    const auto values = received.Values();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1], nullptr);
    EXPECT_EQ(values[2]->GetSessionId(), "s2");
}

// After equal values that are other objects, GetValue keeps the held object while a later subscriber
// gets the last object set; with or without a subscription made before.
TEST(HotObservablePropertyTest, ALaterSubscriberGetsTheLastObjectSetEvenWhenEqual) {
    using Property = HotObservableProperty<std::shared_ptr<tavrin::chat::ChatUser>>;
    // The first three are distinct objects with one id, so replacing one by another is an equal
    // change. Only the last differs by id.
    const std::vector<std::shared_ptr<tavrin::chat::ChatUser>> users = {
        std::make_shared<User>("s1"), std::make_shared<User>("s1"), std::make_shared<User>("s1"),
        std::make_shared<User>("s2")};
    // held is the index of the object GetValue should return, replayed the index of the one a
    // later subscriber should receive. They differ only when the last object set is equal to the
    // held one but is not the same object.
    struct Case {
        const char* name;
        std::vector<size_t> published;  // indexes into users; users[0] is the initial value
        size_t held;
        size_t replayed;
    };
    // Setting index 1 leaves 0 held but replays 1; setting 0 afterwards moves the replay back to
    // 0. Once index 3 is set, its id differs, so it becomes both held and replayed.
    const Case cases[] = {
        {"the held object again", {0}, 0, 0},
        {"an equal other object", {1}, 0, 1},
        {"an equal other object, then the held one", {1, 0}, 0, 0},
        {"two equal other objects", {1, 2}, 0, 2},
        {"an equal other object, then a different one", {1, 3}, 3, 3},
        {"a different one twice", {3, 3}, 3, 3},
    };
    // Each row runs with and without an early subscriber, because the result must not depend on
    // whether anyone was listening while the values were set.
    for (const bool subscribedBefore : {false, true}) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(testCase.name) + (subscribedBefore ? ", subscribed before" : ""));
            const auto property = Property::CreateHotObservableProperty(users[0]);
            Received<std::shared_ptr<tavrin::chat::ChatUser>> early;
            std::unique_ptr<Disposable> earlySubscription;
            if (subscribedBefore) {
                earlySubscription = early.Subscribe(property);
            }
            for (const size_t index : testCase.published) {
                property->SetValue(users[index]);
            }
            EXPECT_EQ(property->GetValue().get(), users[testCase.held].get());
            Received<std::shared_ptr<tavrin::chat::ChatUser>> late;
            const auto lateSubscription = late.Subscribe(property);
            // Fatal on purpose: the next line indexes element 0, which exists only if the replay
            // arrived.
            ASSERT_EQ(late.Values().size(), 1u);
            EXPECT_EQ(late.Values()[0].get(), users[testCase.replayed].get());
            if (subscribedBefore) {
                // The early subscriber is not told of equal objects, so its last value is the held
                // object and not the replayed one. After publishing index 1 it still has users[0].
                EXPECT_EQ(early.Values().back().get(), users[testCase.held].get());
            }
        }
    }
}

// A property held inside the object that owns it, as chat messages and members hold theirs.
class PropertyOwner : public std::enable_shared_from_this<PropertyOwner> {
public:
    // The owner must already be managed by a shared_ptr, since shared_from_this depends on it. The
    // returned handle points to the member property but keeps the whole owner alive.
    std::shared_ptr<HotObservableProperty<int>> GetProperty() { return property_.ShareWith(shared_from_this()); }

private:
    // Stored by value, so the property cannot outlive its owner and needs no allocation of its
    // own.
    HotObservableProperty<int> property_{0, boost::none};
};

TEST(HotObservablePropertyTest, APropertyInsideItsOwnerLivesAndEndsWithIt) {
    auto owner = std::make_shared<PropertyOwner>();
    const std::weak_ptr<PropertyOwner> weakOwner = owner;
    auto handle = owner->GetProperty();
    EXPECT_EQ(handle.get(), owner->GetProperty().get()) << "every handle is to the one property";
    Received<int> kept;
    auto keptSubscription = kept.Subscribe(handle);
    Received<int> ended;
    auto endedSubscription = ended.Subscribe(handle);
    handle->SetValue(1);
    // Ended between the two publications, so this recorder has 1 but must not get 2.
    endedSubscription.reset();
    handle->SetValue(2);
    EXPECT_EQ(kept.Values(), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(ended.Values(), std::vector<int>({0, 1}));

    // From here the handle is the last thing that keeps the owner, and with it the property,
    // alive.
    owner.reset();
    EXPECT_FALSE(weakOwner.expired()) << "a handle keeps its owner";
    handle->SetValue(3);
    // The kept subscription still exists at this point, so the expiry below also shows that a
    // subscription does not own the owner.
    handle.reset();
    EXPECT_TRUE(weakOwner.expired());
    // Ending a subscription whose property is already gone must work and must not add to what was
    // recorded.
    keptSubscription.reset();
    EXPECT_EQ(kept.Values(), std::vector<int>({0, 1, 2, 3}));
}

TEST(HotObservablePropertyTest, MessageListsAreEqualByTheirIdsInOrder) {
    using List = std::list<std::shared_ptr<tavrin::chat::ChatMessage>>;
    // Makes new Message objects on each call, so two lists with the same ids share no pointers and
    // can be equal only by id.
    const auto list = [](std::vector<std::string> ids) {
        List messages;
        for (auto& id : ids) {
            messages.push_back(std::make_shared<Message>(id));
        }
        return messages;
    };
    const auto property = HotObservableProperty<List>::CreateHotObservablePropertyWithoutValue();
    Received<List> received;
    const auto subscription = received.Subscribe(property);
    property->SetValue(list({"a", "b"}));
    // The same ids in the same order are a repeat and are dropped. The other four lists differ
    // from their predecessor by order or by length, which gives the count of 4.
    property->SetValue(list({"a", "b"}));
    property->SetValue(list({"b", "a"}));
    property->SetValue(list({"b", "a", "c"}));
    property->SetValue(list({"b", "a"}));
    EXPECT_EQ(received.Values().size(), 4u);
}

TEST(HotObservablePropertyTest, ACallbackSeesItsValueAndMayUseTheProperty) {
    const auto property = HotObservableProperty<int>::CreateHotObservableProperty(0);
    std::vector<int> seen;
    // Declared outside the callback so that the inner subscription lives on after the callback
    // returns.
    std::unique_ptr<Disposable> inner;
    const auto subscription = property->Subscribe([&](const ObservableChange<int>& change) {
        // Records what GetValue returns and not change.value, to prove that the two agree during
        // delivery, even when a newer value is already waiting.
        seen.push_back(property->GetValue());
        if (change.value == 1) {
            // Publishing from a callback: delivered once the current value reached everyone.
            property->SetValue(2);
            // Subscribes while 1 is being delivered and 2 is queued. The inner subscriber never
            // reports 101; it receives 2 once, after the outer subscriber, which explains the
            // order 2, 102.
            inner = property->Subscribe(
                [&](const ObservableChange<int>& innerChange) { seen.push_back(100 + innerChange.value); });
        }
    });
    std::vector<int> other;
    const auto otherSubscription =
        property->Subscribe([&](const ObservableChange<int>& change) { other.push_back(change.value); });
    property->SetValue(1);
    // This subscriber comes after the one that publishes 2, yet it must get 1 first. Delivering 2
    // directly from the nested SetValue would turn the order into 0, 2, 1.
    EXPECT_EQ(other, std::vector<int>({0, 1, 2}));
    EXPECT_EQ(seen, std::vector<int>({0, 1, 2, 102})) << "GetValue reads the value being delivered";
}

TEST(HotObservablePropertyTest, EndingASubscriptionStopsOnlyItsCallbacks) {
    const auto property = HotObservableProperty<int>::CreateHotObservableProperty(0);
    Received<int> kept;
    const auto keptSubscription = kept.Subscribe(property);
    Received<int> ended;
    auto endedSubscription = ended.Subscribe(property);
    // Still null during the replay of 0, because the assignment happens only after Subscribe
    // returns. That is why the callback waits for 1 before it resets the subscription.
    std::unique_ptr<Disposable> selfEnding;
    int selfEndingCalls = 0;
    selfEnding = property->Subscribe([&](const ObservableChange<int>& change) {
        ++selfEndingCalls;
        if (change.value == 1) {
            // Destroys the subscription from within its own callback. The property must allow this
            // and still serve the remaining subscribers.
            selfEnding.reset();
        }
    });
    property->SetValue(1);
    endedSubscription.reset();
    property->SetValue(2);
    property->SetValue(3);
    EXPECT_EQ(kept.Values(), std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(ended.Values(), std::vector<int>({0, 1}));
    // One call for the replayed 0 and one for 1; 2 and 3 come after the subscription ended itself.
    EXPECT_EQ(selfEndingCalls, 2);
}

TEST(HotObservablePropertyTest, ADestroyedPropertyCallsNobodyAndItsHandlesStayHarmless) {
    auto property = HotObservableProperty<int>::CreateHotObservableProperty(0);
    Received<int> received;
    auto subscription = received.Subscribe(property);
    // Observes the property without owning it, so expiry shows whether the subscription held a
    // reference.
    const std::weak_ptr<HotObservableProperty<int>> weak = property;
    property.reset();
    EXPECT_TRUE(weak.expired()) << "subscriptions do not keep the property alive";
    // The subscription outlives its property here, so ending it must cope with a property that no
    // longer exists.
    subscription.reset();
    EXPECT_EQ(received.Values(), std::vector<int>({0}));
}

TEST(HotObservablePropertyTest, TheValueFilterMapsOrDropsPublishedValuesButNotTheInitialOne) {
    // Negative values are dropped and others multiplied by ten. The initial -5 would be dropped if
    // the filter saw it, so its delivery proves that the filter is skipped for the initial value.
    // After that, -1 vanishes and 2 arrives as 20.
    const auto property = HotObservableProperty<int>::CreateHotObservableProperty(
        -5, HotObservableProperty<int>::ValueFilter([](const int& value) -> boost::optional<int> {
            if (value < 0) {
                return boost::none;
            }
            return value * 10;
        }));
    Received<int> received;
    const auto subscription = received.Subscribe(property);
    property->SetValue(-1);
    property->SetValue(2);
    EXPECT_EQ(received.Values(), std::vector<int>({-5, 20}));
    EXPECT_EQ(property->GetValue(), 20);
}

TEST(HotObservablePropertyTest, AThrowingCallbackIsLoggedAndTheOthersStillReceiveTheValue) {
    // Created before the property so that it is in place when the callback throws.
    tavrin::test::CapturingLogSink log;
    const auto property = HotObservableProperty<int>::CreateHotObservableProperty(0);
    Received<int> before;
    const auto a = before.Subscribe(property);
    int throwingCalls = 0;
    // Subscribed between the two recorders, so the test shows that a failure harms neither the
    // subscriber ahead of it nor the one behind it.
    const auto b = property->Subscribe([&](const ObservableChange<int>& change) {
        ++throwingCalls;
        if (change.value == 1) {
            throw std::runtime_error("subscriber broke");
        }
    });
    Received<int> after;
    const auto c = after.Subscribe(property);
    // The exception must not reach this caller either; if it did, the test would end here.
    property->SetValue(1);
    property->SetValue(2);
    EXPECT_EQ(before.Values(), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(after.Values(), std::vector<int>({0, 1, 2}));
    // Called for the replayed 0, for 1 where it throws, and again for 2.
    EXPECT_EQ(throwingCalls, 3) << "the subscription stays";
    EXPECT_TRUE(log.Contains("Subscriber of an observable property failed [subscriber broke]"));
}

// A callback that waits for another thread which publishes to the same property: the publisher must not
// wait for the delivery under way.
TEST(HotObservablePropertyTest, ACallbackMayWaitForAnotherThreadThatPublishes) {
    const auto property = HotObservableProperty<int>::CreateHotObservableProperty(0);
    Received<int> received;
    const auto recorder = received.Subscribe(property);
    // A promise can be fulfilled only once, so the callback uses it just for the value 1, which is
    // delivered a single time.
    std::promise<void> otherPublished;
    const auto waiting = property->Subscribe([&](const ObservableChange<int>& change) {
        if (change.value == 1) {
            std::thread other([&] {
                // Has to queue 2 and return while the delivery of 1 is still in progress on the
                // first thread, which is blocked waiting for this one.
                property->SetValue(2);
                otherPublished.set_value();
            });
            const auto status = otherPublished.get_future().wait_for(std::chrono::seconds(10));
            other.join();
            EXPECT_EQ(status, std::future_status::ready);
        }
    });
    property->SetValue(1);
    // The queued 2 is delivered after 1 and before the outer SetValue returns, so no extra wait is
    // needed here.
    EXPECT_EQ(received.Values(), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(property->GetValue(), 2);
}

// Four publishers and subscribers that join while they publish: every subscriber receives one order of
// values, the same for all, each publisher's values in the order published, no value twice in a row.
TEST(HotObservablePropertyTest, ConcurrentPublishersAndSubscribersSeeOneOrder) {
    constexpr int kPublishers = 4;
    constexpr int kValuesEach = 2000;
    // The initial -1 lies outside the published range 0 to 7999, so it cannot be confused with a
    // publisher's value or suppress one as a repeat.
    const auto property = HotObservableProperty<int>::CreateHotObservableProperty(-1);
    // Recorders are held by pointer because their callbacks store the address; growing the vector
    // must not move them. The subscriptions are declared after them and so are destroyed first.
    std::vector<std::unique_ptr<Received<int>>> receivers;
    std::vector<std::unique_ptr<Disposable>> subscriptions;
    // Subscribed before any publisher starts, so the first of these sees the full sequence and can
    // serve as the reference.
    for (int i = 0; i < 2; ++i) {
        receivers.push_back(std::make_unique<Received<int>>());
        subscriptions.push_back(receivers.back()->Subscribe(property));
    }
    std::atomic<bool> go{false};
    std::vector<std::thread> publishers;
    for (int p = 0; p < kPublishers; ++p) {
        // p is captured by value because the loop variable changes while the threads run.
        publishers.emplace_back([&, p] {
            // Spins until all threads have been created, so that the publishers overlap as much as
            // possible.
            while (!go) {
            }
            for (int i = 0; i < kValuesEach; ++i) {
                // Each publisher has its own block of 2000 numbers, so no two published values are
                // equal and none may be dropped. Publisher 2 sends 4000 to 5999.
                property->SetValue(p * kValuesEach + i);
            }
        });
    }
    std::thread joiner([&] {
        while (!go) {
        }
        for (int i = 0; i < 6; ++i) {
            auto receiver = std::make_unique<Received<int>>();
            auto subscription = receiver->Subscribe(property);
            // While the joiner runs, only it touches the two vectors; the main thread uses them
            // again after the join. The recorders themselves have their own lock.
            receivers.push_back(std::move(receiver));
            subscriptions.push_back(std::move(subscription));
            std::this_thread::yield();
        }
    });
    go = true;
    for (auto& publisher : publishers) {
        publisher.join();
    }
    joiner.join();
    // Serves as an end marker, which every recorder must have as its last value.
    property->SetValue(-2);  // delivered after everything queued before it

    const auto reference = receivers[0]->Values();
    // 4 times 2000 values plus the initial -1 and the final -2 make 8002.
    ASSERT_EQ(reference.size(), static_cast<size_t>(kPublishers * kValuesEach + 2));
    // Starts below every published value, so that the first value of publisher 0, which is 0,
    // passes the greater-than check.
    std::vector<int> lastOfPublisher(kPublishers, -1);
    // Skips the initial -1 and the closing -2, which belong to no publisher.
    for (size_t i = 1; i + 1 < reference.size(); ++i) {
        // Integer division recovers the publisher from the value: 4001 / 2000 is 2.
        const int publisher = reference[i] / kValuesEach;
        EXPECT_GT(reference[i], lastOfPublisher[publisher]);
        lastOfPublisher[publisher] = reference[i];
    }
    for (const auto& receiver : receivers) {
        const auto values = receiver->Values();
        ASSERT_FALSE(values.empty());
        EXPECT_EQ(values.back(), -2);
        // A suffix of the reference order: from the value current when it joined, on.
        ASSERT_LE(values.size(), reference.size());
        // A recorder that joined late with three values must match the last three of the
        // reference. The size check above keeps the subtraction within range.
        EXPECT_TRUE(std::equal(values.begin(), values.end(), reference.end() - values.size()));
    }
}

}  // namespace

// Small plain values are read without the lock: every way the latest value changes must reach those reads.
TEST(HotObservablePropertyTest, ReadsOfSmallValuesFollowEveryChangeOfTheLatestValue) {
    struct Case {
        const char* name;
        bool subscribed;
        bool filtered;  // the filter doubles each published value
        std::vector<int> published;
        int expected;
    };
    // The rows cover values stored with no subscriber, delivered to one, and changed by the
    // filter. In the row 4, 3 the 3 equals the initial value but not the preceding 4, so it
    // counts. In the last row 6 is mapped to 12.
    const Case cases[] = {
        {"initial value only", false, false, {}, 3},
        {"stored while nobody subscribed", false, false, {4, 5}, 5},
        {"published to a subscriber", true, false, {4, 5}, 5},
        {"a repeat after a change", true, false, {4, 3}, 3},
        {"mapped by the filter", false, true, {4}, 8},
        {"mapped while subscribed", true, true, {4, 6}, 12},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto property = testCase.filtered
                                  ? HotObservableProperty<int>::CreateHotObservableProperty(
                                        3, HotObservableProperty<int>::ValueFilter(
                                               [](const int& value) -> boost::optional<int> { return value * 2; }))
                                  : HotObservableProperty<int>::CreateHotObservableProperty(3);
        Received<int> received;
        std::unique_ptr<Disposable> subscription;
        if (testCase.subscribed) {
            subscription = received.Subscribe(property);
        }
        for (const int value : testCase.published) {
            property->SetValue(value);
        }
        EXPECT_TRUE(property->HasValue());
        EXPECT_EQ(property->GetValue(), testCase.expected);
        EXPECT_EQ(property->GetValueOrDefault(), testCase.expected);
        // Starts at a value no row expects, so a ReadValue that returned true without calling the
        // function would be noticed.
        int read = -1;
        EXPECT_TRUE(property->ReadValue([&read](const int& value) { read = value; }));
        EXPECT_EQ(read, testCase.expected);
        if (testCase.subscribed) {
            EXPECT_EQ(received.Values().back(), testCase.expected);
        }
    }

    // A property without a value gets one with its first publication, subscribed to or not.
    for (const bool subscribed : {false, true}) {
        using TimePoint = std::chrono::system_clock::time_point;
        const auto property = HotObservableProperty<TimePoint>::CreateHotObservablePropertyWithoutValue();
        Received<TimePoint> received;
        std::unique_ptr<Disposable> subscription;
        if (subscribed) {
            subscription = received.Subscribe(property);
        }
        EXPECT_FALSE(property->HasValue());
        EXPECT_EQ(property->GetValueOrDefault(), TimePoint());
        // Returns false when there is no value to pass on.
        EXPECT_FALSE(property->ReadValue([](const TimePoint&) {}));
        const TimePoint later = TimePoint() + std::chrono::seconds(42);
        property->SetValue(later);
        EXPECT_TRUE(property->HasValue());
        EXPECT_EQ(property->GetValue(), later);
    }
}

// A reader on another thread never sees a value older than one it saw before, and sees the last one.
TEST(HotObservablePropertyTest, AReaderOnAnotherThreadSeesTheValuesInOrder) {
    // Runs with a subscriber attached, so the reader competes with values that are being delivered
    // and not merely stored.
    const auto property = HotObservableProperty<int64_t>::CreateHotObservableProperty(0);
    Received<int64_t> received;
    const auto subscription = received.Subscribe(property);
    constexpr int64_t kLast = 20000;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        int64_t seen = 0;
        // The acquire load pairs with the release store below: once the reader sees done, the
        // effects of the last SetValue are visible to it as well.
        while (!done.load(std::memory_order_acquire)) {
            const int64_t value = property->GetValue();
            // Equal values are allowed because the reader may poll several times between two
            // publications.
            ASSERT_GE(value, seen);
            seen = value;
        }
        EXPECT_EQ(property->GetValue(), kLast);
    });
    for (int64_t value = 1; value <= kLast; ++value) {
        property->SetValue(value);
    }
    done.store(true, std::memory_order_release);
    reader.join();
    // The replayed 0 plus 20000 different values.
    EXPECT_EQ(received.Values().size(), static_cast<size_t>(kLast + 1));
}
