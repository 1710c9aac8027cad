/*
 * Declares the single place where send pipelines get their FEC encoding strategies. A pipeline
 * picks a call by its role: one that publishes a stream takes an origin strategy, which makes FEC
 * payloads itself, and one that forwards a stream already carrying FEC takes the strategy that
 * renews them. Origin strategies exist for two payload kinds, and the kind follows from the
 * overload: tuning read from an SDP section gives a container strategy, explicit tuning a shared
 * pointer one. The create calls are const and leave the factory unchanged.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Fec/FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin.h"
#include "Rtp/Fec/FecEncodingStrategyForUpdatingExistingFecPackets.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadGenerator.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"
#include "Rtp/Fec/SequenceNumberUpdater.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
// A forward declaration is enough, since the header only names SdpMedia inside a shared pointer.
class SdpMedia;
}  // namespace sdp

namespace rtp {
namespace fec {

// Builds the FEC encoding strategies of send pipelines with all their collaborators: the origin
// strategy (each with its own payload set, generator and mask stream) and the relay strategy.
class FecEncodingStrategyFactory {
public:
    // Used only where tuning comes from a section. At 0.2 a block of 10 media payloads gets 2 FEC
    // payloads and one of 12 gets 3, because 2.4 is rounded up.
    static constexpr double kDefaultRedundancyRatio = 0.2;
    // Together with the frame minimum this goes to the payload set, which is asked at each frame
    // end whether a block can be made.
    static constexpr uint64_t kDefaultMinimumPayloadsToEncode = 10;
    static constexpr uint64_t kDefaultMinimumFramesToEncode = 2;

    using SharedKind = const std::shared_ptr<pipeline::Payload>&;
    using ContainerKind = pipeline::PayloadContainer&&;

    // The pointers are kept for the factory's lifetime and copied into the strategies, which may
    // therefore outlive it.
    FecEncodingStrategyFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                               std::shared_ptr<const FecMessageReader> fecMessageReader,
                               std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator,
                               std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> associationFactory,
                               std::shared_ptr<const FecMaskArrayFactory> fecMaskArrayFactory,
                               std::shared_ptr<logging::Logger> logger);

    // Tuning from the section's x-fec- attributes, with the defaults for those it lacks.
    std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<ContainerKind>>
    CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(const std::shared_ptr<sdp::SdpMedia>& sdpMedia,
                                                                 const sdp::SdpRtpPayloadType& redPayloadType,
                                                                 const sdp::SdpRtpPayloadType& fecPayloadType) const;
    // For explicit tuning: no defaults are applied, and the strategy gets an updater of its own.
    std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<SharedKind>>
    CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(double redundancyRatio,
                                                                 uint64_t minimumPayloadsToEncode,
                                                                 uint64_t minimumFramesToEncode,
                                                                 const sdp::SdpRtpPayloadType& redPayloadType,
                                                                 const sdp::SdpRtpPayloadType& fecPayloadType) const;
    // As above, but with the caller's updater, for when the numbering has to be shared or
    // continued beyond one strategy.
    std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<SharedKind>>
    CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
        double redundancyRatio, uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode,
        const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& fecPayloadType,
        const std::shared_ptr<SequenceNumberUpdater>& sequenceNumberUpdater) const;
    // There is no tuning to give: how many FEC payloads there are, and what each protects, was
    // settled where the stream originated.
    std::shared_ptr<FecEncodingStrategyForUpdatingExistingFecPackets>
    CreateFecEncodingStrategyForUpdatingExistingFecPackets(const sdp::SdpRtpPayloadType& redPayloadType,
                                                           const sdp::SdpRtpPayloadType& fecPayloadType) const;

private:
    // Common end of the origin overloads; T selects how the strategy receives payloads and passes
    // them to its sink.
    template <typename T>
    std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<T>> CreateOrigin(
        double redundancyRatio, uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode,
        const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& fecPayloadType,
        const std::shared_ptr<SequenceNumberUpdater>& sequenceNumberUpdater) const;

    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const FecMessageReader> fecMessageReader_;
    const std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator_;
    const std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> associationFactory_;
    // Asked for a new mask array per origin strategy, so strategies do not draw from a common one.
    const std::shared_ptr<const FecMaskArrayFactory> fecMaskArrayFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
