// A master with its slaves, and the registry of masters, over connection doubles whose clean-ups
// complete when the test says so.
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "MasterPeerConnectionTestDoubles.h"
#include "Webrtc/Master/MasterPeerConnection.h"
#include "Webrtc/Master/MasterPeerConnectionFactory.h"
#include "Webrtc/Master/MasterPeerConnectionManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

using doubles::FakeConnection;
using doubles::kClosedState;
using doubles::kStableState;
using doubles::MockPacketRouter;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;
using threading::FutureStatus;

// A zero wait turns WaitFor into a poll of the current state, so the tests need no sleeps and
// depend just on when they complete the clean-ups themselves.
constexpr std::chrono::microseconds kNoWait{0};

// Holds one master with id 100 over a router mock that accepts slaves. Members are built in
// declaration order and destroyed in reverse, so services_ must stay first: the connections and
// the factory are constructed from its factories.
class MasterPeerConnectionTest : public ::testing::Test {
public:
    MasterPeerConnectionTest()
        : router_(std::make_shared<NiceMock<MockPacketRouter>>()),
          masterConnection_(100, services_.futureFactory, services_.disposableFactory),
          factory_(services_.futureFactory, services_.disposableFactory),
          master_(factory_.CreateMasterPeerConnection(masterConnection_.connection, router_)) {
        // gMock's built-in default for bool is false, which would make the router refuse the
        // slaves. An expectation written without an action falls back on this default too.
        ON_CALL(*router_, TryAddSlavePeerConnection(_, _)).WillByDefault(Return(true));
    }

