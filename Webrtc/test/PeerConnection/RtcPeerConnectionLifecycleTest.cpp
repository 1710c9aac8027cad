/*
 * Follows a peer connection from creation to its end, with fakes for the agent, the registry and
 * the shared socket. A fixture records the names of raised events in order, so the tests can
 * compare whole sequences after the agent changes state or the connection is closed. Later tests
 * cover how listeners end and what Cleanup and plain destruction each release. Cleanup's future is
 * stepped by hand: the socket's dispatcher has to be run and the registry's promise resolved
 * before it is ready.
 */
#include "PeerConnectionTestSupport.h"

#include "Common/Threading/FutureStatus.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcSdpType.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

template <typename T>
std::string Streamed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

TEST(PeerConnectionValueTypesTest, PrintedForms) {
    EXPECT_EQ(Streamed(RtcSdpType::kAnswer), "answer");
    // 7 matches no enumerator, so the printer has to fall back to the type name and the number.
    EXPECT_EQ(Streamed(static_cast<RtcSdpType>(7)), "[Unknown tavrin::webrtc::RtcSdpType=7]");
    EXPECT_EQ(Streamed(PeerConnectionErrorType::kOperationError), "kOperationError");
    // The numbers are pinned, so inserting or reordering enumerators in a way that shifts them
    // fails here.
    EXPECT_EQ(static_cast<int>(PeerConnectionErrorType::kOperationError), 108);
    EXPECT_EQ(static_cast<int>(PeerConnectionErrorType::kInvalidStateError), 11);
    EXPECT_EQ(Streamed(static_cast<PeerConnectionErrorType>(6)), "[Unknown tavrin::webrtc::PeerConnectionErrorType=6]");
    // The arguments are message first and name second, while the printed form puts the name first.
    // With no type given, the error counts as kOperationError.
    EXPECT_EQ(Streamed(PeerConnectionError("Peer Connection has been closed already.", "Create Sdp Offer Failure")),
              "PeerConnectionError[name=Create Sdp Offer Failure, message = Peer Connection has been closed already., "
              "errorType= kOperationError]");
}

// The handlers write to events_ through the fixture pointer. Members are destroyed in reverse
// order, so events_ goes last, after s_ and the registrations, and stays valid for as long as they
// exist.
class RtcPeerConnectionLifecycleTest : public ::testing::Test {
protected:
    // Every event of the connection, in the order raised.
    std::vector<std::string> events_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;

    void Watch(const std::shared_ptr<RtcPeerConnection>& connection) {
        // Builds a handler that records one fixed name. It returns true to stay registered; a
        // handler returning false is dropped after that call.
        const auto note = [this](const char* name) {
            return [this, name](const std::shared_ptr<IRtcPeerConnection>&) {
                events_.push_back(name);
                return true;
            };
        };
        registrations_.push_back(connection->RegisterOnNegotiationNeededHandler(note("negotiation")));
        registrations_.push_back(connection->RegisterOnSignalingStateChangeHandler(note("signaling")));
        registrations_.push_back(connection->RegisterOnIceCandidateHandler(note("candidate")));
        registrations_.push_back(connection->RegisterOnIceConnectionStateChangeHandler(note("connection")));
        registrations_.push_back(connection->RegisterOnIceGatheringStateChangeHandler(note("gathering")));
    }

    PeerConnectionServices s_;
};

TEST_F(RtcPeerConnectionLifecycleTest, NewConnectionReportsItselfAndForwardsTheAgentsEvents) {
    const auto connection = s_.Create();
    Watch(connection);
    std::ostringstream printed;
    connection->Print(&printed);
    // The id is 2^32 + 5, so an id cut to 32 bits anywhere on the way would print as 5.
    EXPECT_EQ(printed.str(), "RtcPeerConnection[id=4294967301]");
    EXPECT_EQ(connection->GetSignalingState(), RtcSignalingStateType::kStable);
    EXPECT_EQ(connection->GetSocketId(), s_.shared.socket->GetSocketId());
    EXPECT_EQ(connection->GetDispatcherTag(), 7u);
    EXPECT_EQ(connection->GetLocalDescription(), nullptr);

    // The agent is changed directly, and the connection has to pass each change on as its own
    // event, in the same order, and show the new values in its getters.
    s_.iceAgent->AddLocalCandidate();
    s_.iceAgent->SetGatheringState(RtcIceGatheringStateType::kComplete);
    s_.iceAgent->SetConnectionState(RtcIceConnectionStateType::kConnected);
    EXPECT_EQ(events_, (std::vector<std::string>{"candidate", "gathering", "connection"}));
    EXPECT_EQ(connection->GetLocalIceCandidates().Size(), 1u);
    EXPECT_EQ(connection->GetIceConnectionState(), RtcIceConnectionStateType::kConnected);
    EXPECT_EQ(connection->GetIceGatheringState(), RtcIceGatheringStateType::kComplete);
}

