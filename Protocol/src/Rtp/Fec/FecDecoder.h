#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/FecBasedPacketRecovery.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsCollectionForPayloadRecovery.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"
#include "Rtp/Fec/RecoveredPayloadPostProcessor.h"

#include <cstddef>
#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Receive-side FEC: passes every payload on unchanged and, as soon as an FEC payload misses exactly
// one of the media payloads it protects, rebuilds that one and passes it on right behind the payload
// that made it recoverable. Holds the most recent media payloads and the FEC payloads still waiting,
// both bounded; nothing times out. Runs on its pipeline's thread, one payload at a time.
class FecDecoder : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;
    static constexpr size_t kDefaultMaxHoldSize = 96;
    static constexpr size_t kDefaultPendingFecPayloadCapacity = 48;

    FecDecoder(sdp::SdpRtpPayloadType redPacketType, sdp::SdpRtpPayloadType fecPacketType, size_t maxHoldSize,
               std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> fecPayloadWithAssociatePayloadsFactory,
               std::shared_ptr<const FecBasedPacketRecovery> fecBasedPacketRecovery,
               std::shared_ptr<const RecoveredPayloadPostProcessor> recoveredPayloadPostProcessor,
               size_t pendingFecPayloadCapacity, std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

private:
    void HandleMediaPayload(const std::shared_ptr<pipeline::Payload>& payload,
                            const pipeline::MediaSinkHandler2<Flow>& sink);
    void RecoverMissingPayloads(const pipeline::MediaSinkHandler2<Flow>& sink);

    const sdp::SdpRtpPayloadType redPacketType_;
    const sdp::SdpRtpPayloadType fecPacketType_;
    const size_t maxHoldSize_;
    const std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> fecPayloadWithAssociatePayloadsFactory_;
    const std::shared_ptr<const FecBasedPacketRecovery> fecBasedPacketRecovery_;
    const std::shared_ptr<const RecoveredPayloadPostProcessor> recoveredPayloadPostProcessor_;
    HeldPayloadSet heldMediaPayloads_;
    FecPayloadWithAssociatePayloadsCollectionForPayloadRecovery pendingFecPayloads_;
    // The entry being recovered from, out of the ring; kept here so that taking it out allocates nothing.
    FecPayloadWithAssociatePayloads recovering_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
