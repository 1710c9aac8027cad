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
    const size_t size = buffer->GetSize();
    if (size < kSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size
                             << "] isn't big enough for a program association table "
                                "element ["
                             << kSize << "]";
        return boost::none;
    }
    TableElement element;
    element.programNumber = buffer->GetUInt16(0);
    element.reservedAndProgramMapPacketId = buffer->GetUInt16(2);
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
