#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Collects the elements of a block to write: a block read from a payload (its form, padding and
// opaque elements kept), with elements of known kinds added or replaced under their negotiated ids.
class RtpHeaderExtensionBuilder {
public:
    // A new block in the one-byte form.
    explicit RtpHeaderExtensionBuilder(std::shared_ptr<const RtpHeaderExtensionMap> extensionMap);

    // Starts from a block read from the payload.
    RtpHeaderExtensionBuilder& WithHeaderExtension(RtpHeaderExtension&& extension);
    // Adds the element of the kind, or replaces the one with its id in place. A kind the map does
    // not bind, or an id or size the block's form cannot carry, changes nothing and returns false.
    bool WithElement(sdp::HeaderExtensionElementDataType kind, uint64_t value);
    // Removes the element of the kind; false when there is none.
    bool WithoutElement(sdp::HeaderExtensionElementDataType kind);

    // The block with its length fitted to its elements (rounded up to words); false, untouched,
    // when they would need more than 65,535 words. The builder is empty afterwards.
    bool TryBuildHeaderExtension(RtpHeaderExtension* extension);

private:
    const std::shared_ptr<const RtpHeaderExtensionMap> extensionMap_;
    RtpHeaderExtension extension_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
