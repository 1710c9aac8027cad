#pragma once

#include "Rtp/HeaderExtensionElementRemovingFilter.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Takes the playout-delay element out of received packets (its delays are not used).
class PlayoutDelayHeaderExtensionRemovingFilter final : public HeaderExtensionElementRemovingFilter {
public:
    PlayoutDelayHeaderExtensionRemovingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap,
        std::vector<sdp::HeaderExtensionElementDataType> removed = {sdp::HeaderExtensionElementDataType::kPlayoutDelay})
        : HeaderExtensionElementRemovingFilter(extendedPayloadBuilderFactory, headerExtensionReader, headerExtensionMap,
                                               std::move(removed), "PlayoutDelayHeaderExtensionRemovingFilter") {}
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
