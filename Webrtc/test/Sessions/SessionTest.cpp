// Sessions: connection clean-up with its bounded wait, archive removals in callback order, and
// what destruction does with connections that have an archive and those that do not.
#include "Webrtc/Session.h"
#include "Webrtc/SessionFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "SessionTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace tavrin {
namespace webrtc {
namespace {

using test::EventLog;
using test::FakeArchivePipeline;
using test::FakeCleanupFuture;
using test::MakeConnection;
using threading::FutureStatus;
using Events = std::vector<std::string>;

class SessionTest : public testing::Test {
protected:
    std::shared_ptr<Session> MakeSession() { return factory.CreateSession(); }

    tavrin::test::ThreadingTestServices services;
    SessionFactory factory{std::make_shared<disposable::DisposableFactory>()};
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(SessionTest, FactoryNumbersSessionsFromZeroAndNeverRepeatsAcrossThreads) {
    EXPECT_EQ(0u, MakeSession()->GetSessionId());
    EXPECT_EQ(1u, MakeSession()->GetSessionId());

    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::vector<uint64_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, &ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ids[t].push_back(factory.CreateSession()->GetSessionId());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<uint64_t> all;
    for (const auto& list : ids) {
        all.insert(list.begin(), list.end());
    }
    ASSERT_EQ(static_cast<size_t>(kThreads * kPerThread), all.size());
    EXPECT_EQ(2u, *all.begin());
    EXPECT_EQ(static_cast<uint64_t>(kThreads * kPerThread + 1), *all.rbegin());
}

TEST_F(SessionTest, AddKeepsTheFirstConnectionAndLookUpResetsTheOutParameter) {
    auto session = MakeSession();
    auto first = MakeConnection(5, log, services.futureFactory);
    auto second = MakeConnection(5, log, services.futureFactory);
    session->AddPeerConnection(first);
    session->AddPeerConnection(second);

    std::shared_ptr<IRtcPeerConnection> found;
    ASSERT_TRUE(session->TryGetPeerConnection(5, &found));
    EXPECT_EQ(first, found);
    EXPECT_FALSE(session->TryGetPeerConnection(6, &found));
    EXPECT_EQ(nullptr, found);

    std::shared_ptr<IArchivePipeline> pipeline = std::make_shared<FakeArchivePipeline>("x", log);
    EXPECT_FALSE(session->TryGetArchivePipeline(5, &pipeline));
    EXPECT_EQ(nullptr, pipeline);
    session.reset();
    EXPECT_EQ((Events{"cleanup 5", "close 5"}), log->Events());
}

// The clean-up wait is bounded at 15 seconds; whatever the wait ends with, the connection is
// closed and removed, and only a wait that did not end ready is reported.
TEST_F(SessionTest, RemovalWaitsAtMostFifteenSecondsAndClosesInEveryCase) {
    struct Case {
        FutureStatus status;
        size_t warnings;
    };
    for (const Case& c :
         {Case{FutureStatus::Ready, 0}, Case{FutureStatus::Timeout, 1}, Case{FutureStatus::Deferred, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        auto caseLog = std::make_shared<EventLog>();
        auto session = MakeSession();
        std::shared_ptr<FakeCleanupFuture> future;
        session->AddPeerConnection(MakeConnection(9, caseLog, services.futureFactory, c.status, &future));

        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        session->RemovePeerConnection(9);
        session->RemovePeerConnection(9);  // gone: no second clean-up

        EXPECT_EQ(15000000, future->waitedFor.load());
        EXPECT_EQ((Events{"cleanup 9", "close 9"}), caseLog->Events());
        std::shared_ptr<IRtcPeerConnection> found;
        EXPECT_FALSE(session->TryGetPeerConnection(9, &found));
        EXPECT_EQ(c.warnings, expected.Count());
        EXPECT_EQ(c.warnings, warnings.Count("It took longer than 15 seconds to clean up the peer connection "
                                             "[connection 9] waiting on [FakeCleanupFuture]"));
    }
}

TEST_F(SessionTest, RemovalWithoutArchiveCleansUpThenSucceedsThenCompletesBeforeReturning) {
    auto session = MakeSession();
    session->AddPeerConnection(MakeConnection(1, log, services.futureFactory));
    for (const uint64_t id : {1u, 2u}) {  // with a connection, and with neither connection nor archive
        session->RemoveArchivePipelineAndPeerConnectionOnArchiveClose(
            id, [this] { log->Add("success"); }, [this](const std::string& m) { log->Add("failure " + m); },
            [this] { log->Add("completion"); });
    }
    EXPECT_EQ((Events{"cleanup 1", "close 1", "success", "completion", "success", "completion"}), log->Events());
}

// With an archive the caller hears the pipeline's own outcome, and completion only once the
// connection is cleaned up and removed; a repeated completion from the pipeline reports once.
TEST_F(SessionTest, RemovalWithArchiveCompletesOnlyAfterTheArchiveClosedAndTheConnectionWent) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        auto caseLog = std::make_shared<EventLog>();
        auto session = MakeSession();
        session->AddPeerConnection(MakeConnection(4, caseLog, services.futureFactory));
        auto pipeline = std::make_shared<FakeArchivePipeline>("4", caseLog);
        session->GetArchivePipelines().Insert(4, pipeline);

        std::function<void()> completion;
        session->RemoveArchivePipelineAndPeerConnectionOnArchiveClose(
            4, [caseLog] { caseLog->Add("success"); },
            [caseLog](const std::string& m) { caseLog->Add("failure " + m); },
            [caseLog] { caseLog->Add("completion"); });
        std::shared_ptr<IRtcPeerConnection> connection;
        std::shared_ptr<IArchivePipeline> stored;
        EXPECT_TRUE(session->TryGetPeerConnection(4, &connection));
        EXPECT_TRUE(session->TryGetArchivePipeline(4, &stored));
        connection.reset();
        stored.reset();

        // The pending close keeps the session alive.
        std::weak_ptr<Session> weak = session;
        session.reset();
        ASSERT_FALSE(weak.expired());

        if (fails) {
            pipeline->Fail("disk full");
        } else {
            pipeline->Succeed();
        }
        const std::string outcome = fails ? "failure disk full" : "success";
        EXPECT_EQ((Events{"archive close 4", outcome, "cleanup 4", "close 4", "completion"}), caseLog->Events());
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(SessionTest, ArchiveThatNeverCompletesKeepsItsConnection) {
    auto session = MakeSession();
    session->AddPeerConnection(MakeConnection(4, log, services.futureFactory));
    auto pipeline = std::make_shared<FakeArchivePipeline>("4", log);
    session->GetArchivePipelines().Insert(4, pipeline);
    for (int i = 0; i < 2; ++i) {
        session->RemoveArchivePipelineAndPeerConnectionOnArchiveClose(
            4, [] {}, [](const std::string&) {}, [this] { log->Add("completion"); });
    }
    EXPECT_EQ(2, pipeline->closes.load());
    std::shared_ptr<IRtcPeerConnection> connection;
    EXPECT_TRUE(session->TryGetPeerConnection(4, &connection));
    EXPECT_EQ((Events{"archive close 4", "archive close 4"}), log->Events());

    std::weak_ptr<Session> weak = session;
    session.reset();
    EXPECT_FALSE(weak.expired());  // held by the pending close
    pipeline->Succeed();           // the last close reported; it lets the session go
    const Events events = log->Events();
    EXPECT_EQ(1, std::count(events.begin(), events.end(), std::string("completion")));
    EXPECT_TRUE(weak.expired());
}

TEST_F(SessionTest, DestructionClosesArchivesAndCleansUpEveryConnectionOnce) {
    auto session = MakeSession();
    session->AddPeerConnection(MakeConnection(1, log, services.futureFactory));  // A, archived
    session->AddPeerConnection(MakeConnection(2, log, services.futureFactory));  // B
    auto pipeline = std::make_shared<FakeArchivePipeline>("1", log);
    session->GetArchivePipelines().Insert(1, pipeline);

    session.reset();
    EXPECT_EQ((Events{"archive close 1", "cleanup 2", "close 2"}), log->Events());

    pipeline->Succeed();  // after the session is gone
    EXPECT_EQ((Events{"archive close 1", "cleanup 2", "close 2", "cleanup 1", "close 1"}), log->Events());
}

TEST_F(SessionTest, DestructionReportsAnArchiveWithoutConnectionAndStillClosesIt) {
    auto session = MakeSession();
    auto pipeline = std::make_shared<FakeArchivePipeline>("3", log, FakeArchivePipeline::Behaviour::SucceedAtOnce);
    session->GetArchivePipelines().Insert(3, pipeline);
    EXPECT_NO_THROW(session.reset());
    EXPECT_EQ((Events{"archive close 3"}), log->Events());
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
