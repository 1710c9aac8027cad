/*
 * Puts the header at the start of the view, then cuts off the bytes the header writer reported and
 * gives the remainder to the data writer. The profile picks the first writer, and the id held by
 * the header object picks the second.
 */
#include "Rtp/Parsing/RtpHeaderExtensionElementWriter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

RtpHeaderExtensionElementWriter::RtpHeaderExtensionElementWriter(std::shared_ptr<const HeaderWriters> headerWriters,
                                                                 std::shared_ptr<const DataWriters> dataWriters)
    : headerWriters_(std::move(headerWriters)), dataWriters_(std::move(dataWriters)) {}

uint16_t RtpHeaderExtensionElementWriter::AddToBuffer(uint16_t profile, const TypedRtpHeaderExtensionElement& element,
                                                      const memory::Buffer2View<uint8_t*>& view) const {
    // The id for the data lookup comes from the header object, so without one nothing is written.
    if (element.header == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "header object type is wrong");
        return 0;
    }
    const uint16_t headerLength = headerWriters_->Get(profile)->AddToBuffer(element.header, view);
    const auto rest = view.Slice(headerLength, view.GetSize() - headerLength);
    const uint16_t dataLength =
        dataWriters_->Get(element.header->GetHeaderExtensionElementId())->AddToBuffer(element.data, rest);
    return static_cast<uint16_t>(headerLength + dataLength);
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
