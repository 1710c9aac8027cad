#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/IMediaStreamDecorator.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/RtcConfiguration.h"
#include "Webrtc/StreamingSourceMapping.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

class IIceAgent;
class IRtcPeerConnection;
class RtcSocketOptions;

// Assembles one peer connection with everything made per connection (id, logger, server, shared
// socket, ICE agent, statistics). Every With operation replaces an earlier value of its setting and
// returns the builder, so that calls chain.
class IRtcPeerConnectionBuilder {
public:
    virtual ~IRtcPeerConnectionBuilder() = default;

    virtual IRtcPeerConnectionBuilder& WithRtcPeerConnectionId(std::uint64_t id) = 0;
    virtual IRtcPeerConnectionBuilder& WithGeneratedRtcPeerConnectionId(std::uint64_t* id) = 0;
    virtual IRtcPeerConnectionBuilder& WithITlsCertificateAndRsaKey(
        const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>& certificateAndKey) = 0;
    virtual IRtcPeerConnectionBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) = 0;
    virtual IRtcPeerConnectionBuilder& WithRtcConfiguration(const std::shared_ptr<RtcConfiguration>& configuration) = 0;
    virtual IRtcPeerConnectionBuilder& WithRtcSocketOptions(const std::shared_ptr<RtcSocketOptions>& options) = 0;
    virtual IRtcPeerConnectionBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>& iceAgent) = 0;
    virtual IRtcPeerConnectionBuilder& WithStreamingSourceMapping(const StreamingSourceMapping& mapping) = 0;
    virtual IRtcPeerConnectionBuilder& WithLocalMediaStreamDecorator(
        const std::shared_ptr<IMediaStreamDecorator>& decorator) = 0;
    virtual IRtcPeerConnectionBuilder& WithSteamEndingStreams(
        const std::vector<std::shared_ptr<IStreamOrigin>>& streams) = 0;
    virtual IRtcPeerConnectionBuilder& WithThreadsafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) = 0;
    // True and the thread-safe connection, or false and the reason.
    virtual bool TryBuildThreadSafeRtcPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                                     std::string* errorMessage) = 0;
    // The bare connection object; called by the thread-safe facade on the connection's dispatcher.
    virtual bool TryBuildPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                        std::string* errorMessage) const = 0;
    // The thread-safe connection, or an exception.
    virtual std::shared_ptr<IRtcPeerConnection> HardAssertBuildThreadSafeRtcPeerConnection() = 0;
};

}  // namespace webrtc
}  // namespace tavrin
