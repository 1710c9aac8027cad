#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/FecPayloadGenerator.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloads.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"
#include "Rtp/Fec/IFecEncodingStrategy.h"

#include <cstdint>
#include <memory>

#include <boost/circular_buffer.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// FEC on a relay: the stream arrives with FEC, and filters before this one may change the media
// headers its recovery fields cover. Each FEC payload waits until all the media it protects has
// passed, then goes on rebuilt over those media as they are now (its protected data reused). One
// whose media never all arrive goes on as it came once the stream has moved 48 numbers past its
// block: the relay lost a packet that a receiver may still need it for. One that lacks only media from
// before the relay's first goes on as it came at once.
class FecEncodingStrategyForUpdatingExistingFecPackets : public IFecEncodingStrategy<pipeline::PayloadContainer&&> {
public:
    static constexpr uint64_t kDefaultMaxHoldSize = 48;
    static constexpr size_t kPendingFecPayloadCapacity = 48;
    using Sink = pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>;

    FecEncodingStrategyForUpdatingExistingFecPackets(
        sdp::SdpRtpPayloadType redPayloadType, sdp::SdpRtpPayloadType fecPayloadType,
        std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator,
        std::shared_ptr<const memory::BufferFactory> bufferFactory,
        std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> fecPayloadWithAssociatePayloadsFactory);

    void AddPayload(pipeline::PayloadContainer&& container, const Sink& sink) override;

private:
    void TryUpdateFecPayload(const Sink& sink);
    void PassOnAbandoned(const Sink& sink);
    // Passes on, as they came, the pending entries that lack only media from before the first.
    void PassOnIncomplete(const Sink& sink);
    static uint64_t LastProtected(const FecPayloadWithAssociatePayloads& entry);
    // Whether the entry lacks media, all of it numbered before the given number.
    static bool LacksOnlyMediaBefore(const FecPayloadWithAssociatePayloads& entry, uint64_t sequenceNumber);

    const sdp::SdpRtpPayloadType redPayloadType_;
    const sdp::SdpRtpPayloadType fecPayloadType_;
    const std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> fecPayloadWithAssociatePayloadsFactory_;
    HeldPayloadSet heldMediaPayloads_;
    boost::circular_buffer<FecPayloadWithAssociatePayloads> pendingFecPayloads_;
    FecPayloadWithAssociatePayloads updating_;
    bool hasMedia_ = false;
    uint64_t firstMediaSequenceNumber_ = 0;
    uint64_t newestMediaSequenceNumber_ = 0;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
