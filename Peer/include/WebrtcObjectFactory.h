#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace crypto {
class ITlsCertificateAndRsaKey;
}  // namespace crypto
namespace network {
class IEndpointFactory;
class IIpAddressFactory;
class ILocalAdapterAddressRetriever;
class IpAddress;
class IServerProvider;
}  // namespace network
namespace webrtc {
class IDestinationPipelineHeadFactory;
class IPeerConnectionRequestHandler;
class IRtcPeerConnectionBuilderFactory;
class ISessionRequestHandler;
class IStreamManager;
class IStreamTranscoderFactory;
class MediaStreamFactory;
class RtcpDestinationPipelineHeadFactory;
class SdpToolName;
class SessionManager;
class StreamAdapterFactory;
class StreamFactory;
class StreamIdGenerator;
class StreamSubscriptionFactory;
class ThreadDispatchedStreamManager;
class WebrtcSdpBuilder;
}  // namespace webrtc
namespace peer {

class CommonObjectFactory;
class DtlsObjectFactory;
class PipelineObjectFactory;
class RtcpObjectFactory;
class RtpObjectFactory;
class SdpObjectFactory;
class StunObjectFactory;

// The shared stream and peer-connection services, one set per SDK context, built in three steps:
// construction, PreRtcPeerConnectionFactoryInitialize (what the media object factory reads while it is
// built), then, once the media layer's transcoder factory is set, RtcPeerConnectionFactoryInitialize (the
// peer connection builder factory, sessions and request handlers). Every product exists once and is
// shared by all connections and streams. Tests may instead fill the stream members by hand.
class WebrtcObjectFactory {
public:
    static constexpr const char* kSdpToolName = "tavrin";

    WebrtcObjectFactory() = default;
    // The address is handed to every description builder; when empty they name the unspecified address
    // 0.0.0.0. forceTurn makes them offer relayed candidates only.
    WebrtcObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
                        const std::shared_ptr<PipelineObjectFactory>& pipelineObjectFactory,
                        const std::shared_ptr<SdpObjectFactory>& sdpObjectFactory,
                        const std::shared_ptr<StunObjectFactory>& stunObjectFactory,
                        const std::shared_ptr<DtlsObjectFactory>& dtlsObjectFactory,
                        const std::shared_ptr<RtpObjectFactory>& rtpObjectFactory,
                        const std::shared_ptr<RtcpObjectFactory>& rtcpObjectFactory,
                        const std::shared_ptr<network::IServerProvider>& serverProvider,
                        const std::shared_ptr<network::IEndpointFactory>& endpointFactory,
                        const std::shared_ptr<network::IIpAddressFactory>& ipAddressFactory,
                        const std::shared_ptr<network::IpAddress>& ipAddress, bool forceTurn);
    WebrtcObjectFactory(const WebrtcObjectFactory&) = delete;
    WebrtcObjectFactory& operator=(const WebrtcObjectFactory&) = delete;
    ~WebrtcObjectFactory();

    // Once, right after construction.
    void PreRtcPeerConnectionFactoryInitialize();
    // Between the two steps: the media layer's decorator of the destination heads, and its transcoders.
    void SetDestinationPipelineHeadFactory(
        const std::shared_ptr<webrtc::IDestinationPipelineHeadFactory>& destinationPipelineHeadFactory);
    void SetStreamTranscoderFactory(const std::shared_ptr<webrtc::IStreamTranscoderFactory>& streamTranscoderFactory);
    // Once, last. Throws TavrinException ("streamTranscoderFactory_ needs to be set") without the
    // transcoder factory, creating nothing.
    void RtcPeerConnectionFactoryInitialize();

    // Everything one peer connection is built from, new on each call and shared by every connection
    // built through the result; needs both initialisation steps' inputs.
    std::shared_ptr<webrtc::IRtcPeerConnectionBuilderFactory> CreateRtcPeerConnectionBuilderFactory() const;

    const std::shared_ptr<webrtc::IRtcPeerConnectionBuilderFactory>& GetRtcPeerConnectionBuilderFactory() const {
        return rtcPeerConnectionBuilderFactory_;
    }
    const std::shared_ptr<webrtc::SessionManager>& GetSessionManager() const { return sessionManager_; }
    const std::shared_ptr<webrtc::ISessionRequestHandler>& GetSessionRequestHandler() const {
        return sessionRequestHandler_;
    }
    const std::shared_ptr<webrtc::IPeerConnectionRequestHandler>& GetPeerConnectionRequestHandler() const {
        return peerConnectionRequestHandler_;
    }

    // Collaborators, empty when the members are filled by hand.
    std::shared_ptr<CommonObjectFactory> commonObjectFactory_;
    std::shared_ptr<PipelineObjectFactory> pipelineObjectFactory_;
    std::shared_ptr<SdpObjectFactory> sdpObjectFactory_;
    std::shared_ptr<StunObjectFactory> stunObjectFactory_;
    std::shared_ptr<DtlsObjectFactory> dtlsObjectFactory_;
    std::shared_ptr<RtpObjectFactory> rtpObjectFactory_;
    std::shared_ptr<RtcpObjectFactory> rtcpObjectFactory_;
    std::shared_ptr<network::IServerProvider> serverProvider_;
    std::shared_ptr<network::IEndpointFactory> endpointFactory_;
    std::shared_ptr<network::IpAddress> ipAddress_;
    bool forceTurn_ = false;
    std::shared_ptr<const network::ILocalAdapterAddressRetriever> localAdapterAddressRetriever_;

    // Products of pre-initialisation (the stream model, description builders and send-side heads).
    std::shared_ptr<const webrtc::SdpToolName> sdpToolName_;
    std::shared_ptr<webrtc::StreamAdapterFactory> streamAdapterFactory_;
    std::shared_ptr<webrtc::StreamIdGenerator> streamIdGenerator_;
    std::shared_ptr<webrtc::StreamSubscriptionFactory> streamSubscriptionFactory_;
    std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    std::shared_ptr<webrtc::StreamFactory> streamFactory_;
    std::shared_ptr<webrtc::IStreamManager> streamManager_;
    std::shared_ptr<const generic::IFactory<webrtc::WebrtcSdpBuilder, meta::TypeList<>>> sdpBuilderFactory_;
    std::shared_ptr<webrtc::MediaStreamFactory> mediaStreamFactory_;
    std::shared_ptr<webrtc::RtcpDestinationPipelineHeadFactory> rtcpDestinationPipelineHeadFactory_;
    std::shared_ptr<webrtc::IDestinationPipelineHeadFactory> destinationPipelineHeadFactory_;
    std::shared_ptr<webrtc::IStreamTranscoderFactory> streamTranscoderFactory_;

private:
    std::shared_ptr<webrtc::IRtcPeerConnectionBuilderFactory> rtcPeerConnectionBuilderFactory_;
    std::shared_ptr<webrtc::SessionManager> sessionManager_;
    std::shared_ptr<webrtc::ISessionRequestHandler> sessionRequestHandler_;
    std::shared_ptr<webrtc::IPeerConnectionRequestHandler> peerConnectionRequestHandler_;
};

}  // namespace peer
}  // namespace tavrin
