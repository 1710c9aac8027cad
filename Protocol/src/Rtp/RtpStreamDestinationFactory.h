#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocketManager.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Builds the send pipelines of outgoing RTP. The socket-ending one runs, per outgoing SSRC:
//   ICE gate, SSRC mapping, payload-type mapping, assembly line opened and filled,
//   roll-over counter update, [SRTP] encryption, header, [SRTP] tag, assembly line closed,
//   statistics, socket, then the caller's tail filters.
// The media bytes are copied once, into the assembly line; no stage after it copies the packet.
class RtpStreamDestinationFactory {
public:
    using Flow = pipeline::PayloadContainer&&;
    using Pipeline = pipeline::IPayloadPipeline2<Flow>;
    using StatisticsManager =
        RtpStatisticsManager<RtpSubscriptionStatisticsLookupKey, RtpSubscriptionStatisticsLookupKeyHash>;

    // Room kept behind the media for an SRTP tag and MKI.
    static constexpr size_t kFooterRoom = 16;

    RtpStreamDestinationFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                                std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
                                std::shared_ptr<StatisticsManager> statisticsManager,
                                std::shared_ptr<logging::Logger> logger);

    // The retriever decides SRTP: enabled, the packets are encrypted and tagged with the local key.
    void CreateSocketEndingRtpStreamDestinationPipeline(
        const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
        const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& localStreamMedia,
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>& tailFilters,
        const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline) const;

private:
    std::shared_ptr<logging::Logger> DeriveLogger(const std::shared_ptr<logging::Logger>& logger) const;

    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory_;
    const std::shared_ptr<StatisticsManager> statisticsManager_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