    // Also serves to build master connections, as the manager tests do. With withDescriptions set
    // to false the connection counts as not yet initialized, and the master refuses it.
    std::unique_ptr<FakeConnection> Slave(uint64_t id, bool withDescriptions = true) {
        return std::make_unique<FakeConnection>(id, services_.futureFactory, services_.disposableFactory,
                                                withDescriptions);
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<NiceMock<MockPacketRouter>> router_;
    FakeConnection masterConnection_;
    MasterPeerConnectionFactory factory_;
    std::shared_ptr<MasterPeerConnection> master_;
    SlavePeerConnectionConfiguration configuration_{protocol::sdp::SdpSendRecvType::kRecvOnly};
};

TEST_F(MasterPeerConnectionTest, AddedSlaveIsRoutedAndWatched) {
    const auto slave = Slave(7);
    // WillOnce also demands exactly one call. The lambda checks that the router gets the same
    // connection object and the send/receive type that the test handed to the master.
    EXPECT_CALL(*router_, TryAddSlavePeerConnection(_, _))
        .WillOnce([&](const std::shared_ptr<IRtcPeerConnection>& added, const SlavePeerConnectionConfiguration& c) {
            EXPECT_EQ(added, slave->connection);
            EXPECT_EQ(c.sendRecvType, protocol::sdp::SdpSendRecvType::kRecvOnly);
            return true;
        });
    EXPECT_TRUE(master_->TryAddSlavePeerConnection(slave->connection, configuration_));
    // The master listens to an accepted slave, which is how the slave's later closing reaches it.
    EXPECT_TRUE(slave->Listening());
    EXPECT_EQ(master_->GetMasterPeerConnectionId(), 100u);
    EXPECT_EQ(master_->GetMasterPeerConnection(), masterConnection_.connection);
    EXPECT_EQ(master_->GetPacketRouter(), router_);
}

// Each refusal: its warning, whether the router was asked, and whether a later removal still
// cleans the slave up (it is held only when the router refused it).
TEST_F(MasterPeerConnectionTest, RefusedSlaves) {
    // routerAccepts is the mock's answer, routerCalls the number of times it must be asked, and
    // cleanupsOnRemoval tells whether the master kept the slave in spite of the refusal.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<FakeConnection>(MasterPeerConnectionTest&)> prepare;
        bool routerAccepts;
        const char* warning;
        int routerCalls;
        int cleanupsOnRemoval;
    };
    const std::vector<Case> cases = {
        {"no local description",
         [](MasterPeerConnectionTest& t) {
             // With the local description missing, the remote one must not even be asked for,
             // which pins the order of the two checks.
             auto slave = t.Slave(7, false);
             EXPECT_CALL(*slave->connection, GetRemoteDescription()).Times(0);
             return slave;
         },
         true, "Only initialized slave peer connections should be added to master peer connection", 0, 0},
        {"no remote description",
         [](MasterPeerConnectionTest& t) {
             // Starts without descriptions and then supplies the local one, so the refusal can
             // come just from the missing remote description.
             auto slave = t.Slave(7, false);
             ON_CALL(*slave->connection, GetLocalDescription())
                 .WillByDefault(Return(std::make_shared<RtcSessionDescription>()));
             return slave;
         },
         true, "Only initialized slave peer connections should be added to master peer connection", 0, 0},
        {"router refuses", [](MasterPeerConnectionTest& t) { return t.Slave(7); }, false,
         "PeerConnection [7] was unsuccessfully inserted into the master to slave peer connection packet router "
         "as a slave to MasterPeerConnection [100]",
         1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new router and master for each case keep the call counts and any slave still held from
        // leaking into the next case. The master connection is shared, so the id in the warnings
        // stays 100.
        auto router = std::make_shared<NiceMock<MockPacketRouter>>();
        const auto master = factory_.CreateMasterPeerConnection(masterConnection_.connection, router);
        const auto slave = c.prepare(*this);
        ON_CALL(*router, TryAddSlavePeerConnection(_, _)).WillByDefault(Return(c.routerAccepts));
        // This expectation has no action of its own, so the answer comes from the ON_CALL above. A
        // count of 0 proves that the master refused before asking the router.
        EXPECT_CALL(*router, TryAddSlavePeerConnection(_, _)).Times(c.routerCalls);
        // Both objects must be in place before the refused call, since the assertion and the
        // warning are raised inside it.
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        EXPECT_FALSE(master->TryAddSlavePeerConnection(slave->connection, configuration_));
        EXPECT_TRUE(warnings.Contains(c.warning));
        EXPECT_FALSE(slave->Listening());
        // Removal makes visible what the master holds: the slave refused by the router is cleaned
        // up here, while the uninitialized ones were not stored and stay untouched.
        master->RemoveSlavePeerConnections();
        EXPECT_EQ(slave->Cleanups(), c.cleanupsOnRemoval);
        ::testing::Mock::VerifyAndClearExpectations(router.get());
    }
}

TEST_F(MasterPeerConnectionTest, SecondSlaveWithTheSameIdIsRefusedAndTheFirstStays) {
    const auto first = Slave(7);
    const auto second = Slave(7);
    // WillOnce allows a single call, so the duplicate has to be stopped at the slave map, before
    // the router hears of it.
    EXPECT_CALL(*router_, TryAddSlavePeerConnection(_, _)).WillOnce(Return(true));
    ASSERT_TRUE(master_->TryAddSlavePeerConnection(first->connection, configuration_));
    {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        EXPECT_FALSE(master_->TryAddSlavePeerConnection(second->connection, configuration_));
        EXPECT_TRUE(
            warnings.Contains("PeerConnection [7] was unsuccessfully inserted into the slave peer connection "
                              "map as a slave to MasterPeerConnection [100]"));
    }
    EXPECT_FALSE(second->Listening());
    // The entry under id 7 must still be the first connection. Had the duplicate replaced it, the
    // two clean-up counts below would be swapped.
    master_->RemoveSlavePeerConnections();
    EXPECT_EQ(first->Cleanups(), 1);
    EXPECT_EQ(second->Cleanups(), 0);
}

TEST_F(MasterPeerConnectionTest, ClosedSlaveIsCleanedUpOnceAndItsCleanupIsAwaitedOnRemoval) {
    const auto closing = Slave(7);
    const auto staying = Slave(8);
    ASSERT_TRUE(master_->TryAddSlavePeerConnection(closing->connection, configuration_));
    ASSERT_TRUE(master_->TryAddSlavePeerConnection(staying->connection, configuration_));

    // RaiseState returns true when the event found a live listener, so this shows that the stable
    // state was delivered and then ignored.
    EXPECT_TRUE(closing->RaiseState(kStableState));
    EXPECT_EQ(closing->Cleanups(), 0) << "only closing counts";
    // Closing starts the slave's clean-up at once, without waiting for a removal. The clean-up
    // stays pending until the test calls CompleteCleanup.
    EXPECT_TRUE(closing->RaiseState(kClosedState));
    EXPECT_EQ(closing->Cleanups(), 1);

    // The result has to cover two clean-ups: the one started here for slave 8 and the one already
    // running for slave 7.
    const auto removal = master_->RemoveSlavePeerConnections();
    EXPECT_EQ(closing->Cleanups(), 1) << "a closed slave is not cleaned up again";
    EXPECT_EQ(staying->Cleanups(), 1);
    // Slave 8 is completed first so that slave 7's clean-up is the one thing still outstanding. If
    // the master had dropped it on closing, the removal would be ready at the next check.
    staying->CompleteCleanup();
    EXPECT_EQ(removal->WaitFor(kNoWait), FutureStatus::Timeout) << "the closed slave's clean-up is still running";
    closing->CompleteCleanup();
    EXPECT_EQ(removal->WaitFor(kNoWait), FutureStatus::Ready);
}

TEST_F(MasterPeerConnectionTest, RemovalTwiceAndLateEvents) {
    // With no slaves there is nothing to wait for, so the future is complete on return.
    EXPECT_EQ(master_->RemoveSlavePeerConnections()->WaitFor(kNoWait), FutureStatus::Ready) << "nothing to clean";
    const auto slave = Slave(7);
    ASSERT_TRUE(master_->TryAddSlavePeerConnection(slave->connection, configuration_));
    const auto first = master_->RemoveSlavePeerConnections();
    // The second call starts no new clean-up but must still wait for the first one's. A future
    // that was ready here would tell the caller too early that the slave is gone.
    const auto second = master_->RemoveSlavePeerConnections();
    EXPECT_EQ(slave->Cleanups(), 1);
    EXPECT_EQ(second->WaitFor(kNoWait), FutureStatus::Timeout) << "the stored clean-up is aggregated again";
    // The slave closes as its clean-up runs: known, so neither cleaned again nor reported.
    EXPECT_TRUE(slave->RaiseState(kClosedState));
    // The closed event did reach the master, yet the count stays at 1, because the removal had
    // already started this slave's clean-up.
    EXPECT_EQ(slave->Cleanups(), 1);
    // A single completion must release both futures, as they wait on the same clean-up.
    slave->CompleteCleanup();
    EXPECT_EQ(first->WaitFor(kNoWait), FutureStatus::Ready);
    EXPECT_EQ(second->WaitFor(kNoWait), FutureStatus::Ready);

    // Adding works as before after a removal.
    const auto later = Slave(9);
    EXPECT_TRUE(master_->TryAddSlavePeerConnection(later->connection, configuration_));
}

TEST_F(MasterPeerConnectionTest, UnknownClosedConnectionIsReported) {
    // This connection is not added to the master, so no listener is attached and the test calls
    // the signaling handler directly.
    const auto stranger = Slave(55);
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    master_->HandlePeerConnectionSignalingChange(stranger->connection);  // stable: ignored
    // Checked between the two calls, so an assertion raised for the stable state cannot be
    // mistaken for the one expected on closing.
    EXPECT_EQ(expected.Count(), 0u);
    // The handler reads the state from the connection itself, so changing the mock's answer is
    // enough to make the second call a closing.
    ON_CALL(*stranger->connection, GetSignalingState()).WillByDefault(Return(kClosedState));
    master_->HandlePeerConnectionSignalingChange(stranger->connection);
    EXPECT_TRUE(warnings.Contains("PeerConnection [55] was not found as a slave for MasterPeerConnection [100]"));
    // Reporting is as far as it goes: the master does not clean up a connection it does not hold.
    EXPECT_EQ(stranger->Cleanups(), 0);
}

TEST_F(MasterPeerConnectionTest, DestroyedMasterEndsItsListeners) {
    const auto slave = Slave(7);
    ASSERT_TRUE(master_->TryAddSlavePeerConnection(slave->connection, configuration_));
    // This must drop the last reference for the checks below to hold, so a listener that kept the
    // master alive by a strong reference would fail them.
    master_.reset();
    EXPECT_FALSE(slave->Listening());
    EXPECT_FALSE(slave->RaiseState(kClosedState)) << "a late event finds the master gone";
    // Destroying the master is not a removal. Clean-ups are started by RemoveSlavePeerConnections
    // or by a slave's closing, and neither has taken place.
    EXPECT_EQ(slave->Cleanups(), 0);
}

TEST_F(MasterPeerConnectionTest, Print) {
    std::ostringstream text;
    // The manager's warnings embed this same text, so a change of format also breaks the tests
    // that look for it there.
    text << *master_;
    EXPECT_EQ(text.str(), "MasterPeerConnection[MasterPeerConnectionId=100]");
}

// Slaves closing on their own threads while all slaves are removed: each is cleaned up once.
TEST_F(MasterPeerConnectionTest, ClosingAndRemovalRacingCleanEachSlaveOnce) {
    // Ids run from 1000 to 1063. They have to differ, as a repeated id would be refused and stop
    // the test at the assertion below.
    constexpr int kSlaves = 64;
    std::vector<std::unique_ptr<FakeConnection>> slaves;
    for (int index = 0; index < kSlaves; ++index) {
        slaves.push_back(Slave(1000 + index));
        ASSERT_TRUE(master_->TryAddSlavePeerConnection(slaves.back()->connection, configuration_));
    }
    // The thread reads the vector by reference, which is sound because nothing is added to it or
    // removed from it until the join.
    std::thread closer([&slaves] {
        for (auto& slave : slaves) {
            slave->RaiseState(kClosedState);
        }
    });
    // For each slave, either the closing event or this removal gets there first. Whichever comes
    // second must find the clean-up already started and leave it alone.
    const auto removal = master_->RemoveSlavePeerConnections();
    // The join has to precede the counting, since until then a closing event could still be
    // starting a clean-up.
    closer.join();
    for (auto& slave : slaves) {
        EXPECT_EQ(slave->Cleanups(), 1);
        slave->CompleteCleanup();
    }
    // By now the clean-ups are complete, so aggregating any that are still stored must give a
    // ready future.
    EXPECT_EQ(master_->RemoveSlavePeerConnections()->WaitFor(kNoWait), FutureStatus::Ready);
}

// Adds the registry on top of the same services. The umbrella ids in these tests are small numbers
// and the master ids are 200 and 300, so a mix-up of the two kinds of key shows.
class MasterPeerConnectionManagerTest : public MasterPeerConnectionTest {
protected:
    // Keeps a master together with its router and connection double, so the test can still inspect
    // them after the manager has let the master go.
    struct Group {
        std::shared_ptr<NiceMock<MockPacketRouter>> router = std::make_shared<NiceMock<MockPacketRouter>>();
        std::unique_ptr<FakeConnection> masterConnection;
        std::shared_ptr<MasterPeerConnection> master;
    };

