#include "Media/MpegTs/Parsing/Psi/Pmt/TableHeaderReader.h"
#include "Common/System/InputDropCounter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

boost::optional<TableHeader> TableHeaderReader::TryParse(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                         size_t* bytesRead) {
    return TryParseAt(*buffer, 0, buffer->GetSize(), bytesRead);
}

boost::optional<TableHeader> TableHeaderReader::TryParseAt(const memory::IBuffer& buffer, size_t offset, size_t end,
                                                           size_t* bytesRead) {
    const size_t size = end > offset ? end - offset : 0;
    if (size < kSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size
                             << "] isn't big enough for a program map table header [" << kSize << "]";
        return boost::none;
    }
    TableHeader header;
    const uint32_t bytes = buffer.GetUInt32(offset);
    header.reservedAndPcrSynchronizationPacketId = static_cast<uint16_t>(bytes >> 16);
    header.lengthReservedAndProgramInfoLength = static_cast<uint16_t>(bytes);
    const int reserved = header.reservedAndPcrSynchronizationPacketId >> 13;
    if (reserved != 7) {
        TAVRIN_DROP_DETAIL() << "Wrong reserved bits [" << reserved << "] should be [" << 7 << "]";
        return boost::none;
    }
    const int unused = (header.lengthReservedAndProgramInfoLength >> 10) & 0x3;
    if (unused != 0) {
        TAVRIN_DROP_DETAIL() << "Wrong program info length unused bits [" << unused << "] should be [" << 0 << "]";
        return boost::none;
    }
    const int lengthReserved = header.lengthReservedAndProgramInfoLength >> 12;
    if (lengthReserved != 15) {
        TAVRIN_DROP_DETAIL() << "Wrong reserved bits [" << lengthReserved << "] should be [" << 15 << "]";
        return boost::none;
    }
    *bytesRead = kSize;
    return header;
}

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
