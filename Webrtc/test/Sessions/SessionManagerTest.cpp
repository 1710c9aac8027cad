// The session manager: removals on a clock of the test's own (the 15-second archive budget reached
// or not), callbacks in order on every path, order of removal, and use from several threads.
#include "Webrtc/SessionFactory.h"
#include "Webrtc/SessionManager.h"

#include "Common/Disposable/DisposableFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "SessionTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace tavrin {
namespace webrtc {
namespace {

using test::EventLog;
using test::FakeArchivePipeline;
using test::MakeConnection;
using threading::FutureStatus;
using Behaviour = FakeArchivePipeline::Behaviour;
using Events = std::vector<std::string>;

// Connections, fake archives and the removal callbacks all write to one shared log, so a test can
// compare a whole sequence of events across them. Each test gets a fresh fixture, so the factory's
// session ids start again at 0.
class SessionManagerTest : public testing::Test {
protected:
    // The archive wait takes no time: it asks whether the archives are closed now and records
    // the budget it was given.
    std::unique_ptr<SessionManager> MakeManager() {
        // The wait function captures the fixture, so a manager made here must not outlive it. The
        // tests keep theirs in a local variable, which goes before the fixture does.
        return std::make_unique<SessionManager>(
            services.futureFactory, [this](threading::IFuture<void>& future, const std::chrono::microseconds& budget) {
                budgets.push_back(budget.count());
                // A zero wait only reads the current state: an archive that has already finished
                // counts as in time, and one still open counts as having used up its budget.
                return future.WaitFor(std::chrono::microseconds(0));
            });
    }

    // Ids come from the factory in creation order, so the first session added in a test is 0 and
    // the second is 1. Ignoring the returned pointer leaves the test without a reference of its
    // own to the session.
    std::shared_ptr<Session> AddSession(SessionManager& manager, std::vector<uint64_t> connections) {
        auto session = factory.CreateSession();
        for (const uint64_t id : connections) {
            // The connection is handed the log current at this moment, so a test that replaces the
            // log must do so before it adds connections.
            session->AddPeerConnection(MakeConnection(id, log, services.futureFactory));
        }
        manager.RegisterSession(session);
        return session;
    }

    // The callbacks look up the log when they run, not when they are passed in. Success, failure
    // and completion leave different entries, so a wrong, doubled or misplaced callback shows up
    // in the comparison.
    void Remove(SessionManager& manager, uint64_t id) {
        manager.RemoveSession(
            id, [this] { log->Add("success"); }, [this](const std::string& m) { log->Add("failure " + m); },
            [this] { log->Add("completion"); });
    }