    Group MakeGroup(uint64_t masterId) {
        Group group;
        group.masterConnection = Slave(masterId);
        // The fixture's default applies to router_ alone, so a new router has to be told to accept
        // slaves as well.
        ON_CALL(*group.router, TryAddSlavePeerConnection(_, _)).WillByDefault(Return(true));
        group.master = factory_.CreateMasterPeerConnection(group.masterConnection->connection, group.router);
        return group;
    }

    // As a member of the derived class it is destroyed before the services it was built from.
    MasterPeerConnectionManager manager_{services_.futureFactory};
};

TEST_F(MasterPeerConnectionManagerTest, RemovalOfAnOrdinaryConnectionIsCompleteAtOnce) {
    const auto group = MakeGroup(200);
    ASSERT_TRUE(manager_.RegisterMasterPeerConnection(1, group.master));
    // Set before the two removals, so a router clean-up caused by either of them fails the test.
    EXPECT_CALL(*group.router, Cleanup()).Times(0);
    // Id 2 was not registered, so it stands for a connection without a master. Its removal has
    // nothing to wait for, and an unfinished future would hold up the caller.
    EXPECT_EQ(manager_.RemovePeerConnection(2)->WaitFor(kNoWait), FutureStatus::Ready);
    EXPECT_EQ(manager_.RemovePeerConnection(200)->WaitFor(kNoWait), FutureStatus::Ready) << "the master id is no key";
    std::shared_ptr<MasterPeerConnection> found;
    EXPECT_TRUE(manager_.TryGetMasterPeerConnectionByUmbrellaPeerConnection(1, &found));
    EXPECT_EQ(found, group.master);
}

TEST_F(MasterPeerConnectionManagerTest, LookUpIsByUmbrellaIdOnly) {
    const auto group = MakeGroup(200);
    ASSERT_TRUE(manager_.RegisterMasterPeerConnection(1, group.master));
    // Starts out non-null on purpose. With an empty pointer the check below could not tell a reset
    // from an out-parameter left as it was.
    std::shared_ptr<MasterPeerConnection> found = group.master;
    EXPECT_FALSE(manager_.TryGetMasterPeerConnectionByUmbrellaPeerConnection(200, &found));
    EXPECT_EQ(found, nullptr) << "the out-parameter is reset";
}

TEST_F(MasterPeerConnectionManagerTest, RemovalTakesTheMasterApartAndWaitsForBothCleanups) {
    auto group = MakeGroup(200);
    const auto slave = Slave(7);
    ASSERT_TRUE(group.master->TryAddSlavePeerConnection(slave->connection, configuration_));
    ASSERT_TRUE(manager_.RegisterMasterPeerConnection(1, group.master));
    EXPECT_CALL(*group.router, Cleanup()).Times(1);

    // The clean-ups of slave and master connection both start inside this call, so the counts can
    // be checked before either has completed.
    const auto removal = manager_.RemovePeerConnection(1);
    EXPECT_EQ(slave->Cleanups(), 1);
    EXPECT_EQ(group.masterConnection->Cleanups(), 1);
    std::shared_ptr<MasterPeerConnection> found;
    // The entry is gone while the clean-ups are still pending, so a look-up cannot return a master
    // that is being taken apart.
    EXPECT_FALSE(manager_.TryGetMasterPeerConnectionByUmbrellaPeerConnection(1, &found));

    // Completing the slave alone is not enough; the removal becomes ready once the master
    // connection has finished as well.
    slave->CompleteCleanup();
    EXPECT_EQ(removal->WaitFor(kNoWait), FutureStatus::Timeout);
    group.masterConnection->CompleteCleanup();
    EXPECT_EQ(removal->WaitFor(kNoWait), FutureStatus::Ready);

    EXPECT_EQ(manager_.RemovePeerConnection(1)->WaitFor(kNoWait), FutureStatus::Ready);
    EXPECT_EQ(group.masterConnection->Cleanups(), 1) << "the second removal takes the empty path";
}

TEST_F(MasterPeerConnectionManagerTest, SecondMasterUnderATakenUmbrellaIdIsRefusedAndTakenApart) {
    auto first = MakeGroup(200);
    auto second = MakeGroup(300);
    ASSERT_TRUE(manager_.RegisterMasterPeerConnection(1, first.master));
    // Must precede the registration, because the refused master is taken apart inside that call.
    EXPECT_CALL(*second.router, Cleanup()).Times(1);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        // The manager disposes of the master it turns away, so the caller must not go on using it
        // after a false result.
        EXPECT_FALSE(manager_.RegisterMasterPeerConnection(1, second.master));
        EXPECT_TRUE(
            warnings.Contains("Unable to add master peer connection "
                              "[MasterPeerConnection[MasterPeerConnectionId=300]] to master peer connection "
                              "manager"));
    }
    EXPECT_EQ(second.masterConnection->Cleanups(), 1);

