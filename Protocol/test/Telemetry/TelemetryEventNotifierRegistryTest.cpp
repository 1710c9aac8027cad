/*
 * Exercises the registry that hands out telemetry notifiers and finds them again by session or
 * stream id. An id is either a plain string, registered at once, or comes through an observable,
 * where each delivered id moves the notifier to a new key. The tests build their registry on the
 * notifier factory of the fixture's services, so metrics raised through a registered notifier can
 * be read back from the recording transmitter. Looking up an absent id throws, and the tests take
 * that as the sign that nothing is registered. The last test makes the same calls from several
 * threads at once.
 */
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"

#include "Protocol/Telemetry/TelemetryEventNotifier.h"
#include "Protocol/Telemetry/TelemetryNullEventNotifier.h"
#include "TelemetryTestServices.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

class TelemetryEventNotifierRegistryTest : public ::testing::Test {
protected:
    std::shared_ptr<TelemetryEventNotifierRegistry> Registry(bool enabled = true) const {
        // Even a disabled registry gets the working notifier factory; its global notifier still
        // reports metrics.
        return std::make_shared<TelemetryEventNotifierRegistry>(enabled, services_.notifierFactory);
    }

    // The failure's message, without the source location in front.
    static std::string FailureOf(const std::function<void()>& call) {
        const std::string text = ::tavrin::test::FailureOf(call);
        const std::string unit = "Protocol/src/Telemetry/TelemetryEventNotifierRegistry.cpp:";
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" check: the failure has to come from the registry's own source.
        EXPECT_EQ(text.rfind(unit, 0), 0u) << text;
        // Without a separator the whole text is returned, and the caller's comparison then shows
        // it in full.
        const auto separator = text.find(": ");
        return separator == std::string::npos ? text : text.substr(separator + 2);
    }

    test::TelemetryTestServices services_;
};

TEST_F(TelemetryEventNotifierRegistryTest, NotifiersAreRegisteredOncePerIdAndRemovedById) {
    const auto registry = Registry();
    const auto session = registry->CreateSessionTelemetryEventNotifier("a");
    EXPECT_EQ(registry->CreateSessionTelemetryEventNotifier("a"), session) << "a duplicate returns the first";
    EXPECT_EQ(registry->GetSessionTelemetryEventNotifier("a"), session);

    // Streams are keyed by their id alone; session and stream ids live apart.
    const auto stream = registry->CreateStreamTelemetryEventNotifier("a", "a");
    EXPECT_NE(stream, session);
    EXPECT_EQ(registry->CreateStreamTelemetryEventNotifier("b", "a"), stream);
    EXPECT_EQ(registry->GetStreamTelemetryEventNotifier("a"), stream);

    registry->RemoveStreamTelemetryEventNotifier("a");
    // The second remove finds nothing left under "a". Like the remove of an unknown id below, it
    // has to pass quietly, so callers may remove without checking first.
    registry->RemoveStreamTelemetryEventNotifier("a");
    registry->RemoveSessionTelemetryEventNotifier("unknown");
    EXPECT_EQ(FailureOf([&] { registry->GetStreamTelemetryEventNotifier("a"); }), "Stream id [a] doesn't exist");
    EXPECT_EQ(registry->GetSessionTelemetryEventNotifier("a"), session);
    registry->RemoveSessionTelemetryEventNotifier("a");
    EXPECT_EQ(FailureOf([&] { registry->GetSessionTelemetryEventNotifier("a"); }), "Session id [a] doesn't exist");
}

TEST_F(TelemetryEventNotifierRegistryTest, EmptyIdsAreRefusedAndRegisterNothing) {
    const auto registry = Registry();
    // The observable case yields the shorter message about the session id alone, as no stream id
    // is known yet when the notifier is created. The lambdas hold the registry by reference and
    // run only in the loop below, while it is alive.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { registry->CreateSessionTelemetryEventNotifier(""); }, "Try to create notifier with empty session id"},
        {[&] { registry->CreateStreamTelemetryEventNotifier("", "s"); },
         "Try to create notifier with empty session id [] or empty stream id [s]"},
        {[&] { registry->CreateStreamTelemetryEventNotifier("a", ""); },
         "Try to create notifier with empty session id [a] or empty stream id []"},
        {[&] { registry->CreateStreamTelemetryEventNotifier("", services_.Ids()); },
         "Try to create notifier with empty session id"},
    };
    for (const auto& [call, message] : cases) {
        EXPECT_EQ(FailureOf(call), message);
    }
    // The second case gave a valid stream id with an empty session id. Finding "s" would mean the
    // entry was made before the ids were checked.
    EXPECT_ANY_THROW(registry->GetStreamTelemetryEventNotifier("s"));
    EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier(""));
}

TEST_F(TelemetryEventNotifierRegistryTest, ANotifierFollowsTheIdsOfItsObservable) {
    const auto registry = Registry();
    const auto ids = services_.Ids();
    const auto notifier = registry->CreateSessionTelemetryEventNotifier(ids);
    EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier("A")) << "no id delivered yet";

    ids->OnNext("A");
    EXPECT_EQ(registry->GetSessionTelemetryEventNotifier("A"), notifier);
    // A new id moves the notifier: "A" is given up and "B" taken, so the notifier never sits under
    // two ids at once.
    ids->OnNext("B");
    EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier("A"));
    EXPECT_EQ(registry->GetSessionTelemetryEventNotifier("B"), notifier);

    // Its metrics carry the latest id.
    notifier->Notify(TelemetryEventType::RoundTripTime);
    ASSERT_EQ(services_.transmitter->Metrics().size(), 1u);
    EXPECT_EQ(services_.transmitter->Metrics()[0]->sessionId, std::optional<std::string>("B"));

    // Completion keeps the last id; only a remove takes it out.
    ids->OnCompleted();
    EXPECT_EQ(registry->GetSessionTelemetryEventNotifier("B"), notifier);
    registry->RemoveSessionTelemetryEventNotifier("B");
    EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier("B"));
}

