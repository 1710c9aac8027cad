#include "Media/MpegTs/Parsing/Psi/Pat/TableElementReader.h"
#include "Common/System/InputDropCounter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pat {

boost::optional<TableElement> TableElementReader::TryParse(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                           size_t* bytesRead) {
    return TryParseAt(*buffer, 0, buffer->GetSize(), bytesRead);
}

boost::optional<TableElement> TableElementReader::TryParseAt(const memory::IBuffer& buffer, size_t offset, size_t end,
                                                             size_t* bytesRead) {
    const size_t size = end > offset ? end - offset : 0;
    if (size < kSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size
                             << "] isn't big enough for a program association table "
                                "element ["
                             << kSize << "]";
        return boost::none;
    }
    TableElement element;
    const uint32_t bytes = buffer.GetUInt32(offset);
    element.programNumber = static_cast<uint16_t>(bytes >> 16);
    element.reservedAndProgramMapPacketId = static_cast<uint16_t>(bytes);
    if (element.GetReserved() != 7) {
        TAVRIN_DROP_DETAIL() << "Wrong reserved bits [" << static_cast<int>(element.GetReserved()) << "] should be ["
                             << 7 << "]";
        return boost::none;
    }
    *bytesRead = kSize;
    return element;
}

}  // namespace pat
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
