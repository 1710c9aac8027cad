#include "Rtp/Parsing/RtpHeaderExtensionElementReader.h"

#include "Rtp/Parsing/RtpHeaderExtensionElementDrops.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

system::InputDropCounter rtpHeaderExtensionElementDrops("rtp-malformed-extension-element");

RtpHeaderExtensionElementReader::RtpHeaderExtensionElementReader(std::shared_ptr<const HeaderReaders> headerReaders,
                                                                 std::shared_ptr<const DataReaders> dataReaders)
    : headerReaders_(std::move(headerReaders)), dataReaders_(std::move(dataReaders)) {}

bool RtpHeaderExtensionElementReader::TryRead(uint16_t profile, const memory::Buffer2View<const uint8_t*>& view,
                                              memory::Buffer2View<const uint8_t*>* remaining,
                                              TypedRtpHeaderExtensionElement* element) const {
    std::shared_ptr<const IRtpHeaderExtensionElementHeader> header;
    if (!headerReaders_->Get(profile)->TryRead(view, &header)) {
        return false;
    }
    const size_t headerLength = header->GetLength();
    const auto rest = view.Slice(headerLength, view.GetSize() - headerLength);
    std::shared_ptr<const IRtpHeaderExtensionElementData> data;
    if (!dataReaders_->Get(header->GetHeaderExtensionElementId())
             ->TryRead(header->GetHeaderExtensionElementLength(), rest, &data)) {
        return false;
    }
    const size_t dataLength = data->GetLength();
    *remaining = rest.Slice(dataLength, rest.GetSize() - dataLength);
    element->header = std::move(header);
    element->data = std::move(data);
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
