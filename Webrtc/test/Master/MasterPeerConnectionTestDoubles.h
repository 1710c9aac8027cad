/*
 * Supplies a gmock packet router and a scripted peer connection for tests of master connections.
 * FakeConnection installs default actions on a NiceMock, so the code under test sees an ordinary
 * connection while the test decides when clean-up resolves and when the signalling state changes.
 * Some of those actions capture the FakeConnection itself, so it must outlive every call to them,
 * even though the mock is shared and may be held longer elsewhere.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Webrtc/Master/IMasterToSlavePeerConnectionPacketRouter.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/RtcSignalingStateType.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {
namespace master {
namespace doubles {

constexpr auto kStableState = RtcSignalingStateType::kStable;
constexpr auto kClosedState = RtcSignalingStateType::kClosed;

class MockPacketRouter : public IMasterToSlavePeerConnectionPacketRouter {
public:
    MOCK_METHOD(bool, TryAddSlavePeerConnection,
                (const std::shared_ptr<IRtcPeerConnection>&, const SlavePeerConnectionConfiguration&), (override));
    MOCK_METHOD(void, Cleanup, (), (override));
    void Print(std::ostream* stream) const override { *stream << "MockPacketRouter"; }
};

// A connection whose clean-up completes when the test says so, and whose signalling-state
// listener the test can raise.
class FakeConnection {
public:
    FakeConnection(uint64_t id, const std::shared_ptr<threading::FutureFactory>& futureFactory,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                   bool withDescriptions = true)
        : connection(std::make_shared<::testing::NiceMock<test::MockRtcPeerConnection>>()),
          promise_(futureFactory->CreatePromise<void>("cleanup " + std::to_string(id))),
          future_(promise_->GetFuture()),
          listening_(std::make_shared<std::atomic<bool>>(false)) {
        using ::testing::_;
        using ::testing::Invoke;
        using ::testing::Return;
        ON_CALL(*connection, GetPeerConnectionId()).WillByDefault(Return(id));
        // With false, both getters keep gmock's default answer for a shared pointer, which is
        // null. With true, each getter returns the same empty description on every call.
        if (withDescriptions) {
            ON_CALL(*connection, GetLocalDescription())
                .WillByDefault(Return(std::make_shared<RtcSessionDescription>()));
            ON_CALL(*connection, GetRemoteDescription())
                .WillByDefault(Return(std::make_shared<RtcSessionDescription>()));
        }
        ON_CALL(*connection, GetSignalingState()).WillByDefault(Invoke([this] { return state_.load(); }));
        // Each call is counted, but all of them share one future, so CompleteCleanup finishes
        // every clean-up at once, whether it was requested before or after.
        ON_CALL(*connection, Cleanup()).WillByDefault(Invoke([this] {
            ++cleanups_;
            return future_;
        }));
        ON_CALL(*connection, RegisterOnSignalingStateChangeHandler(_))
            .WillByDefault(
                Invoke([this, disposableFactory](
                           const IRtcPeerConnection::ConnectionEventHandler::InternalDelegateType& listener) {
                    listener_ = listener;
                    listening_->store(true);
                    // The disposable gets its own share of the flag instead of this, so it can
                    // still be disposed after the FakeConnection is gone.
                    auto listening = listening_;
                    return disposableFactory->CreateAllDisposable([listening] { listening->store(false); });
                }));
        ON_CALL(*connection, Print(_)).WillByDefault(Invoke([id](std::ostream* stream) {
            *stream << "FakeConnection[" << id << "]";
        }));
    }

    // Raises the signalling-state event as the connection does when it changes state; the
    // listener's answer, or false when nothing is registered.
    bool RaiseState(RtcSignalingStateType state) {
        // Stored before the listener runs, so a listener that asks the connection for its
        // signalling state already sees the new one.
        state_ = state;
        if (!listener_) {
            return false;
        }
        return listener_(connection);
    }

    void CompleteCleanup() { promise_->Resolve(); }
    int Cleanups() const { return cleanups_.load(); }
    bool Listening() const { return listening_->load(); }

    const std::shared_ptr<::testing::NiceMock<test::MockRtcPeerConnection>> connection;

private:
    // Must stay declared above future_, which is taken from it: members are initialised in
    // declaration order, whatever the constructor's list says.
    const std::shared_ptr<threading::IPromise<void>> promise_;
    const std::shared_ptr<threading::IFuture<void>> future_;
    const std::shared_ptr<std::atomic<bool>> listening_;
    std::atomic<RtcSignalingStateType> state_{kStableState};
    std::atomic<int> cleanups_{0};
    IRtcPeerConnection::ConnectionEventHandler::InternalDelegateType listener_;
};

}  // namespace doubles
}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