TEST_F(TelemetryEventNotifierRegistryTest, AnIdTakenByAnotherNotifierStaysWithIt) {
    const auto registry = Registry();
    const auto other = registry->CreateStreamTelemetryEventNotifier("session", "B");
    const auto ids = services_.Ids();
    const auto moving = registry->CreateStreamTelemetryEventNotifier("session", ids);
    ids->OnNext("A");
    EXPECT_EQ(registry->GetStreamTelemetryEventNotifier("A"), moving);
    // "A" is given up although "B" is taken. The earlier holder keeps "B", which leaves the moving
    // notifier registered nowhere.
    ids->OnNext("B");
    EXPECT_ANY_THROW(registry->GetStreamTelemetryEventNotifier("A"));
    EXPECT_EQ(registry->GetStreamTelemetryEventNotifier("B"), other);
}

TEST_F(TelemetryEventNotifierRegistryTest, AfterARemoveLaterIdsRegisterNothing) {
    const auto registry = Registry();
    const auto ids = services_.Ids();
    const auto notifier = registry->CreateSessionTelemetryEventNotifier(ids);
    ids->OnNext("A");
    // This ends the notifier's tie to its observable as well as the entry for "A"; otherwise the
    // next id would bring it back. The local pointer keeps the notifier alive, so its release
    // cannot be why "C" is missing.
    registry->RemoveSessionTelemetryEventNotifier("A");
    ids->OnNext("C");
    EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier("C"));
}

TEST_F(TelemetryEventNotifierRegistryTest, AReleasedNotifierIsNotRegisteredByLaterIds) {
    const auto registry = Registry();
    const auto ids = services_.Ids();
    // The returned shared pointer is a temporary that dies with this statement, so only a
    // reference kept by the registry or the subscription could still hold the notifier.
    std::weak_ptr<ITelemetryEventNotifier> released = registry->CreateSessionTelemetryEventNotifier(ids);
    EXPECT_TRUE(released.expired()) << "the registry holds a notifier only under an id";
    ids->OnNext("A");
    EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier("A"));
}

TEST_F(TelemetryEventNotifierRegistryTest, DisabledTelemetryHandsOutTheNullNotifierButAGlobalOneThatReports) {
    const auto registry = Registry(false);
    const auto& null = TelemetryNullEventNotifier::Instance();
    EXPECT_EQ(registry->CreateSessionTelemetryEventNotifier("a"), null);
    EXPECT_EQ(registry->CreateStreamTelemetryEventNotifier("a", "s"), null);

    const auto first = services_.Ids();
    const auto second = services_.Ids();
    EXPECT_EQ(registry->CreateSessionTelemetryEventNotifier(first), null);
    EXPECT_EQ(registry->CreateSessionTelemetryEventNotifier(second), null);
    first->OnNext("x");
    second->OnNext("y");
    EXPECT_EQ(registry->GetSessionTelemetryEventNotifier("x"), null);
    EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier("y")) << "only one subscription for the null notifier";

    null->Notify(TelemetryEventType::RoundTripTime);
    EXPECT_TRUE(services_.transmitter->Metrics().empty());
    // An empty session id counts as known, so this metric goes out at once instead of waiting. The
    // null notifier added nothing before, which makes this the single metric counted below.
    registry->GetGlobalTelemetryEventNotifier()->Notify(TelemetryEventType::RoundTripTime).SetValue(uint64_t{9});
    const auto metrics = services_.transmitter->Metrics();
    ASSERT_EQ(metrics.size(), 1u);
    EXPECT_EQ(metrics[0]->sessionId, std::optional<std::string>(""));
}

TEST_F(TelemetryEventNotifierRegistryTest, IdsArriveWhileOtherThreadsCreateFindAndRemove) {
    const auto registry = Registry();
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 3; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; !stop; ++round) {
                // Each thread reuses eight ids of its own, for example "stream-1-0" to
                // "stream-1-7". No other thread can remove an id between the create and the find;
                // if one could, the find would throw out of the thread and end the process.
                const auto id = "stream-" + std::to_string(thread) + "-" + std::to_string(round % 8);
                registry->CreateStreamTelemetryEventNotifier("session", id)->Notify(TelemetryEventType::RoundTripTime);
                registry->GetStreamTelemetryEventNotifier(id);
                registry->RemoveStreamTelemetryEventNotifier(id);
            }
        });
    }
    for (int round = 0; round < 50; ++round) {
        const auto ids = services_.Ids();
        const auto notifier = registry->CreateSessionTelemetryEventNotifier(ids);
        std::thread remover([&] { registry->RemoveSessionTelemetryEventNotifier("s1"); });
        ids->OnNext("s1");
        ids->OnNext("s2");
        remover.join();
        // The remove may have come before the first id, between the two or after both.
        try {
            // If the remove hits while "s1" is the key, the subscription ends and "s2" is never
            // registered. If it comes before "s1" or after "s2", it finds nothing and the lookup
            // succeeds.
            EXPECT_EQ(registry->GetSessionTelemetryEventNotifier("s2"), notifier);
        } catch (const system::TavrinException&) {
        }
        // Clears the id for the next round. An id stays with its first holder, so a leftover entry
        // would make the next lookup return the old notifier.
        registry->RemoveSessionTelemetryEventNotifier("s2");
        EXPECT_ANY_THROW(registry->GetSessionTelemetryEventNotifier("s1"));
    }
    // The threads look at the flag between rounds and use the registry by reference, so they have
    // to be joined before either goes out of scope.
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