    // Removing id 1 must reach the first master, which shows that the refused one did not replace
    // it.
    EXPECT_CALL(*first.router, Cleanup()).Times(1);
    manager_.RemovePeerConnection(1);
    EXPECT_EQ(first.masterConnection->Cleanups(), 1);
    // Still 1 from the refusal: the removal does not touch the second master again.
    EXPECT_EQ(second.masterConnection->Cleanups(), 1);
}

TEST_F(MasterPeerConnectionManagerTest, SameMasterTwiceStaysRegisteredOnce) {
    auto group = MakeGroup(200);
    ASSERT_TRUE(manager_.RegisterMasterPeerConnection(1, group.master));
    // Here the refused master is the registered one. Taking it apart, as is done with a different
    // master, would break the entry that is still in use.
    EXPECT_CALL(*group.router, Cleanup()).Times(0);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        EXPECT_FALSE(manager_.RegisterMasterPeerConnection(1, group.master));
        EXPECT_TRUE(
            warnings.Contains("Unable to add master peer connection "
                              "[MasterPeerConnection[MasterPeerConnectionId=200]]"));
    }
    EXPECT_EQ(group.masterConnection->Cleanups(), 0);
    std::shared_ptr<MasterPeerConnection> found;
    EXPECT_TRUE(manager_.TryGetMasterPeerConnectionByUmbrellaPeerConnection(1, &found));
    ::testing::Mock::VerifyAndClearExpectations(group.router.get());
    // The expectation of no clean-up was verified and cleared just above, so one clean-up can now
    // be required. It shows that the entry survived the refusal in working order.
    EXPECT_CALL(*group.router, Cleanup()).Times(1);
    manager_.RemovePeerConnection(1);
}

