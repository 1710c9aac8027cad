#pragma once

#include "Common/Container/MapWithDefaultValue.h"
#include "Protocol/Rtp/Parsing/TypedRtpHeaderExtensionElement.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementDataWriter.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementHeaderWriter.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes one element: the header writer by the block's profile word, the data writer by the
// element's id. A lookup never creates a writer.
class RtpHeaderExtensionElementWriter {
public:
    using HeaderWriters =
        container::MapWithDefaultValue<uint16_t, std::shared_ptr<IRtpHeaderExtensionElementHeaderWriter>>;
    using DataWriters = container::MapWithDefaultValue<
        sdp::HeaderExtensionElementId, std::shared_ptr<IRtpHeaderExtensionElementDataWriter>,
        std::function<std::shared_ptr<IRtpHeaderExtensionElementDataWriter>(const sdp::HeaderExtensionElementId&)>>;

    RtpHeaderExtensionElementWriter(std::shared_ptr<const HeaderWriters> headerWriters,
                                    std::shared_ptr<const DataWriters> dataWriters);

    // Writes at the start of the view; returns header plus data bytes as the two writers reported
    // them. A failed header write does not stop the data write.
    uint16_t AddToBuffer(uint16_t profile, const TypedRtpHeaderExtensionElement& element,
                         const memory::Buffer2View<uint8_t*>& view) const;

private:
    const std::shared_ptr<const HeaderWriters> headerWriters_;
    const std::shared_ptr<const DataWriters> dataWriters_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
