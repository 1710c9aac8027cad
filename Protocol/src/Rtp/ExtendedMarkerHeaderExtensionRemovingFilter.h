#pragma once

#include "Rtp/HeaderExtensionElementRemovingFilter.h"

#include <memory>
#include <utility>
#include <vector>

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
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& headerExtensionMap,
        std::vector<sdp::HeaderExtensionElementDataType> removed = {sdp::HeaderExtensionElementDataType::kExtMarker})
        : HeaderExtensionElementRemovingFilter(extendedPayloadBuilderFactory, headerExtensionReader, headerExtensionMap,
                                               std::move(removed), "ExtendedMarkerHeaderExtensionRemovingFilter") {}
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
