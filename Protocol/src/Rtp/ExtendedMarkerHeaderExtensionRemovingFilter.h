#pragma once

#include "Rtp/HeaderExtensionElementRemovingFilter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Takes the "ext-marker" element out of received packets (its value was read into the payload
// before).
class ExtendedMarkerHeaderExtensionRemovingFilter final : public HeaderExtensionElementRemovingFilter {
public:
    ExtendedMarkerHeaderExtensionRemovingFilter(
        const std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const parsing::RtpHeaderExtensionReader& headerExtensionReader,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap)
        : HeaderExtensionElementRemovingFilter(extendedPayloadBuilderFactory, headerExtensionReader, headerExtensionMap,
                                               sdp::HeaderExtensionElementDataType::kExtMarker,
                                               "ExtendedMarkerHeaderExtensionRemovingFilter") {}
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