// Two masters on one master connection (a group joined while its master was being removed):
// removing one leaves the other's entry alone.
TEST_F(MasterPeerConnectionManagerTest, MastersSharingAMasterConnection) {
    auto group = MakeGroup(200);
    // A separate master object that reports the same id, 200, because the id comes from the shared
    // connection.
    const auto other = factory_.CreateMasterPeerConnection(group.masterConnection->connection, group.router);
    ASSERT_TRUE(manager_.RegisterMasterPeerConnection(1, group.master));
    {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        // Registration succeeds since umbrella id 2 is free. The warning concerns the entry under
        // master id 200, which the first master already occupies.
        EXPECT_TRUE(manager_.RegisterMasterPeerConnection(2, other));
        EXPECT_TRUE(
            warnings.Contains("Unable to insert master peer connection "
                              "[MasterPeerConnection[MasterPeerConnectionId=200]] into the master peer "
                              "connection manager"));
    }
    {
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        // The entry under id 200 belongs to the other master, so it is left in place and the
        // mismatch is reported.
        manager_.RemovePeerConnection(2);
        EXPECT_TRUE(
            warnings.Contains("Unable to remove master peer connection id [200] from "
                              "MasterPeerConnectionManager"));
    }
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // Had the previous removal erased the entry for id 200, this one would find it missing and
        // raise an assertion.
        manager_.RemovePeerConnection(1);
        EXPECT_EQ(expected.Count(), 0u) << "the first master's entry was left in place";
    }
}

