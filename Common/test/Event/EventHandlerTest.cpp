/*
 * Checks on a single thread how EventHandler keeps and calls its listeners. AddListener hands back
 * a registration, and disposing or destroying it removes the listener. A trigger works on a
 * snapshot of the list, so changes made by a running listener count from the next trigger on. The
 * tests cover the ways to build a listener (lambda, member function, lambda with the object passed
 * first), the order of calls, objects that are gone, exceptions, nested triggers and lifetime.
 */
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace event {
namespace {

using Disposable = std::unique_ptr<disposable::IDisposable>;

class EventHandlerTest : public testing::Test {
protected:
    template <typename THandler>
    std::shared_ptr<THandler> Create() {
        return factory_.CreateEventHandler<THandler>();
    }

    EventHandlerFactory factory_{std::make_shared<const disposable::DisposableFactory>()};
};

struct Payload {
    int value;
};

// Its methods differ on purpose from the events they are bound to: a pointer to const where the
// event carries a non-const one, a parameter by value, a bool result and a wider integer. Binding
// has to convert or ignore these differences.
class Owner {
public:
    void OnPayload(const std::shared_ptr<const Payload>& payload) { received.push_back(payload->value); }
    bool OnPayloadWithFlag(std::shared_ptr<const Payload> payload) {
        received.push_back(payload->value);
        return false;
    }
    void OnLong(int64_t value) { received.push_back(static_cast<int>(value)); }

    std::vector<int> received;
};

TEST_F(EventHandlerTest, LambdaListenerRunsOnEveryTriggerUntilItsRegistrationEnds) {
    auto handler = Create<EventHandler<int>>();
    // Triggering without listeners is allowed and does nothing.
    handler->Trigger(0);

    std::vector<int> received;
    Disposable registration = handler->AddListener(
        EventHandler<int>::CreateEventListenerFromLambda([&received](int value) { received.push_back(value); }),
        "lambda");
    handler->Trigger(1);
    handler->Trigger(2);
    registration->Dispose();
    handler->Trigger(3);
    EXPECT_EQ(received, (std::vector<int>{1, 2}));
    EXPECT_EQ(handler->GetListenerCount(), 0u);

    registration = handler->AddListener(
        EventHandler<int>::CreateEventListenerFromLambda([&received](int value) { received.push_back(value); }),
        "lambda");
    // Here the registration is destroyed without a Dispose before it, which must remove the
    // listener just the same.
    registration.reset();
    handler->Trigger(4);
    EXPECT_EQ(received, (std::vector<int>{1, 2})) << "destroying the registration ends it too";
}

TEST_F(EventHandlerTest, SameCallableTwiceGivesTwoListeners) {
    auto handler = Create<EventHandler<>>();
    int calls = 0;
    // Both registrations use this one listener object. Each registration stands for its own entry,
    // so disposing the first leaves the second: 2 calls from the first trigger and 1 from the next
    // make 3.
    const auto listener = EventHandler<>::CreateEventListenerFromLambda([&calls] { ++calls; });
    Disposable first = handler->AddListener(listener, "first");
    Disposable second = handler->AddListener(listener, "second");
    handler->Trigger();
    EXPECT_EQ(calls, 2);
    first->Dispose();
    handler->Trigger();
    EXPECT_EQ(calls, 3);
}

// The list is replaced on every change: listeners keep their registration order across removals, and a
// trigger that started before a change still runs the list it started with.
TEST_F(EventHandlerTest, ListenersRunInRegistrationOrderAcrossChanges) {
    auto handler = Create<EventHandler<>>();
    std::vector<int> calls;
    std::vector<Disposable> registrations;
    for (int index = 0; index < 5; ++index) {
        registrations.push_back(handler->AddListener(
            EventHandler<>::CreateEventListenerFromLambda([&calls, index] { calls.push_back(index); }), "ordered"));
    }
    // Removes 1 by Dispose and 3 by destruction. From 0 to 4 that leaves 0, 2, 4, and the listener
    // added next goes to the end as 5.
    registrations[1]->Dispose();
    registrations[3].reset();
    registrations.push_back(
        handler->AddListener(EventHandler<>::CreateEventListenerFromLambda([&calls] { calls.push_back(5); }), "last"));
    handler->Trigger();
    EXPECT_EQ(calls, (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(handler->GetListenerCount(), 4u);
    for (auto& registration : registrations) {
        // The entry at index 1 was already disposed and the one at index 3 is already null, so
        // this also shows that ending a registration twice does no harm.
        registration.reset();
    }
    EXPECT_EQ(handler->GetListenerCount(), 0u);
    calls.clear();
    handler->Trigger();
    EXPECT_TRUE(calls.empty());
}

// The count is the snapshot's, told before any listener runs: a listener added by the first one runs only
// at the next trigger and is counted there.
TEST_F(EventHandlerTest, CountedTriggerTellsTheListenersItCallsBeforeCallingThem) {
    auto handler = Create<EventHandler<int>>();
    std::vector<std::string> log;
    // Receives the number of listeners about to be called. It writes to the same log as the
    // listeners, so the log shows the order of the two.
    const auto counted = [&log](size_t listeners) { log.push_back("count " + std::to_string(listeners)); };
    handler->TriggerCounted(counted, 1);
    EXPECT_TRUE(log.empty()) << "no listener: nothing to tell";

    Disposable added;
    auto first = handler->AddListener(EventHandler<int>::CreateEventListenerFromLambda([&](int value) {
                                          log.push_back("first " + std::to_string(value));
                                          // Adds the second listener once only. Without this
                                          // check, each later trigger would replace the
                                          // registration held in added.
                                          if (!added) {
                                              added = handler->AddListener(
                                                  EventHandler<int>::CreateEventListenerFromLambda([&log](int later) {
                                                      log.push_back("added " + std::to_string(later));
                                                  }),
                                                  "added");
                                          }
                                      }),
                                      "first");
    // Gives "count 1" and "first 2", although a second listener is added on the way. The next
    // trigger counts 2 and runs both.
    handler->TriggerCounted(counted, 2);
    handler->TriggerCounted(counted, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"count 1", "first 2", "count 2", "first 3", "added 3"}));
}

TEST_F(EventHandlerTest, ListenerOfAGoneObjectIsNotCalledAndIsRemoved) {
    using Handler = EventHandler<const std::shared_ptr<Payload>&>;
    auto handler = Create<Handler>();
    auto owner = std::make_shared<Owner>();
    Disposable registration =
        handler->AddListener(Handler::CreateEventListener(&Owner::OnPayload, std::weak_ptr<Owner>(owner)), "owner");
    Disposable flagged = handler->AddListener(
        Handler::CreateEventListener(&Owner::OnPayloadWithFlag, std::weak_ptr<Owner>(owner)), "flagged");

    handler->Trigger(std::make_shared<Payload>(Payload{7}));
    EXPECT_EQ(owner->received, (std::vector<int>{7, 7})) << "a member's own false result is ignored";
    EXPECT_EQ(handler->GetListenerCount(), 2u);
    // A strong reference inside a listener would raise this above 1, and the object could then not
    // die while it is registered.
    EXPECT_EQ(owner.use_count(), 1) << "listeners hold their object weakly";

    std::weak_ptr<Owner> gone = owner;
    owner.reset();
    // The trigger itself finds that the object is gone. It skips both listeners and drops them,
    // without either registration having been ended.
    handler->Trigger(std::make_shared<Payload>(Payload{8}));
    EXPECT_EQ(handler->GetListenerCount(), 0u);
    EXPECT_TRUE(gone.expired());
    // The listeners are already removed, so ending their registrations afterwards must be
    // harmless, once by Dispose and once by destruction.
    registration->Dispose();
    flagged.reset();
}

TEST_F(EventHandlerTest, PlaceholderRoutesAnEventToADifferentParameterType) {
    // The event carries a const int& while OnLong takes an int64_t. The placeholder stands for the
    // event's first argument, which is converted when the call is made.
    auto handler = Create<EventHandler<const int&>>();
    auto owner = std::make_shared<Owner>();
    Disposable registration =
        handler->AddListener(EventHandler<const int&>::CreateEventListener(&Owner::OnLong, std::weak_ptr<Owner>(owner),
                                                                           std::placeholders::_1),
                             "long");
    handler->Trigger(41);
    EXPECT_EQ(owner->received, (std::vector<int>{41}));
}

TEST_F(EventHandlerTest, LambdaWithSelfGetsTheLiveObjectFirst) {
    auto handler = Create<EventHandler<int, const std::string&>>();
    auto owner = std::make_shared<Owner>();
    Disposable registration =
        handler->AddListener(EventHandler<int, const std::string&>::CreateEventListenerFromLambdaWithSelf(
                                 [](const std::shared_ptr<Owner>& self, int value, const std::string& text) {
                                     // Uses all three arguments: 10 plus the 3 characters of "abc"
                                     // gives 13, so a wrong order or a lost argument would show.
                                     self->received.push_back(value + static_cast<int>(text.size()));
                                 },
                                 std::weak_ptr<Owner>(owner)),
                             "self");
    handler->Trigger(10, "abc");
    EXPECT_EQ(owner->received, (std::vector<int>{13}));
    // The listener holds the object weakly, as a bound member function does, so the next trigger
    // drops it instead of calling the lambda with a null self.
    owner.reset();
    handler->Trigger(10, "abc");
    EXPECT_EQ(handler->GetListenerCount(), 0u);
}

TEST_F(EventHandlerTest, ValueArgumentsAreCopiedForEachListener) {
    auto handler = Create<EventHandler<std::string>>();
    std::vector<std::string> received;
    const auto take = EventHandler<std::string>::CreateEventListenerFromLambda(
        [&received](std::string text) { received.push_back(std::move(text)); });
    Disposable first = handler->AddListener(take, "first");
    Disposable second = handler->AddListener(take, "second");
    handler->Trigger("text");
    EXPECT_EQ(received, (std::vector<std::string>{"text", "text"}));
}

TEST_F(EventHandlerTest, RemovalDuringTriggerTakesEffectAtTheNextTrigger) {
    auto handler = Create<EventHandler<>>();
    int callsA = 0;
    int callsB = 0;
    Disposable a;
    Disposable b;
    // Each disposes the other: whichever runs first, the other is still in this trigger's snapshot.
    a = handler->AddListener(EventHandler<>::CreateEventListenerFromLambda([&] {
                                 ++callsA;
                                 // Destroys the registration of a listener that may still be due
                                 // in this trigger. The snapshot has to keep that listener
                                 // callable, or callsB would stay 0.
                                 b.reset();
                             }),
                             "a");
    b = handler->AddListener(EventHandler<>::CreateEventListenerFromLambda([&] {
                                 ++callsB;
                                 if (a) {
                                     a->Dispose();
                                 }
                             }),
                             "b");
    handler->Trigger();
    EXPECT_EQ(callsA, 1);
    EXPECT_EQ(callsB, 1);
    // Each listener has ended the other's registration by now, so this trigger finds an empty list
    // and both counts stay at 1.
    handler->Trigger();
    EXPECT_EQ(callsA, 1);
    EXPECT_EQ(callsB, 1);
    EXPECT_EQ(handler->GetListenerCount(), 0u);
}

TEST_F(EventHandlerTest, ListenerAddedDuringTriggerFirstRunsAtTheNextTrigger) {
    auto handler = Create<EventHandler<>>();
    std::vector<std::string> calls;
    Disposable added;
    Disposable adder = handler->AddListener(
        EventHandler<>::CreateEventListenerFromLambda([&] {
            calls.push_back("adder");
            if (!added) {
                added = handler->AddListener(
                    EventHandler<>::CreateEventListenerFromLambda([&] { calls.push_back("added"); }), "added");
            }
        }),
        "adder");
    handler->Trigger();
    EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
    handler->Trigger();
    // One call from the first trigger plus two from the second. The adder does not add again,
    // because added is already set.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(EventHandlerTest, ReentrantTriggerDoesNotDeadlock) {
    auto handler = Create<EventHandler<int>>();
    std::vector<int> received;
    Disposable registration = handler->AddListener(EventHandler<int>::CreateEventListenerFromLambda([&](int depth) {
                                                       received.push_back(depth);
                                                       if (depth < 3) {
                                                           // Triggers again from inside a running trigger. Were
                                                           // a plain mutex held during the calls, this would
                                                           // block on itself. The depth goes 0, 1, 2, 3 and the
                                                           // call with 3 ends the chain.
                                                           handler->Trigger(depth + 1);
                                                       }
                                                   }),
                                                   "reentrant");
    handler->Trigger(0);
    EXPECT_EQ(received, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(EventHandlerTest, ThrowingListenerStopsOnlyTheCurrentTrigger) {
    auto handler = Create<EventHandler<>>();
    int throws = 1;
    int quietCalls = 0;
    Disposable thrower = handler->AddListener(EventHandler<>::CreateEventListenerFromLambda([&] {
                                                  // Throws on the first call only: throws goes from 1
                                                  // to 0 there, and later calls find it no longer
                                                  // above 0.
                                                  if (throws-- > 0) {
                                                      throw std::runtime_error("listener");
                                                  }
                                              }),
                                              "thrower");
    Disposable quiet =
        handler->AddListener(EventHandler<>::CreateEventListenerFromLambda([&] { ++quietCalls; }), "quiet");
    EXPECT_THROW(handler->Trigger(), std::runtime_error);
    // Leaves open whether the quiet listener runs before the throwing one. The count is therefore
    // taken as a baseline, and only the next trigger has to raise it by exactly one.
    EXPECT_LE(quietCalls, 1);
    const int before = quietCalls;
    handler->Trigger();
    EXPECT_EQ(quietCalls, before + 1);
    // An exception does not cost a listener its registration, unlike an object that is gone.
    EXPECT_EQ(handler->GetListenerCount(), 2u);
}

TEST_F(EventHandlerTest, RegistrationKeepsTheHandlerAlive) {
    auto handler = Create<EventHandler<>>();
    std::weak_ptr<EventHandler<>> weak = handler;
    Disposable registration = handler->AddListener(EventHandler<>::CreateEventListenerFromLambda([] {}), "keep");
    handler.reset();
    // The registration is now what owns the handler, so it can still remove its listener after the
    // creator has let go. Destroying it releases the handler as well.
    EXPECT_FALSE(weak.expired());
    registration.reset();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace event
}  // namespace tavrin