TEST_F(RtcPeerConnectionLifecycleTest, WithoutAnIceAgentNoIceEventArrives) {
    const auto connection = s_.Create(false);
    ASSERT_NE(connection, nullptr);
    Watch(connection);
    connection->Close();
    // With an agent, Close also raises "connection". Without one the signaling change is all that
    // is left, so the second event depends on the agent.
    EXPECT_EQ(events_, (std::vector<std::string>{"signaling"}));
}

TEST_F(RtcPeerConnectionLifecycleTest, CloseRaisesSignalingThenIceStateOnceAndNeverNegotiationNeeded) {
    const auto connection = s_.Create();
    Watch(connection);
    connection->Close();
    EXPECT_EQ(connection->GetSignalingState(), RtcSignalingStateType::kClosed);
    EXPECT_EQ(events_, (std::vector<std::string>{"signaling", "connection"}));
    // Both calls come after the connection is closed, so the recorded list must stay at the two
    // events of the first Close.
    connection->Close();
    connection->Cleanup();
    EXPECT_EQ(events_, (std::vector<std::string>{"signaling", "connection"})) << "closing again raises nothing";
}

TEST_F(RtcPeerConnectionLifecycleTest, DisposedOrRefusingListenersAreNotCalledAgain) {
    const auto connection = s_.Create();
    int disposedCalls = 0;
    int refusingCalls = 0;
    auto disposed =
        connection->RegisterOnIceConnectionStateChangeHandler([&](const std::shared_ptr<IRtcPeerConnection>&) {
            ++disposedCalls;
            return true;
        });
    auto refusing =
        connection->RegisterOnIceConnectionStateChangeHandler([&](const std::shared_ptr<IRtcPeerConnection>&) {
            ++refusingCalls;
            return false;
        });
    disposed->Dispose();
    // Two changes tell the listeners apart. The disposed one sees neither; the refusing one sees
    // kChecking, returns false and so misses kConnected, which leaves its count at 1 and not 2.
    s_.iceAgent->SetConnectionState(RtcIceConnectionStateType::kChecking);
    s_.iceAgent->SetConnectionState(RtcIceConnectionStateType::kConnected);
    // This registration has already ended through its handler's return value, and disposing the
    // handle afterwards must still work.
    refusing->Dispose();
    EXPECT_EQ(disposedCalls, 0);
    EXPECT_EQ(refusingCalls, 1);
}

// Cleanup ends the registrations, stops and drops the local streams, keeps the remote ones, and its
// future waits for both the master/slave registry and the shared socket.
TEST_F(RtcPeerConnectionLifecycleTest, CleanupReleasesEverythingAndItsFutureWaitsForRegistryAndSocket) {
    auto connection = s_.Create();
    const auto local = s_.NewStream({1111});
    connection->AddStream(local);
    // Checked before Cleanup, so that the count of 1 below can be put down to Cleanup and not to
    // creation or AddStream.
    EXPECT_EQ(s_.extraDisposals, 0);
    int candidateEvents = 0;
    auto registration = connection->RegisterOnIceCandidateHandler([&](const std::shared_ptr<IRtcPeerConnection>&) {
        ++candidateEvents;
        return true;
    });

    tavrin::test::CapturingLogSink sink;
    const auto future = connection->Cleanup();
    EXPECT_TRUE(sink.Contains("PC[4294967301]: Cleaning up"));
    EXPECT_EQ(s_.extraDisposals, 1);
    EXPECT_EQ(s_.master->removed, std::vector<std::uint64_t>{PeerConnectionServices::kId});
    EXPECT_TRUE(local->IsEnded());
    EXPECT_TRUE(connection->GetLocalStreams().empty());
    EXPECT_EQ(connection->GetSocketId(), s_.shared.socket->GetSocketId()) << "still known after Cleanup";

    s_.iceAgent->AddLocalCandidate();
    EXPECT_EQ(candidateEvents, 0) << "the agent's listeners were disposed";

    // Draining the socket's dispatcher first leaves the unresolved registry promise as the reason
    // for the timeout. A wait of 0us only polls.
    s_.shared.socket->dispatcher.RunAll();
    EXPECT_EQ(future->WaitFor(0us), threading::FutureStatus::Timeout) << "the registry has not let go yet";
    s_.master->promise->Resolve();
    // Run again after the promise resolves, so that work queued by the resolution is done before
    // the future is polled.
    s_.shared.socket->dispatcher.RunAll();
    EXPECT_EQ(future->WaitFor(0us), threading::FutureStatus::Ready);

    // The destructor releases the same things when Cleanup was not called, so after Cleanup it
    // must not dispose them a second time.
    connection.reset();
    EXPECT_EQ(s_.extraDisposals, 1) << "disposed once";
}

TEST_F(RtcPeerConnectionLifecycleTest, DestructionWithoutCleanupDisposesButLeavesTheRegistryAlone) {
    auto connection = s_.Create();
    tavrin::test::CapturingLogSink sink;
    connection.reset();
    EXPECT_EQ(s_.extraDisposals, 1);
    EXPECT_TRUE(sink.Contains("PC[4294967301]: Has been destoyed"));
    // Taking the id out of the registry belongs to Cleanup. An owner that just drops the
    // connection leaves its entry there.
    EXPECT_TRUE(s_.master->removed.empty());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
