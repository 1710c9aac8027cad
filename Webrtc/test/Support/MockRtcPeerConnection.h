#pragma once

#include "Webrtc/IRtcPeerConnection.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace webrtc {
namespace test {

class MockRtcPeerConnection : public IRtcPeerConnection {
public:
    using MediaStreams = std::vector<std::shared_ptr<IMediaStream>>;
    using LocalCandidateList = container::ThreadsafeList<std::shared_ptr<RtcIceCandidate>>;
    using Registration = std::unique_ptr<disposable::IDisposable>;

    MOCK_METHOD(void, AddDisposable, (std::unique_ptr<disposable::IDisposable>), (override));
    MOCK_METHOD(RtcPeerConnectionIdType, GetPeerConnectionId, (), (const, override));
    MOCK_METHOD(void, CreateOffer, (const RtcSessionDescriptionCallback&, const RtcPeerConnectionErrorCallback&),
                (override));
    MOCK_METHOD(void, CreateOffer,
                (const RtcSessionDescriptionCallback&, const RtcPeerConnectionErrorCallback&,
                 const std::shared_ptr<RtcOfferOptions>&),
                (override));
    MOCK_METHOD(void, CreateAnswer, (const RtcSessionDescriptionCallback&, const RtcPeerConnectionErrorCallback&),
                (override));
    MOCK_METHOD(void, CreateAnswer,
                (const RtcSessionDescriptionCallback&, const RtcPeerConnectionErrorCallback&,
                 const std::shared_ptr<RtcOfferOptions>&),
                (override));
    MOCK_METHOD(void, SetLocalDescription,
                (const std::shared_ptr<RtcSessionDescription>&, const RtcPeerConnectionSuccessCallback&,
                 const RtcPeerConnectionErrorCallback&),
                (override));
    MOCK_METHOD(void, SetLocalDescription,
                (const std::shared_ptr<RtcSessionDescription>&, const RtcPeerConnectionSuccessCallback&,
                 const RtcPeerConnectionErrorCallback&,
                 const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>&),
                (override));
    MOCK_METHOD(std::shared_ptr<RtcSessionDescription>, GetLocalDescription, (), (const, override));
    MOCK_METHOD(void, SetRemoteDescription,
                (const std::shared_ptr<RtcSessionDescription>&, const RtcPeerConnectionSuccessCallback&,
                 const RtcPeerConnectionErrorCallback&),
                (override));
    MOCK_METHOD(std::shared_ptr<RtcSessionDescription>, GetRemoteDescription, (), (const, override));
    MOCK_METHOD(RtcSignalingStateType, GetSignalingState, (), (const, override));
    MOCK_METHOD(RtcIceGatheringStateType, GetIceGatheringState, (), (const, override));
    MOCK_METHOD(RtcIceConnectionStateType, GetIceConnectionState, (), (const, override));
    MOCK_METHOD(void, UpdateIce, (const std::shared_ptr<RtcConfiguration>&), (override));
    MOCK_METHOD(void, AddIceCandidate,
                (const std::shared_ptr<RtcIceCandidate>&, const RtcPeerConnectionSuccessCallback&,
                 const RtcPeerConnectionErrorCallback&),
                (override));
    MOCK_METHOD(const LocalCandidateList&, GetLocalIceCandidates, (), (const, override));
    MOCK_METHOD(MediaStreams, GetStreams, (), (const, override));
    MOCK_METHOD(MediaStreams, GetLocalStreams, (), (const, override));
    MOCK_METHOD(MediaStreams, GetRemoteStreams, (), (const, override));
    MOCK_METHOD(MediaStreams, GetDestinationPipelineHeadMediaStreams, (), (const, override));
    MOCK_METHOD(uint32_t, GetNumberOfLocalStreams, (), (const, override));
    MOCK_METHOD(uint32_t, GetNumberOfRemoteStreams, (), (const, override));
    MOCK_METHOD(std::shared_ptr<IMediaStream>, GetStreamById, (MediaStreamIdType), (const, override));
    MOCK_METHOD(void, AddStream, (const std::shared_ptr<IMediaStream>&), (override));
    MOCK_METHOD(void, AddStream, (const std::vector<std::shared_ptr<IStream>>&), (override));
    MOCK_METHOD(void, RemoveStream, (const std::shared_ptr<IMediaStream>&), (override));
    MOCK_METHOD(void, Close, (), (override));
    MOCK_METHOD(Registration, RegisterOnNegotiationNeededHandler, (const ConnectionEventHandler::InternalDelegateType&),
                (override));
    MOCK_METHOD(Registration, RegisterOnSignalingStateChangeHandler,
                (const ConnectionEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(Registration, RegisterOnAddStreamHandler, (const StreamEventHandler::InternalDelegateType&),
                (override));
    MOCK_METHOD(Registration, RegisterOnRemoveStreamHandler, (const StreamEventHandler::InternalDelegateType&),
                (override));
    MOCK_METHOD(Registration, RegisterOnIceCandidateHandler, (const ConnectionEventHandler::InternalDelegateType&),
                (override));
    MOCK_METHOD(Registration, RegisterOnIceConnectionStateChangeHandler,
                (const ConnectionEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(Registration, RegisterOnIceGatheringStateChangeHandler,
                (const ConnectionEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(std::shared_ptr<StatsObservable>, GetStats, (), (const, override));
    MOCK_METHOD(std::shared_ptr<const RtpTimeSeriesBuilderFactory>, GetRtpTimeSeriesBuilderFactory, (),
                (const, override));
    MOCK_METHOD(Registration, RegisterReadyToSendRtpPacketsEventHandler,
                (const PlainEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(Registration, RegisterReadyToReceiveRtpPacketsEventHandler,
                (const PlainEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(Registration, RegisterReadyToSendRtcpPacketsEventHandler,
                (const PlainEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(Registration, RegisterReadyToReceiveRtcpPacketsEventHandler,
                (const SocketEventHandler::InternalDelegateType&), (override));
    MOCK_METHOD(network::IServer::DispatcherTagType, GetDispatcherTag, (), (const, override));
    MOCK_METHOD(network::SocketId, GetSocketId, (), (const, override));
    MOCK_METHOD(std::shared_ptr<threading::IFuture<void>>, Cleanup, (), (override));
    MOCK_METHOD(void, Print, (std::ostream*), (const, override));
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
