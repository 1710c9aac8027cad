#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Protocol/Rtp/RtpTimeSeriesBuilderFactory.h"
#include "Webrtc/IMediaStreamDecorator.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/StreamingSourceMapping.h"
#include "Webrtc/WebrtcSocketFactories.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

class IIceAgent;
class IRtcPeerConnection;
class IRtcPeerConnectionBuilderFactory;
using protocol::rtp::RtpTimeSeriesBuilderFactory;
class SharedSocketProxy;
struct WebrtcManagersBySocketId;

// Creates the connection object from what a builder assembled for one connection.
class IRtcPeerConnectionFactory {
public:
    virtual ~IRtcPeerConnectionFactory() = default;

    // True with the connection in *connection; false with the reason in *errorMessage and
    // *connection unchanged. Runs on the connection's own dispatcher.
    virtual bool TryCreatePeerConnection(
        const boost::optional<std::vector<std::shared_ptr<IStreamOrigin>>>& endingStreams, std::uint64_t id,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const WebrtcSocketFactories>& socketFactories,
        const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& builderFactory,
        const std::shared_ptr<const statistics::TimeSeriesRegistry>& statisticsRegistry,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
        const std::shared_ptr<IIceAgent>& iceAgent, const boost::optional<StreamingSourceMapping>& mapping,
        const boost::optional<std::shared_ptr<IMediaStreamDecorator>>& localMediaStreamDecorator,
        network::IServer::DispatcherTagType dispatcherTag, const std::shared_ptr<SharedSocketProxy>& sharedSocketProxy,
        const std::shared_ptr<logging::Logger>& logger, std::unique_ptr<disposable::IDisposable> disposable,
        std::shared_ptr<IRtcPeerConnection>* connection, std::string* errorMessage) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
