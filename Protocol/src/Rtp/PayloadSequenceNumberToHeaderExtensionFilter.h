#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace rtp {

// Writes each encoded media packet's full 64-bit sequence number into the "ori-seq" header-extension
// element, under the id the extension map binds, keeping the packet's other elements. T is the
// shared-pointer form (const std::shared_ptr<Payload>&) or the send form (PayloadContainer&&, which
// works on the container's payload).
template <typename T>
class PayloadSequenceNumberToHeaderExtensionFilter final : public pipeline::IPayloadFilter2<T> {
public:
    // Block header, element header and 8 bytes of data.
    static constexpr size_t kPotentialSizeAdded = 16;

    PayloadSequenceNumberToHeaderExtensionFilter(
        const std::unordered_set<sdp::SdpRtpPayloadType>& encodedMediaPacketTypes,
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override;
    size_t GetPotentialSizeAddedToContainer() const override { return kPotentialSizeAdded; }

private:
    // The payload with the element, null when it passes unchanged; *drop is set when it cannot be rebuilt.
    std::shared_ptr<pipeline::Payload> TryAddElement(const std::shared_ptr<pipeline::Payload>& payload,
                                                     bool* drop) const;

    const std::unordered_set<sdp::SdpRtpPayloadType> encodedMediaPacketTypes_;
    const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    const parsing::RtpHeaderExtensionReader headerExtensionReader_;
    const std::shared_ptr<const parsing::RtpHeaderExtensionMap> headerExtensionMap_;
};

extern template class PayloadSequenceNumberToHeaderExtensionFilter<const std::shared_ptr<pipeline::Payload>&>;
extern template class PayloadSequenceNumberToHeaderExtensionFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