    // Declared first and so destroyed last, after the factory and the log.
    tavrin::test::ThreadingTestServices services;
    SessionFactory factory{std::make_shared<disposable::DisposableFactory>()};
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    // Budgets in microseconds, one entry per wait: 15 seconds is recorded as 15000000.
    std::vector<int64_t> budgets;
};

TEST_F(SessionManagerTest, UnknownSessionFailsThenCompletes) {
    auto manager = MakeManager();
    Remove(*manager, 7);
    EXPECT_EQ((Events{"failure Unable to find session [7]", "completion"}), log->Events());
}

TEST_F(SessionManagerTest, SessionWithoutArchivesCleansUpEveryConnectionBeforeReporting) {
    auto manager = MakeManager();
    AddSession(*manager, {});
    AddSession(*manager, {10, 11});
    Remove(*manager, 0);
    Remove(*manager, 1);
    Events events = log->Events();
    // Two entries for the empty session, a cleanup and a close for each of connections 10 and 11,
    // then two more callbacks: 2 + 4 + 2 = 8. The middle four are not compared, so their order is
    // left open. Stopping here on a short log keeps the iterator arithmetic below in range.
    ASSERT_EQ(8u, events.size());
    EXPECT_EQ((Events{"success", "completion"}), Events(events.begin(), events.begin() + 2));
    EXPECT_EQ((Events{"success", "completion"}), Events(events.end() - 2, events.end()));
    EXPECT_TRUE(manager->GetSessionIds().empty());
    // The wait is made once per removal with the full budget, even when the session has no
    // archives.
    EXPECT_EQ((std::vector<int64_t>{15000000, 15000000}), budgets);
}

// Archives that report in time make the outcome; their messages are joined latest first.
TEST_F(SessionManagerTest, ArchiveOutcomesWithinTheBudget) {
    struct Case {
        // Entry i belongs to connection i + 1 and holds what its archive does and the message it
        // fails with.
        std::vector<std::pair<Behaviour, std::string>> archives;
        std::string outcome;
    };
    // In the last case archives 1 and 3 fail with "a" and "b" while 2 succeeds. One failure is
    // enough to fail the removal, the success adds nothing to the text, and the result is "b, a".
    const std::vector<Case> cases = {
        {{{Behaviour::SucceedAtOnce, ""}}, "success"},
        {{{Behaviour::FailAtOnce, "disk full"}}, "failure disk full"},
        {{{Behaviour::FailAtOnce, "a"}, {Behaviour::SucceedAtOnce, ""}, {Behaviour::FailAtOnce, "b"}}, "failure b, a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        log = std::make_shared<EventLog>();
        auto manager = MakeManager();
        auto session = factory.CreateSession();
        // The factory lives across the cases, so the id grows from one to the next and has to be
        // read from the session.
        const uint64_t sessionId = session->GetSessionId();
        // Ids 1, 2, 3 land in buckets visited in that order.
        for (uint64_t id = 1; id <= c.archives.size(); ++id) {
            session->AddPeerConnection(MakeConnection(id, log, services.futureFactory));
            session->GetArchivePipelines().Insert(
                id, std::make_shared<FakeArchivePipeline>(std::to_string(id), log, c.archives[id - 1].first,
                                                          c.archives[id - 1].second));
        }
        // This connection has no archive, so each case also covers a session that mixes both
        // kinds.
        session->AddPeerConnection(MakeConnection(99, log, services.futureFactory));
        manager->RegisterSession(session);
        std::weak_ptr<Session> weak = session;
        // With the test's own reference gone, the weak pointer shows whether the removal let go of
        // the session.
        session.reset();

        Remove(*manager, sessionId);
        Events events = log->Events();
        // With fewer than two events the unsigned subtraction below would wrap round and index out
        // of range.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(c.outcome, events[events.size() - 2]);
        EXPECT_EQ("completion", events.back());
        for (uint64_t id = 1; id <= c.archives.size(); ++id) {
            EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "close " + std::to_string(id)));
        }
        EXPECT_NE(events.end(), std::find(events.begin(), events.end(), "close 99"));
        EXPECT_TRUE(weak.expired());
    }
}

// The archive never closes within the budget: reported, the session is erased and the removal
// succeeds; the archived connection stays until its archive completes, and a late failure
// reaches nobody.
TEST_F(SessionManagerTest, ArchiveBudgetReachedStillErasesAndReports) {
    auto manager = MakeManager();
    auto session = factory.CreateSession();
    session->AddPeerConnection(MakeConnection(1, log, services.futureFactory));
    session->AddPeerConnection(MakeConnection(2, log, services.futureFactory));
    // Without a behaviour argument the fake stays open until the test finishes it, so the zero
    // wait finds it unfinished.
    auto pipeline = std::make_shared<FakeArchivePipeline>("1", log);
    session->GetArchivePipelines().Insert(1, pipeline);
    manager->RegisterSession(session);
    std::weak_ptr<Session> weak = session;
    session.reset();

    // Both captures must be in place before the removal, which raises one debug assertion and one
    // warning when the budget runs out.
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    Remove(*manager, 0);
    EXPECT_EQ(1u, expected.Count());
    EXPECT_EQ(1u, warnings.Count("It took longer than 15 seconds for Archive Pipeline to close"));
    EXPECT_EQ((std::vector<int64_t>{15000000}), budgets);
    // Connection 2 has no archive and is closed before the callbacks. Connection 1 is missing here
    // because its archive is still open.
    EXPECT_EQ((Events{"archive close 1", "cleanup 2", "close 2", "success", "completion"}), log->Events());
    EXPECT_TRUE(manager->GetSessionIds().empty());

    ASSERT_FALSE(weak.expired());  // the pending archive holds it
    pipeline->Fail("late");
    EXPECT_EQ((Events{"archive close 1", "cleanup 2", "close 2", "success", "completion", "cleanup 1", "close 1"}),
              log->Events());
    EXPECT_TRUE(weak.expired());
}

TEST_F(SessionManagerTest, ReregisteringReplacesAndRemovalTakesOnlyTheNewSession) {
    auto manager = MakeManager();
    // Built directly rather than by the factory, because both sessions need the same id, 4.
    auto first = std::make_shared<Session>(4, nullptr);
    first->AddPeerConnection(MakeConnection(1, log, services.futureFactory));
    manager->RegisterSession(first);
    first.reset();  // released by the replacement
    auto second = std::make_shared<Session>(4, nullptr);
    second->AddPeerConnection(MakeConnection(2, log, services.futureFactory));
    manager->RegisterSession(second);
    EXPECT_EQ((Events{"cleanup 1", "close 1"}), log->Events());
    std::shared_ptr<Session> found;
    ASSERT_TRUE(manager->TryGetSession(4, &found));
    EXPECT_EQ(second, found);
    found.reset();
    // From here nothing in the test keeps the session alive through the removal.
    second.reset();

    Remove(*manager, 4);
    EXPECT_EQ((Events{"cleanup 1", "close 1", "cleanup 2", "close 2", "success", "completion"}), log->Events());
    EXPECT_FALSE(manager->TryGetSession(4, &found));
}

TEST_F(SessionManagerTest, RemoveAllGoesInAscendingOrderAndReportsOnceAfterTheLast) {
    for (const bool oneFails : {false, true}) {
        SCOPED_TRACE(oneFails);
        log = std::make_shared<EventLog>();
        auto manager = MakeManager();
        // Registered out of order, so the ascending order expected below cannot simply be the
        // order of registration.
        for (const uint64_t id : {3u, 1u, 2u}) {
            auto session = std::make_shared<Session>(id, nullptr);
            session->AddPeerConnection(MakeConnection(id * 10, log, services.futureFactory));
            // The failing session is the middle one, which shows that session 3 is still removed
            // after a failure. Its archive is keyed by connection id, 2 * 10 = 20.
            if (oneFails && id == 2) {
                session->GetArchivePipelines().Insert(
                    20, std::make_shared<FakeArchivePipeline>("20", log, Behaviour::FailAtOnce, "x"));
            }
            manager->RegisterSession(session);
        }
        manager->RemoveAllSessions([this] { log->Add("all success"); }, [this] { log->Add("all failure"); },
                                   [this] { log->Add("all completion"); });
        Events expected = {"cleanup 10", "close 10"};
        if (oneFails) {
            expected.push_back("archive close 20");
        }
        for (const char* e : {"cleanup 20", "close 20", "cleanup 30", "close 30"}) {
            expected.push_back(e);
        }
        // One failed session turns the single overall outcome into a failure.
        expected.push_back(oneFails ? "all failure" : "all success");
        expected.push_back("all completion");
        EXPECT_EQ(expected, log->Events());
        EXPECT_TRUE(manager->GetSessionIds().empty());
    }
}

TEST_F(SessionManagerTest, DestructionRemovesEverySessionLeft) {
    auto manager = MakeManager();
    AddSession(*manager, {1});
    AddSession(*manager, {2});
    // Destroying the manager does the removals itself, and only connection events appear in the
    // log.
    manager.reset();
    EXPECT_EQ((Events{"cleanup 1", "close 1", "cleanup 2", "close 2"}), log->Events());
}

// Registering, finding, listing and removing from several threads at once loses no session and
// reports every removal exactly once.
TEST_F(SessionManagerTest, SeveralThreadsRegisterFindAndRemove) {
    // Built without the fixture's wait function, which would append to the unguarded budgets
    // vector from several threads at once.
    SessionManager manager(services.futureFactory);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    std::atomic<int> successes{0};
    std::atomic<int> failures{0};
    std::atomic<int> completions{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference and stays valid because the threads are joined before these locals
        // go.
        threads.emplace_back([&, t] {
            auto threadLog = std::make_shared<EventLog>();
            for (int i = 0; i < kPerThread; ++i) {
                auto session = factory.CreateSession();
                // Connection ids stay distinct across threads because i is below 1000: thread 2,
                // step 7 gives 2007.
                session->AddPeerConnection(MakeConnection(t * 1000 + i, threadLog, services.futureFactory));
                const uint64_t id = session->GetSessionId();
                manager.RegisterSession(session);
                std::shared_ptr<Session> found;
                EXPECT_TRUE(manager.TryGetSession(id, &found));
                // This thread's own session is still registered, so the list cannot be empty
                // whatever the other threads have removed.
                EXPECT_FALSE(manager.GetSessionIds().empty());
                manager.RemoveSession(
                    id, [&] { ++successes; }, [&](const std::string&) { ++failures; }, [&] { ++completions; });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 4 * 50 = 200 removals. A lost session or a repeated callback would move one of the totals.
    EXPECT_EQ(kThreads * kPerThread, successes.load());
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(kThreads * kPerThread, completions.load());
    EXPECT_TRUE(manager.GetSessionIds().empty());
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
