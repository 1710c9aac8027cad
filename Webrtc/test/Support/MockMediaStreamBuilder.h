#pragma once

#include "Webrtc/IMediaStreamBuilder.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace webrtc {
namespace test {

class MockMediaStreamBuilder : public IMediaStreamBuilder {
public:
    MOCK_METHOD(IMediaStreamBuilder&, WithLocalSdp, (const std::shared_ptr<RtcSessionDescription>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithRemoteSdp, (const std::shared_ptr<RtcSessionDescription>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithSdpMediaAndSocketsCollection,
                (const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithSharedSocketProxy, (const std::shared_ptr<SharedSocketProxy>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithTimerFactory, (const std::shared_ptr<network::ITimerFactory>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithThreadSafeDispatcher,
                (const std::shared_ptr<threading::ThreadsafeDispatcher>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithRtpTimeSeriesBuilderFactory,
                (const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithTimeSeriesBuilderFactory,
                (const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithStunUsernameRegistry, (const std::shared_ptr<StunUsernameRegistry>&),
                (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithRtpPipelineInitializedCallback, (const std::function<void()>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithReadyToReceiveRtpPacketsCallback, (const std::function<void()>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithReadyToSendRtcpPacketsCallback, (const std::function<void()>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithReadyToReceiveRtcpPacketsCallback,
                (const std::function<void(const network::SocketId&)>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithIceAgent, (const std::shared_ptr<IIceAgent>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithIpAddressFilter, (const std::shared_ptr<const network::IIpAddressFilter>&),
                (override));
    MOCK_METHOD(IMediaStreamBuilder&, AddLocalMediaStream, (const std::shared_ptr<IMediaStream>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithPeerConnectionId, (const std::uint64_t&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithWebrtcManagersBySocketId,
                (const std::shared_ptr<const WebrtcManagersBySocketId>&), (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithSteamEndingStreams, (const std::vector<std::shared_ptr<IStreamOrigin>>&),
                (override));
    MOCK_METHOD(IMediaStreamBuilder&, WithFinalPayloadFilters, (const PayloadFilterList&), (override));
    MOCK_METHOD(bool, InitializeFromSockets, (), (override));
    MOCK_METHOD(bool, TryBuildMediaStream,
                (std::shared_ptr<IMediaStream>*, boost::optional<std::shared_ptr<IMediaStream>>*,
                 std::unique_ptr<disposable::DisposableList>*, std::string*),
                (const, override));
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
