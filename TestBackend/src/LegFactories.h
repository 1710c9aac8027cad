#pragma once

#include <memory>

namespace tavrin {
namespace crypto {
class ITlsCertificateAndRsaKey;
}  // namespace crypto
namespace network {
class ServerProvider;
}  // namespace network
namespace peer {
class CommonObjectFactory;
class DtlsObjectFactory;
class PipelineObjectFactory;
class RtcpObjectFactory;
class RtpObjectFactory;
class SdpObjectFactory;
class StunObjectFactory;
class WebrtcObjectFactory;
}  // namespace peer
namespace protocol {
namespace sdp {
class SdpObjectFactory;
}  // namespace sdp
}  // namespace protocol
namespace statistics {
class TimeSeriesBuilderFactory;
}  // namespace statistics
namespace webrtc {
class IRtcPeerConnectionBuilderFactory;
class IStreamManager;
class MediaStreamFactory;
class RtcSocketOptions;
}  // namespace webrtc
namespace testbackend {

class DownloadLoss;

// The object factories the backend's media legs are built from, in the order an SDK context builds
// them up to the WebRTC layer, with one DTLS identity of their own; no SDK context, no media layer.
class LegFactories {
public:
    // Throws when a factory cannot be built. With `downloadLoss`, the RTP every leg sends passes through it
    // (only download legs send RTP), on a conditioning thread of the factories' own.
    explicit LegFactories(std::shared_ptr<DownloadLoss> downloadLoss = nullptr);
    // Stops the connections' servers.
    ~LegFactories();
    LegFactories(const LegFactories&) = delete;
    LegFactories& operator=(const LegFactories&) = delete;

    const std::shared_ptr<webrtc::IRtcPeerConnectionBuilderFactory>& GetBuilderFactory() const;
    const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>& GetIdentity() const { return identity_; }
    const std::shared_ptr<peer::CommonObjectFactory>& GetCommon() const { return common_; }
    const std::shared_ptr<const protocol::sdp::SdpObjectFactory>& GetSdpCodecs() const;
    // Every connection built with these runs on the one server thread of their dispatcher tag: the
    // registries that connections share assert that a single thread uses them.
    std::shared_ptr<webrtc::RtcSocketOptions> CreateSocketOptions() const;
    // A registry of statistics for one connection alone: a registry is used on one thread only, and
    // connections run on threads of their own and name their series by SSRC, which forwarding repeats.
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> CreateConnectionStatistics() const;
    // The registry of the stream bus's streams.
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const;
    // Makes the media streams a connection sends from the stream bus.
    const std::shared_ptr<webrtc::MediaStreamFactory>& GetMediaStreamFactory() const;

private:
    std::shared_ptr<const crypto::ITlsCertificateAndRsaKey> identity_;
    std::shared_ptr<peer::CommonObjectFactory> common_;
    std::shared_ptr<peer::PipelineObjectFactory> pipeline_;
    std::shared_ptr<peer::SdpObjectFactory> sdp_;
    std::shared_ptr<peer::StunObjectFactory> stun_;
    std::shared_ptr<peer::DtlsObjectFactory> dtls_;
    std::shared_ptr<peer::RtpObjectFactory> rtp_;
    std::shared_ptr<peer::RtcpObjectFactory> rtcp_;
    std::shared_ptr<network::ServerProvider> serverProvider_;
    std::shared_ptr<peer::WebrtcObjectFactory> webrtc_;
};

}  // namespace testbackend
}  // namespace tavrin
