#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Rtp/IRtpStreamSourceFactory.h"
#include "Rtp/RtpBufferToPipelinePayloadConverter.h"
#include "Rtp/StreamStartingRtpMessageHandler.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes the stream-starting RTP handler of an application track: each stream's retriever over the
// connection's DTLS contexts, a logger with this factory's name. Immutable; any thread.
class StreamStartingRtpMessageHandlerFactory {
public:
    StreamStartingRtpMessageHandlerFactory(
        std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter,
        std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory,
        std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<logging::Logger> logger);

    // The description, the collection and the logger given do not enter the handler.
    std::shared_ptr<StreamStartingRtpMessageHandler> CreateStreamStartingRtpMessageHandler(
        const std::shared_ptr<sdp::Sdp>& sdp,
        const std::shared_ptr<const stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) const;

private:
    const std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory_;
    const std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
