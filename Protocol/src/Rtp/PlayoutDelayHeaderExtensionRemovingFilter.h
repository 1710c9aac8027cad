#pragma once

#include "Rtp/HeaderExtensionElementRemovingFilter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Takes the playout-delay element out of received packets (its delays are not used).
class PlayoutDelayHeaderExtensionRemovingFilter final : public HeaderExtensionElementRemovingFilter {
public:
    PlayoutDelayHeaderExtensionRemovingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap)
        : HeaderExtensionElementRemovingFilter(extendedPayloadBuilderFactory, headerExtensionReader, headerExtensionMap,
                                               sdp::HeaderExtensionElementDataType::kPlayoutDelay,
                                               "PlayoutDelayHeaderExtensionRemovingFilter") {}
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
