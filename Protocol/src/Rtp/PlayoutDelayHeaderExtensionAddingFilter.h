#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Rtp/IPlayoutDelayUpdateStrategy.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Writes the playout-delay header-extension element (RFC 8285 element, 3 bytes: a 12-bit minimum
// and a 12-bit maximum delay in units of 10 ms) into the first RTP packet of every frame, under the
// id the extension map binds, keeping the packet's other elements and its block form. The minimum
// comes from the strategy, stepped on the packets' media time; both delays are held to 0-4095 units
// and the minimum to at most the maximum. A packet that cannot be rebuilt is dropped with a warning.
class PlayoutDelayHeaderExtensionAddingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    // The largest block the element can make: block header, two-byte element header, data, padding.
    static constexpr size_t kPotentialSizeAdded = 12;

    PlayoutDelayHeaderExtensionAddingFilter(
        const std::shared_ptr<IPlayoutDelayUpdateStrategy>& playoutDelayUpdateStrategy,
        const std::chrono::milliseconds& maximumPlayoutDelay,
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap);

    // The element's 24-bit value: each delay in whole 10 ms units held to 0-4095, the minimum to at
    // most the maximum.
    static uint32_t EncodeDelays(const std::chrono::milliseconds& minimum, const std::chrono::milliseconds& maximum);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;
    size_t GetPotentialSizeAddedToContainer() const override { return kPotentialSizeAdded; }

private:
    const std::shared_ptr<IPlayoutDelayUpdateStrategy> playoutDelayUpdateStrategy_;
    const std::chrono::milliseconds maximumPlayoutDelay_;
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    const parsing::RtpHeaderExtensionReader headerExtensionReader_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> headerExtensionMap_;
    bool previousPacketEndedFrame_ = true;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
