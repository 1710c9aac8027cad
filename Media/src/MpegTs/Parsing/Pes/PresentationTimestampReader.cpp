#include "Media/MpegTs/Parsing/Pes/PresentationTimestampReader.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

boost::optional<PresentationTimestamp> PresentationTimestampReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* position) {
    return TryParseAt(*buffer, 0, position);
}

boost::optional<PresentationTimestamp> PresentationTimestampReader::TryParseAt(const memory::IBuffer& buffer,
                                                                               size_t offset, size_t* position) {
    const size_t size = buffer.GetSize() > offset ? buffer.GetSize() - offset : 0;
    if (size < PresentationTimestamp::kSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size << "] isn't big enough for a presentation timestamp ["
                             << PresentationTimestamp::kSize << "]";
        return boost::none;
    }
    PresentationTimestamp timestamp;
    timestamp.firstBits.value = buffer.GetUInt8(offset);
    timestamp.secondAndThirdBits.value = buffer.GetUInt16(offset + 1);
    timestamp.fourthAndFifthBits.value = buffer.GetUInt16(offset + 3);
    if (!IsValidDelimiterBit(timestamp.firstBits) || !IsValidDelimiterBit(timestamp.secondAndThirdBits) ||
        !IsValidDelimiterBit(timestamp.fourthAndFifthBits)) {
        return boost::none;
    }
    *position = PresentationTimestamp::kSize;
    return timestamp;
}

void PresentationTimestampReader::LogWrongDelimiterBit(int bit) {
    TAVRIN_DROP_DETAIL() << "Wrong delimiter bit [" << bit << "] should be [" << 1 << "]";
}

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
