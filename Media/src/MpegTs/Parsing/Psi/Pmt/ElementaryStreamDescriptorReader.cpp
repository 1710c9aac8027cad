#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStreamDescriptorReader.h"
#include "Common/System/InputDropCounter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

boost::optional<ElementaryStreamDescriptor> ElementaryStreamDescriptorReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* bytesRead) {
    return TryParseAt(*buffer, 0, buffer->GetSize(), bytesRead);
}

boost::optional<ElementaryStreamDescriptor> ElementaryStreamDescriptorReader::TryParseAt(const memory::IBuffer& buffer,
                                                                                         size_t offset, size_t end,
                                                                                         size_t* bytesRead) {
    const size_t size = end > offset ? end - offset : 0;
    if (size < ElementaryStreamDescriptor::kSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size
                             << "] isn't big enough for a program map table elementary stream "
                             << "descriptor [" << ElementaryStreamDescriptor::kSize << "]";
        return boost::none;
    }
    const uint8_t type = buffer.GetUInt8(offset);
    if (!IsKnownElementaryStream(type)) {
        TAVRIN_DROP_DETAIL() << "Unexpected elementary stream type [" << static_cast<int>(type) << "]";
        return boost::none;
    }
    ElementaryStreamDescriptor descriptor;
    descriptor.elementaryStream = static_cast<ElementaryStream>(type);
    const uint32_t bytes = buffer.GetUInt32(offset + 1);
    descriptor.reservedAndPacketId = static_cast<uint16_t>(bytes >> 16);
    descriptor.lengthReservedAndElementaryStreamInfoLength = static_cast<uint16_t>(bytes);
    const int reserved = descriptor.reservedAndPacketId >> 13;
    if (reserved != 7) {
        TAVRIN_DROP_DETAIL() << "Wrong reserved bits [" << reserved << "] should be [" << 7 << "]";
        return boost::none;
    }
    const int lengthReserved = descriptor.lengthReservedAndElementaryStreamInfoLength >> 12;
    if (lengthReserved != 15) {
        TAVRIN_DROP_DETAIL() << "Wrong reserved bits [" << lengthReserved << "] should be [" << 15 << "]";
        return boost::none;
    }
    const int unused = (descriptor.lengthReservedAndElementaryStreamInfoLength >> 10) & 0x3;
    if (unused != 0) {
        TAVRIN_DROP_DETAIL() << "Wrong elementary stream info length unused bits [" << unused << "] should be [" << 0
                             << "]";
        return boost::none;
    }
    *bytesRead = ElementaryStreamDescriptor::kSize;
    return descriptor;
}

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