TEST_F(MasterPeerConnectionManagerTest, DestroyedManagerCleansNothingUp) {
    auto group = MakeGroup(200);
    EXPECT_CALL(*group.router, Cleanup()).Times(0);
    {
        // The inner block ends the manager's life before the checks, so they see the effect of its
        // destructor.
        MasterPeerConnectionManager manager(services_.futureFactory);
        ASSERT_TRUE(manager.RegisterMasterPeerConnection(1, group.master));
    }
    EXPECT_EQ(group.masterConnection->Cleanups(), 0);
    // The group's own pointer is the one reference left, so the manager released its share without
    // starting a clean-up.
    EXPECT_EQ(group.master.use_count(), 1);
}

// Overlapping removals of one umbrella id take the master apart once.
TEST_F(MasterPeerConnectionManagerTest, OverlappingRemovalsTakeTheMasterApartOnce) {
    // Repeating gives the two threads more chances to overlap. Each round reuses umbrella id 1, so
    // its registration also proves that the round before left the id free, although those
    // clean-ups are not completed.
    for (int round = 0; round < 20; ++round) {
        auto group = MakeGroup(200);
        EXPECT_CALL(*group.router, Cleanup()).Times(1);
        ASSERT_TRUE(manager_.RegisterMasterPeerConnection(1, group.master));
        std::thread other([this] { manager_.RemovePeerConnection(1); });
        // One of the two calls takes the entry and starts the clean-ups; the other finds the id
        // gone and has nothing to do.
        manager_.RemovePeerConnection(1);
        // Both calls must have returned before the counts are read.
        other.join();
        EXPECT_EQ(group.masterConnection->Cleanups(), 1);
        ::testing::Mock::VerifyAndClearExpectations(group.router.get());
    }
}

}  // namespace
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
