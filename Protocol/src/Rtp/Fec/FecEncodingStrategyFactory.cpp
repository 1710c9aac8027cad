/*
 * Assembles the strategies that create or renew FEC payloads and hands each one the collaborators
 * it works with. The calls for a stream origin all end in CreateOrigin; they differ in where the
 * tuning comes from, in the payload kind the strategy carries and in who supplies the sequence
 * number updater. Collaborators given to the constructor are shared between the strategies, while
 * the payload set, the set generator and its mask array are made anew for each origin strategy. No
 * created strategy is kept here, so its lifetime is up to the caller.
 */
#include "Rtp/Fec/FecEncodingStrategyFactory.h"

#include "Protocol/Rtp/Fec/FecOptions.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Only stores the pointers. CreateOrigin calls fecMaskArrayFactory_ itself, so that one must not
// be null when an origin strategy is created; the others are just handed on.
FecEncodingStrategyFactory::FecEncodingStrategyFactory(
    std::shared_ptr<memory::BufferFactory> bufferFactory, std::shared_ptr<const FecMessageReader> fecMessageReader,
    std::shared_ptr<const FecPayloadGenerator> fecPayloadGenerator,
    std::shared_ptr<const FecPayloadWithAssociatePayloadsFactory> associationFactory,
    std::shared_ptr<const FecMaskArrayFactory> fecMaskArrayFactory, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      fecMessageReader_(std::move(fecMessageReader)),
      fecPayloadGenerator_(std::move(fecPayloadGenerator)),
      associationFactory_(std::move(associationFactory)),
      fecMaskArrayFactory_(std::move(fecMaskArrayFactory)),
      logger_(std::move(logger)) {}

// This template can be defined outside the header because it is private and both kinds it is used
// with, SharedKind and ContainerKind, are instantiated by the callers below.
template <typename T>
std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<T>> FecEncodingStrategyFactory::CreateOrigin(
    double redundancyRatio, uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode,
    const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& fecPayloadType,
    const std::shared_ptr<SequenceNumberUpdater>& sequenceNumberUpdater) const {
    // The two minimums go both to the payload set and to the parameter manager, while the strategy
    // itself reads only the ratio from the manager. The manager's constructor also bounds the
    // ratio, so 1.7 arrives as 1.0 and -0.5 as 0.0 whichever overload was called.
    return std::make_shared<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<T>>(
        redPayloadType, fecPayloadType,
        std::make_shared<PayloadSetForFecEncoding>(minimumPayloadsToEncode, minimumFramesToEncode),
        std::make_shared<FecPayloadSetGenerator>(fecPayloadGenerator_, bufferFactory_,
                                                 fecMaskArrayFactory_->CreateFecMaskArray(), fecMessageReader_),
        sequenceNumberUpdater,
        std::make_shared<FecEncodingAtStreamOriginParameterManager>(redundancyRatio, minimumPayloadsToEncode,
                                                                    minimumFramesToEncode),
        logger_);
}

std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<FecEncodingStrategyFactory::ContainerKind>>
FecEncodingStrategyFactory::CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
    const std::shared_ptr<sdp::SdpMedia>& sdpMedia, const sdp::SdpRtpPayloadType& redPayloadType,
    const sdp::SdpRtpPayloadType& fecPayloadType) const {
    // The defaults are set first, so they stand when CreateFecOptions returns no options at all.
    double ratio = kDefaultRedundancyRatio;
    uint64_t minimumPayloads = kDefaultMinimumPayloadsToEncode;
    uint64_t minimumFrames = kDefaultMinimumFramesToEncode;
    if (const boost::optional<FecOptions> options = FecOptions::CreateFecOptions(sdpMedia)) {
        // Each value falls back by itself: a section that gives only a ratio of 0.5 results in
        // 0.5, 10 payloads and 2 frames.
        ratio = options->redundancyRatio.value_or(ratio);
        minimumPayloads = options->minimumPayloadsToEncode.value_or(minimumPayloads);
        minimumFrames = options->minimumFramesToEncode.value_or(minimumFrames);
    }
    // The fresh updater belongs to this strategy alone, so its renumbering is independent of other
    // strategies.
    return CreateOrigin<ContainerKind>(ratio, minimumPayloads, minimumFrames, redPayloadType, fecPayloadType,
                                       std::make_shared<SequenceNumberUpdater>());
}

std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<FecEncodingStrategyFactory::SharedKind>>
FecEncodingStrategyFactory::CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
    double redundancyRatio, uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode,
    const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& fecPayloadType) const {
    // Delegates with a new updater, for callers that need no part in the numbering.
    return CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
        redundancyRatio, minimumPayloadsToEncode, minimumFramesToEncode, redPayloadType, fecPayloadType,
        std::make_shared<SequenceNumberUpdater>());
}

std::shared_ptr<FecEncodingStrategyForCreatingFecPacketsAtStreamOrigin<FecEncodingStrategyFactory::SharedKind>>
FecEncodingStrategyFactory::CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
    double redundancyRatio, uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode,
    const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& fecPayloadType,
    const std::shared_ptr<SequenceNumberUpdater>& sequenceNumberUpdater) const {
    // The updater stays shared with the caller: whoever else uses it sees, and adds to, the room
    // this strategy allocates for its FEC payloads.
    return CreateOrigin<SharedKind>(redundancyRatio, minimumPayloadsToEncode, minimumFramesToEncode, redPayloadType,
                                    fecPayloadType, sequenceNumberUpdater);
}

std::shared_ptr<FecEncodingStrategyForUpdatingExistingFecPackets>
FecEncodingStrategyFactory::CreateFecEncodingStrategyForUpdatingExistingFecPackets(
    const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& fecPayloadType) const {
    // Takes no mask array, updater or tuning, because the relay strategy keeps the mask and the
    // sequence number that each FEC payload arrives with.
    return std::make_shared<FecEncodingStrategyForUpdatingExistingFecPackets>(
        redPayloadType, fecPayloadType, fecPayloadGenerator_, bufferFactory_, associationFactory_);
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
