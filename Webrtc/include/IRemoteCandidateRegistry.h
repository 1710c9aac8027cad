#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Protocol/Sdp/ConnectionInformation.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpMediaAndCandidates.h"
#include "Protocol/Sdp/SdpMediaAndIceCredentials.h"
#include "Protocol/Sdp/SdpMediaAndSockets.h"
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// Turns remote candidates into STUN connection candidates (or, where the local section switches STUN
// checks off, into STUN connections) on the local sockets. The remote media sections keep the
// registrations.
class IRemoteCandidateRegistry {
public:
    virtual ~IRemoteCandidateRegistry() = default;

    // The candidates of a remote description, section by section. Throws when the three sequences do
    // not describe the same media sections.
    virtual void RegisterRemoteCandidates(const std::vector<protocol::sdp::SdpMediaAndCandidates>& remoteCandidates,
                                          const std::vector<protocol::sdp::SdpMediaAndIceCredentials>& localCredentials,
                                          const protocol::sdp::SdpMediaAndSocketsCollection& sockets,
                                          const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const = 0;
    // One trickled candidate; failures are logged.
    virtual void RegisterRemoteCandidate(const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>& candidate,
                                         bool remoteRtcpMux, const protocol::sdp::SdpMediaAndIceCredentials& remote,
                                         const protocol::sdp::SdpMediaAndIceCredentials& local,
                                         const protocol::sdp::SdpMediaAndSockets& localSockets,
                                         const std::shared_ptr<const WebrtcManagersBySocketId>& managers) const = 0;
    // The direct path: a STUN connection usable at once. True with *registration set on success.
    virtual bool TryRegisterRemoteCandidate(const protocol::sdp::IceCredentials& localCredentials,
                                            const protocol::sdp::ConnectionInformation& candidate,
                                            const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                            const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
                                            std::unique_ptr<disposable::IDisposable>* registration) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
