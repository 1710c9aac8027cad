#pragma once

#include "Webrtc/IIceAgent.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace webrtc {
namespace test {

class MockIceAgent : public IIceAgent {
public:
    MOCK_METHOD(void, UpdateIce, (const std::shared_ptr<RtcConfiguration>&), (override));
    MOCK_METHOD(bool, AddIceCandidate,
                (const std::shared_ptr<RtcIceCandidate>&, std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>*),
                (override));
    MOCK_METHOD(const LocalCandidateList&, GetLocalIceCandidates, (), (const, override));
    MOCK_METHOD(RtcIceGatheringStateType, GetIceGatheringState, (), (const, override));
    MOCK_METHOD(void, SetIceGatheringState, (RtcIceGatheringStateType), (override));
    MOCK_METHOD(RtcIceConnectionStateType, GetIceConnectionState, (), (const, override));
    MOCK_METHOD(std::shared_ptr<protocol::stun::StunConnectionCollection>, GetStunConnectionCollection, (),
                (const, override));
    MOCK_METHOD(std::shared_ptr<RtcConfiguration>, GetConfiguration, (), (const, override));
    MOCK_METHOD(void, Close, (), (override));
    MOCK_METHOD(std::unique_ptr<disposable::IDisposable>, RegisterOnIceCandidateHandler,
                (const IceCandidateEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(std::unique_ptr<disposable::IDisposable>, RegisterOnIceConnectionStateChangeHandler,
                (const StateEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(std::unique_ptr<disposable::IDisposable>, RegisterOnIceGatheringStateChangeHandler,
                (const StateEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(std::shared_ptr<protocol::dtls::IDtlsContextManager>, GetDtlsContextManager, (), (const, override));
    MOCK_METHOD(std::shared_ptr<network::ISocketManager>, GetSocketManager, (), (const, override));
    MOCK_METHOD(std::shared_ptr<SocketRegistry>, GetSocketRegistry, (), (const, override));
    MOCK_METHOD(std::shared_ptr<network::IServer>, GetServer, (), (const, override));
    MOCK_METHOD(std::shared_ptr<const WebrtcManagersBySocketId>, GetWebrtcManagersBySocketId, (), (const, override));
    MOCK_METHOD(bool, TryProvideMediaAndSocketsCollection,
                (const std::shared_ptr<const network::IIpAddressFilter>&,
                 const protocol::sdp::SdpMediaAndSocketsCollection&),
                (override));
    MOCK_METHOD(std::unique_ptr<disposable::IDisposable>, InitializeDtlsContextManager,
                (const std::shared_ptr<const protocol::dtls::IDtlsSessionDescription>&), (override));
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
